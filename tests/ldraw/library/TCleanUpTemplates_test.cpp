#include "ldraw/library/TCleanUpTemplates.h"

#include <gtest/gtest.h>

#include "foundation/TIniFile.h"
#include "support/TestSupport.h"

namespace {

TEmbedOptions options(const char* prefix) {
    TEmbedOptions o;
    o.prefixAdd = TString(prefix);
    o.sfDel = sfrNonDepEmbParts;
    o.kind = 5;  // context: never part of a template
    return o;
}

std::vector<std::string> names(const TCleanUpTemplates& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.count(); ++i)
        out.push_back(t.nameAt(i).toUtf8());
    return out;
}

TString prefixOf(const TCleanUpTemplates& t, int index) { return t.optionsAt(index).prefixAdd; }

}  // namespace

TEST(TCleanUpTemplates, StoreRenameDeleteAndTheDefault) {
    TCleanUpTemplates t;
    EXPECT_EQ(t.set(TString("Omr"), options("a")), 0);
    EXPECT_EQ(t.set(TString("Plain"), options("b")), 1);
    EXPECT_EQ(t.set(TString("Third"), options("c")), 2);
    EXPECT_EQ(t.set(TString(), options("x")), -1);
    // the same name in other case replaces the options and keeps the first spelling
    EXPECT_EQ(t.set(TString("OMR"), options("d")), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"Omr", "Plain", "Third"}));
    EXPECT_EQ(prefixOf(t, 0).toUtf8(), "d");
    EXPECT_EQ(t.optionsAt(0).kind, 0);

    EXPECT_FALSE(t.rename(1, TString("third")));  // another template's name
    EXPECT_FALSE(t.rename(1, TString()));
    EXPECT_FALSE(t.rename(5, TString("x")));
    EXPECT_TRUE(t.rename(1, TString("PLAIN")));  // its own name in other case
    EXPECT_EQ(t.nameAt(1).toUtf8(), "PLAIN");

    t.setDefault(2);
    t.remove(0);  // before the default: it keeps designating "Third"
    EXPECT_EQ(t.defaultIndex(), 1);
    EXPECT_EQ(t.nameAt(t.defaultIndex()).toUtf8(), "Third");
    t.remove(7);
    EXPECT_EQ(t.count(), 2);
    t.remove(1);  // the default itself
    EXPECT_EQ(t.defaultIndex(), -1);
    t.setDefault(3);
    EXPECT_EQ(t.defaultIndex(), -1);
}

// The trailing blank of an OMR prefix survives the settings file; stale template groups go.
TEST(TCleanUpTemplates, SettingsFileKeepsValuesExactly) {
    TCleanUpTemplates t;
    t.set(TString("Omr"), options("1234-1 - "));
    t.set(TString("Gone"), options("x"));
    t.setDefault(0);
    zarvo_test::TempDir dir;
    const TString path(dir.file("main.cfg"), true);
    TIniFile file;
    t.configIO(file, false);
    t.remove(1);
    t.configIO(file, false);  // written again into the same file
    ASSERT_TRUE(file.saveToFile(path));
    TIniFile loaded;
    ASSERT_TRUE(loaded.loadFromFile(path));
    TCleanUpTemplates back;
    back.configIO(loaded, true);
    EXPECT_EQ(names(back), std::vector<std::string>{"Omr"});
    EXPECT_EQ(prefixOf(back, 0).toUtf8(), "1234-1 - ");
    EXPECT_EQ(back.optionsAt(0).sfDel, sfrNonDepEmbParts);
    EXPECT_EQ(back.defaultIndex(), 0);
}
