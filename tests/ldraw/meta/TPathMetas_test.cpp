// The describing metas of path parts and the GENERATED meta: what reading makes of their keys,
// the warnings of refused or corrected lines, and the text written back.
#include <gtest/gtest.h>

#include "ldraw/meta/MetaTestSupport.h"
#include "ldraw/meta/TGenKeywords.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TPathMetas.h"
#include "support/LogCapture.h"

using metatest::parse;
using metatest::rebuilt;

namespace {

// The line keeps ownership, so the pointer lives no longer than the unique_ptr passed in; a line
// of another type is recorded as a test failure and comes back as null.
template <class T>
T* pathMetasAs(const std::unique_ptr<TLDLineBase>& line) {
    T* out = dynamic_cast<T*>(line.get());
    EXPECT_NE(out, nullptr);
    return out;
}

bool warned(const zarvo_test::LogCapture& log, const std::string& text) {
    for (const std::string& m : log.messages())
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(PathMetas, PointKeysDefaultsAndOrder) {
    auto line = parse("0 !ZARVO PATH_POINT [cirR=30] [type=circle] [extra=kept]", nullptr);
    auto* p = pathMetasAs<TPathPointMetaLine>(line);
    EXPECT_EQ(p->getTextState(), tsParsed);
    EXPECT_EQ(p->type, pptCircle);
    EXPECT_EQ(p->cirR, 30);
    EXPECT_EQ(p->prevCPDist, 25);
    EXPECT_EQ(p->nextCPDist, 25);
    EXPECT_EQ(p->cirDir, cdXyCW);
    EXPECT_EQ(p->getLineKind(), lkPathPointCircle);
    // Rebuilding puts the known keys in a fixed order whatever the order read, fills in defaults
    // for absent ones, such as 25 for both distances, and leaves the unknown key extra at the end
    // so it is not lost.
    EXPECT_EQ(rebuilt(*p),
              "0 !ZARVO PATH_POINT [type=circle] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=25] [nextCPDist=25] "
              "[cirR=30] [cirDir=xyCW] [prevYRoll=0] [nextYRoll=0] [extra=kept]");
}

// A value the meta cannot use makes the whole line unsupported instead of falling back to a
// default. A missing one can do the same: PATH_POINT with just cirR lacks a type, and PATH_ANCHOR
// with just posOri lacks a group.
TEST(PathMetas, RefusedLinesWarnAndAreKeptAsRead) {
    struct Case {
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {"0 !ZARVO PATH_POINT [type=Bezier]", "Point type unknown or not supported, meta will be ignored."},
        {"0 !ZARVO PATH_POINT [cirR=3]", "Point type unknown or not supported, meta will be ignored."},
        {"0 !ZARVO PATH_CAP [group=End] [part=3001.dat]", "Group unknown or not supported, meta will be ignored."},
        {"0 !ZARVO PATH_ANCHOR [posOri=1 0 0 0 1 0 0 0 1 0 0 0]",
         "Group unknown or not supported, meta will be ignored."},
        {"0 !ZARVO PATH_SKIN [donPlace=bend]", "Placement type unknown or not supported, meta will be ignored."},
    };
    for (const Case& c : cases) {
        // Made anew for each case and before the parse, because the first two cases expect the
        // same sentence and an earlier warning must not satisfy a later case.
        zarvo_test::LogCapture log;
        auto line = parse(c.text, defaultLog());
        EXPECT_EQ(line->getTextState(), tsUnsupported) << c.text;
        EXPECT_TRUE(warned(log, c.warning)) << c.text;
        EXPECT_EQ(metatest::written(*line), c.text);
    }
    // Counterpart of the first case: bezier is read where Bezier was refused, so the type value is
    // matched with its letter case.
    auto ok = parse("0 !ZARVO PATH_POINT [type=bezier]", nullptr);
    EXPECT_EQ(ok->getTextState(), tsParsed);
}

// Bad values are replaced and the line is still read. A target of 50% becomes 0 LDU, as a target
// is not taken in percent; a margin of 150% becomes 0%, not the default 5%; a target of -4mm
// becomes 0 but keeps its unit. A plain number counts as LDU, so lenMargin=10 is 10 LDU and needs
// no correction.
TEST(PathMetas, LengthOptionsAreCorrected) {
    struct Case {
        const char* text;
        double target;
        int targetUnit;
        double margin;
        int marginUnit;
        bool corrected;
    };
    const Case cases[] = {
        {"0 !ZARVO PATH_LENGTH", 200, unitLdu, 5, unitPercent, false},
        {"0 !ZARVO PATH_LENGTH [lenTarget=50%]", 0, unitLdu, 5, unitPercent, true},
        {"0 !ZARVO PATH_LENGTH [lenTarget=100] [lenMargin=150%]", 100, unitLdu, 0, unitPercent, true},
        {"0 !ZARVO PATH_LENGTH [lenTarget=-4mm] [lenMargin=0]", 0, unitMm, 0, unitLdu, true},
        {"0 !ZARVO PATH_LENGTH [lenTarget=80mm] [lenMargin=10]", 80, unitMm, 10, unitLdu, false},
    };
    for (const Case& c : cases) {
        zarvo_test::LogCapture log;
        auto line = parse(c.text, defaultLog());
        auto* l = pathMetasAs<TPathLengthMetaLine>(line);
        EXPECT_EQ(l->lenTarget.value, c.target) << c.text;
        EXPECT_EQ(l->lenTarget.unit, c.targetUnit) << c.text;
        EXPECT_EQ(l->lenMargin.value, c.margin) << c.text;
        EXPECT_EQ(l->lenMargin.unit, c.marginUnit) << c.text;
        EXPECT_EQ(warned(log, "One or more length parameters have been auto corrected."), c.corrected) << c.text;
        // A corrected line no longer counts as unchanged. Filling in defaults, as in the first
        // case, is no correction and leaves the state alone.
        EXPECT_EQ(l->getChangeState() != csUnchanged, c.corrected) << c.text;
    }
}

TEST(PathMetas, SkinReadsDynamicAsStaticAndCorrectsNegativeSizes) {
    {
        zarvo_test::LogCapture log;
        auto line = parse("0 !ZARVO PATH_SKIN [donPlace=refsDyn] [donPart=a.dat]", defaultLog());
        auto* s = pathMetasAs<TZRVPathSkinMetaLine>(line);
        EXPECT_EQ(s->getTextState(), tsParsed);
        // The old value is mapped while reading, so the line stays parsed, and refsDyn is gone
        // once the text is rebuilt.
        EXPECT_EQ(s->donPlace, sdpRefsStat);
        EXPECT_TRUE(warned(log,
                           "The \"dynamic\" placement type is no longer supported, will use static placement "
                           "instead."));
        EXPECT_NE(rebuilt(*s).find("[donPlace=refsStat]"), std::string::npos);
    }
    zarvo_test::LogCapture log;
    auto line = parse(
        "0 !ZARVO PATH_SKIN [donYSize=-3] [segSize=-1mm] [segSizeTol=-2] [segsCnt=-1] [segsMaxMerge=-5] "
        "[segsMrgAng=-9]",
        defaultLog());
    auto* s = pathMetasAs<TZRVPathSkinMetaLine>(line);
    // A negative size becomes 100% and loses its unit too: segSize=-1mm turns into 100 percent,
    // not 100 mm. The tolerance goes to 0%, although its default is 5%, and segsMaxMerge goes to 1
    // where segsCnt goes to 0.
    EXPECT_EQ(s->donYSize, TUnitValue(100, unitPercent));
    EXPECT_EQ(s->segSize, TUnitValue(100, unitPercent));
    EXPECT_EQ(s->segSizeTol, TUnitValue(0, unitPercent));
    EXPECT_EQ(s->segsCnt, 0);
    EXPECT_EQ(s->segsMaxMerge, 1);
    EXPECT_EQ(s->segsMrgAng, 0);
    EXPECT_TRUE(warned(log, "One or more scale parameters have been auto corrected."));
    EXPECT_EQ(rebuilt(*parse("0 !ZARVO PATH_SKIN [donPart=71944k02.dat]", nullptr)),
              "0 !ZARVO PATH_SKIN [donCol=16] [donOri=0 0 0 1 0 0 0 1 0 0 0 1] [donPart=71944k02.dat] [donYSize=100%] "
              "[donCen=absCen] [donCenYOfs=0] [donFinScale=fitDon2Seg] [donPlace=refsStat] [donYAlign=0] "
              "[donInline=false] [segSize=100%] [segSizeTol=5%] [segsCnt=0] [segsGrp=0] [segsMaxMerge=1] "
              "[segsMrgAng=0] [segsMrgRollAng=0] [segsEdgeDelKind=keepFirstLeft]");
}

TEST(PathMetas, SettingsKeys) {
    auto line = parse("0 !ZARVO CONTENT [type=path] [curveStep=-3] [displayKind=L] [looped=true]", nullptr);
    auto* s = pathMetasAs<TPathGenMetaLine>(line);
    EXPECT_EQ(s->curveStep, 0);
    EXPECT_EQ(s->displayKind, pldL);
    EXPECT_TRUE(s->looped);
    auto other = parse("0 !ZARVO CONTENT [type=path] [displayKind=feet]", nullptr);
    // An unknown display kind is stored as pldUnknown and the line stays parsed, whereas an
    // unknown point type makes its line unsupported.
    EXPECT_EQ(pathMetasAs<TPathGenMetaLine>(other)->displayKind, pldUnknown);
    EXPECT_EQ(other->getTextState(), tsParsed);
    EXPECT_EQ(rebuilt(*parse("0 !ZARVO CONTENT [type=path]", nullptr)),
              "0 !ZARVO CONTENT [type=path] [addFallBack=default] [looped=false] [displayKind=mm] [curveStep=0] "
              "[displayLenCor=0]");
}

TEST(PathMetas, GeneratedMetaWritesThisProgramBeforeTheMaster) {
    auto line = parse("0 !ZARVO GENERATED [master=main.ldr] [generator=Other 2.0]", nullptr);
    auto* g = pathMetasAs<TGeneratedMetaLine>(line);
    EXPECT_EQ(g->master.toUtf8(), "main.ldr");
    // The generator that was read is not kept: Other 2.0 gives way to the writing program, placed
    // first although master came first in the text. Without a master, that key is left out rather
    // than written empty.
    EXPECT_EQ(rebuilt(*g), "0 !ZARVO GENERATED [generator=Zarvo 1.6d] [master=main.ldr]");
    EXPECT_EQ(rebuilt(*parse("0 !ZARVO GENERATED", nullptr)), "0 !ZARVO GENERATED [generator=Zarvo 1.6d]");
}

TEST(PathMetas, CapAnchorAndIndexes) {
    auto line =
        parse("0 !ZARVO PATH_CAP [group=end] [color=4] [part=71944k01.dat] [extraLen=2mm] [inlineRef=true]", nullptr);
    auto* c = pathMetasAs<TPathCapMetaLine>(line);
    EXPECT_EQ(c->group, gegEnd);
    EXPECT_EQ(c->colorCode(), 4);
    EXPECT_EQ(c->extraLen, TUnitValue(2, unitMm));
    EXPECT_TRUE(c->inlineRef);
    EXPECT_EQ(rebuilt(*c),
              "0 !ZARVO PATH_CAP [group=end] [color=4] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [part=71944k01.dat] "
              "[extraLen=2mm] [inlineRef=true]");
    TPathLengthMetaLine a(nullptr, TString(), nullptr), b(nullptr, TString(), nullptr), last(nullptr, TString(), nullptr);
    // genIndex counts from 1, and a negative sign marks the last item: index 2 with the flag set
    // gives -(2 + 1) = -3.
    a.setIndex(0, false);
    b.setIndex(1, false);
    last.setIndex(2, true);
    EXPECT_EQ(a.genIndex, 1);
    EXPECT_EQ(b.genIndex, 2);
    EXPECT_EQ(last.genIndex, -3);
}

TEST(PathMetas, PointPropsAreClamped) {
    TPathPointMetaLine p(nullptr, TString(), nullptr);
    TPathPointMetaLine::Props props;
    props.prevCPDist = 0.5;
    props.cirR = 1;
    props.nextYRoll = 400;
    EXPECT_TRUE(p.applyProps(props, false));
    // Values are brought into range before they are stored: 0.5 is raised to 1, and a roll of 400
    // is cut to 360 rather than wrapped to 40.
    EXPECT_EQ(p.prevCPDist, 1);
    EXPECT_EQ(p.cirR, 2);
    EXPECT_EQ(p.nextYRoll, 360);
    // The result tells whether something changed. The same props clamp to the values already held,
    // so 0.5 against the stored 1 is no change.
    EXPECT_FALSE(p.applyProps(props, false));
}

// Apart from letter case the whole name must match, so pathStarts is not pathStart. The group of a
// PATH_CAP is stricter: End is refused there.
TEST(PathMetas, AnchorGroupNamesIgnoreCase) {
    EXPECT_EQ(anchorGroupKindOf("PATHSTART"), gakPathStart);
    EXPECT_EQ(anchorGroupKindOf("springEnd"), gakSpringEnd);
    EXPECT_EQ(anchorGroupKindOf(""), gakNone);
    EXPECT_EQ(anchorGroupKindOf("pathStarts"), gakNone);
}

}  // namespace
