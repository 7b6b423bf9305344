// The generated block a save writes for a spring part, against golden files: the coil inline,
// in a sub part of a fixed colour, and in a sub part beside the caps.
#include <gtest/gtest.h>

#include <filesystem>

#include "SpringFixture.h"
#include "support/TestSupport.h"

using pathtest::Fixture;

namespace {

// Loads the fixture (which has no generated block) from a copy, saves it without an edit and
// compares the bytes; saves again after an edit.
void checkGolden(const std::string& name) {
    Fixture f;
    const std::string data = ZARVO_TEST_DATA_DIR "/generated/";
    zarvo_test::TempDir dir;
    std::filesystem::copy_file(data + name + ".ldr", dir.file(name + ".ldr"));
    std::string internal = dir.file(name + ".ldr");
    for (char& c : internal)
        c = c == '/' ? '\\' : c;
    TLDFile* file = f.docs.load(internal, zarvo_test::readBytes(data + name + ".ldr"));
    TLDSubFile* s = file->mainSubFile();
    ASSERT_NE(springtest::generator(s), nullptr) << name;
    // No block yet: the file can be saved with no edit.
    EXPECT_TRUE(file->mainChanged()) << name;
    ASSERT_TRUE(file->save(false));
    const std::string once = zarvo_test::readBytes(dir.file(name + ".ldr"));
    const std::string golden = data + name + "_saved.ldr";
    const bool same = once == zarvo_test::readBytes(golden);
    if (!same)
        zarvo_test::writeBytes(ZARVO_TEST_OUTPUT_DIR "/" + name + "_saved.actual.ldr", once);
    EXPECT_TRUE(same) << "written: " ZARVO_TEST_OUTPUT_DIR "/" << name << "_saved.actual.ldr";
    s->lineAt(0)->markChanged();
    ASSERT_TRUE(file->save(false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file(name + ".ldr")), once) << name;
}

TEST(SpringContent, CoilInlineInTheMainColour) { checkGolden("spring_plain"); }
TEST(SpringContent, FixedWireColourGoesToASubPart) { checkGolden("spring_red"); }
TEST(SpringContent, CapsWithSepMeshPutTheCoilInASubPart) { checkGolden("spring_caps"); }

TEST(SpringContent, SubPartOnlyWhenAsked) {
    Fixture f;
    struct Case {
        const char* keys;
        bool caps, subPart;
    } cases[] = {{"", false, false}, {" [sepMesh=true]", false, false}, {"", true, false},
                 {" [sepMesh=true]", true, true},  {" [wCol=4]", false, true}};
    for (const Case& c : cases) {
        TLDSubFile* s = f.load(springtest::spring(40, c.keys,
                                                  std::string("0 !ZARVO SPRING_SECTION\n") +
                                                      (c.caps ? "0 !ZARVO SPRING_CAP [group=start] [part=end.dat]\n"
                                                              : "")));
        springtest::generator(s)->recollect();
        EXPECT_EQ(springtest::generator(s)->usesSubPart(), c.subPart) << c.keys << c.caps;
    }
}

}  // namespace
