// Identifiers and literal texts of the POV-Ray export.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PovFixture.h"
#include "foundation/TMatrix.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

using povtest::Exporter;

// A leading digit gets an underscore in front, since an identifier cannot start with one, while
// names that begin with a letter are left as they are. Characters without a word of their own are
// written as their decimal code point: "#" is 35, and the bytes C3 AA are the single character
// 234. Different characters may share a word, as "?" and "'" both give "_q_", so the result is not
// unique.
TEST(PovNames, EscapeTable) {
    struct Case {
        const char* text;
        const char* identifier;
    } cases[] = {
        {"3001.dat", "_3001_dot_dat"},
        {"sf_3001.dat", "sf_3001_dot_dat"},
        {"s\\3001s01.dat", "s_bsl_3001s01_dot_dat"},
        {"T\xC3\xAAte (1).ldr", "T_u234_te_sp__o1_1_c1__dot_ldr"},
        {"a-b+c", "a_neg_b_pl_c"},
        {"my-3001.dat", "my_neg_3001_dot_dat"},
        {"", ""},
        {"_", "_"},
        {"#", "_u35_"},
        {"#a#", "_u35_a_u35_"},
        {"a?b'c&d/e{f}[g]", "a_q_b_q_c_and_d_sl_e_o2_f_c2__o3_g_c3_"},
        {"\xC3\xA9t\xC3\xA9", "_u233_t_u233_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPovRayExporter::escapeName(TString(c.text, true)).toUtf8(), c.identifier) << c.text;
}

// Names that escape alike ("a.b" and "a_dot_b") get distinct identifiers; a subfile keeps its own.
TEST(PovNames, CollidingSubfileNamesGetNumbers) {
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\m\\model.mpd",
                              "0 FILE model.ldr\n"
                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.b.dat\n"
                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a_dot_b.dat\n"
                              "0 FILE a.b.dat\n3 16 0 0 0 1 0 0 0 1 0\n"
                              "0 FILE a_dot_b.dat\n3 16 0 0 0 1 0 0 0 1 0\n");
    ASSERT_EQ(file->subFiles().count(), 3);
    TLDSubFile* root = file->subFiles()[0];
    TLDSubFile* first = file->subFiles()[1];
    TLDSubFile* second = file->subFiles()[2];
    Exporter e;
    // getSubFileName only forms the name and reserves nothing, so both subfiles get the same text.
    EXPECT_EQ(e->getSubFileName(first, root).toUtf8(), "sf_a_dot_b_dot_dat");
    EXPECT_EQ(e->getSubFileName(second, root).toUtf8(), "sf_a_dot_b_dot_dat");
    // addSubFileName registers the name: the second subfile finds it taken and gets "_2", while
    // asking again for the first returns its existing entry.
    EXPECT_EQ(e->addSubFileName(first, root).toUtf8(), "sf_a_dot_b_dot_dat");
    EXPECT_EQ(e->addSubFileName(second, root).toUtf8(), "sf_a_dot_b_dot_dat_2");
    EXPECT_EQ(e->addSubFileName(first, root).toUtf8(), "sf_a_dot_b_dot_dat");
    // The root is named after the file, model.mpd, and not after its "0 FILE model.ldr" line.
    EXPECT_EQ(e->addSubFileName(root, root).toUtf8(), "sf_model_dot_mpd");
    EXPECT_EQ(e->subfileNames().count(), 3);
    EXPECT_EQ(e->subFileIdentifier(second).toUtf8(), "sf_a_dot_b_dot_dat_2");

    // The walk: a subfile met from a listed one is declared before it, once per frame's visit.
    Exporter walk;
    // The second argument is the subfile from which the first is met, given by hand here:
    // a_dot_b.dat contains no reference to a.b.dat. The result is false when the subfile is
    // already listed.
    EXPECT_TRUE(walk->addSubFile(root, nullptr));
    EXPECT_TRUE(walk->addSubFile(second, root));
    EXPECT_TRUE(walk->addSubFile(first, second));
    EXPECT_FALSE(walk->addSubFile(first, root));
    ASSERT_EQ(walk->subfileNames().count(), 3);
    // Each new subfile is inserted before its parent, giving first, second, root. The numbers go
    // by the order of adding, so here a.b.dat, added last, has the "_2" that a_dot_b.dat had
    // above.
    EXPECT_EQ(walk->subfileNames()[0].toUtf8(), "sf_a_dot_b_dot_dat_2");
    EXPECT_EQ(walk->subfileNames()[1].toUtf8(), "sf_a_dot_b_dot_dat");
    EXPECT_EQ(walk->subfileNames()[2].toUtf8(), "sf_model_dot_mpd");
}

TEST(PovNames, MaterialTextureAndMacroNames) {
    Exporter e;
    EXPECT_EQ(e->getMatName(4).toUtf8(), "ldMat4");
    EXPECT_EQ(e->getTexName(4).toUtf8(), "ldTex4");
    // 0x2FF0000 is 50266112 in decimal.
    EXPECT_EQ(e->getMatName(0x2FF0000).toUtf8(), "ldMat50266112");  // direct colours in full, unsigned
    // The argument is the number of the material kind; it picks the same suffix for the material
    // and the texture macro.
    EXPECT_EQ(TPovRayExporter::getMatMacroName(5).toUtf8(), "ldrawMatMatteMetal");
    EXPECT_EQ(TPovRayExporter::getTexMacroName(3).toUtf8(), "ldrawTexPearl");
    EXPECT_EQ(TPovRayExporter::getTexMacroName(0).toUtf8(), "ldrawTexPlain");
    e.options.matPreFix = TString("m-");
    // Escaping would have turned the "-" into "_neg_".
    EXPECT_EQ(e->getMatName(4).toUtf8(), "m-4");  // not escaped
}

TEST(PovNames, TextureImageNamesArePaddedToTheListLength) {
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\d\\lego\\car.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    Exporter e;
    e->setRootSubfile(file->subFiles()[0]);
    // The exporter is handed plain pointers. Holding each texture by unique_ptr keeps its address
    // fixed when the vector grows.
    std::vector<std::unique_ptr<TLDTexture>> textures;
    for (int i = 0; i < 12; ++i) {
        textures.push_back(std::make_unique<TLDTexture>(TString(("t" + std::to_string(i) + ".png").c_str()), false, false));
        // Asked before the first texture is added: an empty list still gives a one-digit number.
        if (i == 0) {
            EXPECT_EQ(e->getTexImgFileName(0).toUtf8(), "car-texImg0.png");
        }
        e->addColor(nullptr, textures.back().get(), false);
        // With ten images the last index is 9, so one digit is still enough.
        if (i == 9) {
            EXPECT_EQ(e->getTexImgFileName(9).toUtf8(), "car-texImg9.png");
        }
    }
    // With twelve images the last index is 11 and 7 becomes 07. The name of an image thus depends
    // on the length of the list and is final only when all textures have been added.
    EXPECT_EQ(e->getTexImgFileName(7).toUtf8(), "car-texImg07.png");
}

namespace {

// Switches LC_NUMERIC to German (comma as decimal separator) while alive: the installed locale,
// else one built with localedef into a temporary folder. active() tells whether it worked.
class GermanNumbers {
public:
    GermanNumbers() {
        // A null locale only queries the current setting. The text is copied because a later
        // setlocale call may overwrite it.
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = previous ? previous : "C";
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir_.file("de_DE.UTF-8") + "' > /dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return;
        // LOCPATH tells glibc where to look for compiled locales, so it must be set before the
        // second setlocale call. The old value is copied first, as setenv may invalidate the
        // pointer from getenv.
        const char* old = std::getenv("LOCPATH");
        oldLocPath_ = old ? old : "";
        hadLocPath_ = old != nullptr;
        setenv("LOCPATH", dir_.path().c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~GermanNumbers() {
        // The locale belongs to the whole process, so without this the tests that run later would
        // print decimal commas.
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadLocPath_)
            setenv("LOCPATH", oldLocPath_.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    // Asks the C library for the separator in force, which gives the right answer for the
    // installed locale, the built one and a failed switch alike.
    bool active() const { return std::localeconv()->decimal_point[0] == ','; }

private:
    zarvo_test::TempDir dir_;
    std::string saved_, oldLocPath_;
    bool hadLocPath_ = false;
};

}  // namespace

// Numbers are the "C" form whatever LC_NUMERIC says; a value that is not finite is 0.
TEST(PovNames, NumberVectorAndMatrixTexts) {
    // Must stay alive to the end of the test, since its destructor switches the locale back. If no
    // German locale is available the checks still run.
    GermanNumbers german;
    if (!german.active())
        GTEST_LOG_(INFO) << "no German locale could be made; the numbers are checked in the current locale only";
    // Numbers are rounded to six decimals and lose trailing zeros, so 2.0 is "2". A negative value
    // that rounds to zero loses its sign as well: -0.0000004 gives "0" and not "-0".
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},   {2.0, "2"},      {123.4567891, "123.456789"}, {-0.0000004, "0"},
                 {-3, "-3"},     {1e-7, "0"},     {std::nan(""), "0"},         {HUGE_VAL, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(TPovRayExporter::numText(c.value).toUtf8(), c.text) << c.value;
    const double v[3] = {1, 0.25, -3};
    EXPECT_EQ(TPovRayExporter::vectorText(v, 3, false).toUtf8(), "<1,0.25,-3>");
    EXPECT_EQ(TPovRayExporter::vectorText(v, 3, true).toUtf8(), "{1,0.25,-3}");
    EXPECT_EQ(TPovRayExporter::vectorText(v, 0, false).toUtf8(), "<>");
    // As a double 0.1f is about 0.1000000015; the rounding to six decimals brings back "0.1".
    const float f[2] = {0.1f, 0.7f};
    EXPECT_EQ(TPovRayExporter::vectorText(f, 2, false).toUtf8(), "<0.1,0.7>");
    EXPECT_EQ(TPovRayExporter::matrixText(TMatrix(), false).toUtf8(), "<1,0,0,0,1,0,0,0,1,0,0,0>");
    TMatrix m;
    // set takes the position first and then the 3x3 part row by row, here (0,0,1), (0,1,0),
    // (-1,0,0). The text gives that part column by column, (0,0,-1), (0,1,0), (1,0,0), and puts
    // the position last.
    m.set(10, -20, 30.5, 0, 0, 1, 0, 1, 0, -1, 0, 0);
    EXPECT_EQ(TPovRayExporter::matrixText(m, true).toUtf8(), "{0,0,-1,0,1,0,1,0,0,10,-20,30.5}");
    EXPECT_EQ(TPovRayExporter::boolText(true).toUtf8(), "true");
    EXPECT_EQ(TPovRayExporter::boolText(false).toUtf8(), "false");
    char printed[16];
    // snprintf follows LC_NUMERIC, so the comma proves that the texts above were made while the
    // German format was in force.
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    if (german.active()) {
        EXPECT_STREQ(printed, "0,5");  // the process locale is German indeed
    }
}
