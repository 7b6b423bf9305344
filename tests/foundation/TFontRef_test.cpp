/*
 * Exercises the font reference: cutting a comma-separated family list, limiting the size,
 * exchanging both with an ini store, and caching a prepared face. The id given to set doubles as
 * the store key, and configIO takes true to read and false to write. In the stored text the size
 * is the last piece, which explains most of the odd-looking cases. The face tests go through a
 * fake source that counts its calls.
 */
#include "foundation/TFontRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TIniValueIO.h"

namespace {

std::vector<std::string> families(const TFontRef& ref) {
    std::vector<std::string> out;
    for (int i = 0; i < ref.faces().count(); ++i)
        out.push_back(ref.faces()[i].toUtf8());
    return out;
}

using Families = std::vector<std::string>;

TEST(TFontRef, SetCutsTheFamiliesAndKeepsTheSizeAtFourOrMore) {
    TFontRef ref;
    EXPECT_EQ(ref.size(), 16);
    // Blanks around the names are trimmed, the empty pieces after the last comma are dropped, and
    // size 2 is raised to 4.
    ref.set(TString("text"), TString(" Arial , Tahoma,,"), 2);
    EXPECT_EQ(ref.id(), TString("text"));
    EXPECT_EQ(families(ref), (Families{"Arial", "Tahoma"}));
    EXPECT_EQ(ref.size(), 4);
    ref.set(TString("text"), TString(" , "), 4);
    EXPECT_EQ(families(ref), Families{});
    EXPECT_EQ(ref.size(), 4);
}

TEST(TFontRef, SetCutsAHugeSize) {
    TFontRef ref;
    ref.set(TString("text"), TString("Arial"), 1000000);
    EXPECT_EQ(ref.size(), TFontRef::maxSize);
}

TEST(TFontRef, ReadsStoredValues) {
    struct Case {
        const char* name;
        const char* stored;  // null: no value under the key
        Families families;
        int size;
    };
    // Every read starts from the families Old and Older at size 9.
    const std::vector<Case> cases = {
        {"families and size", "Arial, Tahoma ,12", {"Arial", "Tahoma"}, 12},
        {"size alone keeps the families", "14", {"Old", "Older"}, 14},
        {"the last piece is always the size", "Arial,Tahoma", {"Arial"}, 9},
        {"empty value", "", {"Old", "Older"}, 9},
        {"missing value", nullptr, {"Old", "Older"}, 9},
        {"too small", "Mono,1", {"Mono"}, 4},
        {"too large", "DejaVuSans,1000000", {"DejaVuSans"}, TFontRef::maxSize},
        {"int max", "DejaVuSans,2147483647", {"DejaVuSans"}, TFontRef::maxSize},
        {"written without families", ",12", {"Old", "Older"}, 12},
    };
    for (const Case& c : cases) {
        // In "Arial,Tahoma" the last piece, Tahoma, is tried as the size. It is no number, so size
        // 9 stays and Arial is the only family left.
        TIniValueIO store;
        if (c.stored)
            store.setValue(TString("fontA"), TString(c.stored));
        store.setValue(TString("FONTA"), TString("Wrong,30"));  // keys are case-sensitive
        TFontRef ref;
        ref.set(TString("fontA"), TString("Old,Older"), 9);
        ref.configIO(store, true);
        EXPECT_EQ(families(ref), c.families) << c.name;
        EXPECT_EQ(ref.size(), c.size) << c.name;
    }
}

TEST(TFontRef, WritesFamiliesAndSizeThatReadBack) {
    TIniValueIO store;
    TFontRef ref;
    ref.set(TString("title"), TString("DejaVuSans,FreeSans"), 12);
    ref.configIO(store, false);
    EXPECT_EQ(store.getValue(TString("title"), TString()).toUtf8(), "DejaVuSans,FreeSans,12");
    TFontRef back;
    back.set(TString("title"), TString("x"), 5);
    back.configIO(store, true);
    EXPECT_EQ(families(back), (Families{"DejaVuSans", "FreeSans"}));
    EXPECT_EQ(back.size(), 12);

    TFontRef none;
    // The leading comma in ",20" marks an empty family part; reading such text changes the size
    // and keeps the families already set.
    none.set(TString("none"), TString(), 20);
    none.configIO(store, false);
    EXPECT_EQ(store.getValue(TString("none"), TString()).toUtf8(), ",20");
}

class FakeFaces : public TFontFaceSource {
public:
    // Alternates between two addresses, so a second preparation gives a different pointer: call 1
    // returns faces[1], call 2 returns faces[0].
    TFontTexture* prepFace(TFontRef& ref) override {
        ++calls;
        lastSize = ref.size();
        return reinterpret_cast<TFontTexture*>(&faces[calls % 2]);
    }
    int calls = 0;
    int lastSize = 0;
    char faces[2] = {0, 0};
};

TEST(TFontRef, KeepsThePreparedFaceAcrossChanges) {
    FakeFaces source;
    TFontRef ref;
    ref.set(TString("f"), TString("A"), 10);
    TFontTexture* face = ref.prepFace(source);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(ref.face(), face);
    EXPECT_EQ(source.lastSize, 10);
    // New families and a new size do not drop the cached face, so the source still counts one call
    // afterwards.
    ref.set(TString("f"), TString("B"), 20);
    EXPECT_EQ(ref.prepFace(source), face);
    EXPECT_EQ(source.calls, 1);
    ref.setFace(nullptr);  // the owner resets it: the next request prepares anew
    EXPECT_NE(ref.prepFace(source), face);
    EXPECT_EQ(source.lastSize, 20);
}

}  // namespace
