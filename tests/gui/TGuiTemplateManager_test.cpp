/*
 * Checks that a GUI template manager finds pictures, colours and fonts for a chosen template,
 * falls back to the template named "default", and reloads colours when "main.gui" changes. Tests
 * build small template folders in a temporary directory, install a notification hub, then create a
 * manager and call init, because paths and values exist only after it. The reload test adds a real
 * file monitor with a fake watcher and a scripted user, and the test itself reports the file
 * changes. The last two tests run against the template in the program's resources and compare it
 * with the built-in tables.
 */
#include "gui/TGuiTemplateManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TAppHubClients.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TIniFile.h"
#include "foundation/image/TImageFile.h"
#include "foundation/platform/FileSys.h"
#include "gui/TGuiTemplateReaction.h"
#include "gui/TMenuBarSettings.h"
#include "ldraw/library/TFileChangeNotification.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TFileReloadList.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using zarvo_test::LogCapture;
using zarvo_test::TempDir;

namespace {

// Expected paths go through this conversion too, so that they can be compared with what the
// manager returns.
TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

// A GUI folder in a temporary folder: "<tmp>/gui/" with template folders below it.
struct GuiFolder {
    TempDir tmp;
    std::string native(const std::string& rel) const { return tmp.path() + "/gui/" + rel; }
    // The trailing backslash is part of the value: init is given the GUI folder in this form
    // throughout these tests.
    TString folder() const { return internal(tmp.path() + "/gui") + TString(u"\\"); }
    TString path(const std::string& rel) const { return internal(native(rel)); }
    // Creates the parent folders first, so a test can name a file in a template folder that does
    // not exist yet. The default empty content is enough where only the existence of a file
    // matters. A failed ASSERT here leaves only this helper, not the calling test.
    void add(const std::string& rel, const std::string& bytes = std::string()) const {
        const std::string p = native(rel);
        internal(p.substr(0, p.rfind('/'))).makeFolders(true);
        ASSERT_TRUE(zarvo_test::writeBytes(p, bytes)) << p;
    }
};

// The hub the manager subscribes to; kind 5 counted.
struct GuiTemplateManagerHub : TNotifyClient {
    GuiTemplateManagerHub() { setNotifyHub(&hub); }
    // The destructor body runs before the members are destroyed, so the hub is unregistered while
    // it is still alive. Tests declare this object before their managers, which therefore go first
    // and never outlive the hub.
    ~GuiTemplateManagerHub() override { setNotifyHub(nullptr); }
    // Kept apart from the constructor: most managers only need a hub to be installed, and only
    // tests that check the count subscribe to it.
    void listen() { subscribe(nkGuiTemplateLoaded); }
    void onNotify(TAppNotification* msg) override { loaded += msg->kind() == nkGuiTemplateLoaded ? 1 : 0; }
    TNotifyHub hub;
    int loaded = 0;
};

// The result of find is dereferenced unchecked, so the key must be one that the colour table
// knows. The copy stays valid when the manager reloads its colours.
TVec4 guiTemplateManagerColorOf(const TGuiTemplateManager& m, const char* key) { return *m.colors().find(key); }

}  // namespace

TEST(GuiTemplateManager, FoldersAndTemplatePaths) {
    GuiFolder gui;
    gui.add("default/main.gui", "[colors]\r\n");
    gui.add("default/menu_up.png");
    gui.add("default/partBinItems/default.png");
    gui.add("default/menuBar/file_open.png");
    gui.add("dark/main.gui", "[colors]\r\n");
    gui.add("dark/menu_up.png");
    gui.add("dark/partBinItems/brick.png");
    GuiTemplateManagerHub hub;
    TGuiTemplateManager dark;
    dark.init(gui.folder(), TString("dark"));
    EXPECT_EQ(dark.templateFolder(), gui.path("dark/"));
    EXPECT_EQ(dark.fallbackFolder(), gui.path("default/"));
    TStringList folders;
    dark.listFolders(folders);
    // The count is asserted, not just expected, because the next line indexes the second entry.
    // The fallback folder comes after the template's own.
    ASSERT_EQ(folders.count(), 2);
    EXPECT_EQ(folders[1], gui.path("default/"));
    struct Case {
        const char* name;
        TString got;
        std::string expected;
    };
    // The paths are looked up while this array is built, so they reflect the files added above and
    // not those added later in the test. For example, "menu_close.png" exists in neither folder,
    // yet the dark template still gets the path in "default".
    const Case cases[] = {
        {"own file", dark.imagePath(giMenuUp), "dark/menu_up.png"},
        {"missing: the default's, existing or not", dark.imagePath(giMenuClose), "default/menu_close.png"},
        {"subfolder", dark.menuBarImagePath(TString("file_open")), "default/menuBar/file_open.png"},
        {"missing picture", dark.menuBarImagePath(TString("Missing")), "default/menuBar/Missing.png"},
        {"item picture", dark.partBinItemImagePath(TString("brick")), "dark/partBinItems/brick.png"},
        {"no item picture", dark.partBinItemImagePath(TString("plate")), "default/partBinItems/default.png"},
        {"cube face", dark.compassCubeImagePath(5), "default/editor_compass_cubeBack.png"},
        {"animation", dark.animationImagePath(TString("play")), "default/ani_play.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toUtf8(), gui.path(c.expected).toUtf8()) << c.name;
    // Cube faces run from 0 to 5; an index past the end gives an empty path rather than a
    // fallback.
    EXPECT_TRUE(dark.compassCubeImagePath(6).isEmpty());

    // the default template itself: no fallback, a missing file has no path
    TGuiTemplateManager def;
    def.init(gui.folder(), TString("default"));
    EXPECT_TRUE(def.fallbackFolder().isEmpty());
    EXPECT_TRUE(def.imagePath(giMenuClose).isEmpty());
    EXPECT_EQ(def.imagePath(giMenuUp), gui.path("default/menu_up.png"));
    folders.clear();
    def.listFolders(folders);
    EXPECT_EQ(folders.count(), 1);
    // an item picture missing in the template is taken from the default's "default.png"
    gui.add("dark/partBinItems/default.png");
    // The same item gave "default/partBinItems/default.png" in the table above. With a
    // "default.png" of its own the dark template now uses that one, so the lookup is made on each
    // call and not remembered from init.
    EXPECT_EQ(dark.partBinItemImagePath(TString("plate")), gui.path("dark/partBinItems/default.png"));
}

// A template with only a few colour keys changes those; every other colour and every font keeps
// its default. The chosen template's "main.gui" wins over the default's.
TEST(GuiTemplateManager, LoadsMainGuiColoursAndFontsAtStart) {
    GuiFolder gui;
    // These values are markers: black and Arial 14 must not turn up below, because the "mine"
    // template has its own "main.gui" and the two files are not merged.
    gui.add("default/main.gui", "[colors]\r\nstatusBarBG=0 0 0\r\n\r\n[fonts]\r\nmenu_itemS1=Arial,14\r\n");
    gui.add("mine/main.gui",
            "[colors]\r\nstatusBarBG=0.1 0.2 0.3\r\nmenu_BG=1 1 1 0.2\r\nsourceWin_itemSel=1 0 0\r\n"
            "[fonts]\r\nsourceWin_text=14\r\n");
    GuiTemplateManagerHub hub;
    TGuiTemplateManager m;
    m.init(gui.folder(), TString("mine"));
    EXPECT_EQ(guiTemplateManagerColorOf(m, "statusBarBG"), TVec4(0.1f, 0.2f, 0.3f, 1));
    // The fourth number, 0.2, has no effect: the file sets red, green and blue, while alpha stays
    // at the built-in default.
    EXPECT_EQ(guiTemplateManagerColorOf(m, "menu_BG"), TVec4(1, 1, 1, 1));
    // Three numbers in the file again leave alpha alone, here at the built-in 0.35.
    EXPECT_EQ(guiTemplateManagerColorOf(m, "sourceWin_itemSel"), TVec4(1, 0, 0, 0.35f));
    EXPECT_EQ(guiTemplateManagerColorOf(m, "statusBarText"), TVec4(1, 1, 1, 1));
    EXPECT_EQ(m.fonts()[gfSourceWinText].size(), 14);
    // The line "sourceWin_text=14" names no face, so only the size changes and the default face
    // remains.
    EXPECT_EQ(m.fonts()[gfSourceWinText].faces()[0].toUtf8(), "DejaVuSansMono");
    // This font is missing from the chosen file, so it has the built-in size 16, not the 14
    // written in the default template's file.
    EXPECT_EQ(m.fonts()[gfMenuItemS1].size(), 16);
    EXPECT_EQ(m.fonts()[gfMenuItemS1].faces()[0].toUtf8(), "DejaVuSans");
}

TEST(GuiTemplateManager, MissingMainGuiKeepsTheDefaultsAndSaysSo) {
    GuiFolder gui;
    // Makes the default template's folder exist without a "main.gui". The folder of "other" does
    // not exist at all, and both cases must end the same way.
    gui.add("default/readme.txt", "x");
    // Capturing has to start before the first init, whose failed load is one of the messages
    // counted below.
    LogCapture log;
    GuiTemplateManagerHub hub;
    hub.listen();
    for (const char* name : {"default", "other"}) {
        TGuiTemplateManager m;
        m.init(gui.folder(), TString(name));
        EXPECT_EQ(guiTemplateManagerColorOf(m, "statusBarBG"), TVec4(0.3f, 0.45f, 0.65f, 1)) << name;
        EXPECT_FALSE(m.reloadColors()) << name;
    }
    EXPECT_EQ(hub.loaded, 0) << "a failed reload announces nothing";
    // Four messages: two templates, each with one failed attempt in init and one in reloadColors.
    EXPECT_EQ(log.messages(logLevelError),
              std::vector<std::string>(4, "Could not open or read from file."))
        << log.dump();
    // The log names the file that was tried, which for "other" as well is the fallback's.
    EXPECT_NE(log.dump().find("Loading GUI template file \"" + gui.native("default/main.gui") + "\""),
              std::string::npos)
        << log.dump();
}

namespace {

// Stands in for a platform watcher: it records the folders and reports success, but never signals
// a change. The list is held by reference because the watcher is handed over to the host, while
// the test reads the list afterwards; the list must outlive the watcher.
class FakeWatcher : public TFolderWatcher {
public:
    explicit FakeWatcher(std::vector<std::string>& added) : added_(added) {}
    bool addFolder(const TString& folder) override {
        added_.push_back(folder.toUtf8());
        return true;
    }
    bool removeFolder(const TString&) override { return true; }

private:
    std::vector<std::string>& added_;
};

// Plays the user in the reload list: records the rows, then accepts or unticks everything.
class ReloadUser : public TLibraryQuestions {
public:
    bool selectFolder(const TString&, const TString&, TString&) override { return false; }
    TConfirmAnswer confirm(const TString& caption, const TString& text, bool) override {
        asked.push_back(caption.toUtf8() + ": " + text.toUtf8());
        return caYes;
    }
    bool runFileReloadDlg(TFileReloadList& list) override {
        // Only the rows of the latest dialog are kept, whereas the questions in "asked" add up
        // over the whole test.
        rows.clear();
        for (const auto& r : list.rows())
            rows.push_back(r.text.toUtf8() + (r.ticked ? " [x]" : " [ ]"));
        // The rows are recorded before this point, so their tick marks show the state in which the
        // list was offered.
        if (untickAll)
            for (int i = 0; i < list.count(); ++i)
                list.setTicked(i, false);
        return list.accept();
    }
    std::vector<std::string> rows, asked;
    bool untickAll = false;
};

// The monitor of the program with its hub host: the manager watches the folder of "main.gui"
// once the program has started and answers changes of that file with a reload row.
struct Monitored {
    Monitored()
        : host([] { return true; },
               [this](TFolderChangeReceiver*) -> std::unique_ptr<TFolderWatcher> {
                   return std::make_unique<FakeWatcher>(watched);
               },
               nullptr),
          monitor(&host, &user) {}
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The host's factory writes to "watched", and the monitor holds pointers to the host
    // and the user, so each comes after what it uses. The factory also captures "this", so the
    // object must stay where it was built.
    GuiTemplateManagerHub hub;
    std::vector<std::string> watched;
    THubFileMonitorHost host;
    ReloadUser user;
    TFileMonitor monitor;
};

}  // namespace

TEST(GuiTemplateManager, ChangedMainGuiOffersItsReloadRowAndReloadsTheColours) {
    GuiFolder gui;
    gui.add("default/main.gui", "[colors]\nstatusBarBG=0.1 0.1 0.1\n[fonts]\nmenu_itemS1=10\n");
    gui.add("default/other.png");
    Monitored mon;
    mon.hub.listen();
    // Declared after the monitor whose pointer it takes, so the manager is destroyed first.
    TGuiTemplateManager m(&mon.monitor);
    m.init(gui.folder(), TString("default"));
    ASSERT_EQ(guiTemplateManagerColorOf(m, "statusBarBG"), TVec4(0.1f, 0.1f, 0.1f, 1));
    EXPECT_TRUE(m.watchedFolder().isEmpty()) << "watched only once the program has started";

    // The start is announced through the hub, as the manager has no direct call for it, and the
    // monitor then gets one idle pass before the result is checked.
    TAppNotification started(nkAppStarted);
    mon.hub.hub.post(started);
    mon.monitor.onIdle();
    // The watched folder has no trailing separator, unlike the path that templateFolder returns.
    EXPECT_EQ(m.watchedFolder(), internal(gui.native("default")));
    EXPECT_EQ(mon.watched, std::vector<std::string>{m.watchedFolder().toUtf8()});
    ASSERT_EQ(mon.monitor.watchList().count(), 1);

    // saved by an editor: written beside it, then renamed over it
    const std::string mainGui = gui.native("default/main.gui");
    // The font size changes along with the colour, so that the check below can show which of the
    // two a reload takes over.
    gui.add("default/main.gui.tmp", "[colors]\nstatusBarBG=0.9 0.8 0.7\n[fonts]\nmenu_itemS1=30\n");
    ASSERT_TRUE(zplat::renamePath(gui.native("default/main.gui.tmp"), mainGui));
    // The change is reported under the final name, which is the one the manager answers to, not
    // under that of the temporary file.
    mon.monitor.onFileChange(internal(mainGui), fctRename);
    // another file of the folder concerns nobody
    mon.monitor.onFileChange(gui.path("default/other.png"), fctChange);
    // Two changes were reported but one is pending, so "other.png" produced no reaction.
    ASSERT_EQ(mon.monitor.pendingCount(), 1);
    EXPECT_NE(dynamic_cast<TGuiTemplateReaction*>(mon.monitor.findPendingById(1)), nullptr);
    // The dialog and the reload happen here; until then the reaction only waits.
    mon.monitor.onActivated();
    ASSERT_EQ(mon.user.rows.size(), 1u);
    EXPECT_EQ(mon.user.rows[0], TFileReloadList::describe(internal(mainGui)).toUtf8() + " [x]");
    EXPECT_EQ(guiTemplateManagerColorOf(m, "statusBarBG"), TVec4(0.9f, 0.8f, 0.7f, 1));
    EXPECT_EQ(m.fonts()[gfMenuItemS1].size(), 10) << "fonts are read at start only";
    // Exactly one, although init has loaded the file too: the load at start is not announced, only
    // the reload.
    EXPECT_EQ(mon.hub.loaded, 1);
    EXPECT_EQ(mon.monitor.pendingCount(), 0);

    // saved in place, letter case of the reported path differing; the user unticks the row
    gui.add("default/main.gui", "[colors]\nstatusBarBG=0 0 1\n");
    TString upper = internal(mainGui);
    // Cuts off the 8 characters of "main.gui" and appends the same name in capitals, leaving the
    // folder part as it was.
    upper = upper.mid(0, upper.length() - 8) + TString("MAIN.GUI");
    mon.monitor.onFileChange(upper, fctChange);
    ASSERT_EQ(mon.monitor.pendingCount(), 1);
    mon.user.untickAll = true;
    mon.monitor.onActivated();
    EXPECT_EQ(mon.user.asked, std::vector<std::string>{"Confirm: Reload nothing, are you sure?"})
        << "unticking everything asks first";
    // The file now holds blue, so the unchanged colour proves that the unticked row was not
    // carried out.
    EXPECT_EQ(guiTemplateManagerColorOf(m, "statusBarBG"), TVec4(0.9f, 0.8f, 0.7f, 1));
    EXPECT_EQ(mon.hub.loaded, 1);

    // a reaction still pending when its manager goes does nothing
    auto gone = std::make_unique<TGuiTemplateManager>();
    gone->init(gui.folder(), TString("default"));
    // The caller owns the reaction that makeReaction returns, so it can outlive the manager it was
    // made for.
    std::unique_ptr<TFileChangeReaction> late(gone->makeReaction(internal(mainGui)));
    // Run once while the manager lives, to show that this reaction works and raises the count to
    // 2; the refusal after the reset is then due to the missing manager alone.
    EXPECT_TRUE(late->execute(nullptr));
    EXPECT_EQ(mon.hub.loaded, 2);
    gone.reset();
    EXPECT_FALSE(late->execute(nullptr));
    EXPECT_EQ(mon.hub.loaded, 2);
}

// The default template that comes with the program lists every colour and every font at its
// built-in default, exactly as the program would write them.
TEST(GuiTemplateManager, ShippedDefaultTemplateHoldsEveryKeyAtItsDefault) {
    const std::string path = std::string(ZARVO_SOURCE_RESOURCES) + "/seed/gui/default/main.gui";
    TIniFile shipped;
    ASSERT_TRUE(shipped.loadFromFile(internal(path))) << path;
    TGuiColorTable colors;
    TGuiFontSet fonts;
    TIniFile written;
    // With false the tables are written to the store instead of being read from it, which yields
    // the built-in defaults as text.
    colors.colorsIO(written.getKeyGroup(TString("colors"))->store, false);
    fonts.fontsIO(written.getKeyGroup(TString("fonts"))->store, false);
    for (const char* group : {"colors", "fonts"}) {
        const TIniValueIO& want = written.getKeyGroup(TString(group))->store;
        const TIniValueIO& got = shipped.getKeyGroup(TString(group))->store;
        // Stops the test on a mismatch, since the loop below uses one index for both groups.
        ASSERT_EQ(got.count(), want.count()) << group;
        for (int i = 0; i < want.count(); ++i) {
            // Keys are compared by position, so the order of lines counts as well. Adding,
            // renaming or moving a key in the built-in tables means changing the resource file in
            // the same way.
            EXPECT_EQ(got.keyAt(i).toUtf8(), want.keyAt(i).toUtf8()) << group << " line " << i;
            // Values are compared as text, not as numbers: a colour written as "0.30" would fail
            // against "0.3".
            EXPECT_EQ(got.valueAt(i).toUtf8(), want.valueAt(i).toUtf8()) << want.keyAt(i).toUtf8();
        }
    }
    // Together with the two groups compared above, this rules out any further group in the file.
    EXPECT_EQ(shipped.groupCount(), 2);
}

// The default template carries a picture for every widget image, every default menu-bar button
// (and the "Missing" stand-in), the compass cube faces and the part bin's item picture, each a
// PNG with alpha of the size its widget lays out.
TEST(GuiTemplateManager, ShippedDefaultTemplateHasEveryPictureAtItsSize) {
    GuiTemplateManagerHub hub;
    TGuiTemplateManager def;
    def.init(internal(std::string(ZARVO_SOURCE_RESOURCES) + "/seed/gui") + TString(u"\\"), TString("default"));
    struct Want {
        TString path;
        int size;
        std::string what;
    };
    std::vector<Want> wants;
    // Listed in the order of TGuiImage, so a new image needs its size at the same position. An
    // entry left off the end would be zero and fail the size check.
    const int imageSizes[giImageCount] = {24, 24, 24, 24, 24, 16, 12, 12, 32, 128, 24,
                                          20, 20, 64, 64, 64, 32, 32, 32, 32, 32, 32};
    for (int i = 0; i < giImageCount; ++i)
        wants.push_back({def.imagePath(TGuiImage(i)), imageSizes[i], "image " + std::to_string(i)});
    // Entries with a negative id are the separators, which have no picture.
    for (const TMenuBarSettings::DefaultButton& button : TMenuBarSettings::defaultButtonTable)
        if (button.id >= 0)
            wants.push_back({def.menuBarImagePath(TString(button.name)), 24, button.name});
    wants.push_back({def.menuBarImagePath(TString("Missing")), 24, "Missing"});
    for (int face = 0; face < 6; ++face)
        wants.push_back({def.compassCubeImagePath(face), 64, "cube face " + std::to_string(face)});
    // An item name without a picture of its own leads to the general "default.png", which is the
    // file to be checked.
    wants.push_back({def.partBinItemImagePath(TString("no such item")), 64, "item default"});
    // Guards the list itself: a button added to the table must be counted here too.
    EXPECT_EQ(wants.size(), size_t(giImageCount + 29 + 1 + 6 + 1));  // 29 buttons, 8 separators

    for (const Want& want : wants) {
        // The default template has no fallback, so a missing picture shows up as an empty path.
        // The test ends there, while wrong sizes below are reported for every picture.
        ASSERT_FALSE(want.path.isEmpty()) << want.what << " has no file in the default template";
        TImageFile image(want.path);
        ASSERT_TRUE(image.load(nullptr)) << want.path.toUtf8() << ": " << image.failure();
        // One size serves for both width and height, so each picture has to be square.
        EXPECT_EQ(image.width(), want.size) << want.path.toUtf8();
        EXPECT_EQ(image.height(), want.size) << want.path.toUtf8();
        EXPECT_TRUE(image.hasAlpha()) << want.path.toUtf8();
    }
}
