// The editing view's info labels, with the placeholder face (line height 16, advance 14): boxes
// kept inside the view, labels made in order and dropped with the session's hot object, the
// conditions under which labels are drawn and hit, and the colours of the label texts.
#include "view/TInfoLabels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/TGuiDrawHelpers.h"
#include "render/font/TFontTexture.h"

namespace {

class FakeView : public TInfoLabelHost {
public:
    int width = 200, height = 100;
    int hot = 0;
    bool selInfo = true;
    int tool = 0;
    int redraws = 0;
    std::vector<int> forgotten;
    TString clipboard;
    int viewWidth() const override { return width; }
    int viewHeight() const override { return height; }
    void redrawView() override { ++redraws; }
    int hotItemId() const override { return hot; }
    bool showsSelectionInfo() const override { return selInfo; }
    int toolMode() const override { return tool; }
    void forgetHotItem(int id) override { forgotten.push_back(id); }
    void copyToClipboard(const TString& text) override { clipboard = text; }
    TPoint3 currentPosition() const override { return TPoint3(10, -24.5, 0.125); }
    std::vector<TRect> panels;
    void keepClear(std::vector<TRect>& out) const override { out = panels; }
};

class InfoLabels : public ::testing::Test {
protected:
    void SetUp() override {
        face.loadFont(nullptr);
        ASSERT_EQ(face.lineHeight(), 16);
        bar.setFont(&face);
        bar.setPendingRedraw(false);
    }
    // Vertices drawn in the colour.
    static int verticesIn(const TDrawList& list, TDrawColor color) {
        int n = 0;
        for (const TDrawVertex& v : list.vertices())
            n += v.color == color ? 1 : 0;
        return n;
    }

    TFontTexture face{nullptr, TString(), 12};
    FakeView view;
    TButtonBar bar{view};
};

}  // namespace

TEST_F(InfoLabels, BoxesArePushedBackInsideTheViewAndALargerBoxSticksToTheLeftOrTop) {
    struct Row {
        const char* name;
        int x, y, cw, ch;
        TRect box;
    } rows[] = {
        {"inside", 20, 20, 30, 10, TRect(30, 30, 40, 20)},
        {"near the right edge", 170, 20, 30, 10, TRect(160, 30, 40, 20)},
        {"near the bottom edge", 20, 85, 30, 10, TRect(30, 80, 40, 20)},
        {"past the corner", 400, 300, 30, 10, TRect(160, 80, 40, 20)},
        {"exactly fitting at the edge", 150, 70, 30, 10, TRect(160, 80, 40, 20)},
        {"wider than the view", 50, 20, 250, 10, TRect(0, 30, 260, 20)},
        {"taller than the view", 20, 50, 30, 120, TRect(30, 0, 40, 130)},
        {"larger than the view", 150, 80, 250, 120, TRect(0, 0, 260, 130)},
        {"anchor left of the view", -60, -40, 30, 10, TRect(0, 0, 40, 20)},
    };
    TButtonBarItem& item = bar.partInfoItem();
    for (const Row& r : rows) {
        item.placeNear(r.x, r.y, r.cw, r.ch);
        EXPECT_EQ(item.rect(), r.box) << r.name;
        EXPECT_EQ(item.textX(), r.box.x + 5) << r.name;
        EXPECT_EQ(item.textY(), r.box.y + 5) << r.name;
    }
}

// The panels over the editing area (the document info box in the bottom-right corner, the
// stepping panel top left): at every pointer place and view size the box clears them and stays
// inside the view, moving the least it can.
TEST_F(InfoLabels, BoxesKeepClearOfThePanelsOverTheView) {
    struct Row {
        const char* name;
        int x, y;
        TRect box;
    } rows[] = {
        {"away from the panels", 20, 40, TRect(30, 50, 40, 20)},
        {"would sit on the info box: moves above it", 300, 240, TRect(310, 210, 40, 20)},
        {"would sit on its left edge: moves left of it", 280, 270, TRect(260, 280, 40, 20)},
        {"pushed into the corner, on the info box", 900, 900, TRect(400, 210, 40, 20)},
        {"under the stepping panel: moves below it", 0, -5, TRect(10, 30, 40, 20)},
    };
    view.width = 440;
    view.height = 300;
    view.panels = {TRect(300, 230, 140, 70), TRect(0, 0, 80, 30)};
    TButtonBarItem& item = bar.partInfoItem();
    for (const Row& r : rows) {
        item.placeNear(r.x, r.y, 30, 10);
        EXPECT_EQ(item.rect(), r.box) << r.name;
        EXPECT_EQ(item.textX(), item.rect().x + 5) << r.name;
    }
    // Every window size and pointer place over a grid: never on a panel, never outside.
    for (int w : {120, 200, 440, 800})
        for (int h : {90, 150, 300, 600}) {
            view.width = w;
            view.height = h;
            // The info box in the bottom-right corner, as big as it is; the stepping panel.
            view.panels = {TRect(w - 100, h - 60, 100, 60), TRect(0, 0, 60, 24)};
            for (int x = -20; x <= w + 20; x += 13)
                for (int y = -20; y <= h + 20; y += 11) {
                    item.placeNear(x, y, 30, 10);
                    const TRect& b = item.rect();
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) + "," +
                                 std::to_string(y));
                    ASSERT_FALSE(b.intersects(view.panels[0]) || b.intersects(view.panels[1]));
                    ASSERT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= w && b.y + b.h <= h);
                }
        }
}

TEST_F(InfoLabels, ItemsLayOutFromTheirAnchorsAndContent) {
    view.width = 1000;
    view.height = 800;
    bar.angleItem().setText(100, 200, TString("45"));
    EXPECT_EQ(bar.angleItem().text().toUtf8(), "45DEG");
    bar.partInfoItem().setFrom(nullptr);
    ASSERT_EQ(bar.partInfoItem().lineCount(), 3);
    EXPECT_EQ(bar.partInfoItem().lineText(0).toUtf8(), "X=10.000");
    EXPECT_EQ(bar.partInfoItem().lineText(1).toUtf8(), "Y=-24.500");
    EXPECT_EQ(bar.partInfoItem().lineText(2).toUtf8(), "Z=0.125");
    bar.label(0)->setContent(300, 300, TString("12.5"), TString("12.5"), false, false, 0);
    bar.label(1)->setContent(300, 300, TString("30/60"), TString("30/60"), true, true, 0);
    TDrawList list;
    bar.draw(list);
    // Angle: anchor + 20 + 10, "45DEG" 5 x 14 wide, one line high.
    EXPECT_EQ(bar.angleItem().rect(), TRect(130, 230, 5 * 14 + 10, 16 + 10));
    // Part info: three lines 16 high and 4 apart, at anchor (0, 0) + (100, 50) + 10.
    EXPECT_EQ(bar.partInfoItem().rect(), TRect(110, 60, 9 * 14 + 10, 3 * 16 + 8 + 10));
    EXPECT_EQ(bar.label(0)->rect(), TRect(335, 335, 4 * 14 + 10, 26));
    EXPECT_EQ(bar.label(1)->rect(), TRect(335, 365, 5 * 14 + 10, 26));  // two-part labels sit lower
    EXPECT_EQ(bar.label(1)->splitIndex(), 2);
    // Lines the item supplies replace the position; more than three are cut.
    std::vector<TString> own = {TString("a"), TString("b"), TString("c"), TString("d")};
    bar.partInfoItem().setFrom(&own);
    EXPECT_EQ(bar.partInfoItem().lineCount(), 3);
    EXPECT_EQ(bar.partInfoItem().lineText(2).toUtf8(), "c");
}

TEST_F(InfoLabels, ShowingAHiddenItemAsksTheViewForOneRedraw) {
    bar.angleItem().setText(0, 0, TString("1"));
    EXPECT_TRUE(bar.angleItem().visible());
    EXPECT_EQ(view.redraws, 1);
    EXPECT_TRUE(bar.pendingRedraw());
    bar.label(0)->setContent(0, 0, TString("x"), TString(), false, false, 0);  // pending: no second request
    EXPECT_EQ(view.redraws, 1);
    bar.setPendingRedraw(false);
    bar.angleItem().setText(5, 5, TString("2"));  // already shown
    EXPECT_EQ(view.redraws, 1);
    EXPECT_TRUE(bar.angleItem().dirty());
}

TEST_F(InfoLabels, LabelsAreMadeInOrderAndTheirRemovalClearsTheSessionsHotObjectFirst) {
    TSelInfoLabel* first = bar.label(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->visible());
    EXPECT_EQ(bar.label(2), nullptr);  // indexes come in order
    EXPECT_EQ(bar.labelCount(), 1);
    EXPECT_EQ(bar.label(0), first);  // reused
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(bar.label(i)->getId(), 5100 + i);
    bar.truncate(2);
    EXPECT_EQ(bar.labelCount(), 2);
    EXPECT_EQ(view.forgotten, (std::vector<int>{5103, 5102}));
    bar.truncate(5);
    EXPECT_EQ(bar.labelCount(), 2);
    {
        FakeView other;
        auto owned = std::make_unique<TButtonBar>(other);
        owned->label(0);
        owned.reset();
        EXPECT_EQ(other.forgotten, (std::vector<int>{5100}));
    }
}

TEST_F(InfoLabels, LabelsAreNeitherDrawnNorHitWithSelectionInfoOffOrAToolActive) {
    bar.partInfoItem().setFrom(nullptr);
    bar.angleItem().setText(0, 0, TString("9"));
    bar.label(0)->setContent(0, 0, TString("5"), TString("5 mm"), false, false, 0);
    TDrawList first;
    bar.draw(first);
    const TRect label = bar.label(0)->rect(), part = bar.partInfoItem().rect(), angle = bar.angleItem().rect();
    const TDrawColor lenText = guiDrawColor("editor_selInfoLenText");
    EXPECT_GT(verticesIn(first, lenText), 0);
    EXPECT_EQ(bar.hitTest(label.x, label.y), bar.label(0));
    EXPECT_EQ(bar.hitTest(label.x + label.w, label.y), nullptr);  // right edge is outside
    EXPECT_EQ(bar.hitTest(part.x + 1, part.y + 1), &bar.partInfoItem());
    EXPECT_EQ(bar.hitTest(angle.x + 1, angle.y + 1), nullptr);  // the readout is never hit

    struct Row {
        const char* name;
        bool selInfo;
        int tool;
    } rows[] = {{"selection info off", false, 0}, {"tool active", true, 3}};
    for (const Row& r : rows) {
        view.selInfo = r.selInfo;
        view.tool = r.tool;
        TDrawList list;
        bar.draw(list);
        EXPECT_EQ(verticesIn(list, lenText), 0) << r.name;
        EXPECT_EQ(bar.hitTest(label.x, label.y), nullptr) << r.name;
        EXPECT_EQ(bar.hitTest(part.x + 1, part.y + 1), &bar.partInfoItem()) << r.name;
    }

    // The click copies the value; the hint stands only with a value to copy.
    EXPECT_TRUE(bar.label(0)->click());
    EXPECT_EQ(view.clipboard.toUtf8(), "5 mm");
    TString hint;
    bar.label(0)->getHint(hint);
    EXPECT_EQ(hint.toUtf8(), "Copy relevant info to the clipboard.");
    EXPECT_TRUE(bar.label(0)->hasHint());
    bar.label(0)->setContent(0, 0, TString("5"), TString(), false, false, 0);
    EXPECT_FALSE(bar.label(0)->hasHint());
}

TEST_F(InfoLabels, LabelTextColoursAndTheHotOutline) {
    const TDrawColor len = guiDrawColor("editor_selInfoLenText");
    const TDrawColor angle = guiDrawColor("editor_selInfoAngText");
    const TDrawColor first = guiDrawColor("editor_selInfoTriAngText1");
    const TDrawColor second = guiDrawColor("editor_selInfoTriAngText2");
    const TDrawColor hot = guiDrawColor("editor_infoPanelHot");
    // Every placeholder glyph is one quad of 4 vertices; frames add their own vertices.
    bar.label(0)->setContent(0, 0, TString("12.5"), TString("12.5"), false, false, 0);
    TDrawList lengths;
    bar.draw(lengths);
    EXPECT_EQ(verticesIn(lengths, len), 4 * 4);
    EXPECT_EQ(verticesIn(lengths, hot), 0);

    // 30/ in the first angle colour, 60 in the second; colorSel 0 outlines in the first.
    bar.label(0)->setContent(0, 0, TString("30/60"), TString("30/60"), true, true, 0);
    TDrawList twoPart;
    bar.draw(twoPart);
    const int frameFirst = verticesIn(twoPart, first) - 3 * 4;
    EXPECT_GT(frameFirst, 0);
    EXPECT_EQ(verticesIn(twoPart, second), 2 * 4);
    // colorSel non-zero outlines in the second colour; hot adds the inner outline.
    bar.label(0)->setContent(0, 0, TString("30/60"), TString("30/60"), true, true, 1);
    view.hot = 5100;
    TDrawList selected;
    bar.draw(selected);
    EXPECT_EQ(verticesIn(selected, first), 3 * 4);
    EXPECT_EQ(verticesIn(selected, second), 2 * 4 + frameFirst);
    EXPECT_GT(verticesIn(selected, hot), 0);

    // An angle label of one piece draws in the angle colour.
    bar.label(0)->setContent(0, 0, TString("90"), TString("90"), true, false, 0);
    TDrawList single;
    bar.draw(single);
    EXPECT_EQ(verticesIn(single, angle), 2 * 4);
}

TEST_F(InfoLabels, TheLeaderLineRunsOneAndAHalfPixelsWideFromTheAnchorToTheBox) {
    bar.label(0)->setContent(40, 30, TString("12.5"), TString("12.5"), false, false, 0);
    TDrawList list;
    bar.draw(list);
    const TDrawColor border = guiDrawColor("editor_infoPanelBorder");
    int leaders = 0;
    for (const TDrawCommand& c : list.commands()) {
        if (c.op != TDrawOp::lines)
            continue;
        ASSERT_EQ(c.indexCount, 2);
        const TDrawVertex& a = list.vertices()[size_t(c.baseVertex) + list.index(c.firstIndex)];
        const TDrawVertex& b = list.vertices()[size_t(c.baseVertex) + list.index(c.firstIndex + 1)];
        EXPECT_EQ(a.color, border);
        EXPECT_EQ(a.x, 40);
        EXPECT_EQ(a.y, 30);
        const TRect& box = bar.label(0)->rect();
        EXPECT_EQ(b.x, box.x);
        EXPECT_EQ(b.y, box.y);
        EXPECT_EQ(c.lineWidth, 1.5f);
        ++leaders;
    }
    EXPECT_EQ(leaders, 1);
}
