#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "ldraw/library/TMissingDependencyList.h"
#include "support/LogCapture.h"

namespace {

std::string missingDependencyListRefLine(const std::string& name) { return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + name + "\r\n"; }

}  // namespace

TEST(TMissingDependencyList, EachOwnerOnceEachMissingOncePerOwner) {
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile sub(TString("\\tmp\\s.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile gone(TString("gone.dat"), dkModel);
    TLDFile lost(TString("lost.dat"), dkModel);
    TLDSubFile* m = model.mainSubFile();
    TLDSubFile* s = sub.mainSubFile();
    TLDSubFile* g = gone.mainSubFile();
    TLDSubFile* l = lost.mainSubFile();

    TMissingDependencyList list;
    struct Step {
        TLDSubFile* referencing;
        TLDSubFile* missing;
        bool isNew;
    } steps[] = {
        {m, g, true},   {m, g, false},      {s, g, true},  {m, l, true},
        {m, nullptr, false},  // nothing missing: ignored
        {s, nullptr, false}, {s, l, true}, {s, l, false}, {nullptr, g, true}, {nullptr, g, false},
    };
    for (const Step& st : steps)
        EXPECT_EQ(list.add(st.referencing, st.missing), st.isNew);

    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0).referencing, m);
    EXPECT_EQ(list.at(0).missing, (std::vector<TLDSubFile*>{g, l}));
    EXPECT_EQ(list.at(1).referencing, s);
    EXPECT_EQ(list.at(1).missing, (std::vector<TLDSubFile*>{g, l}));
    EXPECT_EQ(list.at(2).referencing, nullptr);
    EXPECT_EQ(list.at(2).missing, std::vector<TLDSubFile*>{g});
    EXPECT_EQ(list.find(s), &list.at(1));
    EXPECT_EQ(list.find(g), nullptr);

    // An owner whose only missing file was none is never listed.
    TMissingDependencyList empty;
    EXPECT_FALSE(empty.add(m, nullptr));
    EXPECT_TRUE(empty.isEmpty());
    ASSERT_EQ(empty.rows().size(), 1u);  // the overview says "none"
    EXPECT_EQ(empty.rows()[0].text.toUtf8(), "none");
    EXPECT_EQ(empty.rows()[0].referencing, nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.add(m, g));
}

TEST(TMissingDependencyList, CollectedFromAModel) {
    mantest::ManagedLibrary lib;
    lib.tree.add("lib/parts/a.dat", missingDependencyListRefLine("gone.dat") + missingDependencyListRefLine("gone.dat"));
    lib.tree.add("lib/parts/m.ldr", missingDependencyListRefLine("a.dat") + missingDependencyListRefLine("gone.dat") + missingDependencyListRefLine("lost.dat") + missingDependencyListRefLine("gone.dat"));
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.configuredLocations().add(TLDSearchPathEntry(1, lib.tree.folder("lib"), TString()));
    manager.rebuildSearchList(nullptr);
    zarvo_test::LogCapture log;  // the missing files are reported there
    TString found;
    TLDSubFile* m = manager.getSubFile(TString("m.ldr"), TString(), nullptr, found, true, false);
    ASSERT_TRUE(m);
    manager.processResults();
    TLDSubFile* a = manager.getSubFile(TString("a.dat"), TString(), nullptr, found, false, true);
    ASSERT_TRUE(a);

    TMissingDependencyList list;
    list.collectFrom(m, false);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).referencing, m);
    ASSERT_EQ(list.at(0).missing.size(), 2u);
    EXPECT_EQ(list.at(0).missing[0]->file()->name().toUtf8(), "gone.dat");
    EXPECT_EQ(list.at(0).missing[1]->file()->name().toUtf8(), "lost.dat");

    list.collectFrom(m, true);  // and what the parts below miss
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(1).referencing, a);
    ASSERT_EQ(list.at(1).missing.size(), 1u);
    EXPECT_EQ(list.at(1).missing[0], list.at(0).missing[0]);
    list.collectFrom(nullptr, true);
    EXPECT_EQ(list.count(), 2);

    // the overview: each referencing file with its folder, then its missing files by name
    std::vector<std::string> texts;
    for (const TMissingDependencyList::Row& row : list.rows())
        texts.push_back((row.child ? "  " : "") + row.text.toUtf8());
    const std::string folder = lib.tree.native("lib/parts") + "/";
    EXPECT_EQ(texts, (std::vector<std::string>{folder + "m.ldr", "  gone.dat", "  lost.dat", folder + "a.dat",
                                               "  gone.dat"}));
    EXPECT_EQ(list.rows()[2].missing, list.at(0).missing[1]);
    EXPECT_EQ(list.rows()[2].referencing, m);
}
