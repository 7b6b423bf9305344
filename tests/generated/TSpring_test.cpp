#include <gtest/gtest.h>

#include "SpringFixture.h"
#include "ldraw/meta/TSpringMetas.h"
#include "render/TRenderMesh.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using pathtest::Fixture;
using springtest::generator;
using springtest::spring;

namespace {

TEST(SpringScratch, Dump) {
    Fixture f;
    TLDSubFile* s = f.load(spring(50, "", "0 !ZARVO SPRING_SECTION [windingCnt=2] [proportion=1]\n"), "\\tmp\\spring.ldr");
    TSpringGenerator* g = generator(s);
    ASSERT_NE(g, nullptr);
    g->regenerate(defaultLog());
    for (const std::string& l : zarvo_test::lineTexts(s))
        printf("%s\n", l.c_str());
    EXPECT_TRUE(Fixture::prep(s));
}

}  // namespace
