// The part bin window without a display: its layout tables, hot zones, the grid's cell codes and
// filtering, the views' path texts, the window state and the export rows.
#include <gtest/gtest.h>

#include "bins/ColorBinFixture.h"
#include "bins/PartBinFixture.h"
#include "bins/TPartBinCells.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinWindow.h"
#include "gui/TGuiFontSet.h"
#include "gui/TMenuBarManager.h"
#include "render/TDrawList.h"
#include "render/font/TFontTexture.h"
#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TWorkPart.h"
#include "ldraw/model/TLDFile.h"
#include "foundation/TIniFile.h"

#include <algorithm>
#include <map>

using namespace pbtest;

namespace {

struct PartBinWindowHubInstall {
    PartBinWindowHubInstall() { setNotifyHub(&hub); }
    ~PartBinWindowHubInstall() { setNotifyHub(nullptr); }
    TNotifyHub hub;
};

// One bin "bin" whose root links to "g" (seven parts) and "sub" (one part).
struct GridFixture {
    explicit GridFixture(bool twoBins = false, const std::vector<std::pair<std::string, std::string>>& more = {}) {
        folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
        folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\ncaption=The bin\r\n\r\n<items>\r\ng\r\nsub\r\n");
        folder.write("bin/g.pbg",
                     "[options]\r\nkind=basic\r\ncaption=Seven\r\n\r\n<items>\r\np1.dat\r\np2.dat\r\np3.dat\r\n"
                     "p4.dat\r\np5.dat\r\np6.dat\r\np7.dat\r\n");
        folder.write("bin/sub.pbg", "[options]\r\nkind=basic\r\ncaption=Sub group\r\n\r\n<items>\r\np1.dat\r\n");
        if (twoBins)
            folder.write("other/root.pbg", "[options]\r\nkind=basic\r\ncaption=Other\r\n");
        for (const auto& [file, text] : more)
            folder.write(file, text);
        std::vector<Entry> entries;
        for (const char* n : {"p1.dat", "p2.dat", "p3.dat", "p4.dat", "p5.dat", "p6.dat", "p7.dat"})
            entries.push_back({n, n[1] == '1' ? "Plate one" : "Brick more", "Brick"});
        fill(library.parts, entries);
        bin = std::make_unique<TPartBin>(folder.binDir, folder.cfgDir, &library);
        library.bin = bin.get();
        bin->init();
        bin->syncAll();
        library.runPool();
    }
    std::unique_ptr<TPartBinWindow> make(int w, int h) {
        auto win = std::make_unique<TPartBinWindow>(*bin, true);
        win->setBounds(TRect(0, 0, w, h), true);
        win->layout();
        return win;
    }
    TPartBinGroup* group(const char* name) {
        TPartBinGroup* root = bin->root();
        for (int i = 0; i < root->count(); ++i)
            if (auto* link = dynamic_cast<TPartBinGroupItem*>(root->itemAt(i)))
                if (TPartBinGroup* g = bin->findGroup(TString(name), link))
                    return g;
        return nullptr;
    }
    PartBinWindowHubInstall hub;
    PartBinFolder folder;
    FakeLibrary library;
    std::unique_ptr<TPartBin> bin;
};

TEST(TPartBinCells, CornerSquareAndFontRule) {
    const TRect c = partBinCornerRect(TRect(10, 20, 100, 60));
    EXPECT_EQ(c.w, 30);
    EXPECT_EQ(c.h, 18);
    EXPECT_EQ(c.x + c.w, 10 + 100 - 15);
    EXPECT_EQ(c.y + c.h, 20 + 60 - 15);
    const TRect odd = partBinCornerRect(TRect(0, 0, 101, 61));
    EXPECT_EQ(odd.w, 31);  // 30.3 rounds up
    EXPECT_EQ(odd.h, 19);
    EXPECT_TRUE(partBinUsesLargeFont(80));
    EXPECT_FALSE(partBinUsesLargeFont(79));
}

TEST(TPartBinWindow, GridPositionsAndCodesOfANonRootLevel) {
    GridFixture f;
    auto w = f.make(200, 200);
    ASSERT_TRUE(w->setZoom(3) || w->zoom() == 3);
    w->layout();
    TPartBinView& view = w->view(0);
    ASSERT_EQ(view.depth(), 1);
    // The single bin's root, not the top-level group.
    EXPECT_EQ(&view.top()->group(), static_cast<TPartBinGroupItem*>(f.bin->root()->itemAt(0))->child());
    ASSERT_TRUE(view.pushGroup(f.group("g")));
    TPartBinGroupGrid* g = view.top();
    g->update();
    EXPECT_FALSE(g->isRoot());
    EXPECT_EQ(g->columns(), 3);
    EXPECT_EQ(g->slotCount(), 8);
    EXPECT_EQ(w->scroll().total(), 3);
    EXPECT_EQ(w->cellRows(), 2);
    // Not scrolled: the up cell first, then the cells in order.
    EXPECT_EQ(g->hitTest(0, 0, 0, 0, false), 0);
    EXPECT_EQ(g->hitTest(0, 0, 1, 0, false), 1);
    EXPECT_EQ(g->hitTest(0, 0, 0, 1, false), 1 + 10 * 2);
    // The scroll bar's thumb and track.
    const TRect thumb = w->scroll().thumbRect();
    EXPECT_EQ(w->hitTest(thumb.x + thumb.w / 2, thumb.y + thumb.h / 2), -20 + scrollPartThumb);
    EXPECT_EQ(w->getZoneHint(-20 + scrollPartThumb), TString("Scroll parts in group."));
    const TRect track = w->scroll().trackRect();
    EXPECT_EQ(w->hitTest(track.x + track.w / 2, track.y + track.h - 2), -20 + scrollPartAfter);
    // One row down: the up cell stays first and covers cell 2.
    ASSERT_TRUE(w->scroll().scrollTo(1, false, false));
    EXPECT_EQ(g->hitTest(0, 0, 0, 0, false), 0);
    EXPECT_EQ(g->hitTest(0, 0, 1, 0, false), 1 + 10 * 3);
    EXPECT_EQ(g->hitTest(0, 0, 1, 1, false), 1 + 10 * 6);
    EXPECT_EQ(g->hitTest(0, 0, 2, 1, false), -1);  // past the last cell
    int c = -1, r = -1;
    ASSERT_TRUE(g->codeToPosition(1 + 10 * 6, false, c, r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(g->codeToPosition(-1, false, c, r));
    // Code 23 is region 2 of cell 2.
    EXPECT_EQ((23 - 1) / 10, 2);
    EXPECT_EQ((23 - 1) % 10, 2);
    // scrollToCell counts shown cells: the last cell's row comes into view.
    ASSERT_TRUE(w->scroll().scrollTo(0, false, false));
    EXPECT_TRUE(g->scrollToCell(g->shownCell(6), w->scroll()));
    EXPECT_EQ(w->firstRow(), 1);
    // Code 0 leaves the level (parked until the idle tick).
    EXPECT_TRUE(g->activateCode(0, false));
    EXPECT_EQ(view.depth(), 1);
    EXPECT_TRUE(view.hasParked());
    TAppNotification tick(nkIdleTick);
    f.hub.hub.post(tick);
    EXPECT_FALSE(view.hasParked());
}

// An item's rectangle after a zoom change is the one the hit test finds the item in, whether or
// not the window was laid out since.
TEST(TPartBinWindow, ItemRectFollowsAZoomChange) {
    for (const bool laidOut : {false, true}) {
        GridFixture f;
        auto w = f.make(200, 400);
        w->setZoom(3);
        w->layout();
        TPartBinView& view = w->view(0);
        ASSERT_TRUE(view.pushGroup(f.group("g")));
        view.top()->update();
        ASSERT_EQ(view.top()->columns(), 3);
        ASSERT_TRUE(w->setZoom(2));
        if (laidOut)
            w->layout();
        const int code = 1 + 10 * 1;  // the second cell: beside the up cell at zoom 3, below it at 2
        const TRect r = w->getItemRect(code);
        w->layout();
        EXPECT_EQ(w->hitTest(r.x + r.w / 2, r.y + r.h / 2) / 10, code / 10) << laidOut;
        EXPECT_EQ(view.top()->columns(), 2) << laidOut;
    }
}

TEST(TPartBinWindow, FilterKeepsAllShownOrListsTheVisibleCells) {
    GridFixture f;
    auto w = f.make(200, 200);
    TPartBinView& view = w->view(0);
    ASSERT_TRUE(view.pushGroup(f.group("g")));
    TPartBinGroupGrid* g = view.top();
    g->update();
    EXPECT_TRUE(g->allShown());
    // Every description holds an "e": all shown, no second list.
    g->filter().setText(TString("e"));
    g->update();
    EXPECT_TRUE(g->allShown());
    EXPECT_TRUE(g->shownCells().empty());
    EXPECT_EQ(g->shownCount(), 7);
    // "brick" hides the first cell only: nothing copied before it, the six later ones listed.
    g->filter().setText(TString("brick"));
    g->update();
    EXPECT_FALSE(g->allShown());
    EXPECT_EQ(g->shownCells().size(), 6u);
    EXPECT_EQ(g->shownCell(0)->item()->getName(), TString("p2.dat"));
    EXPECT_EQ(g->slotCount(), 7);
    // A hidden cell is not scrolled to.
    EXPECT_FALSE(g->scrollToCell(g->cellOfItem(f.group("g")->itemAt(0)), w->scroll()));
    g->filter().setText(TString());
    g->update();
    EXPECT_TRUE(g->allShown());
    EXPECT_EQ(g->shownCount(), 7);
}

TEST(TPartBinWindow, ZoomIsClampedToTheGridWidth) {
    GridFixture f;
    auto w = f.make(200, 300);  // grid width 169: at most 5 across
    struct Case {
        int value, expected;
    };
    for (const Case& c : {Case{0, 1}, Case{-4, 1}, Case{3, 3}, Case{5, 5}, Case{6, 5}, Case{100, 5}}) {
        w->setZoom(c.value);
        w->layout();
        EXPECT_EQ(w->zoom(), c.expected) << c.value;
    }
    // A window squeezed to its minimum width still clamps to its grid width.
    auto narrow = f.make(40, 300);
    EXPECT_LT(narrow->bounds().w, 200);
    narrow->setZoom(100);
    narrow->layout();
    EXPECT_EQ(narrow->zoom(), narrow->gridArea().w / 32);
    EXPECT_EQ(narrow->cellColumns(), narrow->zoom());
}

TEST(TPartBinWindow, BothArrangementsPlaceTabsBarAndGrid) {
    GridFixture f;
    // Taller than wide: tabs on top, vertical scroll bar at the right.
    auto top = f.make(275, 600);
    EXPECT_FALSE(top->sideArrangement());
    const int S = 18, J = 8 + S + 4;
    EXPECT_EQ(top->tabRect(0).x, 13);
    EXPECT_EQ(top->tabRect(0).y, 8);
    EXPECT_EQ(top->tabRect(0).h, S + 4);
    EXPECT_EQ(top->gridArea().x, 8);
    EXPECT_EQ(top->gridArea().y, J + 54);
    EXPECT_EQ(top->gridArea().w, 275 - 31);
    EXPECT_EQ(top->gridArea().h, 600 - J - 61);
    EXPECT_EQ(top->scroll().trackRect().x, 275 - 23);
    EXPECT_FALSE(top->scroll().horizontal());
    auto centre = [](const TRect& r) { return std::make_pair(r.x + r.w / 2, r.y + r.h / 2); };
    for (int i = 0; i < TPartBinWindow::viewCount; ++i) {
        auto [x, y] = centre(top->tabRect(i));
        EXPECT_EQ(top->hitTest(x, y), -30 + i);
    }
    auto [fx, fy] = centre(top->filterBoxRect());
    EXPECT_EQ(top->hitTest(fx, fy), -3);
    auto [bx, by] = centre(top->buttonRect(0));
    EXPECT_EQ(top->hitTest(bx, by), -40);
    auto [cx, cy] = centre(top->buttonRect(1));
    EXPECT_EQ(top->hitTest(cx, cy), -39);
    EXPECT_EQ(top->hitTest(4, 300), -2);  // left of the frame
    EXPECT_EQ(top->hitTest(270, 300), -2);
    EXPECT_EQ(top->getZoneHint(-3), TString("Current display filter text, type to change or click for advanced input."));
    EXPECT_EQ(top->getZoneHint(-2), TString());

    // Wider than tall: tabs down the left side, the lowest first, scrolling sideways.
    auto side = f.make(600, 275);
    EXPECT_TRUE(side->sideArrangement());
    EXPECT_EQ(side->tabRect(0).x, 8);
    EXPECT_GT(side->tabRect(0).y, side->tabRect(5).y);
    EXPECT_EQ(side->tabRect(0).y + side->tabRect(0).h, 275 - 13);
    EXPECT_EQ(side->gridArea().x, S + 66);
    EXPECT_EQ(side->gridArea().w, 600 - S - 73);
    EXPECT_EQ(side->gridArea().h, 275 - 8 - 23);
    EXPECT_TRUE(side->scroll().horizontal());
    EXPECT_EQ(side->cellRows(), side->zoom());
    for (int i = 0; i < TPartBinWindow::viewCount; ++i) {
        auto [x, y] = centre(side->tabRect(i));
        EXPECT_EQ(side->hitTest(x, y), -30 + i);
    }
    auto [sx, sy] = centre(side->filterBoxRect());
    EXPECT_EQ(side->hitTest(sx, sy), -3);
    auto [s0x, s0y] = centre(side->buttonRect(0));
    EXPECT_EQ(side->hitTest(s0x, s0y), -40);
    auto [s1x, s1y] = centre(side->buttonRect(1));
    EXPECT_EQ(side->hitTest(s1x, s1y), -39);
    EXPECT_EQ(side->hitTest(300, 4), -2);
    // A cell of the used grid gives its code (the root level has no up cell).
    const TRect cell = side->getCellRect(0, 0);
    EXPECT_EQ(side->hitTest(cell.x + 2, cell.y + 2), 1);
}

// A window wider than tall reads its group caption and filter text (and the hovered tab's
// preview of them) from bottom to top: the glyph runs stand upright in their columns.
TEST(TPartBinWindow, TheSideArrangementTurnsCaptionAndFilterText) {
    GridFixture f;
    TFontTexture nr{nullptr, TString(), 12}, cap{nullptr, TString(), 14}, search{nullptr, TString(), 13},
        other{nullptr, TString(), 11};
    for (TFontTexture* face : {&nr, &cap, &search, &other})
        face->loadFont(nullptr);
    TMenuBarManager bar(nullptr);
    setMenuBarManager(&bar);
    TMenuLinks links;
    links.face = [&](int slot) {
        return slot == gfBinViewNr ? &nr : slot == gfBinViewCap ? &cap : slot == gfPartBinSearch ? &search : &other;
    };
    links.allowHotTracking = [] { return true; };
    bar.setLinks(links);
    f.bin->useHotTracking = true;

    // The extent of the glyphs drawn with a face's pages; none: an empty box.
    struct Box {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        int glyphs = 0;
        float firstY = 0, lastY = 0;  // centres of the first and the last glyph drawn
        float w() const { return x1 - x0; }
        float h() const { return y1 - y0; }
    };
    auto extent = [](const TDrawList& list, TFontTexture& face) {
        auto owns = [&face](const TGlyphAtlas* page) {
            for (int i = 0; i < face.pageCount(); ++i)
                if (face.page(i) == page)
                    return true;
            return false;
        };
        Box b;
        for (const TDrawCommand& c : list.commands()) {
            if (c.op != TDrawOp::triangles || !c.texture.glyphPage || !owns(c.texture.glyphPage))
                continue;
            for (int q = 0; q < c.indexCount / 6; ++q) {
                float y = 0;
                for (int k = 0; k < 6; ++k)
                    y += list.vertices()[size_t(c.baseVertex) + list.index(c.firstIndex + 6 * q + k)].y / 6;
                if (b.glyphs++ == 0)
                    b.firstY = y;
                b.lastY = y;
            }
            for (int i = 0; i < c.indexCount; ++i) {
                const TDrawVertex& v = list.vertices()[size_t(c.baseVertex) + list.index(c.firstIndex + i)];
                b.x0 = std::min(b.x0, v.x);
                b.x1 = std::max(b.x1, v.x);
                b.y0 = std::min(b.y0, v.y);
                b.y1 = std::max(b.y1, v.y);
            }
        }
        return b;
    };
    for (const bool side : {false, true}) {
        SCOPED_TRACE(side ? "side" : "top");
        const int W = side ? 600 : 275, H = side ? 275 : 600;
        auto w = f.make(W, H);
        ASSERT_EQ(w->sideArrangement(), side);
        w->currentView().pushGroup(f.group("g"));  // "Seven"
        w->currentView().top()->filter().setText(TString("brick"));
        TDrawList list;
        w->drawNow(list);
        const Box c = extent(list, cap), t = extent(list, search);
        ASSERT_EQ(c.glyphs, 5);
        ASSERT_GE(t.glyphs, 5);
        if (!side) {
            EXPECT_GT(c.w(), c.h());
            EXPECT_GT(t.w(), t.h());
            EXPECT_NEAR(c.firstY, c.lastY, 0.01);
            continue;
        }
        const int S = nr.pixelSize();
        // Caption: a column from x S + 22, centred along H - 16 from y H - 8.
        EXPECT_GT(c.h(), 2 * c.w());
        EXPECT_GE(c.x0, float(S + 22));
        EXPECT_LE(c.x1, float(S + 22 + cap.lineHeight()));
        EXPECT_NEAR((c.y0 + c.y1) / 2, H / 2.0, 2.0);
        // Filter text: upright in the filter column.
        const TRect box = w->filterBoxRect();
        EXPECT_GT(t.h(), 2 * t.w());
        EXPECT_GE(t.x0, float(box.x));
        EXPECT_LE(t.x1, float(box.x + box.w));
        EXPECT_NEAR((t.y0 + t.y1) / 2, box.y + box.h / 2.0, 2.0);
        // Reading from bottom to top: the first glyph lies lowest.
        EXPECT_GT(c.firstY, c.lastY);
        EXPECT_GT(t.firstY, t.lastY);
        // Hovering another tab previews its group ("The bin") and filter turned the same way.
        const TRect tab = w->tabRect(1);
        w->setHover(w->hitTest(tab.x + tab.w / 2, tab.y + tab.h / 2));
        ASSERT_EQ(w->hover(), -29);
        w->invalidate();
        TDrawList hovered;
        w->drawNow(hovered);
        const Box p = extent(hovered, cap);
        EXPECT_EQ(p.glyphs, 7);  // "The bin"
        EXPECT_GT(p.h(), 2 * p.w());
        EXPECT_GE(p.x0, float(S + 22));
    }
    setMenuBarManager(nullptr);
}

TEST(TPartBinWindow, PathTextsAndTheirRestore) {
    {
        GridFixture single;
        auto w = single.make(275, 600);
        TPartBinView& v = w->view(0);
        // A single bin: the root is never shown, the path starts with the bin's name.
        EXPECT_EQ(v.getPathText(), TString("bin"));
        v.pushGroup(single.group("g"));
        EXPECT_EQ(v.getPathText(), TString("bin:g"));
        v.setPathText(TString("bin:missing:g"));
        EXPECT_EQ(v.getPathText(), TString("bin"));  // a missing middle name ends the restore
        v.setPathText(TString("bin:sub"));
        EXPECT_EQ(v.getPathText(), TString("bin:sub"));
        EXPECT_EQ(v.top()->group().caption, TString("Sub group"));
        v.setPathText(TString("nothing"));
        EXPECT_EQ(v.getPathText(), TString("bin"));  // an unknown first name: the first bin
    }
    GridFixture two(true);
    auto w = two.make(275, 600);
    TPartBinView& v = w->view(0);
    v.setPathText(TString("?sysRoot?"));
    EXPECT_EQ(v.depth(), 1);
    EXPECT_EQ(&v.top()->group(), two.bin->root());
    EXPECT_EQ(v.getPathText(), TString("?sysRoot?"));
    v.setPathText(TString("bin:g"));
    EXPECT_EQ(v.depth(), 3);
    EXPECT_EQ(v.getPathText(), TString("bin:g"));
}

TEST(TPartBinWindow, WindowStateKeepsViewZoomLabelsAndPaths) {
    GridFixture f;
    auto w = f.make(275, 600);
    w->setStateNumber(3);
    w->view(2).pushGroup(f.group("g"));
    w->selectView(2);
    w->setZoom(4);
    w->flipUnofficialLabel();
    w->view(2).rotateOrientation(15, true);
    const TMatrix turned = w->view(2).orientation();
    TIniFile ini;
    w->stateIO(ini, false);
    TIniValueIO& keys = ini.getKeyGroup(TString("winCfg3"))->store;
    EXPECT_EQ(keys.getValue(TString("curView"), TString()), TString("2"));
    EXPECT_EQ(keys.getValue(TString("curZoom"), TString()), TString("4"));
    EXPECT_EQ(keys.getValue(TString("showUnOffLbl"), TString()), TString("false"));
    TIniTextGroup* paths = ini.getTextGroup(TString("winCfg3viewStates"));
    ASSERT_EQ(paths->lines.count(), 6);
    EXPECT_EQ(paths->lines[2], TString("bin:g"));

    auto back = f.make(275, 600);
    back->setStateNumber(3);
    keys.setValue(TString("curView"), TString("9"));
    back->stateIO(ini, true);
    EXPECT_EQ(back->curView(), 5);  // clamped
    EXPECT_EQ(back->zoom(), 4);
    EXPECT_FALSE(back->showUnofficialLabel());
    EXPECT_EQ(back->view(2).getPathText(), TString("bin:g"));
    EXPECT_EQ(back->view(0).getPathText(), TString("bin"));
    EXPECT_TRUE(back->view(2).orientation().sameAs(&turned, false, true, 1e-4));
    EXPECT_TRUE(back->view(0).orientation().sameAs(&f.bin->defOri, false, true, 1e-4));
}

TEST(TPartBinWindow, SyncKeepsEveryViewAtItsGroup) {
    GridFixture f;
    auto w = f.make(275, 600);
    w->view(1).setPathText(TString("bin:sub"));
    f.bin->syncAll();
    f.library.runPool();
    EXPECT_EQ(w->view(1).getPathText(), TString("bin:sub"));
    EXPECT_EQ(w->view(0).getPathText(), TString("bin"));
}

TEST(TPartBinCells, AGroupPictureMustStayInsideThePartBinFolder) {
    GridFixture f(false, {{"bin/sub.pbg", "[options]\r\nkind=basic\r\npicture=../../secret.png\r\n"},
                          {"bin/g.pbg", "[options]\r\nkind=basic\r\npicture=missing.png\r\n"}});
    auto w = f.make(275, 600);
    TPartBinGroupGrid* root = w->view(0).top();
    root->update();
    ASSERT_EQ(root->cellCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* cell = dynamic_cast<TPartBinGroupCell*>(root->shownCell(i));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->picture(), nullptr);
        ASSERT_TRUE(cell->group());
        EXPECT_FALSE(cell->group()->picture.isEmpty()) << cell->group()->name().toUtf8();
        EXPECT_TRUE(cell->pictureFailed());  // drawn as the missing-image cross
    }
}

// Part names resolve to documents of the fixture; the busy texts are recorded as they come.
struct FindFixture {
    struct Library : FakeLibrary {
        std::map<std::string, TLDSubFile*> files;
        TLDSubFile* resolve(const TString& name, int, bool) override {
            auto it = files.find(name.toUtf8());
            return it == files.end() ? nullptr : it->second;
        }
    };
    struct BusyRecorder : TNotifyClient {
        BusyRecorder() { subscribe(nkBusyText); }
        void onNotify(TAppNotification*) override { texts.push_back(environmentManager()->busyText().toUtf8()); }
        std::vector<std::string> texts;
    };
    FindFixture() {
        setNotifyHub(&hub);
        setEnvironmentManager(&env);
        setEditManager(&edit);
        folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
        folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\np1.dat\r\nlow\r\n");
        folder.write("bin/low.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\np2.dat\r\np3.dat\r\n");
        for (const char* n : {"p1", "p2", "p3"})
            library.files[std::string(n) + ".dat"] =
                docs.load(std::string("\\lib\\") + n + ".dat", std::string("0 Brick ") + n + "\n", {2, true})->mainSubFile();
        fill(library.parts, {{"p1.dat", "Brick p1", "Brick"}, {"p2.dat", "Brick p2", "Brick"}, {"p3.dat", "Brick p3", "Brick"}});
        bin = std::make_unique<TPartBin>(folder.binDir, folder.cfgDir, &library);
        library.bin = bin.get();
        bin->init();
        bin->syncAll();
        library.runPool();
    }
    ~FindFixture() {
        bin.reset();
        setEditManager(nullptr);
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
    }
    TNotifyHub hub;
    TEnvironmentManager env;
    TEditManager edit;
    bintest::ColorDocs docs;
    PartBinFolder folder;
    Library library;
    std::unique_ptr<TPartBin> bin;
};

TEST(TPartBinWindow, FindingAPartNavigatesDownAndClearsAHidingFilter) {
    FindFixture f;
    auto w = std::make_unique<TPartBinWindow>(*f.bin, true);
    w->setBounds(TRect(0, 0, 275, 600), true);
    w->layout();
    FindFixture::BusyRecorder busy;
    TPartBinView& v = w->currentView();
    EXPECT_EQ(v.getPathText(), TString("bin"));
    // Below the shown group: the view goes down into "low", the part becomes the working part.
    TLDSubFile* p3 = f.library.files["p3.dat"];
    ASSERT_TRUE(w->findSubfile(p3));
    EXPECT_EQ(v.getPathText(), TString("bin:low"));
    EXPECT_EQ(f.edit.workPart().subFile(), p3);
    EXPECT_EQ(busy.texts, (std::vector<std::string>{"Searching for selection in part bin tree, please wait.", ""}));
    // Hidden by the shown group's filter: the filter is cleared.
    v.top()->filter().setText(TString("p2"));
    v.top()->update();
    ASSERT_TRUE(w->findSubfile(p3));
    EXPECT_TRUE(v.top()->filter().text().isEmpty());
    EXPECT_EQ(v.getPathText(), TString("bin:low"));
    // Not in the bin: nothing changes.
    TLDSubFile* other = f.docs.load("\\lib\\x.dat", "0 Other\n", {2, true})->mainSubFile();
    EXPECT_FALSE(w->findSubfile(other));
    EXPECT_FALSE(w->findSubfile(nullptr));
    EXPECT_EQ(v.getPathText(), TString("bin:low"));
}

TEST(TPartBinExport, RowsAreByteExact) {
    bintest::ColorDocs docs;
    docs.define(bintest::basicColours());
    GridFixture f;
    f.folder.write("bin/x.pbg",
                   "[options]\r\nkind=basic\r\n\r\n<items>\r\np1.dat:[color=4][count=2]\r\n"
                   "p2.dat:[color=50266112]\r\np3.dat\r\nsub\r\n");
    std::vector<Entry> entries = {{"p1.dat", "Brick\t2 x 4", "Brick"},
                                  {"p2.dat", "Brick 1 x 2", "Brick"},
                                  {"p3.dat", "Brick 1 x 1", "Brick"},
                                  {"p4.dat", "Plate 1 x 1", "Plate"}};
    fill(f.library.parts, entries);
    bool isNew = false;
    TPartBinGroup* x = f.bin->loadGroupFile(TString("x"), static_cast<TPartBinGroupItem*>(f.bin->root()->itemAt(0)),
                                            isNew, false);
    ASSERT_TRUE(x);
    x->loadChildren();
    TStringList rows;
    partBinExportRows(*x, nullptr, u'\t', &docs.table, rows);
    const TString main = TString(long(docs.table.getCurMainColor()->code()));
    const TString mainName = docs.table.getCurMainColor()->name();
    ASSERT_EQ(rows.count(), 5);
    EXPECT_EQ(rows[0], TString("name\tdescription\tcolorNr\tcolorName\tcount"));
    EXPECT_EQ(rows[1], TString("p1\tBrick 2 x 4\t4\tRed\t2"));
    EXPECT_TRUE(rows[2].startsWith("p2\tBrick 1 x 2\t0x2FF0000\t")) << rows[2].toUtf8();
    EXPECT_EQ(rows[3], TString("p3\tBrick 1 x 1\t") + main + TString("\t") + mainName + TString("\t0"));
    EXPECT_EQ(rows[4], TString("Sub group\tSub group\t") + main + TString("\t") + mainName + TString("\t1"));

    // A filter leaves out what it hides; the file ends its lines with CR LF.
    TPartBinDisplayFilter filter;
    filter.setText(TString("1 x"));
    partBinExportRows(*x, &filter, u'\t', &docs.table, rows);
    ASSERT_EQ(rows.count(), 3);
    EXPECT_TRUE(rows[1].startsWith("p2\t"));
    EXPECT_TRUE(rows[2].startsWith("p3\t"));
    const std::string path = f.folder.native("out.tsv");
    ASSERT_TRUE(rows.saveToFile(TString(zplat::fromNativePath(path), true)));
    const std::string bytes = zarvo_test::readBytes(path);
    EXPECT_EQ(bytes.substr(0, 42), "name\tdescription\tcolorNr\tcolorName\tcount\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

}  // namespace
