/*
 * Drives the bin window, its six view stacks and its menu view through the same calls the GUI
 * makes: bounds, layout, mouse and key events, drawing. Small bins are written to disk and loaded
 * by init(), then a window opens on them and its state is read back after each event. Layout has
 * to come before rectangles are used, because the mouse events are aimed at the centres of the
 * rectangles it produces. The window works in window coordinates and the menu view in its own, so
 * a click sent through the window needs the view's offset added.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bins/ColorBinFixture.h"
#include "bins/TColorBinKinds.h"
#include "bins/TColorBinMenuView.h"
#include "bins/TColorBinWindow.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TIniFile.h"
#include "gui/TGuiDrawHelpers.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TDrawList.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"

namespace {

using bintest::BinFixture;

// Two bins: "a" (a menu of "solid" and "trans") and "b" (a static group).
struct WindowFixture : BinFixture {
    // The files are written before init(), which loads them. Bin "a" comes first in the root, so a
    // new window opens on its menu; several expected paths below depend on that.
    explicit WindowFixture(bool withEnv = false) : BinFixture(withEnv) {
        bintest::writeFile(binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\ncaption=Bins\n");
        bintest::writeFile(binFile("a/root.cbg"), "[options]\nkind=menu\ncaption=A bin\n\n<items>\nsolid\ntrans\n");
        bintest::writeFile(binFile("a/solid.cbg"), "[options]\nkind=static\ncaption=Solid\n\n<items>\n0\n1\n4\n");
        bintest::writeFile(binFile("a/trans.cbg"), "[options]\nkind=static\ncaption=Trans\ndescription=See-through\n\n<items>\n36\n");
        bintest::writeFile(binFile("b/root.cbg"), "[options]\nkind=static\ncaption=B bin\n\n<items>\n14\n");
        bin->init();
    }
    // The layout call gives the buttons their rectangles, so callers can aim at them straight
    // away.
    std::unique_ptr<TColorBinWindow> make(int width = 275, int height = 300) {
        auto w = std::make_unique<TColorBinWindow>(true);
        w->setBounds(TRect(0, 0, width, height), true);
        w->layout();
        return w;
    }
};

TGuiMouseEvent mouseAt(const TRect& r, int kind = mouseMove) {
    TGuiMouseEvent e;
    e.kind = kind;
    // The event points at the centre of the rectangle, which keeps it clear of the edges.
    e.topX = r.x + r.w / 2;
    e.topY = r.y + r.h / 2;
    return e;
}

TGuiInputEvent typed(char c) {
    TGuiInputEvent k;
    k.kind = TGuiInputEvent::keyInput;
    k.keyChar = c;
    // Lower case ASCII letters lie 32 above the upper case ones, so 'f' also carries 'F'. Other
    // characters are passed on unchanged.
    k.keyCharUpper = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return k;
}

// Keys without a character, such as backspace (17) and enter (14), are told apart by their name
// index alone.
TGuiInputEvent named(int nameIndex) {
    TGuiInputEvent k;
    k.kind = TGuiInputEvent::keyInput;
    k.keyNameIndex = nameIndex;
    return k;
}

TEST(TColorBinWindow, TheRowHoldsTheWorkingColourAndTheRecentOnesOnce) {
    WindowFixture f;
    auto w = f.make();
    EXPECT_EQ(w->recentCount(), 6);  // 247 / 25 * 0.6 = 5.928
    // The current colour button takes what the recent ones leave: 275 - 2 * 14 = 247, and 247 - 6
    // * 25 = 97.
    EXPECT_EQ(w->buttonRect(TColorBinWindow::buttonCurrent).w, 97);
    EXPECT_EQ(w->buttonRect(7).x, 14 + 97);
    // The recent colours are buttons 7 to 12, the last one ending at the right margin, and the
    // caption button follows them as 13. Its index therefore moves with the recent count, so the
    // tests ask captionButton() for it.
    EXPECT_EQ(w->buttonRect(6 + 6).x + 25, 275 - 14);
    EXPECT_EQ(w->captionButton(), 13);

    for (int code : {1, 4, 14})
        f.bin->colorUsed(code);  // history 14, 4, 1
    f.edit->setWorkColor(f.colour(14));
    w->layout();
    // The working colour heads the history: the row starts with the second record.
    EXPECT_EQ(w->historyIndex(7), 1);
    EXPECT_EQ(w->buttonColor(7), f.colour(4));
    EXPECT_EQ(w->buttonColor(8), f.colour(1));
    EXPECT_EQ(w->buttonColor(9), f.colour(0));  // past the records: colour 0
    EXPECT_EQ(w->buttonColor(TColorBinWindow::buttonCurrent), f.colour(14));
    f.edit->setWorkColor(f.colour(1));
    // Colour 1 is in the history but does not head it, so no record is skipped and the row starts
    // at record 0 again. No layout() comes between, so the index follows the working colour
    // directly.
    EXPECT_EQ(w->historyIndex(7), 0);
    EXPECT_EQ(w->buttonHint(7).toUtf8(), "Reselect recent used color: Yellow (14, P)");
    EXPECT_EQ(w->buttonHint(TColorBinWindow::buttonCurrent).toUtf8(), "Use current color: Blue (1, P)");
    EXPECT_EQ(w->buttonHint(w->captionButton()).toUtf8(), "Enter a color number.");

    // Floating: the title band moves everything down.
    TColorBinWindow floating(false);
    floating.setBounds(TRect(0, 0, 275, 300), true);
    floating.layout();
    EXPECT_EQ(floating.buttonRect(0).y, 16 + 8);
    EXPECT_EQ(w->buttonRect(0).y, 8);
}

TEST(TColorBinWindow, TypingOverTheCaptionPicksAColourNumber) {
    WindowFixture f;
    auto w = f.make();
    f.edit->setWorkColor(f.colour(4));
    w->layout();
    // Typing belongs to the hovered button, so the mouse has to rest on the caption before the
    // first key.
    TGuiMouseEvent over = mouseAt(w->buttonRect(w->captionButton()));
    w->mouseEvent(over);
    ASSERT_EQ(w->hovered(), w->captionButton());
    // Characters that cannot continue a number are dropped but still count as handled. 'F' is
    // refused at the start, "0x" opens a hexadecimal number, 'G' is refused, and 'f' is stored in
    // upper case, which leaves "0x1F".
    for (char c : {'F', '0', 'x', '1', 'G', 'f'}) {
        TGuiInputEvent k = typed(c);
        w->keyEvent(k);
        EXPECT_TRUE(k.handled) << c;  // every key is taken
    }
    EXPECT_EQ(w->typedNumber().toUtf8(), "0x1F");
    EXPECT_EQ(w->infoText().toUtf8(), "0x1F");
    TGuiInputEvent back = named(17);
    w->keyEvent(back);
    EXPECT_EQ(w->typedNumber().toUtf8(), "0x1");
    TGuiInputEvent f2 = typed('F');
    w->keyEvent(f2);
    TGuiInputEvent enter = named(14);
    w->keyEvent(enter);
    // Backspace left "0x1" and the second F made it "0x1F" again, so enter sets colour 16 + 15 =
    // 31 and empties the input.
    EXPECT_EQ(f.workCode(), 31);
    EXPECT_TRUE(w->typedNumber().isEmpty());

    // Moving to another button drops what was typed.
    TGuiInputEvent seven = typed('7');
    w->keyEvent(seven);
    EXPECT_EQ(w->typedNumber().toUtf8(), "7");
    TGuiMouseEvent away = mouseAt(w->buttonRect(TColorBinWindow::buttonCurrent));
    w->mouseEvent(away);
    EXPECT_TRUE(w->typedNumber().isEmpty());
}

TEST(TColorBinWindow, ViewStateTextsRestoreThePaths) {
    WindowFixture f;
    auto w = f.make();
    TColorBinViewStack& s = w->stack(0);
    // A path is the bin's folder name followed by group names, separated by colons. The written
    // column differs from the text wherever restoring had to fall back or tidy up: "a : TRANS"
    // comes back as "a:trans".
    struct Case {
        const char* text;
        const char* captions;  // of the levels
        const char* written;
    } cases[] = {
        {"", "Bins/A bin", "a"},
        {"?sysRoot?", "Bins", "?sysRoot?"},
        {"a:solid", "Bins/A bin/Solid", "a:solid"},
        {"a : TRANS", "Bins/A bin/Trans", "a:trans"},  // group names ignore case
        {"a:missing:solid", "Bins/A bin", "a"},         // a missing group ends the path
        {"nobin:solid", "Bins/A bin", "a"},              // a missing bin: the first one
        {"A", "Bins/A bin", "a"},                        // bin names keep their case
        {"b", "Bins/B bin", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same stack serves every case, so restoring must replace the whole path that the case
        // before it left behind.
        s.restore(TString(c.text));
        std::string captions;
        for (int i = 0; i < s.levelCount(); ++i)
            captions += (i ? "/" : "") + s.level(i)->group().caption().toUtf8();
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(s.getStateText().toUtf8(), c.written);
    }
}

TEST(TColorBinWindow, StateIOKeepsTheSixViewsAndTheCurrentOne) {
    WindowFixture f;
    auto w = f.make();
    // The state number is set on both windows, so that the second one looks for its settings under
    // the group name the first one wrote.
    w->setStateNumber(2);
    w->stack(1).restore(TString("a:trans"));
    w->stack(4).restore(TString("b"));
    ASSERT_TRUE(w->selectView(4));
    TIniFile ini;
    // The second argument gives the direction: false writes the window's state into the file
    // object, true reads it back.
    w->stateIO(ini, false);
    const TString group = w->stateGroupName();
    const auto* states = static_cast<const TIniTextGroup*>(ini.findGroup(group + TString("viewStates"), iniTextGroup));
    ASSERT_NE(states, nullptr);
    // One line is kept for each of the six views, and the line index is the view index.
    ASSERT_EQ(states->lines.count(), 6);
    EXPECT_EQ(states->lines[1].toUtf8(), "a:trans");
    EXPECT_EQ(states->lines[4].toUtf8(), "b");

    auto again = f.make();
    again->setStateNumber(2);
    again->stateIO(ini, true);
    EXPECT_EQ(again->curView(), 4);
    EXPECT_EQ(again->stack(1).getStateText().toUtf8(), "a:trans");
    EXPECT_EQ(again->currentStack().group()->caption().toUtf8(), "B bin");
    // The hint of a tab names that view's group of this window and ends with its key.
    again->layout();
    // Button 1 is the tab of view index 1, shown to the user as #2. The group's description
    // "See-through" is used here, not its caption "Trans".
    EXPECT_EQ(again->buttonHint(1).toUtf8(), "Change current view to #2 (See-through). [2]");
    EXPECT_EQ(again->buttonHint(4).toUtf8(), "");  // the current tab
}

TEST(TColorBinWindow, ClicksWalkTheMenusAndTheDrawListShowsTheWheel) {
    WindowFixture f;
    auto w = f.make();
    TDrawList list;
    // Drawing lays out the menu, so its rows can be counted and aimed at afterwards.
    w->drawNow(list);
    auto* menu = dynamic_cast<TColorBinMenuView*>(w->currentStack().top());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->rowCount(), 3);  // "[Back]" to the root, solid, trans
    EXPECT_TRUE(menu->hasBack());
    const TRect view = w->groupViewRect();
    // Click the second entry ("trans"): its wheel is shown.
    TGuiMouseEvent click = mouseAt(TRect(view.x + menu->rowRect(2).x, view.y + menu->rowRect(2).y, menu->rowRect(2).w,
                                         menu->rowRect(2).h),
                                   mouseLeftDown);
    w->mouseEvent(click);
    EXPECT_TRUE(click.handled);
    ASSERT_EQ(w->currentStack().group()->caption().toUtf8(), "Trans");
    // Without the reset the commands of the menu drawing would still be in the list that is
    // searched below.
    list.reset();
    w->drawNow(list);
    int painters = 0;
    for (const TDrawCommand& c : list.commands())
        if (c.op == TDrawOp::paint3D) {
            ++painters;
            // The cast goes through the wheel's own type first, because a base part of an object
            // may have another address than the object itself. The pointers can only be compared
            // as the same base type.
            EXPECT_EQ(c.painter, static_cast<TDrawPainter3D*>(static_cast<TColorWheelView*>(w->currentStack().top())));
        }
    EXPECT_EQ(painters, 1);
    EXPECT_EQ(w->captionText().toUtf8(), "Trans");
    // Up twice: the bin's menu, then the root list of bins.
    w->pushGroup(nullptr);
    w->pushGroup(nullptr);
    EXPECT_EQ(w->currentStack().levelCount(), 1);
    w->pushGroup(nullptr);  // never below the root
    EXPECT_EQ(w->currentStack().levelCount(), 1);
    list.reset();
    w->drawNow(list);
    menu = dynamic_cast<TColorBinMenuView*>(w->currentStack().top());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->hasBack());
    ASSERT_EQ(menu->rowCount(), 2);
    // The root lists bins by folder name, so the row reads "a" although that bin's menu has the
    // caption "A bin".
    EXPECT_EQ(menu->rowText(0).toUtf8(), "a");
}

TEST(TColorBinWindow, CtrlClickOnARecentColourRecoloursTheSelectionOnce) {
    WindowFixture f;
    // The model holds a single part line in colour 4, the colour that undo has to bring back at
    // the end.
    TLDFile* file = f.docs.load("\\m\\model.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TEditManagerSession* s = f.edit->addSession(file->mainSubFile(), false);
    ASSERT_NE(s, nullptr);
    TLDLineBase* line = file->mainSubFile()->lineAt(0);
    ASSERT_TRUE(s->selection()->selectLine(line, false, 0));
    f.bin->colorUsed(14);
    // The working colour must differ from the newest history record. With 14 as working colour
    // that record would be skipped and button 7 would no longer offer 14.
    f.edit->setWorkColor(f.colour(1));
    auto w = f.make();
    const int before = s->historyCount();
    // A plain click only changes the working colour.
    TGuiMouseEvent plain = mouseAt(w->buttonRect(7), mouseLeftDown);
    w->mouseEvent(plain);
    EXPECT_EQ(f.workCode(), 14);
    EXPECT_EQ(s->historyCount(), before);
    // The plain click made 14 the working colour, so colour 1 is set again and the row laid out
    // anew before button 7 is clicked a second time.
    f.edit->setWorkColor(f.colour(1));
    w->layout();
    TGuiMouseEvent ctrl = mouseAt(w->buttonRect(7), mouseLeftDown);
    ctrl.ctrlDown = true;
    w->mouseEvent(ctrl);
    EXPECT_EQ(f.workCode(), 14);
    EXPECT_EQ(line->getColor(), f.colour(14));
    // The recolouring adds exactly one undo step, so the single undo() below restores colour 4.
    EXPECT_EQ(s->historyCount(), before + 1);
    // The edit reached the history as a used colour.
    EXPECT_EQ(f.bin->history().at(0)->colorNumber, 14);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(line->getColor(), f.colour(4));
}

}  // namespace

namespace {

TEST(TColorBinMenuView, ALongMenuScrollsByRowsAndPages) {
    BinFixture f;
    std::string items;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "g" + std::to_string(i);
        items += name + "\n";
        bintest::writeFile(f.binFile("a/" + name + ".cbg"), "[options]\nkind=static\ncaption=Group " + std::to_string(i) + "\n");
    }
    bintest::writeFile(f.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
    bintest::writeFile(f.binFile("a/root.cbg"), "[options]\nkind=menu\n\n<items>\n" + items);
    f.bin->init();
    TColorBinWindow w(true);
    w.setBounds(TRect(0, 0, 275, 300), true);
    // There is one bin, so the stack starts at its menu with no root list above it. That is why
    // this menu has no "[Back]" row.
    auto* menu = dynamic_cast<TColorBinMenuView*>(w.currentStack().top());
    ASSERT_NE(menu, nullptr);
    // Rows of 16 + 4 pixels (no face): (150 - 10) / 20 = 7 fit, spread from 5 to the bottom.
    menu->layout(200, 150);
    ASSERT_EQ(menu->rowCount(), 7);
    EXPECT_FALSE(menu->hasBack());
    EXPECT_TRUE(menu->scrollBar().scrolls());
    // The row width is the view's 200 less 10 for the margins and 20 for the scroll bar.
    EXPECT_EQ(menu->rowRect(0), TRect(5, 5, 200 - 10 - 20, 16));
    // The spare height is shared between the rows: (150 - 10 - 20) / 6 = 20 per row, which puts
    // row 6 at 6 * 20 + 5 = 125.
    EXPECT_EQ(menu->rowRect(6).y, 6 * ((150 - 10 - 20) / 6) + 5);
    EXPECT_EQ(menu->rowText(0).toUtf8(), "Group 0");
    TGuiMouseEvent wheel;
    wheel.kind = mouseWheel;
    // A negative wheel value moves down the list, here by one row.
    wheel.wheel = -1;
    bool redraw = false;
    menu->mouseEvent(50, 50, wheel, redraw);
    EXPECT_TRUE(wheel.handled);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(menu->rowText(0).toUtf8(), "Group 1");
    EXPECT_TRUE(menu->scroll(5));  // a page down
    // A page is the 7 visible rows, so the top moves from item 1 to item 8.
    EXPECT_EQ(menu->rowText(0).toUtf8(), "Group 8");
    // Code 7 goes to the end and code 6 to the start. At the end the top item is 20 - 7 = 13, so
    // row 6 shows item 19.
    EXPECT_TRUE(menu->scroll(7));
    EXPECT_EQ(menu->rowText(6).toUtf8(), "Group 19");
    EXPECT_FALSE(menu->scroll(1));  // at the end
    EXPECT_TRUE(menu->scroll(6));
    EXPECT_EQ(menu->rowText(0).toUtf8(), "Group 0");
    // The hint of a row is its group's display text.
    TGuiMouseEvent over;
    over.kind = mouseMove;
    menu->mouseEvent(10, 8, over, redraw);
    EXPECT_EQ(over.hint.toUtf8(), "Group 0");
    EXPECT_EQ(over.cursor, 6);
}


TEST(TColorBinMenuView, HoverRedrawsOnlyWhatHotTrackingShows) {
    WindowFixture f;
    auto w = f.make();
    auto* menu = dynamic_cast<TColorBinMenuView*>(w->currentStack().top());
    ASSERT_NE(menu, nullptr);
    menu->layout(200, 150);
    ASSERT_GE(menu->rowCount(), 1);
    const TRect row = menu->rowRect(0);
    // tracking, from nothing onto a row, then off it again: {redraw on, redraw off}
    const struct {
        bool tracking;
        bool onto;
        bool off;
    } cases[] = {{true, true, true}, {false, false, true}};
    // The second case relies on the first having left the hover at 0. Entering a row asks for a
    // redraw only while tracking is on, but leaving it asks for one in both cases.
    for (const auto& c : cases) {
        f.bin->setHotTracking(c.tracking);
        bool redraw = false;
        TGuiMouseEvent over = mouseAt(row);
        menu->mouseEvent(over.topX, over.topY, over, redraw);
        // The hover value is the row index plus one, so that 0 can mean no row.
        EXPECT_EQ(menu->hoverRow(), 1);
        EXPECT_EQ(redraw, c.onto) << "tracking " << c.tracking;
        redraw = false;
        TGuiMouseEvent away;
        away.kind = mouseMove;
        menu->mouseEvent(row.x + 1, 149, away, redraw);
        EXPECT_EQ(menu->hoverRow(), 0);
        EXPECT_EQ(redraw, c.off) << "tracking " << c.tracking;
    }
}

}  // namespace

namespace {

// The bounds of the vertices drawn in one colour; w 0 when there are none.
TRect colourBounds(const TDrawList& list, TDrawColor colour) {
    // The limits start inside out. If no vertex has the colour, x1 stays below x0 and the empty
    // rectangle is returned.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const TDrawVertex& v : list.vertices())
        if (v.color == colour) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
    return x1 < x0 ? TRect() : TRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

TEST(TColorBinMenuView, TheHitCodeNamesALineOrTheBarPartAndTheHotOutlineFitsIt) {
    BinFixture f;
    std::string items;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "g" + std::to_string(i);
        items += name + "\n";
        bintest::writeFile(f.binFile("a/" + name + ".cbg"), "[options]\nkind=static\ncaption=Group " + std::to_string(i) + "\n");
    }
    bintest::writeFile(f.binFile("sysRoot.cbg"), "[options]\nkind=sysRoot\n");
    bintest::writeFile(f.binFile("a/root.cbg"), "[options]\nkind=menu\n\n<items>\n" + items);
    f.bin->init();
    // Hot tracking has to be on, since the outline searched for in the draw list depends on it.
    f.bin->setHotTracking(true);
    TColorBinWindow w(true);
    w.setBounds(TRect(0, 0, 275, 300), true);
    auto* menu = dynamic_cast<TColorBinMenuView*>(w.currentStack().top());
    ASSERT_NE(menu, nullptr);
    const TRect view(0, 0, 200, 150);
    TDrawList warm;
    // The first drawing sets up the rows and the scroll bar for this size. The scrolling and the
    // part rectangles below build on it.
    menu->draw(warm, view);
    ASSERT_TRUE(menu->scroll(5));  // a page down, so the track has a part before the thumb too
    const TScrollState& bar = menu->scrollBar();
    TRect thumb, before, after;
    bar.getPartRect(scrollPartThumb, thumb);
    bar.getPartRect(scrollPartBefore, before);
    bar.getPartRect(scrollPartAfter, after);
    // The outline of a bar part lies 2 pixels inside on each side, so a part of 4 pixels or less
    // would leave no height to compare.
    ASSERT_GT(before.h, 4);
    ASSERT_GT(after.h, 4);
    const TRect row = menu->rowRect(2);
    const TDrawColor hot = guiDrawColor("colorBin_btnHot");
    // point, hit code, hot outline
    const struct {
        TRect at;
        int code;
        TRect outline;
    } cases[] = {
        {row, 3, row},
        {thumb, -2, TRect(thumb.x + 2, thumb.y + 2, thumb.w - 4, thumb.h - 4)},
        {before, -3, TRect(before.x + 2, before.y + 2, before.w - 4, before.h - 4)},
        {after, -4, TRect(after.x + 2, after.y + 2, after.w - 4, after.h - 4)},
        {TRect(row.x + row.w + 2, row.y, 1, 1), 0, TRect()},
    };
    for (const auto& c : cases) {
        const int x = c.at.x + c.at.w / 2, y = c.at.y + c.at.h / 2;
        EXPECT_EQ(menu->hitItem(x, y), c.code) << c.code;
        TGuiMouseEvent e;
        e.kind = mouseMove;
        e.topX = x;
        e.topY = y;
        bool redraw = false;
        menu->mouseEvent(x, y, e, redraw);
        EXPECT_EQ(menu->hoverRow(), c.code);
        // A new list for each case keeps the outline of the case before out of the measured
        // bounds.
        TDrawList list;
        menu->draw(list, view);
        EXPECT_EQ(colourBounds(list, hot), c.outline) << c.code;
    }
}

}  // namespace
