// The colours and texture images of an export and the "LDraw materials" section.
#include <gtest/gtest.h>

#include <filesystem>

#include "PovFixture.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "support/TestSupport.h"

using povtest::colourFromDef;
using povtest::Exporter;
using povtest::repeat;
using Lines = std::vector<std::string>;

namespace {

// A configuration set whose files are one comment line each.
struct TinyConfig {
    // The member dir is constructed before this body runs, so its folder is there when the two
    // files are written. Their texts come back as "//colors" and "//png" in the expected sections,
    // which shows where each configuration file is copied in.
    TinyConfig() {
        std::filesystem::create_directories(dir.file("default"));
        zarvo_test::writeBytes(dir.file("default/colors.pov"), "//colors\n");
        zarvo_test::writeBytes(dir.file("default/pngInfo.pov"), "//png\n");
    }
    TString root() const { return povtest::internal(dir.path()); }
    // The tests declare the configuration before the Exporter, so this folder is destroyed after
    // the exporter that was given its path.
    zarvo_test::TempDir dir;
};

// Builds the eight lines expected for one colour. The kind is appended to both macro names, so
// ("4", "Plastic") gives ldrawTexPlastic and ldrawMatPlastic. The -1 stands where a textured call
// has the image's position, and the last argument is false in the texture define but true inside
// the material. The closing empty string is the blank line between blocks.
Lines colorDefines(const std::string& code, const char* kind) {
    const std::string tex = std::string("ldrawTex") + kind, mat = std::string("ldrawMat") + kind;
    return {"#declare ldTex" + code + "=texture {",
            " " + tex + "(" + code + ", -1, false)",
            "}",
            "",
            "#declare ldMat" + code + "=material {",
            " " + mat + "(" + code + ", texture { " + tex + "(" + code + ", -1, true) })",
            "}",
            ""};
}

// Compared character by character, so the indentation counts too. In the macro, i moves on only
// after a miss and the loop ends once result is no longer -1; a code that is not in ldColor
// therefore yields -1.
const Lines colorIndexMacro = {"#macro getColorIndex(ldCode)",
                               " #local result=-1;",
                               " #local i=0;",
                               " #while (result=-1 & i<ldColorCount)",
                               "  #if (ldColor[i][0]=ldCode)",
                               "    #local result=i;",
                               "  #else",
                               "    #local i=i+1;",
                               "  #end",
                               " #end",
                               " result",
                               "#end",
                               ""};

}  // namespace

TEST(PovMaterials, ColoursAreListedOnceByUnsignedCode) {
    TinyConfig config;
    Exporter e(config.root());
    TLDrawColor red = colourFromDef("0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333");
    TLDrawColor black = colourFromDef("0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080");
    TLDrawColor grey = colourFromDef("0 !COLOUR Dark_Bluish_Gray CODE 72 VALUE #6C6E68 EDGE #333333");
    TLDrawColor chrome = colourFromDef("0 !COLOUR Chrome_Silver CODE 383 VALUE #E0E0E0 EDGE #A4A4A4 ALPHA 128 CHROME");
    TLDrawColor direct = povtest::decodedColour(0x2FF8000);
    TLDrawColor main16 = colourFromDef("0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333");
    TLDrawColor edge24 = colourFromDef("0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333");
    // Nine calls leave five colours: red and grey come twice, and 16 and 24 are dropped because
    // the last argument is false.
    for (TLDrawColor* c : {&grey, &red, &direct, &black, &red, &main16, &edge24, &chrome, &grey})
        e->addColor(c, nullptr, false);
    ASSERT_EQ(e->usedColors().count, 5);
    // 16 and 24 count only as the main colour; null stands for the current main colour
    e.mainColour = &main16;
    // The null is resolved through e.mainColour, so this adds code 16 and has to come after the
    // assignment above.
    e->addColor(nullptr, nullptr, true);
    e->addColor(&edge24, nullptr, true);
    ASSERT_EQ(e->usedColors().count, 7);
    std::vector<uint32_t> codes;
    for (int i = 0; i < e->usedColors().count; ++i)
        codes.push_back(e->usedColors()[i]->code());
    // The list is ordered by code and not by the order of adding, which began 72, 4, 0x2FF8000, 0.
    EXPECT_EQ(codes, (std::vector<uint32_t>{0, 4, 16, 24, 72, 383, 0x2FF8000}));
}

TEST(PovMaterials, SectionGolden) {
    TinyConfig config;
    Exporter e(config.root());
    TLDrawColor red = colourFromDef("0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333");
    TLDrawColor black = colourFromDef("0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080");
    TLDrawColor grey = colourFromDef("0 !COLOUR Dark_Bluish_Gray CODE 72 VALUE #6C6E68 EDGE #333333 ALPHA 128");
    TLDrawColor direct = povtest::decodedColour(0x2FF8000);
    // Added out of order on purpose; the colour table and the defines must both come out sorted by
    // code.
    for (TLDrawColor* c : {&grey, &red, &black, &direct})
        e->addColor(c, nullptr, false);
    e->writeMaterials();
    // A row is the code, then red, green, blue and alpha as fractions of 255: #1B2A34 starts with
    // 27/255 = 0.105882, and ALPHA 128 gives 128/255 = 0.501961. The direct colour 0x2FF8000 is
    // written in decimal as 50298880 and takes its channels from the low three bytes, FF 80 00.
    // Only the last row has no comma.
    Lines expected = {"//=====LDraw materials" + repeat('=', 100),
                      "#declare ldColorCount=4;",
                      "#declare ldColor=array[ldColorCount][5] {",
                      " {0,0.105882,0.164706,0.203922,1},",
                      " {4,0.788235,0.101961,0.035294,1},",
                      " {72,0.423529,0.431373,0.407843,0.501961},",
                      " {50298880,1,0.501961,0,1}",
                      "}",
                      ""};
    // The lookup macro follows the table it searches, and the text of colors.pov comes before the
    // defines.
    expected.insert(expected.end(), colorIndexMacro.begin(), colorIndexMacro.end());
    for (const char* line : {"//colors", "", ""})
        expected.push_back(line);
    expected.push_back("//-----Tex/mat defines" + repeat('-', 100));
    for (const char* code : {"0", "4", "72", "50298880"}) {
        const Lines d = colorDefines(code, "Plastic");
        expected.insert(expected.end(), d.begin(), d.end());
    }
    // These two blank lines end the section and come on top of the one that closes the last colour
    // block.
    expected.push_back("");
    expected.push_back("");
    EXPECT_EQ(e.lines(), expected);
}

TEST(PovMaterials, MaterialKindsChooseTheMacros) {
    TinyConfig config;
    Exporter e(config.root());
    TLDrawColor chrome = colourFromDef("0 !COLOUR Chrome_Silver CODE 383 VALUE #E0E0E0 EDGE #A4A4A4 CHROME");
    TLDrawColor matte = colourFromDef("0 !COLOUR Metal_Blue CODE 137 VALUE #5A7184 EDGE #333333 MATTEMETALLIC");
    // The defines are written directly, without addColor, so neither a section header nor a colour
    // table surrounds them. CHROME selects the suffix Chrome and MATTEMETALLIC the suffix
    // MatteMetal.
    e->writeColorDefines(&chrome);
    e->writeColorDefines(&matte);
    Lines expected = colorDefines("383", "Chrome");
    const Lines m = colorDefines("137", "MatteMetal");
    expected.insert(expected.end(), m.begin(), m.end());
    EXPECT_EQ(e.lines(), expected);
}

// Without colours only the texture table and its configuration file are written.
TEST(PovMaterials, TexturesWithoutColours) {
    TinyConfig config;
    zarvo_test::DocFixture docs;
    TLDFile* file = docs.load("\\m\\car.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    Exporter e(config.root());
    // The root subfile supplies the "car" in the image names car-texImg0.png and car-texImg1.png.
    e->setRootSubfile(file->subFiles()[0]);
    e.options.addInclude(TString("b.inc"), beforeMaterials);
    TLDTexture logo(TString("\\lib\\textures\\logo.png"), true, false);
    // The name holds a carriage return and a line feed. It is written behind "//org:", where a
    // line break would end the comment and leave "#x.png" as scene code, so each of the two
    // becomes a space.
    TLDTexture wrap(TString("\\lib\\textures\\wrap\r\n#x.png"), false, true);
    TLDTexture unnamed(TString(), true, true);
    e->addColor(nullptr, &logo, false);
    e->addColor(nullptr, &wrap, false);
    e->addColor(nullptr, &logo, false);
    e->addColor(nullptr, &unnamed, false);
    // Of the four calls, the repeated logo and the unnamed texture add nothing.
    EXPECT_EQ(e->textureImages().count(), 2);
    e->writeMaterials();
    const Lines expected = {"//=====LDraw materials" + repeat('=', 100),
                            "#include \"b.inc\"",
                            "",
                            "//-----png textures" + repeat('-', 103),
                            "#declare pngInfoCount=2;",
                            "#declare pngInfo=array[pngInfoCount][4] {",
                            " {\"0\", \"1\", \"0\", \"car-texImg0.png\"},//org: /lib/textures/logo.png",
                            " {\"0\", \"0\", \"1\", \"car-texImg1.png\"} //org: /lib/textures/wrap  #x.png",
                            "};",
                            "",
                            "//png",
                            "",
                            "",
                            "",
                            ""};
    EXPECT_EQ(e.lines(), expected);
}

// The configuration files exist here, yet neither is copied: each depends on gathered colours or
// textures.
TEST(PovMaterials, NothingGatheredGivesTheHeaderAndTwoBlankLines) {
    TinyConfig config;
    Exporter e(config.root());
    e->writeMaterials();
    EXPECT_EQ(e.lines(), (Lines{"//=====LDraw materials" + repeat('=', 100), "", ""}));
}
