/*
 * Checks the manager's list of recent files and its clean-up templates. Files added to the recent
 * list go to the front, which the hub is told about, and configIO writes the list to an ini object
 * and reads it back into a second manager. Paths are compared exactly while files are added, and
 * tested for existence only on reading. Templates are recognised by the address of their options,
 * not by content.
 */
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "foundation/TIniFile.h"

using namespace mantest;

namespace {

std::vector<std::string> items(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

}  // namespace

TEST(TLDrawManagerRecent, NewestFirstWithoutDuplicatesAtMost25) {
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    FakeHub hub;
    TLDManagerLinks links;
    links.hub = &hub;
    manager.setLinks(links);
    for (int i = 0; i < 26; ++i)
        manager.addRecentFile(TString("\\m\\" + std::to_string(i) + ".ldr"));
    ASSERT_EQ(manager.recentFiles().count(), 25);
    EXPECT_EQ(manager.recentFiles()[0].toUtf8(), "\\m\\25.ldr");
    EXPECT_EQ(manager.recentFiles()[24].toUtf8(), "\\m\\1.ldr");  // the oldest went
    // One notice for each of the 26 calls, the one that pushed out the oldest entry included.
    EXPECT_EQ(hub.kinds, std::vector<int>(26, nkRecentFiles));

    manager.addRecentFile(TString("\\m\\10.ldr"));  // opened again: moves to the front, once
    manager.addRecentFile(TString("\\M\\10.LDR"));  // exact comparison: another path
    const std::vector<std::string> now = items(manager.recentFiles());
    ASSERT_EQ(now.size(), 25u);
    EXPECT_EQ(now[0], "\\M\\10.LDR");
    EXPECT_EQ(now[1], "\\m\\10.ldr");
    EXPECT_EQ(std::count(now.begin(), now.end(), "\\m\\10.ldr"), 1);
    EXPECT_EQ(now.back(), "\\m\\2.ldr");  // moving 10 dropped nothing, the new path dropped 1
}

// Written and read back: paths that no longer exist and repeated ones are dropped on reading.
TEST(TLDrawManagerRecent, ReadBackKeepsExistingFilesOnly) {
    libtest::TempTree tree;
    tree.add({"a.ldr", "b.ldr", "c.ldr"});
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    // Added oldest first, so the list starts with a.ldr. The tree has no gone.ldr, yet adding it
    // works, since existence matters only on reading.
    for (const char* name : {"c.ldr", "gone.ldr", "b.ldr", "a.ldr"})
        manager.addRecentFile(tree.file(name));
    TIniFile ini;
    manager.configIO(ini, false, false);
    // Puts a second b.ldr behind c.ldr in the stored text. The result below keeps the first one in
    // its place.
    ini.getTextGroup(TString("recentFiles"))->lines.add(tree.file("b.ldr"));
    TLDrawManager reader;
    TLibraryInstall readerInstalled{reader};
    reader.configIO(ini, true, false);
    EXPECT_EQ(items(reader.recentFiles()), (std::vector<std::string>{tree.file("a.ldr").toUtf8(),
                                                                      tree.file("b.ldr").toUtf8(),
                                                                      tree.file("c.ldr").toUtf8()}));
}

TEST(TLDrawManager, CleanUpTemplatesAreNamedAndListedByTheirOptions) {
    TLDrawManager manager;
    TEmbedOptions first, second, stranger;
    manager.setCleanUpTemplate(TString("OMR"), first);
    manager.setCleanUpTemplate(TString("Plain"), second);
    const TCleanUpTemplates& templates = manager.cleanupTemplates();
    // The templates keep the order in which they were set, so index 1 is "Plain".
    EXPECT_EQ(manager.getCleanupTemplateName(&templates.optionsAt(1)), TString("Plain"));
    EXPECT_TRUE(manager.getCleanupTemplateName(&stranger).isEmpty()) << "a copy is no template";
    EXPECT_TRUE(manager.getCleanupTemplateName(nullptr).isEmpty());

    TStringList withObjects(false, true);
    withObjects.add(TString("before"));
    manager.listCleanupTemplates(withObjects, true);
    // The list is extended, not cleared: "before" keeps its place and the two templates follow,
    // each with a pointer to its options.
    ASSERT_EQ(withObjects.count(), 3);
    EXPECT_EQ(withObjects[1], TString("OMR"));
    EXPECT_EQ(withObjects.objectAt(2), &templates.optionsAt(1));
    TStringList names;
    manager.listCleanupTemplates(names, true);  // a list without objects takes the names only
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(names.objectAt(1), nullptr);
}
