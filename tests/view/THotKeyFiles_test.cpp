// The program's commands against ".hkc" files written by an earlier build: every context, id
// text and key of those files reads back and is written again as it was, and the defaults are
// written as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <map>
#include <sstream>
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

// A ".hkc" file as its groups' lines, "group/key" -> value.
std::map<std::string, std::string> hkcLines(const std::string& bytes) {
    std::map<std::string, std::string> lines;
    std::istringstream in(bytes);
    std::string line, group;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[' && line.back() == ']')
            group = line.substr(1, line.size() - 2);
        else if (const size_t eq = line.find('='); eq != std::string::npos)
            lines[group + "/" + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return lines;
}

// The colour bin's, the part bin's, the script manager's and the animation manager's commands
// have left this set for their own subsystems (their tests cover them); every other line must
// come back as it was.
bool ownedElsewhere(const std::string& groupKey) {
    const std::string key = groupKey.substr(groupKey.find('/') + 1);
    return key.rfind("colBin", 0) == 0 || key.rfind("partBin", 0) == 0 || key.rfind("scriptMan_", 0) == 0 ||
           key.rfind("aniMan_", 0) == 0;
}

void expectSameLines(const std::string& written, const std::string& fixtureBytes) {
    const auto got = hkcLines(written), want = hkcLines(fixtureBytes);
    int elsewhere = 0;
    for (const auto& [key, value] : want) {
        const auto it = got.find(key);
        if (it == got.end()) {
            EXPECT_TRUE(ownedElsewhere(key)) << key << " is missing";
            ++elsewhere;
            continue;
        }
        EXPECT_EQ(it->second, value) << key;
    }
    for (const auto& [key, value] : got)
        EXPECT_TRUE(want.count(key)) << key << " is new";
    EXPECT_EQ(got.size() + size_t(elsewhere), want.size());
}

TEST(THotKeyFiles, FilesOfTheEarlierBuildReadBackTheSame) {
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
    expectSameLines(zarvo_test::readBytes(dir.file("user.hkc")), user);

    program.registry().resetToDefaults();
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(dir.file("defaults.hkc")), false));
    expectSameLines(zarvo_test::readBytes(dir.file("defaults.hkc")), defaults);

    // A user file read over the defaults gives every key of the file back.
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(fixture("user.hkc")), true));
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(dir.file("again.hkc")), false));
    expectSameLines(zarvo_test::readBytes(dir.file("again.hkc")), user);
}


// The group headers of a ".hkc" file, in file order.
std::vector<std::string> hkcGroups(const std::string& bytes) {
    std::vector<std::string> groups;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[' && line.back() == ']')
            groups.push_back(line.substr(1, line.size() - 2));
    }
    return groups;
}

TEST(THotKeyFiles, GroupsStayInTheOrderTheirContextsWereRegistered) {
    Program program;
    zarvo_test::TempDir dir;
    // The contexts' keys in the registry's order, each key where its first context stands.
    std::vector<std::string> keys;
    for (const THotKeyGroup* group : program.registry().groups()) {
        TString key;
        group->getContextKey(key);
        if (std::find(keys.begin(), keys.end(), key.toUtf8()) == keys.end())
            keys.push_back(key.toUtf8());
    }
    ASSERT_GT(keys.size(), 10u);
    EXPECT_EQ(keys.front(), "globalHotKeys");
    ASSERT_TRUE(program.registry().hotKeyFileIO(internal(dir.file("order.hkc")), false));
    const std::vector<std::string> written = hkcGroups(zarvo_test::readBytes(dir.file("order.hkc")));
    EXPECT_EQ(written, keys);
    // The earlier build wrote the groups both builds have in the same order.
    std::vector<std::string> earlier;
    for (const std::string& g : hkcGroups(zarvo_test::readBytes(fixture("defaults.hkc"))))
        if (std::find(written.begin(), written.end(), g) != written.end())
            earlier.push_back(g);
    std::vector<std::string> shared;
    for (const std::string& g : written)
        if (std::find(earlier.begin(), earlier.end(), g) != earlier.end())
            shared.push_back(g);
    EXPECT_EQ(shared, earlier);
    EXPECT_GT(shared.size(), 10u);

    // A context made later is asked after every earlier one; one that goes leaves the others'
    // order as it was.
    TActionRegistry& reg = program.registry();
    const std::vector<THotKeyGroup*> before = reg.groups();
    {
        THotKeyGroup late(reg);
        ASSERT_EQ(reg.groups().size(), before.size() + 1);
        EXPECT_EQ(reg.groups().back(), &late);
    }
    EXPECT_EQ(reg.groups(), before);
}

}  // namespace
