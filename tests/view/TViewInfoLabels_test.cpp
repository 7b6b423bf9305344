// The editing view's info labels filled from its session: the lengths and angles between the
// selected items, the part info panel with the main item's position, the view's selection-info
// flag, and the pointer over a label.
#include "view/TViewInfoLabels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditSelection.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

using rendertest::ListDocs;

std::vector<std::string> texts(const std::vector<TSelInfoValue>& values) {
    std::vector<std::string> out;
    for (const TSelInfoValue& v : values)
        out.push_back((v.isAngle ? "A " : "L ") + v.text.toUtf8());
    return out;
}

class TextSource : public TEditDocSource {
public:
    explicit TextSource(ListDocs& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString& path) override {
        return path == TString("\\m\\one.ldr") ? docs_.load("\\m\\one.ldr", kModel)->mainSubFile() : nullptr;
    }
    void waitPrepIdle() override {}
    // Three parts: two along X, one along Z from the first.
    static constexpr const char* kModel =
        "0 Model\r\n"
        "1 4 0 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
        "1 2 30 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
        "1 1 0 0 40 20 0 0 0 20 0 0 0 20 plate.dat\r\n";

private:
    ListDocs& docs_;
};

class ViewLabels : public ::testing::Test {
protected:
    ViewLabels() {
        setNotifyHub(&hub);
        docs.part("plate.dat", 16);
        source = std::make_unique<TextSource>(docs);
        manager = std::make_unique<TEditManager>(source.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString("\\m\\one.ldr"));
        view = window->currentView();
        lines = zarvo_test::EditFixture::placed(session);
    }
    ~ViewLabels() override {
        window.reset();
        manager.reset();
        setNotifyHub(nullptr);
    }
    void select(std::initializer_list<int> indexes) {
        session->selection()->removeItems(false);
        for (int i : indexes)
            session->selection()->addLine(lines[size_t(i)], true, false);
        session->selection()->recount();
    }
    void draw() {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }
    std::vector<std::string> labelTexts() {
        std::vector<std::string> out;
        TButtonBar& bar = view->infoLabels().bar();
        for (int i = 0; i < bar.labelCount(); ++i)
            out.push_back(bar.label(i)->text().toUtf8());
        return out;
    }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<TextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
    std::vector<TLDLineBase*> lines;
};

}  // namespace

TEST(SelInfoValues, LengthsAnglesAndTriangleAnglesAsTheFlagsAsk) {
    const std::vector<TPoint3> two = {TPoint3(0, 0, 0), TPoint3(3, 4, 0)};
    const std::vector<TPoint3> three = {TPoint3(0, 0, 0), TPoint3(10, 0, 0), TPoint3(10, 10, 0)};
    struct Row {
        const char* name;
        std::vector<TPoint3> centres;
        unsigned flags;
        std::vector<std::string> labels;
        size_t segments;
    } rows[] = {
        {"one centre", {TPoint3(1, 2, 3)}, vfLengths | vfAngles | vfLoop, {}, 0},
        {"two centres: one segment, no angle even when looping", two, vfLengths | vfAngles | vfLoop, {"L 5.00"}, 1},
        {"three in a chain", three, vfLengths | vfAngles, {"L 10.00", "L 10.00", "A 90.00"}, 2},
        {"three in a loop",
         three,
         vfLengths | vfAngles | vfLoop,
         {"L 10.00", "L 10.00", "L 14.14", "A 45.00", "A 90.00", "A 45.00"},
         3},
        {"angles only", three, vfAngles, {"A 90.00"}, 2},
        {"nothing asked", three, 0, {}, 2},
    };
    for (const Row& r : rows) {
        std::vector<TSelInfoValue> values;
        std::vector<std::pair<int, int>> segments;
        selInfoValues(r.centres, r.flags, values, &segments);
        EXPECT_EQ(texts(values), r.labels) << r.name;
        EXPECT_EQ(segments.size(), r.segments) << r.name;
    }
    // Relative: measured on the given points (the grid frame without the normal's component).
    std::vector<TSelInfoValue> flat;
    selInfoValues({TPoint3(0, 0, 0), TPoint3(3, 4, 12)}, vfLengths | vfRelative, flat, nullptr,
                  {TPoint3(0, 0, 0), TPoint3(3, 4, 0)});
    EXPECT_EQ(texts(flat), std::vector<std::string>({"L 5.00"}));

    // Triangle angles: the arms P1-P0 and P2-P3 turned so that they meet, two ways.
    const std::vector<TPoint3> chain = {TPoint3(0, 1, 0), TPoint3(0, 0, 0), TPoint3(1, 0, 0), TPoint3(1, 1, 0)};
    std::vector<TSelInfoValue> tri;
    std::vector<TSelInfoArm> arms;
    selInfoValues(chain, vfTriangleAngles | vfRelative, tri, nullptr, chain, 2, &arms);
    EXPECT_EQ(texts(tri), std::vector<std::string>({"A -30.00/-150.00", "A 30.00/150.00"}));
    ASSERT_EQ(tri.size(), 2u);
    EXPECT_TRUE(tri[0].twoPart && tri[1].twoPart);
    EXPECT_EQ(tri[1].colorSel, 1);
    EXPECT_EQ(tri[0].clipText.toUtf8(), "-30.00000   30.00000");
    ASSERT_EQ(arms.size(), 4u);
    // Solution 1 closes: both turned arms end at the same point.
    EXPECT_NEAR(arms[0].to.x, arms[1].to.x, 1e-9);
    EXPECT_NEAR(arms[0].to.y, arms[1].to.y, 1e-9);
    EXPECT_NEAR(arms[2].to.x, arms[3].to.x, 1e-9);
    EXPECT_NEAR(arms[2].to.y, arms[3].to.y, 1e-9);
    // Without the relative flag, or when the arms cannot close, no triangle labels.
    selInfoValues(chain, vfTriangleAngles, tri, nullptr, chain, 2, &arms);
    EXPECT_TRUE(tri.empty());
    const std::vector<TPoint3> open = {TPoint3(0, 1, 0), TPoint3(0, 0, 0), TPoint3(1, 0, 0), TPoint3(1, 5, 0)};
    selInfoValues(open, vfTriangleAngles | vfRelative, tri, nullptr, open, 2, &arms);
    EXPECT_TRUE(tri.empty());
    EXPECT_TRUE(arms.empty());

    // The clipboard takes more decimals.
    std::vector<TSelInfoValue> values;
    selInfoValues(three, vfLoop | vfLengths, values);
    EXPECT_EQ(values[2].clipText.toUtf8(), "14.14214");
}

TEST_F(ViewLabels, SelectionLabelsFollowTheSelectionAndTheViewFlag) {
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(lines.size(), 3u);
    view->state().setViewFlag(vfSelInfo, true);
    view->state().setViewFlag(vfLoop, false);
    select({0, 1});
    draw();
    EXPECT_EQ(labelTexts(), std::vector<std::string>({"30.00"}));

    select({0, 1, 2});
    draw();
    EXPECT_EQ(labelTexts(), std::vector<std::string>({"30.00", "50.00", "53.13"}));
    // Labels point into the pane.
    TButtonBar& bar = view->infoLabels().bar();
    for (int i = 0; i < bar.labelCount(); ++i) {
        EXPECT_TRUE(bar.label(i)->visible());
        EXPECT_GE(bar.label(i)->anchorX(), 0);
        EXPECT_LT(bar.label(i)->anchorX(), 400);
    }

    // Fewer items later: the labels beyond go.
    select({1});
    draw();
    EXPECT_TRUE(labelTexts().empty());

    select({0, 1});
    view->state().setViewFlag(vfSelInfo, false);
    draw();
    EXPECT_TRUE(labelTexts().empty());
}

TEST_F(ViewLabels, PartInfoShowsTheMainItemsPositionWhileEditing) {
    TPartInfoItem& info = view->infoLabels().bar().partInfoItem();
    draw();
    EXPECT_FALSE(info.visible());  // nothing selected

    select({1});
    draw();
    ASSERT_TRUE(info.visible());
    ASSERT_EQ(info.lineCount(), 3);
    EXPECT_EQ(info.lineText(0).toUtf8().rfind("X=30", 0), 0u);
    EXPECT_EQ(info.lineText(1).toUtf8().rfind("Y=0", 0), 0u);
    EXPECT_EQ(info.lineText(2).toUtf8().rfind("Z=0", 0), 0u);
    // The box stays inside the pane.
    EXPECT_GE(info.rect().x, 0);
    EXPECT_LE(info.rect().x + info.rect().w, 400);

    // A second window on the same session: only the window last used shows the panel.
    TEditWindow other(manager.get());
    TEditorView* second = other.currentView();
    ASSERT_NE(second, nullptr);
    TGuiMouseEvent move;
    move.kind = mouseMove;
    other.mouseEvent(move);  // the other window becomes the active one
    draw();
    bool incomplete = false;
    TDrawList list;
    second->draw(list, 400, 300, incomplete);
    EXPECT_FALSE(info.visible());
    EXPECT_TRUE(second->infoLabels().bar().partInfoItem().visible());
    window->mouseEvent(move);

    session->setIntMode(imView);
    draw();
    EXPECT_FALSE(info.visible());
}

TEST_F(ViewLabels, PointerOverALabelShowsItsHintAndLightsItUp) {
    view->state().setViewFlag(vfSelInfo, true);
    select({0, 1});
    draw();
    ASSERT_EQ(view->infoLabels().bar().labelCount(), 1);
    const TRect r = view->infoLabels().bar().label(0)->rect();
    TGuiMouseEvent e;
    e.kind = mouseMove;
    e.topX = r.x + 1;
    e.topY = r.y + 1;
    EXPECT_TRUE(view->infoLabels().mouse(e));
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(e.hint.toUtf8(), "Copy relevant info to the clipboard.");
    EXPECT_EQ(view->infoLabels().hotItemId(), TSelInfoLabel::firstId);

    TGuiMouseEvent away;
    away.kind = mouseMove;
    away.topX = r.x + r.w + 50 < 400 ? r.x + r.w + 50 : 0;
    away.topY = r.y + r.h + 50 < 300 ? r.y + r.h + 50 : 0;
    EXPECT_FALSE(view->infoLabels().mouse(away));
    EXPECT_EQ(view->infoLabels().hotItemId(), 0);

    // A click on the label is the label's: it does not reach the view's selection handling.
    TGuiMouseEvent click;
    click.kind = mouseLeftDown;
    click.topX = e.topX;
    click.topY = e.topY;
    window->mouseEvent(click);
    EXPECT_TRUE(click.handled);
    EXPECT_EQ(session->selection()->count(), 2);

    // Leaving the window drops the highlight too.
    EXPECT_TRUE(view->infoLabels().mouse(e));
    window->mouseLeave();
    EXPECT_EQ(view->infoLabels().hotItemId(), 0);
}
