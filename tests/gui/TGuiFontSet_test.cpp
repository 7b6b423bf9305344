/*
 * Checks the set of fonts the interface uses: its default slots, the text form in which a slot is
 * read and written, and whether the defaults lead to real font files. A slot is a TFontRef with an
 * id, an ordered list of families and a size; reading and writing deal only with these, and a face
 * is looked up when prepFace is called. fontsIO takes the direction as its flag, true to read the
 * group and false to write it. The last test depends on the fonts installed on the machine.
 */
#include "gui/TGuiFontSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TIniFile.h"
#include "render/font/TFontManager.h"

namespace {

std::vector<std::string> families(const TFontRef& ref) {
    std::vector<std::string> out;
    for (int i = 0; i < ref.faces().count(); ++i)
        out.push_back(ref.faces()[i].toUtf8());
    return out;
}

// The two default lists are compared whole, so the order of the families counts as well as their
// names.
const std::vector<std::string> proportional = {"DejaVuSans", "FreeSans", "verdana"};
const std::vector<std::string> monospaced = {"DejaVuSansMono", "FreeMono", "cour", "FreeSans"};

}  // namespace

TEST(GuiFontSet, DefaultsAre35SlotsInFileOrder) {
    TGuiFontSet set;
    ASSERT_EQ(TGuiFontSet::count, 35);
    EXPECT_EQ(set.at(0).id().toUtf8(), "startMenu_cap");
    EXPECT_EQ(set.at(0).size(), 32);
    EXPECT_EQ(set.at(34).id().toUtf8(), "sourceWin_text");
    EXPECT_EQ(set[gfSourceWinText].size(), 12);
    int mono = 0;
    for (int i = 0; i < TGuiFontSet::count; ++i) {
        const TFontRef& ref = set.at(i);
        // The address is compared, not the content: with two slots of one id, find could return
        // only one of them and the other would fail.
        EXPECT_EQ(set.find(ref.id()), &set.at(i)) << "duplicate key " << ref.id().toUtf8();
        // A new set has names and sizes but no loaded face, so it can be built before any font
        // manager exists.
        EXPECT_EQ(ref.face(), nullptr);
        const std::vector<std::string> f = families(ref);
        EXPECT_TRUE(f == proportional || f == monospaced) << ref.id().toUtf8();
        mono += f == monospaced ? 1 : 0;
    }
    EXPECT_EQ(mono, 4);  // the three part information sizes and the source window
    EXPECT_EQ(families(set[gfPartInfoPanelTextS3]), monospaced);
    EXPECT_EQ(set[gfMenuItemS1].size(), 16);
}

TEST(GuiFontSet, ReadingFamiliesAndSizeForms) {
    struct Case {
        const char* value;
        std::vector<std::string> families;
        int size;
    };
    // The last item is the size and those before it are families, trimmed of white space and with
    // empty ones dropped. "Arial, Verdana ,, 2" gives two families and size 2, raised to the
    // minimum of 4. With no family the old list stays; with a size that is no number the old size,
    // 16, stays.
    const Case cases[] = {
        {"Arial,14", {"Arial"}, 14},
        {"14", proportional, 14},
        {"Arial", proportional, 16},  // the only item is the size, not a number: no change
        {"Arial, Verdana ,, 2", {"Arial", "Verdana"}, 4},
        {"Arial,-3", {"Arial"}, 4},
        {"", proportional, 16},
        {"\tArial\t,\r\n12 ", {"Arial"}, 12},
        {"Arial,Tahoma,big", {"Arial", "Tahoma"}, 16},
    };
    for (const Case& c : cases) {
        TGuiFontSet set;
        TIniValueIO g;
        g.setValue(TString("menu_itemS1"), TString(c.value));
        // A slot name the set does not know must be ignored, not end up in another slot.
        g.setValue(TString("noSuchSlot"), TString("Arial,40"));
        set.fontsIO(g, true);
        EXPECT_EQ(families(set[gfMenuItemS1]), c.families) << c.value;
        EXPECT_EQ(set[gfMenuItemS1].size(), c.size) << c.value;
        EXPECT_EQ(set[gfMenuItemS2].size(), 12) << "other slots keep their defaults";
    }
}

TEST(GuiFontSet, WrittenGroupReadsBackUnchanged) {
    TGuiFontSet set;
    // An empty family list is the awkward case for the format: it is written as ",20", with the
    // comma kept before the size.
    set[gfMenuCapS1].set(TString("menu_capS1"), TString(), 20);  // no families
    TIniFile ini;
    TIniValueIO& g = ini.getKeyGroup(TString("fonts"))->store;
    set.fontsIO(g, false);
    ASSERT_EQ(g.count(), 35);
    EXPECT_EQ(g.getValue(TString("sourceWin_text"), TString()).toUtf8(), "DejaVuSansMono,FreeMono,cour,FreeSans,12");
    EXPECT_EQ(g.getValue(TString("startMenu_cap"), TString()).toUtf8(), "DejaVuSans,FreeSans,verdana,32");
    EXPECT_EQ(g.getValue(TString("menu_capS1"), TString()).toUtf8(), ",20");
    TGuiFontSet back;
    // This slot starts without families too, so the comparison does not rest on what ",20" does to
    // an existing list. Its size of 16 differs from 20, so the size must really have been read.
    back[gfMenuCapS1].set(TString("menu_capS1"), TString(), 16);
    back.fontsIO(g, true);
    for (int i = 0; i < TGuiFontSet::count; ++i) {
        EXPECT_EQ(families(back.at(i)), families(set.at(i))) << set.at(i).id().toUtf8();
        EXPECT_EQ(back.at(i).size(), set.at(i).size()) << set.at(i).id().toUtf8();
    }
}

// Every default slot finds a real font file through the system's font configuration, and the
// Windows names of the defaults ("verdana", "cour") alone still end at DejaVu.
TEST(GuiFontSet, DefaultFamiliesResolveThroughFontconfig) {
    TFontManager fonts;
    fonts.init(TStringList());
    if (!fonts.hasLibrary())
        GTEST_SKIP() << "FreeType could not start";
    TGuiFontSet set;
    // One slot from each default list, proportional and monospaced.
    for (int slot : {int(gfMenuItemS1), int(gfSourceWinText)}) {
        TFontTexture* face = set.at(slot).prepFace(fonts);
        ASSERT_NE(face, nullptr);
        // A face that is not null may still be a dummy, so both are checked. The path check needs
        // DejaVu to be installed.
        EXPECT_FALSE(face->isDummy()) << set.at(slot).id().toUtf8();
        EXPECT_NE(face->path().toUtf8().find("DejaVu"), std::string::npos) << face->path().toUtf8();
    }
    // Each name is tried alone, because in the default lists DejaVu comes first and would hide
    // whether the name itself resolves.
    for (const char* windowsName : {"verdana", "cour"}) {
        TFontRef ref;
        ref.set(TString("probe"), TString(windowsName), 14);
        TFontTexture* face = ref.prepFace(fonts);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->isDummy()) << windowsName;
        EXPECT_NE(face->path().toUtf8().find("DejaVu"), std::string::npos) << windowsName << ": "
                                                                           << face->path().toUtf8();
    }
    fonts.deinit();
}
