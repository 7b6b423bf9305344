// The program's whole set of commands against ".hkc" files written by an earlier build: every
// context, id text and key of those files reads back and is written again byte for byte, and
// the defaults are written as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/TActionRegistry.h"
#include "app/TEnvActions.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "foundation/platform/FileSys.h"
#include "gui/TMenuBarManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/THotKeyCode.h"
#include "support/TestSupport.h"
#include "view/TEditWindowActions.h"
#include "view/TSrcWinActions.h"

namespace {

class NoDocs : public TEditDocSource {
public:
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString&) override { return nullptr; }
    void waitPrepIdle() override {}
};

// Every command group of the program, registered in the program's order: the editing manager's
// contexts, the global commands, the editing area's and the source window's commands, the menus.
struct Program {
    Program() {
        setNotifyHub(&hub);
        setEnvironmentManager(&env);
        edit = std::make_unique<TEditManager>(&docs);
        TEnvActionLinks links;
        links.aboutDialog = [] { return true; };
        links.reloadColors = [] { return true; };
        links.closeMainWindow = [] {};
        global = std::make_unique<TEnvActionGroups>(env.actionRegistry(), &library, links);
        registerEditViewActions(*edit);
        addSourceWindowActions(*edit->contextOfKind(hkcSourceWin));
        menus = std::make_unique<TMenuBarManager>(&env);
    }
    ~Program() {
        menus.reset();
        global.reset();
        edit.reset();
        setEnvironmentManager(nullptr);
        setNotifyHub(nullptr);
    }
    TActionRegistry& registry() { return env.actionRegistry(); }

    TNotifyHub hub;
    TEnvironmentManager env;
    NoDocs docs;
    TLDrawManager library;
    std::unique_ptr<TEditManager> edit;
    std::unique_ptr<TEnvActionGroups> global;
    std::unique_ptr<TMenuBarManager> menus;
};

TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

std::string fixture(const char* name) { return std::string(ZARVO_TEST_DATA_DIR) + "/hotkeys/" + name; }

// A user's keys: one action in three without a key, the others on letters and function keys
// with every modifier mix, so that no key is the default by chance of the pattern.
void assignUserKeys(TActionRegistry& registry) {
    static const char* const mods[] = {"", "CTRL+", "SHIFT+", "CTRL+SHIFT+", "ALT+", "CTRL+ALT+"};
    int n = 0;
    for (THotKeyGroup* group : registry.groups())
        for (int i = 0; i < group->count(); ++i, ++n) {
            std::string text;
            if (n % 3 != 0) {
                const std::string key = n % 2 ? std::string(1, char('A' + n % 26))
                                              : (n % 12 < 9 ? "F0" : "F1") + std::to_string(n % 12 < 9 ? n % 12 + 1 : n % 12 - 9);
                text = mods[(n / 3) % 6] + key;
            }
            group->at(i)->setHotKey(text.empty() ? noHotKey : textToHotKey(TString(text)));
        }
}

TEST(THotKeyFiles, FilesOfTheEarlierBuildReadBackAndAreWrittenTheSame) {
    Program program;
    zarvo_test::TempDir dir;
    // Writing the fixtures (once, from the build whose files are to be kept readable).
    if (const char* out = std::getenv("ZARVO_WRITE_HKC_FIXTURES")) {
        program.registry().resetToDefaults();
        ASSERT_TRUE(program.registry().hotKeyFileIO(internal(std::string(out) + "/defaults.hkc"), false));
        assignUserKeys(program.registry());
        ASSERT_TRUE(program.registry().hotKeyFileIO(internal(std::string(out) + "/user.hkc"), false));
    }
    const std::string user = zarvo_test::readBytes(fixture("user.hkc"));
    const std::string defaults = zarvo_test::readBytes(fixture("defaults.hkc"));
    ASSERT_FALSE(user.empty());
    ASSERT_FALSE(defaults.empty());

    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(fixture("user.hkc")), true));
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(dir.file("user.hkc")), false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("user.hkc")), user);

    program.registry().resetToDefaults();
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(dir.file("defaults.hkc")), false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("defaults.hkc")), defaults);

    // A user file read over the defaults gives every key of the file back.
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(fixture("user.hkc")), true));
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(dir.file("again.hkc")), false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("again.hkc")), user);
}

}  // namespace
