// The favourites and the usage history: their files, the questions before clearing, the kind
// 54 stamp, the two group kinds following the lists, and the part bin's commands and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "bins/ColorBinFixture.h"
#include "bins/PartBinFixture.h"
#include "bins/TPartBinActions.h"
#include "bins/TPartBinCells.h"
#include "bins/TPartBinGrid.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinListGroups.h"
#include "bins/TPartBinTools.h"
#include "bins/TPartBinWindow.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditManager.h"
#include "edit/TEditSelection.h"
#include "edit/TEditNotifications.h"
#include "gui/TGuiContextMenu.h"
#include "gui/TGuiMenuItem.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "foundation/image/TImageData.h"
#include "render/texture/TTexture.h"
#include "edit/TWorkPart.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TDrawList.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/THotKeyCode.h"

using namespace pbtest;

namespace {

// Seconds in one day. The times in these tests are counted in seconds, so a time's day number is
// the time divided by 86400, and two times one second apart can still fall on different days.
constexpr int64_t kDay = 86400;

// Answers lookups from a plain map with an exact, case-sensitive match on the name. The two
// further arguments of resolve() are ignored, and an unknown name gives null instead of being
// loaded from somewhere.
struct Library : FakeLibrary {
    // Holds borrowed pointers: the subfiles are loaded through the fixture's docs member, which is
    // declared before the library and so outlives it.
    std::map<std::string, TLDSubFile*> files;
    TLDSubFile* resolve(const TString& name, int, bool) override {
        auto it = files.find(name.toUtf8());
        return it == files.end() ? nullptr : it->second;
    }
};

// Records kinds 47, 48 and 51 as "kind:operation".
struct ListRecorder : TNotifyClient {
    // Subscribing starts with construction, so the tests create a recorder only after the set-up
    // whose messages they do not want to see. It is declared after the fixture and therefore
    // destroyed before it.
    ListRecorder() {
        for (TNotifyKind k : {nkPartBinFavourites, nkPartBinHistory, nkPartBinGroup})
            subscribe(k);
    }
    void onNotify(TAppNotification* msg) override {
        auto* n = notificationCast<TPartBinNotification>(msg);
        // A message that carries another payload type is still recorded, with operation 0. An
        // entry "51:0" can therefore stand for a zero operation as well as for a payload that is
        // not a TPartBinNotification.
        seen.push_back(std::to_string(msg->kind()) + ":" + std::to_string(n ? n->payload().operation : 0));
    }
    std::vector<std::string> seen;
};

// A bin "bin" whose root holds the favourites group "fav" and the history group "his" (its
// options given), over the parts p1.dat to p3.dat (official parts) and the model m.ldr.
struct ListFixture {
    // Both option strings are pasted into the group files as they are, so every option must bring
    // its own "\r\n", as in "timeFrame=7\r\n". Without it the favourites options would run into
    // the line that follows them.
    explicit ListFixture(const std::string& hisOptions = "", const std::string& favOptions = "") {
        // The hub, the environment and the edit manager are installed as globals before the
        // documents are loaded and the bin is built. The destructor takes the same steps back in
        // the opposite order.
        setNotifyHub(&hub);
        env = std::make_unique<TEnvironmentManager>();
        TEnvDialogLinks links;
        links.standard = &dialogs;
        links.hasMainWindow = true;
        env->setDialogLinks(links);
        setEnvironmentManager(env.get());
        edit = std::make_unique<TEditManager>();
        setEditManager(edit.get());
        docs.define(bintest::basicColours());
        folder.write("sysRoot.pbg", "[options]\r\nkind=sysRoot\r\n");
        folder.write("bin/root.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\nfav\r\nhis\r\n");
        // The item "ignored.dat" is a marker. The favourites group must take its items from the
        // favourites list, so this name must not show up in the group, and it must still stand in
        // the file after deinit().
        folder.write("bin/fav.pbg", "[options]\r\nkind=favorites\r\n" + favOptions + "\r\n<items>\r\nignored.dat\r\n");
        folder.write("bin/his.pbg", "[options]\r\nkind=history\r\n" + hisOptions);
        // Each part is registered under its lower-case file name with extension, the same spelling
        // the tests, the configuration files and the model's reference line use.
        // Library::resolve() finds nothing under another spelling.
        for (const char* n : {"p1", "p2", "p3"})
            library.files[std::string(n) + ".dat"] =
                docs.load(std::string("\\lib\\") + n + ".dat", std::string("0 Brick ") + n + "\n", {2, true})->mainSubFile();
        model = docs.load("\\m\\m.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 p1.dat\n")->mainSubFile();
        library.files["m.ldr"] = model;
        fill(library.parts, {{"p1.dat", "Brick p1", "Brick"}, {"p2.dat", "Brick p2", "Brick"}, {"p3.dat", "Brick p3", "Brick"}});
        bin = std::make_unique<TPartBin>(folder.binDir, folder.cfgDir, &library);
        // The bin asks for the time through this lambda, so a test moves time forward simply by
        // changing the clock member. The lambda captures this, which ties the bin to the fixture's
        // lifetime.
        bin->setClock([this] { return clock; });
        library.bin = bin.get();
    }
    // The bin goes first, while the managers are still installed. Each global pointer is cleared
    // before its object is destroyed, so no code running in a destructor can reach a
    // half-destroyed manager through the global.
    ~ListFixture() {
        bin.reset();
        setEditManager(nullptr);
        edit.reset();
        setEnvironmentManager(nullptr);
        env.reset();
        setNotifyHub(nullptr);
    }
    // Configuration files have to be written before this call, since the tests expect the lists to
    // hold the files' entries as soon as it returns. runPool() comes last so that work queued by
    // the two calls before it is done too.
    void start() {
        bin->init();
        bin->syncAll();
        library.runPool();
    }
    // The lookup uses the map's operator[], so an unknown name returns null and also leaves a null
    // entry behind. Use it only with names the constructor registered.
    TLDSubFile* part(const char* name) { return library.files[name]; }
    TPartBinGroup* group(const char* name) {
        // The cast relies on the root's first item being a group link, which holds because "fav"
        // is the first line of root.pbg. That one link serves to look up every group by name, the
        // history group as well.
        auto* link = static_cast<TPartBinGroupItem*>(bin->root()->itemAt(0));
        return bin->findGroup(TString(name), link);
    }
    // The group's items as "name/colour", after a pending rebuild.
    std::vector<std::string> shown(const char* name) {
        TPartBinGroup* g = group(name);
        std::vector<std::string> out;
        for (const auto& item : g->items()) {
            // The cast is unchecked and fits only groups whose items are parts, as in the
            // favourites and history groups. A group holding links or tools must not be read with
            // this helper.
            auto* p = static_cast<TPartBinItem*>(item.get());
            out.push_back(p->name().toUtf8() + "/" + std::to_string(p->colorCode()));
        }
        return out;
    }
    // Plays the insertion of a part into a model by posting the notice for it. A colour of -1
    // means that none was given. The notice points to a work part on this function's stack, so the
    // pointer is valid only until post() returns.
    void used(const char* name, int colour) {
        TWorkPart used;
        used.setSubFile(part(name));
        TWorkPartNotice notice;
        notice.part = &used;
        notice.colorCode = colour;
        TWorkPartNotification msg(nkPartUsed, notice);
        hub.post(msg);
    }
    void writeCfg(const char* file, const std::string& text) {
        // A failing ASSERT_TRUE returns from this helper alone. The test is marked as failed but
        // carries on, so later failures in the same test may only be the result of a file that was
        // not written.
        ASSERT_TRUE(zarvo_test::writeBytes(folder.dir.file(std::string("config/") + file), text));
    }
    std::string readCfg(const char* file) { return zarvo_test::readBytes(folder.dir.file(std::string("config/") + file)); }
    TAction* action(const char* id) { return env->actionRegistry().findAction(TString(id)); }

    TNotifyHub hub;
    bintest::FakeDialogs dialogs;
    std::unique_ptr<TEnvironmentManager> env;
    std::unique_ptr<TEditManager> edit;
    bintest::ColorDocs docs;
    PartBinFolder folder;
    Library library;
    TLDSubFile* model = nullptr;
    std::unique_ptr<TPartBin> bin;
    // One hour into day 20000. Taking off 3600 seconds lands exactly on the start of the day,
    // which lets the time frame test place entries on both sides of a day boundary.
    int64_t clock = 20000 * kDay + 3600;
};

TEST(PartBinLists, FilesReadTheirLinesAsTheFormSays) {
    TPartBinUsageList history;
    TStringList lines;
    // The lines cover a bare name, blanks around the fields together with a hexadecimal time,
    // fields that are not numbers, a missing name and a surplus field. A missing or unreadable
    // colour becomes 16 and a missing or unreadable time 0; 0x10 reads as 16, and "extra" is
    // dropped.
    for (const char* l : {"p1.dat", " p2.dat : 4 : 0x10 ", "p3.dat:x:y", ":4:5", "p4.dat:14:77:extra"})
        lines.add(TString(l));
    // The first flag chooses reading (true) or writing (false), the second the favourites form
    // without times. The last argument limits the number of lines written, and 0 sets no limit, as
    // the favourites written below still include their fourth entry.
    history.io(lines, true, false, 0);
    ASSERT_EQ(history.count(), 4);  // the line without a name is dropped
    struct Want {
        const char* name;
        unsigned colour;
        int64_t time;
    } want[] = {{"p1.dat", 16, 0}, {"p2.dat", 4, 16}, {"p3.dat", 16, 0}, {"p4.dat", 14, 77}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(history.at(i)->name.toUtf8(), want[i].name);
        EXPECT_EQ(history.at(i)->colour, want[i].colour) << i;
        EXPECT_EQ(history.at(i)->time, want[i].time) << i;
    }
    // A favourites line in the history form loses its time, on reading and on writing.
    TPartBinUsageList favorites;
    // Reading leaves the lines as they were, so the same five can be read again. Writing replaces
    // them: index 3 is then the fourth valid entry, p4.dat, and no longer the line without a name.
    favorites.io(lines, true, true, 0);
    EXPECT_EQ(favorites.at(3)->time, 0);
    favorites.io(lines, false, true, 0);
    EXPECT_EQ(lines[3].toUtf8(), "p4.dat:14");
    // The limit keeps the first (newest) entries.
    history.io(lines, false, false, 3);
    ASSERT_EQ(lines.count(), 3);
    // The entry comes back in its normal form: the blanks are gone and the time read as 0x10 is
    // written in decimal.
    EXPECT_EQ(lines[1].toUtf8(), "p2.dat:4:16");
}

TEST(PartBinLists, TouchKeepsOneEntryPerPartAndColourNewestFirst) {
    TPartBinUsageList history;
    // No subfile is given here, so entries can be told apart only by name and colour. The same
    // part in colours 4 and 1 makes two entries, with the later one at index 0.
    history.touch(nullptr, TString("p1.dat"), 4, 100);
    history.touch(nullptr, TString("p1.dat"), 1, 200);
    ASSERT_EQ(history.count(), 2);
    EXPECT_EQ(history.at(0)->colour, 1u);
    TPartBinListEntry* first = history.at(1);
    // Touching a known pair moves the existing entry to the front and sets its time to 300. It is
    // the same object as before, so pointers to entries stay valid when the order changes.
    EXPECT_EQ(history.touch(nullptr, TString("p1.dat"), 4, 300), first);
    EXPECT_EQ(history.count(), 2);
    EXPECT_EQ(history.at(0), first);
    EXPECT_EQ(first->time, 300);
}

TEST(PartBinLists, TheHistoryFileKeepsTheNewestHisMaxCntEntries) {
    ListFixture f;
    // The entries stand newest first, with times 5 down to 1. p1.dat and p2.dat each appear in two
    // colours and count as separate entries, so cutting to three must drop the second entry of
    // each.
    f.writeCfg("partBin.his", "p1.dat:1:5\r\np2.dat:2:4\r\np3.dat:3:3\r\np1.dat:4:2\r\np2.dat:5:1\r\n");
    f.writeCfg("partBin.fav", "p2.dat:4:99\r\n");
    f.start();
    EXPECT_EQ(f.bin->history().count(), 5);
    EXPECT_EQ(f.bin->favorites().at(0)->time, 0);
    // The limit is set only after all five entries have been read and takes effect when deinit()
    // writes the file. The first three lines stay, and the favourites file loses the time 99 it
    // came with.
    f.bin->hisMaxCnt = 3;
    f.bin->deinit();
    EXPECT_EQ(f.readCfg("partBin.his"), "p1.dat:1:5\r\np2.dat:2:4\r\np3.dat:3:3\r\n");
    EXPECT_EQ(f.readCfg("partBin.fav"), "p2.dat:4\r\n");
}

TEST(PartBinLists, FavouritesAndClearingAskAndPostOnlyWhenSomethingChanges) {
    ListFixture f;
    f.start();
    EXPECT_TRUE(f.shown("fav").empty());  // on screen: no rebuild pending
    // Created after the first shown(), so only messages caused by the steps below are recorded.
    ListRecorder rec;
    // Nothing to clear: no question.
    EXPECT_FALSE(f.bin->clearHistory());
    EXPECT_FALSE(f.bin->clearFavorites());
    EXPECT_TRUE(f.dialogs.asked.empty());
    // A model is no favourite; a part is, once.
    f.edit->setWorkPart(f.model, false);
    EXPECT_FALSE(f.bin->addWorkPartFavorite());
    f.edit->setWorkPart(f.part("p2.dat"), false);
    EXPECT_TRUE(f.bin->addWorkPartFavorite());
    EXPECT_FALSE(f.bin->addWorkPartFavorite());
    EXPECT_EQ(f.bin->favorites().count(), 1);
    // Sorting makes the check independent of the order in which the list's and the group's
    // messages arrive. Three attempts to add were made, yet one message of each kind is found: the
    // refused model and the repeated part post nothing.
    std::sort(rec.seen.begin(), rec.seen.end());
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"47:2", "51:0"}));
    // "No" keeps the list.
    f.dialogs.answer = qaNo;
    EXPECT_FALSE(f.bin->clearFavorites());
    EXPECT_EQ(f.dialogs.asked, (std::vector<std::string>{"Confirm|Clear favorite parts?"}));
    EXPECT_EQ(f.bin->favorites().count(), 1);
    // Puts one entry into the history, since an empty one would be left alone without a question
    // and the "yes" branch would not be reached.
    f.used("p1.dat", 4);
    f.dialogs.answer = qaYes;
    EXPECT_TRUE(f.bin->clearHistory());
    EXPECT_EQ(f.dialogs.asked.back(), "Confirm|Clear part useage history?");
    EXPECT_EQ(f.bin->history().count(), 0);
    // Removing the working part.
    EXPECT_TRUE(f.bin->removeWorkPartFavorite());
    EXPECT_EQ(f.bin->favorites().count(), 0);
    EXPECT_EQ(f.shown("fav"), std::vector<std::string>{});
}

TEST(PartBinLists, AnInsertedPartIsStampedInTheHistoryAndItsGroups) {
    ListFixture f("splitOnColor=true\r\n");
    f.start();
    EXPECT_TRUE(f.shown("his").empty());
    f.used("p1.dat", 4);
    f.clock += 10;
    f.used("p1.dat", 1);
    f.used("p2.dat", -1);  // no colour: the working colour (none here: 16)
    ASSERT_EQ(f.bin->history().count(), 3);
    EXPECT_EQ(f.bin->history().at(0)->name.toUtf8(), "p2.dat");
    // The newest entry is at index 0, so index 2 is the first use. It was stamped before the clock
    // moved on by 10 seconds, hence the difference.
    EXPECT_EQ(f.bin->history().at(2)->time, f.clock - 10);
    // The group's order is the reverse of the list's: this group is unsorted, and new entries are
    // added at its end, while the list puts the newest first. With splitOnColor the two colours of
    // p1.dat stay separate items.
    EXPECT_EQ(f.shown("his"), (std::vector<std::string>{"p1.dat/4", "p1.dat/1", "p2.dat/16"}));
    // A model is not recorded.
    TWorkPart used;
    used.setSubFile(f.model);
    TWorkPartNotice notice;
    notice.part = &used;
    TWorkPartNotification msg(nkPartUsed, notice);
    f.hub.post(msg);
    EXPECT_EQ(f.bin->history().count(), 3);
}

TEST(PartBinLists, HistoryGroupsShowTheTimeFrameAndSplitOnColourOrNot) {
    // Each case gives the options of the history group and the items expected for the same four
    // entries. Without the split, p1.dat appears once and every part shows colour 16 instead of
    // the stored one; with it, each pair of part and colour is an item of its own.
    struct Case {
        const char* options;
        std::vector<std::string> want;
    } cases[] = {
        {"", {"p1.dat/16", "p2.dat/16", "p3.dat/16"}},
        {"timeFrame=7\r\n", {"p1.dat/16", "p2.dat/16"}},
        {"splitOnColor=true\r\n", {"p1.dat/4", "p2.dat/2", "p1.dat/1", "p3.dat/3"}},
        // With the split the walk ends at the first entry outside the frame.
        {"splitOnColor=true\r\ntimeFrame=7\r\n", {"p1.dat/4", "p2.dat/2", "p1.dat/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ListFixture f(c.options);
        // With the clock one hour into day 20000, the times fall on days 20000, 19994, 19994 and
        // 19993. The third is one second earlier than the second but still on the same day. A
        // frame of 7 therefore covers 0 to 6 days back and leaves out p3.dat, which is 7 days old.
        const int64_t today = f.clock;
        // 0, 6 and 7 whole days ago (by days since 1970), newest first; p1 twice in two colours.
        f.writeCfg("partBin.his", "p1.dat:4:" + std::to_string(today - 3600) + "\r\np2.dat:2:" +
                                      std::to_string(today - 6 * kDay) + "\r\np1.dat:1:" +
                                      std::to_string(today - 6 * kDay - 1) + "\r\np3.dat:3:" +
                                      std::to_string(today - 7 * kDay) + "\r\n");
        f.start();
        EXPECT_EQ(f.shown("his"), c.want);
    }
}

TEST(PartBinLists, ARenewedEntryOfASortedHistoryMovesFirstAndTheMascotFollows) {
    ListFixture f("sortOn=timeStamp\r\nsortDesc=true\r\n");
    f.writeCfg("partBin.his", "p1.dat:4:300\r\np2.dat:4:200\r\np3.dat:4:100\r\n");
    f.start();
    // The group pointer is kept across the changes below: a rebuild replaces or reorders items but
    // not the group object itself.
    TPartBinGroup* his = f.group("his");
    EXPECT_EQ(f.shown("his"), (std::vector<std::string>{"p1.dat/16", "p2.dat/16", "p3.dat/16"}));
    EXPECT_EQ(his->getMascotItem()->getName().toUtf8(), "p1.dat");
    ListRecorder rec;
    // The fixture's clock is far beyond the stored times of 100 to 300, so the renewed entry
    // becomes the newest. Sorted by falling time it goes from last to first, and the mascot, taken
    // from the first item, changes from p1.dat to p3.dat.
    f.used("p3.dat", 4);
    EXPECT_EQ(f.shown("his"), (std::vector<std::string>{"p3.dat/16", "p1.dat/16", "p2.dat/16"}));
    EXPECT_EQ(his->getMascotItem()->getName().toUtf8(), "p3.dat");
    std::sort(rec.seen.begin(), rec.seen.end());
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"48:2", "51:0"}));
    // Clearing empties the group.
    f.dialogs.answer = qaYes;
    f.bin->clearHistory();
    EXPECT_TRUE(f.shown("his").empty());
}

TEST(PartBinLists, FavouritesGroupShowsEachPartOnce) {
    ListFixture f;
    f.writeCfg("partBin.fav", "p1.dat:4\r\n");
    f.start();
    // Read from the list, never from the group file; the stored colour shows.
    EXPECT_EQ(f.shown("fav"), std::vector<std::string>{"p1.dat/4"});
    f.edit->setWorkPart(f.part("p2.dat"), false);
    f.bin->addWorkPartFavorite();
    EXPECT_EQ(f.shown("fav"), (std::vector<std::string>{"p1.dat/4", "p2.dat/16"}));
    // The same subfile under another name in the list is not shown twice.
    TPartBinListEntry* again = f.bin->favorites().addFavorite(f.part("p2.dat"), TString("P2.DAT"));
    // The list accepts the differently spelled name as a new entry, so it now holds the same
    // subfile twice. Showing it once is the group's task: it still has two items while the list
    // has three entries.
    ASSERT_NE(again, nullptr);
    f.bin->postList(nkPartBinFavourites, boAdded, again, f.part("p2.dat"));
    EXPECT_EQ(f.shown("fav").size(), 2u);
    // Neither group is ever written.
    f.bin->deinit();
    // The marker from the fixture is still in the file, which shows that deinit() did not replace
    // the group file with the items on show.
    EXPECT_NE(f.folder.read("bin/fav.pbg").find("ignored.dat"), std::string::npos);
}

// ---------------------------------------------------------------- actions

// A key as a window receives it.
TGuiInputEvent keyOf(const char* hotKey) {
    TGuiInputEvent k;
    k.kind = TGuiInputEvent::keyInput;
    const int code = textToHotKey(TString(hotKey));
    // A hot-key code is the key's index times 8, with the modifiers in the low three bits. Indexes
    // 0 to 25 are letters, 26 to 35 digits, 36 to 39 the four signs, and from 40 on named keys
    // counted from 1. The key "3" has index 29 and gives '0' + 3.
    const int keyIndex = code / 8;
    if (keyIndex < 26)
        k.keyChar = k.keyCharUpper = char('A' + keyIndex);
    else if (keyIndex < 36)
        k.keyChar = k.keyCharUpper = char('0' + keyIndex - 26);
    else if (keyIndex < 40)
        k.keyChar = k.keyCharUpper = "+-*/"[keyIndex - 36];
    else
        k.keyNameIndex = keyIndex - 39;
    k.shift = hotKeyHasShift(code);
    k.ctrl = hotKeyHasCtrl(code);
    // Checks that the event turns back into the code it was made from. If the helper and the key
    // table drift apart, the failure appears here and names the key, not later as a command that
    // did not run.
    EXPECT_EQ(k.getHotKey(), code) << hotKey;
    return k;
}

TEST(PartBinActions, IdsClashWithNoOtherActionAndTheGlobalOnesJoinTheChain) {
    ListFixture f;
    // The expected ids are two from 50000, twenty from 51000, six from 52000 and eight from 53000,
    // 36 in all. The sets are compared for equality, so an action added to either key group has to
    // be added here too.
    std::set<int> want = {50000, 50001};
    for (int k = 0; k < 20; ++k)
        want.insert(51000 + k);
    for (int k = 0; k < 6; ++k)
        want.insert(52000 + k);
    for (int k = 0; k < 8; ++k)
        want.insert(53000 + k);
    std::set<int> found;
    for (THotKeyGroup* g : {f.bin->globalKeys(), f.bin->windowKeys()})
        for (int i = 0; i < g->count(); ++i) {
            TAction* a = g->at(i);
            // The set spans both key groups, so an id used in each of them is caught as well. The
            // registry lookups must then return this very object, which fails if another action
            // has taken the same id or name.
            EXPECT_TRUE(found.insert(a->getId()).second) << a->getId();
            EXPECT_EQ(f.env->actionRegistry().findActionById(a->getId()), a) << a->getId();
            EXPECT_EQ(f.env->actionRegistry().findAction(a->name()), a) << a->name().toUtf8();
        }
    EXPECT_EQ(found, want);
    EXPECT_EQ(f.env->actionRegistry().globalChainGroup(gksPartBin), f.bin->globalKeys());
    // One sample from each of several categories, with the default key as text. The category
    // strings are compared letter by letter, including the spelling "Useage".
    struct Row {
        const char* id;
        const char* key;
        const char* category;
    } rows[] = {{"partBinWin_filterOpen", "F03", "Filter"}, {"partBin_favDel", "SHIFT+F", "Favorites"},
                {"partBinWin_partIns", "INS", "Useage"},     {"partBinWin_viewSel4", "4", "View navigation"},
                {"partBinWin_navPageDown", "PGDN", "Navigation"}};
    for (const Row& r : rows) {
        TAction* a = f.action(r.id);
        ASSERT_NE(a, nullptr) << r.id;
        EXPECT_EQ(hotKeyToText(a->getDefaultHotKey(), false, false).toUtf8(), r.key);
        TString s;
        a->getCategory(s);
        EXPECT_EQ(s.toUtf8(), r.category);
    }
}

TEST(PartBinActions, EnabledStatesFollowTheWindowTheSessionAndTheWorkingPart) {
    ListFixture f;
    f.start();
    const std::vector<const char*> always = {"partBin_favClear", "partBin_hisClear", "partBinWin_new",
                                             "partBinWin_flipHotTracking"};
    for (const char* id : always)
        EXPECT_TRUE(f.action(id)->isEnabled()) << id;
    // At this point there is no window, no working part and no edit session, and each of these
    // commands needs at least one of them. The steps below supply them one after another.
    for (const char* id : {"partBinWin_close", "partBinWin_cellsInc", "partBinWin_filterOpen", "partBinWin_viewSel1",
                           "partBinWin_navUp", "partBinWin_flipUnOffLbl", "partBinWin_selFind", "partBin_favAdd",
                           "partBin_favDel", "partBinWin_partIns", "partBinWin_groupUp", "partBinWin_export"})
        EXPECT_FALSE(f.action(id)->isEnabled()) << id;
    TString state;
    f.action("partBinWin_flipUnOffLbl")->getStateText(state);
    EXPECT_EQ(state.toUtf8(), "none");
    // A docked window with docking locked cannot be closed; its other commands work.
    TPartBinWindow* w = f.bin->newWindow(true, false);
    f.env->setLockDocking(true);
    EXPECT_FALSE(f.action("partBinWin_close")->isEnabled());
    EXPECT_TRUE(f.action("partBinWin_cellsInc")->isEnabled());
    f.env->setLockDocking(false);
    EXPECT_TRUE(f.action("partBinWin_close")->isEnabled());
    // A working part is enough to enable adding a favourite. The locate command needs an edit
    // session as well, which the next step adds.
    f.edit->setWorkPart(f.part("p1.dat"), false);
    EXPECT_TRUE(f.action("partBin_favAdd")->isEnabled());
    f.edit->addSession(f.model, false);
    EXPECT_TRUE(f.action("partBinWin_selFind")->isEnabled());
    f.bin->windowClosed(w);
    delete w;
}

TEST(PartBinActions, LocateSelectionShowsThePartOrSaysTheBinLacksIt) {
    ListFixture f;
    f.start();
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    w->layout();
    f.bin->setLastWindow(w);
    TAction* locate = f.action("partBinWin_selFind");
    TEditManagerSession* s = f.edit->addSession(f.model, false);
    // Nothing selected: nothing said.
    EXPECT_FALSE(locate->execute(0));
    EXPECT_TRUE(f.dialogs.messages.empty());
    ASSERT_TRUE(s->selection()->selectLine(f.model->lineAt(0), false, 0));
    EXPECT_FALSE(locate->execute(0));
    EXPECT_EQ(f.dialogs.messages, (std::vector<std::string>{"Part \"p1.dat\" is not present in the partBin"}));
    // Once the bin holds it, the part is shown and nothing is said.
    f.edit->setWorkPart(f.part("p1.dat"), false);
    ASSERT_TRUE(f.bin->addWorkPartFavorite());
    // The working part is cleared so that the check after the command proves something: p1.dat can
    // be the working part again only because locating set it. The message count stays at 1 because
    // success says nothing.
    f.edit->setWorkPart(nullptr, false);
    EXPECT_TRUE(locate->execute(0));
    EXPECT_EQ(f.edit->workPart().subFile(), f.part("p1.dat"));
    EXPECT_EQ(f.dialogs.messages.size(), 1u);
    // A subfile of the session's own file goes by its subfile name, characters above 127 as "_".
    TLDSubFile* mpd = f.docs.load("\\m\\n.mpd",
                                  "0 FILE main.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 s\xc3\xbc\xe2\x82\xac" "b.ldr\n"
                                  "0 FILE s\xc3\xbc\xe2\x82\xac" "b.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 p2.dat\n")
                              ->mainSubFile();
    TEditManagerSession* other = f.edit->addSession(mpd, false);
    TLDLineBase* ref = nullptr;
    // Searches for the reference line instead of assuming an index, as the loaded subfile may hold
    // other lines as well. The loop ends at the first line that has a referenced subfile.
    for (int i = 0; i < mpd->lineCount() && !ref; ++i)
        if (mpd->lineAt(i)->getRefSubFile())
            ref = mpd->lineAt(i);
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(other->selection()->selectLine(ref, false, 0));
    EXPECT_FALSE(locate->execute(0));
    ASSERT_EQ(f.dialogs.messages.size(), 2u);
    // The name has two characters above 127, which take five bytes in UTF-8. Two underscores show
    // that the replacement works on characters and not on bytes.
    EXPECT_EQ(f.dialogs.messages[1], "Part \"s__b.ldr\" is not present in the partBin");
    f.bin->windowClosed(w);
    delete w;
    // Without a part bin window the command stays and the session says the part is not there.
    ASSERT_EQ(f.bin->lastWindow(), nullptr);
    EXPECT_TRUE(locate->isEnabled());
    EXPECT_FALSE(locate->execute(0));
    ASSERT_EQ(f.dialogs.messages.size(), 3u);
    EXPECT_EQ(f.dialogs.messages[2], "Part \"s__b.ldr\" is not present in the partBin");
}

// Closing the last used window makes the last window of those left the last used one (none
// when no window is left); closing another one keeps it.
TEST(PartBinWindows, ClosingTheLastUsedWindowHandsOverToTheLastOneLeft) {
    ListFixture f;
    f.start();
    // The numbers are positions in the order of creation. In {1, 1, 2} the used window 1 closes,
    // windows 0 and 2 are left and the last of them takes over; in {1, 0, 1} another window closes
    // and nothing changes.
    const struct {
        int used, closed, after;
    } cases[] = {{1, 1, 2}, {0, 0, 2}, {2, 2, 1}, {1, 0, 1}, {0, 2, 0}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<TPartBinWindow>> windows;
        for (int i = 0; i < 3; ++i)
            windows.emplace_back(f.bin->newWindow(true, false));
        f.bin->setLastWindow(windows[c.used].get());
        // Fetched before the window is closed. In no case is the expected window the closed one,
        // so the pointer is still good for the comparison.
        TPartBinWindow* expected = windows[c.after].get();
        // Destroying the window is enough here: the hand-over happens without a call to
        // windowClosed().
        windows[c.closed].reset();
        EXPECT_EQ(f.bin->lastWindow(), expected) << "used " << c.used << ", closed " << c.closed;
        // Closes the remaining windows, which must leave no last used window, and gives the next
        // case an empty bin to start from.
        windows.clear();
        EXPECT_EQ(f.bin->lastWindow(), nullptr);
    }
}

// Redraws asked for: every window redraws when a template file's notice changed a shown group;
// a model edit redraws a plain group only while the session edits a template.
TEST(PartBinWindows, TemplateNoticesAndTemplateEditsRedrawTheWindows) {
    ListFixture f;
    f.start();
    std::vector<std::unique_ptr<TPartBinWindow>> windows;
    for (int i = 0; i < 2; ++i) {
        windows.push_back(std::unique_ptr<TPartBinWindow>(f.bin->newWindow(true, false)));
        windows.back()->setBounds(TRect(0, 0, 275, 600), true);
        windows.back()->layout();
    }
    // Counts the windows waiting for a redraw and clears their flags. A bare call without using
    // the result discards requests left by the set-up, so the next count covers only the step
    // being tested.
    auto redraws = [&] {
        int n = 0;
        for (const auto& w : windows) {
            n += w->redrawPending() ? 1 : 0;
            w->clearPending();
        }
        return n;
    };
    // The favourites group shows a part of a file that becomes a template.
    f.edit->setWorkPart(f.part("p1.dat"), false);
    ASSERT_TRUE(f.bin->addWorkPartFavorite());
    TPartBinGroup* fav = f.group("fav");
    ASSERT_NE(fav, nullptr);
    TPartBinItem* item = nullptr;
    for (const auto& it : fav->items())
        if (auto* p = dynamic_cast<TPartBinItem*>(it.get()); p && p->name() == TString("p1.dat"))
            item = p;
    ASSERT_NE(item, nullptr);
    // The item is given its subfile directly, so that it refers to the file the notices are about.
    // This is repeated after the first notice, which puts the item back into the same state for
    // the next ones.
    item->setSubFile(f.part("p1.dat"));
    TLDFile* file = f.part("p1.dat")->file();
    // Posts a rename notice for the part's file in which only the previous kind varies. The file
    // itself is not changed, so its present kind is the same in all three calls.
    auto renamed = [&](int previousKind) {
        TLDFileNotice notice;
        notice.file = file;
        notice.firstCode = previousKind;
        TLDFileNotification msg(nkFileRenamed, notice);
        f.hub.post(msg);
    };
    redraws();
    renamed(6);  // not shown at the top of any window: nothing to redraw
    EXPECT_EQ(redraws(), 0);
    item->setSubFile(f.part("p1.dat"));
    // Only the first window shows the favourites group. When the notice does matter, the expected
    // count is still 2, because every window is redrawn and not just the one showing the group.
    windows[0]->currentView().pushGroup(fav);
    redraws();
    renamed(2);  // neither kind a template: not for the bin
    EXPECT_EQ(redraws(), 0);
    renamed(7);
    EXPECT_EQ(redraws(), 2);
    // Cuts the first window back to its root group, so both windows show a plain group again
    // before the edits below.
    windows[0]->currentView().truncate(1, false);

    // Model edits: the root group follows no session.
    TLDSubFile* tpl = f.docs.load("\\tpl\\t.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 p2.dat\n", {6})->mainSubFile();
    auto edited = [&] {
        TChangeNotification msg(nkChangeTransform, TChangeNotice{});
        f.hub.post(msg);
    };
    // The session added last is the one that counts: the ordinary model causes no redraw, while
    // the template added after it makes the same message redraw both windows.
    f.edit->addSession(f.model, false);
    redraws();
    edited();
    EXPECT_EQ(redraws(), 0);
    f.edit->addSession(tpl, false);
    redraws();
    edited();
    EXPECT_EQ(redraws(), 2);
    for (auto& w : windows)
        f.bin->windowClosed(w.get());
}

TEST(PartBinActions, DefaultKeysRunTheirCommands) {
    ListFixture f;
    f.start();
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    w->layout();
    f.edit->setWorkPart(f.part("p3.dat"), false);
    // Sends the key to the window and returns whether it was handled. A key that stays unhandled
    // is free for whoever comes next in line.
    auto press = [&](const char* key) {
        TGuiInputEvent k = keyOf(key);
        w->keyEvent(k);
        return k.handled;
    };
    const int zoom = w->zoom();
    EXPECT_TRUE(press("+"));
    EXPECT_EQ(w->zoom(), zoom + 1);
    EXPECT_TRUE(press("-"));
    EXPECT_EQ(w->zoom(), zoom);
    EXPECT_TRUE(press("F"));
    EXPECT_EQ(f.bin->favorites().count(), 1);
    EXPECT_TRUE(press("SHIFT+F"));
    EXPECT_EQ(f.bin->favorites().count(), 0);
    // The keys count the views from 1 and curView() from 0. The third view stays current for the
    // rest of the test, so the hints and the R key below work on index 2.
    EXPECT_TRUE(press("3"));
    EXPECT_EQ(w->curView(), 2);
    // The detailed view hint names the group at its top; going down and ESC back up follow. The
    // plain hint (the hot-key dialog's) names the view only.
    TString hint;
    f.action("partBinWin_viewSel3")->getHint(hint, false);
    EXPECT_EQ(hint.toUtf8(), "Change current view to #3.");
    hint.clear();
    f.action("partBinWin_viewSel3")->getHint(hint, true);
    EXPECT_EQ(hint.toUtf8(), "Change current view to #3 (root).");
    TPartBinView& v = w->currentView();
    ASSERT_TRUE(v.pushGroup(f.group("his")));
    hint.clear();
    f.action("partBinWin_viewSel3")->getHint(hint, true);
    EXPECT_EQ(hint.toUtf8(), "Change current view to #3 (his).");
    EXPECT_TRUE(press("ESC"));
    EXPECT_EQ(v.depth(), 1);
    EXPECT_FALSE(press("ESC"));  // at the top nothing is done
    // Rotation: R resets the current view, CTRL+R all of them.
    TMatrix turned;
    // The same turn is given to the current view 2 and to view 0. View 0 shows the difference
    // between the keys: R must leave it turned, CTRL+R must reset it.
    turned.setRotation(45, 0, 1, 0, true);
    w->view(0).setOrientation(turned);
    w->view(2).setOrientation(turned);
    EXPECT_TRUE(press("R"));
    EXPECT_FALSE(w->view(2).orientation().equalsRounded(turned, 6));
    EXPECT_TRUE(w->view(0).orientation().equalsRounded(turned, 6));
    EXPECT_TRUE(press("CTRL+R"));
    EXPECT_FALSE(w->view(0).orientation().equalsRounded(turned, 6));
    // Without a dialog installed F03 and INS are refused and pass the key on.
    EXPECT_FALSE(press("F03"));
    EXPECT_FALSE(press("INS"));
    f.bin->windowClosed(w);
    delete w;
}

TEST(PartBinActions, ThePopupMenuRunsTheCommands) {
    ListFixture f;
    f.start();
    TPartBinWindow* w = f.bin->newWindow(true, false);
    TGuiContextMenu* menu = w->getContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->childCount(), 24);
    auto* first = dynamic_cast<TGuiMenuItem*>(menu->child(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->action(), f.action("partBinWin_new"));
    auto* last = dynamic_cast<TGuiMenuItem*>(menu->child(23));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->action(), f.action("partBinWin_rotateSetAsDef"));
    EXPECT_EQ(f.bin->newWindow(true, false)->getContextMenu(), menu);  // one menu for all windows
    // The loop walks a copy of the window list, so the bin is free to change its own list while
    // the windows are closed and deleted. It includes the second window, which was opened only to
    // compare its menu.
    for (TPartBinWindow* open : std::vector<TPartBinWindow*>(f.bin->windows())) {
        f.bin->windowClosed(open);
        delete open;
    }
}

// ---------------------------------------------------------------- tools

TEST(PartBinTools, KindWordsMakeToolsThatInsertTheirLine) {
    ListFixture f;
    // Six item lines give three tools. The kind word is matched without regard to case, text after
    // it is ignored ("comment xyz"), and lines with subFile, none or an unknown word are dropped.
    // A repeated kind stays a second item.
    f.folder.write("bin/tools.pbg",
                   "[options]\r\nkind=tools\r\n\r\n<items>\r\nTRIANGLE\r\ntriangle\r\ncomment xyz\r\nsubFile\r\nnone\r\nbogus\r\n");
    f.start();
    bool isNew = false;
    auto* link = static_cast<TPartBinGroupItem*>(f.bin->root()->itemAt(0));
    TPartBinGroup* tools = f.bin->loadGroupFile(TString("tools"), link, isNew, false);
    ASSERT_NE(dynamic_cast<TPartBinToolsGroup*>(tools), nullptr);
    std::vector<std::string> names;
    for (const auto& item : tools->items())
        names.push_back(item->getName().toUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"triangle", "triangle", "comment"}));
    auto* triangle = static_cast<TPartBinToolItem*>(tools->itemAt(0));
    // Both items share one prototype line, so comparing a line with the prototype identifies the
    // kind of tool and not the single item.
    EXPECT_EQ(triangle->prototype(), static_cast<TPartBinToolItem*>(tools->itemAt(1))->prototype());
    int count = 0, color = 0;
    TString name, description(u"x");
    triangle->getExportRow(count, color, name, description);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(description.isEmpty());
    // No colour of its own: the export writes the main colour, never a made-up number.
    EXPECT_EQ(color, TPartBinItem::noColor);
    TStringList rows;
    partBinExportRows(*tools, nullptr, u'\t', nullptr, rows);
    // One heading row and one row for each of the three tools. Row 1 shows how a missing colour is
    // written: noColor becomes 16 in the text.
    ASSERT_EQ(rows.count(), 4);
    EXPECT_EQ(rows[1], TString("triangle\t\t16\t\t1"));
    // Picked in a window: the line becomes the working part.
    auto* comment = static_cast<TPartBinToolItem*>(tools->itemAt(2));
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    ASSERT_TRUE(w->currentView().pushGroup(tools));
    TPartBinGroupGrid* grid = w->currentView().top();
    grid->update();
    TPartBinCellBase* cell = nullptr;
    // Looks the cell up by its item, because positions among the shown cells are the grid's
    // business. It runs after update(), which brings the cells in line with the items.
    for (int i = 0; i < grid->shownCount(); ++i)
        if (grid->shownCell(i)->item() == comment)
            cell = grid->shownCell(i);
    ASSERT_NE(cell, nullptr);
    // A triangle is drawn in 3D, a comment by its icon; a missing icon is a failed picture.
    EXPECT_NE(dynamic_cast<TPartBinPicturePreview*>(cell), nullptr);
    EXPECT_NE(dynamic_cast<TPartBin3DPreview*>(grid->shownCell(0)), nullptr);
    EXPECT_EQ(comment->getIconTexture(), nullptr);
    EXPECT_TRUE(comment->iconFailed());
    EXPECT_FALSE(comment->isCurrent());
    ASSERT_TRUE(cell->activate(0, false));
    EXPECT_TRUE(comment->isCurrent());
    EXPECT_FALSE(triangle->isCurrent());
    EXPECT_EQ(f.edit->workPart().line(), comment->prototype());
    // The grid frames the working line's tool as it frames the working part: a loop 5 pixels
    // outside its cell.
    {
        w->layout();
        // Cell codes are ten times the shown index plus a zone, where zone 1 is the cell's body.
        // The comment is at index 2, so its body has code 21.
        const TRect r = w->getItemRect(1 + 10 * 2);
        ASSERT_GT(r.w, 0);
        TDrawList list;
        w->invalidate();
        w->drawNow(list);
        bool framed = false;
        for (const TDrawCommand& cmd : list.commands()) {
            if (cmd.op != TDrawOp::lines)
                continue;
            // The indexes come in pairs, one pair for each line segment, and are relative to the
            // command's base vertex. Finding the top edge, from 5 pixels left of the cell to 5
            // pixels right of it and 5 above, is taken as proof of the frame.
            for (int i = 0; i + 1 < cmd.indexCount; i += 2) {
                const TDrawVertex& a = list.vertices()[size_t(cmd.baseVertex) + list.index(cmd.firstIndex + i)];
                const TDrawVertex& b = list.vertices()[size_t(cmd.baseVertex) + list.index(cmd.firstIndex + i + 1)];
                framed = framed || (a.x == float(r.x - 5) && a.y == float(r.y - 5) && b.x == float(r.x + r.w + 5) &&
                                    b.y == float(r.y - 5));
            }
        }
        EXPECT_TRUE(framed);
    }
    // The press also starts dragging it out, as a part's cell does: an editing view takes the drop.
    const TDragOp* drag = f.env->dragOperation();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->kind(), dragWorkPart);
    EXPECT_EQ(drag->source(), w);
    f.env->cancelDragOp();
    // The items are never written.
    tools->modified = true;
    bool saved = false;
    f.bin->saveGroupFile(tools, saved);
    EXPECT_EQ(f.folder.read("bin/tools.pbg").find("TRIANGLE"), std::string::npos);
    f.bin->windowClosed(w);
    delete w;
}

// Lines, triangles and quads are drawn as the bin turns its parts: the fitted perspective
// camera keeps the whole shape in the cell, centred and large (the line too, which has no
// height of its own), and the faces keep an area.
TEST(PartBinTools, ShapesFillTheirCellAsTheBinTurnsThem) {
    ListFixture f;
    f.folder.write("bin/tools.pbg", "[options]\r\nkind=tools\r\n\r\n<items>\r\nline\r\ntriangle\r\nquad\r\ncomment\r\n");
    f.start();
    bool isNew = false;
    auto* link = static_cast<TPartBinGroupItem*>(f.bin->root()->itemAt(0));
    TPartBinGroup* tools = f.bin->loadGroupFile(TString("tools"), link, isNew, false);
    ASSERT_EQ(tools->count(), 4);
    // The cell does not start at the origin and is wider than it is high, so a fit that ignored
    // its position or its proportions would show up in the checks below.
    const TRect cell(10, 40, 100, 60);
    struct Case {
        int item;
        int points;
        double minArea;  // share of the normalised view (4 units square)
    };
    for (const Case& c : {Case{0, 2, 0}, Case{1, 3, 0.1}, Case{2, 4, 0.2}}) {
        auto* tool = static_cast<TPartBinToolItem*>(tools->itemAt(c.item));
        SCOPED_TRACE(tool->getName().toUtf8());
        TMatrix projection, modelView;
        ASSERT_TRUE(partBinToolFit(*tool->prototype(), f.bin->defOri, cell, projection, modelView));
        // The cast holds for lines, triangles and quads, which carry points. The comment at index
        // 3 is none of these and is only used further down to check the refusal.
        const auto& shape = static_cast<const TLDPointLine&>(*tool->prototype());
        double x[4], y[4];
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (int i = 0; i < c.points; ++i) {
            const TVec3& p = shape.point(i);
            // Points are row vectors: each result component sums over the rows of a matrix, first
            // the model view and then the projection. Swapping the two indexes would apply the
            // transposed matrices.
            const double in[4] = {p.x, p.y, p.z, 1};
            double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k)
                for (int r = 0; r < 4; ++r)
                    eye[k] += in[r] * modelView.m[r][k];
            for (int k = 0; k < 4; ++k)
                for (int r = 0; r < 4; ++r)
                    clip[k] += eye[r] * projection.m[r][k];
            // The division below is meaningful only for a positive w. A point behind the eye would
            // be mirrored into the view and could pass the range checks by accident.
            ASSERT_GT(clip[3], 0) << "in front of the eye";
            x[i] = clip[0] / clip[3];
            y[i] = clip[1] / clip[3];
            x0 = std::min(x0, x[i]), x1 = std::max(x1, x[i]);
            y0 = std::min(y0, y[i]), y1 = std::max(y1, y[i]);
        }
        EXPECT_GE(x0, -1.0);
        EXPECT_LE(x1, 1.0);
        EXPECT_GE(y0, -1.0);
        EXPECT_LE(y1, 1.0);
        // Centred, and large: the fit keeps the shape's bounding sphere in view with a margin.
        EXPECT_NEAR((x0 + x1) / 2, 0, 0.35);
        EXPECT_NEAR((y0 + y1) / 2, 0, 0.35);
        // The view is 2 units wide and high, so the shape must cover more than half of it in at
        // least one direction. One direction is enough because a line may have almost no height.
        EXPECT_TRUE(x1 - x0 > 1.0 || y1 - y0 > 1.0) << x1 - x0 << " x " << y1 - y0;
        double area = 0;
        // The sum over neighbouring corners gives twice the signed area, and fabs() removes the
        // effect of the winding. For a line the two terms cancel to 0, which its minimum of 0
        // allows. A triangle needs 0.1 of the 4 square units, which is 0.4.
        for (int i = 0; i < c.points; ++i)
            area += x[i] * y[(i + 1) % c.points] - x[(i + 1) % c.points] * y[i];
        EXPECT_GE(std::fabs(area) / 2, c.minArea * 4);
    }
    // A comment has no shape; neither has an empty cell.
    TMatrix p, m;
    EXPECT_FALSE(partBinToolFit(*static_cast<TPartBinToolItem*>(tools->itemAt(3))->prototype(), f.bin->defOri, cell, p, m));
    EXPECT_FALSE(partBinToolFit(*static_cast<TPartBinToolItem*>(tools->itemAt(1))->prototype(), f.bin->defOri,
                                TRect(0, 0, 0, 10), p, m));

    // The cell hands its rectangle below the caption to the line's own drawing, with its camera.
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    w->currentView().pushGroup(tools);
    w->layout();
    std::vector<const TLDLineBase*> painted;
    // The present links are copied, one entry is replaced and the whole set is put back, so the
    // other links keep working.
    TPartBinLinks links = f.bin->links();
    links.paintLine = [&](const TLDLineBase& line, const TLDrawColor*, const TMatrix&, const TMatrix&) {
        painted.push_back(&line);
    };
    f.bin->setLinks(links);
    TDrawList list;
    w->drawNow(list);
    int painters = 0;
    // Drawing only records 3D commands with a painter and a rectangle. The test runs the painters
    // itself, as a renderer would, and only then does the paintLine link receive the lines.
    for (const TDrawCommand& cmd : list.commands())
        if (cmd.op == TDrawOp::paint3D && cmd.painter) {
            cmd.painter->paint3D(cmd.rect, cmd.viewId);
            ++painters;
        }
    EXPECT_GE(painters, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::find(painted.begin(), painted.end(), static_cast<TPartBinToolItem*>(tools->itemAt(i))->prototype()),
                  painted.end())
            << i;
    f.bin->windowClosed(w);
    delete w;
}

// An editable part's edit icon shows while its cell is hovered; without the renderer's hot
// tracking it shows on every such cell.
TEST(PartBinCells, EditIconFollowsHoverAndTheRenderersHotTracking) {
    ListFixture f;
    f.folder.write("bin/g.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\np1.dat\r\n");
    f.start();
    bool isNew = false;
    auto* link = static_cast<TPartBinGroupItem*>(f.bin->root()->itemAt(0));
    TPartBinGroup* g = f.bin->loadGroupFile(TString("g"), link, isNew, false);
    ASSERT_TRUE(g && g->count() == 1);
    // Made without an image, because only its address matters: the drawn commands are searched for
    // this texture by pointer.
    TTexture editIcon(nullptr, false, false);
    TMenuBarManager bar(nullptr);
    setMenuBarManager(&bar);
    TMenuLinks menuLinks;
    menuLinks.image = [&](int which) { return which == giPartBinEdit ? &editIcon : nullptr; };
    bar.setLinks(menuLinks);
    // The link reads this variable by reference, so each case can change the renderer's answer
    // without setting the links again.
    bool rendererTracks = true;
    TPartBinLinks links = f.bin->links();
    links.allowHotTracking = [&] { return rendererTracks; };
    f.bin->setLinks(links);
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    ASSERT_TRUE(w->currentView().pushGroup(g));
    w->layout();
    // The icon is expected when the cell is hovered or the renderer does not track. Only the first
    // case, tracking without hover, hides it.
    const struct {
        bool tracks, hovered, shown;
    } cases[] = {{true, false, false}, {true, true, true}, {false, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tracks " << c.tracks << " hovered " << c.hovered);
        rendererTracks = c.tracks;
        w->setHover(c.hovered ? 1 : TPartBinWindow::hzNone);  // 1: the first cell's body
        w->invalidate();
        TDrawList list;
        w->drawNow(list);
        bool drawn = false;
        for (const TDrawCommand& cmd : list.commands())
            drawn = drawn || cmd.texture.picture == &editIcon;
        EXPECT_EQ(drawn, c.shown);
    }
    f.bin->windowClosed(w);
    delete w;
    // The menu bar manager is a local object, so the global pointer is cleared before it goes out
    // of scope.
    setMenuBarManager(nullptr);
}

// A group cell's icon: without the template's picture the 16 x 16 cross stands in.
TEST(PartBinCells, AGroupCellsIconFallsBackToTheSixteenPixelCross) {
    ListFixture f;
    f.folder.write("bin/g.pbg", "[options]\r\nkind=basic\r\n\r\n<items>\r\np1.dat\r\n");
    f.start();
    TImageData crossImage;
    ASSERT_TRUE(crossImage.create(16, 16, true));
    TTexture cross(&crossImage, false, false);
    std::vector<std::pair<int, int>> asked;
    TMenuBarManager bar(nullptr);
    setMenuBarManager(&bar);
    TMenuLinks menuLinks;
    menuLinks.image = [](int) -> TTexture* { return nullptr; };
    // Records each request and supplies the cross for the group picture only. Other pictures stay
    // missing, so finding the cross among the commands proves that a group cell drew it.
    menuLinks.imageOrCross = [&](int which, int side) -> TTexture* {
        asked.emplace_back(which, side);
        return which == giPartBinGroup ? &cross : nullptr;
    };
    bar.setLinks(menuLinks);
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    w->layout();
    TDrawList list;
    w->drawNow(list);
    bool drawn = false;
    for (const TDrawCommand& cmd : list.commands())
        drawn = drawn || cmd.texture.picture == &cross;
    EXPECT_TRUE(drawn);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), std::make_pair(int(giPartBinGroup), 16));
    f.bin->windowClosed(w);
    delete w;
    setMenuBarManager(nullptr);
}

// A part's HINTS turn its thumbnail first, then the view's orientation; a part without one
// is shown in the view's orientation alone.
TEST(PartBinCells, AThumbnailTurnsThePartByItsHintsFirst) {
    ListFixture f;
    // Both parts measure as a prepared mesh of 40 x 10 x 5.
    struct Prepared : TLDPartMeasure {
        bool partBounds(TLDSubFile*, TBoundBox& out) override {
            out.setBox(TVec3(0, 0, 0), TVec3(40, 10, 5));
            return true;
        }
        bool updateDeps(TLDSubFile*) override { return true; }
        bool boundsStale(TLDSubFile*) override { return false; }
        // Reporting a mesh with the same box makes the part count as ready to draw, so the
        // thumbnail can be fitted in the first draw without any measuring in between.
        TLDStandIn standInBounds(const TLDSubFile&, TBoundBox& out) override {
            partBounds(nullptr, out);
            return siMesh;
        }
    } prepared;
    ldservices::setPartMeasure(&prepared);
    // Removes the measure when the test ends, also when a failing assertion leaves it early. It is
    // declared after the measure and so runs before that object is destroyed, which keeps the
    // global from pointing to it.
    struct MeasureOff {
        ~MeasureOff() { ldservices::setPartMeasure(nullptr); }
    } measureOff;
    // A triangle with corners (0, 0, 0), (40, 0, 0) and (0, 10, 5), whose box is the 40 x 10 x 5
    // that the prepared measure reports.
    const char* shape = "3 16 0 0 0 40 0 0 0 10 5\n";
    TLDSubFile* plain = f.docs.load("\\lib\\plain.dat", std::string("0 Plain\n") + shape, {2, true})->mainSubFile();
    TLDSubFile* hinted = f.docs.load("\\lib\\hinted.dat",
                                     std::string("0 Hinted\n0 !ZARVO HINTS [binOri=0 0 1 0 1 0 -1 0 0]\n") + shape,
                                     {2, true})->mainSubFile();
    TMatrix view;
    view.rotate(30, 1, 0, 0, true);
    TMatrix own;
    // The same nine numbers, in the same order, as in the part's binOri hint. Multiplying own by
    // view applies the hint first and the view second; the swapped order would give another
    // matrix, as the two turn about different axes.
    own.set3x3(0, 0, 1, 0, 1, 0, -1, 0, 0);
    TMatrix hintedThenView;
    hintedThenView.mul(own, view);
    const struct {
        const char* name;
        TLDSubFile* part;
        const TMatrix& expected;
    } cases[] = {{"plain", plain, view}, {"hinted", hinted, hintedThenView}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPartBinThumb thumb;
        TDrawList list;
        bool redraw = false;
        thumb.draw(list, TRect(0, 0, 100, 80), c.part, nullptr, view, 0, redraw);
        ASSERT_TRUE(thumb.fitted());
        // Only the rotation part is compared. The fourth row holds the shift, which comes from
        // fitting the part into the cell and is not part of this check.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(thumb.modelView().m[r][k], c.expected.m[r][k], 1e-9) << r << "," << k;
        thumb.release();
    }
}

// INS over a tool cell inserts its line into the current subfile, each press one more line as
// one undo entry, in a model (comment, step) and in a part (triangle, quad, line), also right
// after a click on the cell.
TEST(PartBinTools, EachInsOverAToolInsertsItsLineAsOneUndoEntry) {
    ListFixture f;
    f.folder.write("bin/tools.pbg", "[options]\r\nkind=tools\r\n\r\n<items>\r\ncomment\r\nstep\r\ntriangle\r\nquad\r\nline\r\n");
    f.start();
    TLDSubFile* ownPart = f.docs.load("\\m\\own.dat", "0 Own part\n0 !LDRAW_ORG Unofficial_Part\n")->mainSubFile();
    bool isNew = false;
    auto* link = static_cast<TPartBinGroupItem*>(f.bin->root()->itemAt(0));
    TPartBinGroup* tools = f.bin->loadGroupFile(TString("tools"), link, isNew, false);
    ASSERT_EQ(tools->count(), 5);
    TPartBinWindow* w = f.bin->newWindow(true, false);
    w->setBounds(TRect(0, 0, 275, 600), true);
    ASSERT_TRUE(w->currentView().pushGroup(tools));
    TPartBinGroupGrid* grid = w->currentView().top();
    grid->update();
    struct Case {
        int item;
        TLDSubFile* target;
        const char* start;  // the inserted line's text starts so
    };
    for (const Case& c : {Case{0, f.model, "0 "}, Case{1, f.model, "0 STEP"}, Case{2, ownPart, "3 "},
                          Case{3, ownPart, "4 "}, Case{4, ownPart, "2 "}}) {
        SCOPED_TRACE(tools->itemAt(c.item)->getName().toUtf8());
        // The model is the target of two cases and the part of three, so an existing session is
        // taken again. It is then made the current one, because INS works on the current subfile.
        TEditManagerSession* s = f.edit->sessionOf(c.target);
        if (!s)
            s = f.edit->addSession(c.target, false);
        f.edit->setCurrentSession(s, false);
        // Builds the code of the cell's body, the shown index times 10 plus 1, in the form
        // hitTest() returns. The value -1 means the tool is not among the shown cells.
        int code = -1;
        for (int i = 0; i < grid->shownCount(); ++i)
            if (grid->shownCell(i)->item() == tools->itemAt(c.item))
                code = i * 10 + 1;
        ASSERT_GT(code, 0);
        // A press picks the tool and clears the hover highlight (it starts a drag that takes the
        // release); INS still finds the cell under the pointer.
        TGuiMouseEvent enter;
        enter.kind = mouseMove;
        w->mouseEvent(enter);  // lays the window out
        int px = -1, py = -1;
        // Searches the window in steps of 8 pixels for a point inside the cell's body. Going
        // through hitTest() keeps the test independent of the exact layout; both loops stop as
        // soon as a point is found.
        for (int y = 0; y < 600 && px < 0; y += 8)
            for (int x = 0; x < 275 && px < 0; x += 8)
                if (w->hitTest(x, y) == code)
                    px = x, py = y;
        ASSERT_GE(px, 0);
        for (int kind : {mouseMove, mouseLeftDown}) {
            TGuiMouseEvent e;
            e.kind = kind;
            e.topX = px;
            e.topY = py;
            w->mouseEvent(e);
        }
        // Released over the bin: the drag ends with nothing dropped.
        f.env->cancelDragOp();
        EXPECT_EQ(f.edit->workPart().line(), static_cast<TPartBinToolItem*>(tools->itemAt(c.item))->prototype());
        // Counted after the click, so that the two lines expected below come from the key presses
        // alone. The text is saved at the same moment for the comparison after undoing.
        const int lines = c.target->lineCount();
        TStringList before;
        c.target->file()->getLines(before, false);
        for (int press = 1; press <= 2; ++press) {
            TGuiInputEvent k = keyOf("INS");
            w->keyEvent(k);
            EXPECT_TRUE(k.handled) << press << " " << (f.dialogs.messages.empty() ? "" : f.dialogs.messages.back());
            EXPECT_EQ(c.target->lineCount(), lines + press);
        }
        const std::string text = c.target->lineAt(c.target->lineCount() - 1)->text().toUtf8();
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix. "0 STEP" tells the step from a plain comment, which also starts with "0
        // ".
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        int undone = 0;
        // Allows up to three undo steps although two are expected. A press that left two entries
        // would reach 3 and fail, one that left none would stop short; the cap keeps the loop
        // finite.
        while (undone < 3 && s->undo())
            ++undone;
        EXPECT_EQ(undone, 2);
        TStringList after;
        // Undoing must bring back the whole file as it was, not just the number of lines, so the
        // text is compared line by line.
        c.target->file()->getLines(after, false);
        ASSERT_EQ(after.count(), before.count());
        for (int i = 0; i < after.count(); ++i)
            EXPECT_EQ(after[i].toUtf8(), before[i].toUtf8());
    }
    f.bin->windowClosed(w);
    delete w;
}

}  // namespace
