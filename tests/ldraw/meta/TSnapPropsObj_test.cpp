/*
 * Checks the property objects of the snap metas from two sides. The first test fills their fields
 * with incomplete or contradictory values and looks at what fixUp makes of them. The second takes
 * a parsed meta's properties, applies them to a fresh default meta of the same kind and compares
 * the rebuilt texts, so a property lost on either way shows up as a difference.
 */
#include <gtest/gtest.h>

#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "MetaTestSupport.h"

using metatest::rebuilt;

TEST(TSnapPropsObj, FixUpMakesValuesConsistent) {
    const struct {
        const char* secs;
        const char* fixed;
    } secsCases[] = {
        {"", "R 6.000000 4.000000"},
        {"_L 0 5", "R 6.000000 5"},
        {"R 6 4 x -2 3", "R 6 4 R 6.000000 3"},
        {"A 6 4 L_ 2", "A 6 4 R 2 4.000000"},
        {"r 6 4 _l 4 2", "R 6 4 _L 4 2"},
    };
    // Numbers that can be used keep their text, while filled-in ones are printed with six
    // decimals. In "A 6 4 L_ 2" the second section becomes R, keeps its 2 and gets the missing
    // length 4.000000.
    for (const auto& c : secsCases) {
        SCOPED_TRACE(c.secs);
        TSnapCylProps p;
        p.secsText = TString(c.secs);
        p.fixUp();
        EXPECT_EQ(p.secsText.toUtf8(), c.fixed);
    }
    TSnapCylProps grid;
    grid.secsText = TString("R 6 4");
    grid.grid.count[0] = 2;
    grid.scaleMode = 1;
    grid.fixUp();
    EXPECT_EQ(grid.scaleMode, 0);
    EXPECT_EQ(grid.grid.step[0], 20);

    TSnapClipProps clip;
    clip.radius = 0;
    clip.length = 0;
    clip.fixUp();
    EXPECT_EQ(clip.radius, 6);
    EXPECT_EQ(clip.length, 4);

    const struct {
        const char* seq;
        const char* fixed;
    } seqCases[] = {{"4 0 4", "4 4"}, {"0", ""}, {"2 6", "2 6"}};
    // Zero entries are dropped, not replaced, so "0" ends as an empty sequence with no default put
    // in.
    for (const auto& c : seqCases) {
        TSnapFgrProps f;
        f.seqText = TString(c.seq);
        f.fixUp();
        EXPECT_EQ(f.seqText.toUtf8(), c.fixed) << c.seq;
    }

    TSnapGenProps gen;
    gen.boundKind = 1;
    gen.boundText = TString("2 0");
    gen.scaleMode = 1;
    // The box needs three sizes: 2 stays, the 0 and the missing third both become 4.
    gen.fixUp();
    EXPECT_EQ(gen.boundText.toUtf8(), "2 4 4");
    EXPECT_EQ(gen.scaleMode, 1);  // boxes may scale along Y
    // The same object goes on with scale mode 1 still set, so this fixUp has to reset it.
    gen.boundKind = 4;
    gen.boundText = TString();
    gen.fixUp();
    EXPECT_EQ(gen.boundText.toUtf8(), "6");
    EXPECT_EQ(gen.scaleMode, 0);
}

TEST(TSnapPropsObj, MetasRoundTripThroughTheirPropertyObjects) {
    const char* lines[] = {
        "0 !ZARVO SNAP_CYL [ID=Hole] [group=tech] [gender=F] [caps=none] [secs=R 8 2   R 6 16] [center=true] "
        "[mirror=corY] [grid=C 2 3 20 20]",
        "0 !ZARVO SNAP_CLP [ID=bar] [radius=4] [length=6] [slide=false] [scale=YOnly]",
        "0 !ZARVO SNAP_FGR [genderOfs=F] [seq=2 4 2] [radius=5]",
        "0 !ZARVO SNAP_GEN [ID=ball] [gender=F] [bounding=box 1 2 3] [match=size] [placement=free] [scale=YandR]",
        "0 !ZARVO SNAP_CLEAR [ID=stud]",
        "0 !ZARVO SNAP_INCL [ref=x.dat] [grid=3 1 20 0]",
    };
    for (const char* text : lines) {
        SCOPED_TRACE(text);
        auto source = metatest::parse(text, nullptr);
        auto* meta = dynamic_cast<TSnapMetaLineCore*>(source.get());
        ASSERT_NE(meta, nullptr);
        std::unique_ptr<TSnapPropsObj> props = meta->createPropsObj(true);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->getMetaID(), source->getMetaID());
        auto target = source->newDefault(true, nullptr, nullptr);
        auto* copy = dynamic_cast<TSnapMetaLineCore*>(target.get());
        ASSERT_NE(copy, nullptr);
        applySnapMetaProp(*copy, *props, true);
        // Compares rebuilt texts, since the source lines may hold extra blanks, such as those
        // between the sections of the first one.
        EXPECT_EQ(rebuilt(*copy), rebuilt(*source));
    }
}
