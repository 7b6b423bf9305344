/*
 * Checks the way from the text of a snap meta to its fields and back. Parsing gives a text state
 * and log messages; rebuilt makes the text anew from the fields, while written gives a refused
 * line back unchanged. The first tests parse lone lines with no file behind them. The later ones
 * add lines to TLDFile objects made in memory, because the permission to hold snap metas, the
 * number of decimals and the box of an include depend on the file or on what it holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "MetaTestSupport.h"
#include "support/LogCapture.h"

using metatest::rebuilt;
using metatest::written;

namespace {

struct ParseCase {
    const char* name;
    const char* line;
    TLDTextState state;
    const char* message;  // a message logged at error or warning level ("" for none)
    const char* rebuilt;  // the text regenerated from the fields ("" when not checked)
};

std::string snapMetaLinesJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

}  // namespace

TEST(TSnapMetaLines, ParseAndWriteBackTable) {
    // Case is not treated alike across the parameters: caps=Two, secs=r, bounding=CYL and grid=c
    // are accepted and written back in standard case, while gender=m and match=Shape are refused.
    // Nor is a zero size: a cylinder section with radius 0 refuses the line, a clip keeps the 0,
    // and SNAP_SPH replaces it with 6. When text is rebuilt, a clip gets its default radius and
    // length written out, but slide=true is dropped as the default.
    const ParseCase cases[] = {
        {"cyl defaults", "0 !ZARVO SNAP_CYL", tsParsed, "Line has no section information, using default dummy values.",
         "0 !ZARVO SNAP_CYL [gender=M] [caps=one] [secs=R 6 4]"},
        {"cyl sections written with three blanks", "0 !ZARVO SNAP_CYL [gender=F] [caps=Two] [secs=r 6.50 4 A 4 2]",
         tsParsed, "", "0 !ZARVO SNAP_CYL [gender=F] [caps=two] [secs=R 6.5 4   A 4 2]"},
        {"cyl unknown gender", "0 !ZARVO SNAP_CYL [gender=m] [secs=R 6 4]", tsUnsupported,
         "Unknown gender, skipping line.", ""},
        {"cyl unknown caps", "0 !ZARVO SNAP_CYL [caps=three] [secs=R 6 4]", tsUnsupported,
         "Unknown caps, skipping line.", ""},
        {"cyl single lock next", "0 !ZARVO SNAP_CYL [secs=L_ 6 4]", tsMalformed,
         "The lock 'sample next' shape needs a succeeding normal shaped section, will not use line.", ""},
        {"cyl lock prev after round", "0 !ZARVO SNAP_CYL [secs=R 6 4 _L 4 2]", tsParsed, "", ""},
        {"cyl lock prev first", "0 !ZARVO SNAP_CYL [secs=_L 6 4 R 4 2]", tsMalformed,
         "The lock 'sample previous' shape needs a preceding normal shaped section, will not use line.", ""},
        {"cyl second shape unknown", "0 !ZARVO SNAP_CYL [secs=R 6 4 X 4 2]", tsUnsupported,
         "Unknown shape in secs parameter, skipping line.", ""},
        {"cyl zero radius", "0 !ZARVO SNAP_CYL [secs=R 0 4]", tsUnsupported,
         "Invalid radius or length information in secs parameter, will not use line.", ""},
        {"cyl missing length", "0 !ZARVO SNAP_CYL [secs=R 6]", tsUnsupported,
         "Invalid radius or length information in secs parameter, will not use line.", ""},
        {"cyl grid forces scale none", "0 !ZARVO SNAP_CYL [secs=R 6 4] [scale=YOnly] [grid=C 2 C 2 20 20]", tsParsed,
         "", "0 !ZARVO SNAP_CYL [gender=M] [caps=one] [secs=R 6 4] [grid=C 2 C 2 20 20]"},
        {"cyl unknown scale", "0 !ZARVO SNAP_CYL [secs=R 6 4] [scale=all]", tsUnsupported, "", ""},
        {"clip defaults", "0 !ZARVO SNAP_CLP", tsParsed, "", "0 !ZARVO SNAP_CLP [radius=6] [length=8]"},
        {"clip slide false kept", "0 !ZARVO SNAP_CLP [slide=false] [center=true]", tsParsed, "",
         "0 !ZARVO SNAP_CLP [radius=6] [length=8] [center=true] [slide=false]"},
        {"clip slide true left out", "0 !ZARVO SNAP_CLP [radius=0] [slide=true] [grid=2 2 20 20]", tsParsed, "",
         "0 !ZARVO SNAP_CLP [radius=0] [length=8] [grid=2 2 20 20]"},
        {"gen sphere default", "0 !ZARVO SNAP_GEN", tsUnsupported, "Unknown bounding shape, skipping line.", ""},
        {"gen box missing z", "0 !ZARVO SNAP_GEN [bounding=box 1 2]", tsUnsupported,
         "Invalid bounding specs for a shape of box, skipping line.", ""},
        {"gen point with number", "0 !ZARVO SNAP_GEN [bounding=pnt 5]", tsParsed, "",
         "0 !ZARVO SNAP_GEN [gender=M] [bounding=pnt] [match=shape] [placement=abs]"},
        {"gen cyl capitals", "0 !ZARVO SNAP_GEN [gender=F] [bounding=CYL 4 8] [match=size]", tsParsed, "",
         "0 !ZARVO SNAP_GEN [gender=F] [bounding=cyl 4 8] [match=size] [placement=abs]"},
        {"gen match exact case", "0 !ZARVO SNAP_GEN [bounding=sph 3] [match=Shape]", tsUnsupported,
         "Unknown match kind, skipping line.", ""},
        {"gen placement unknown", "0 !ZARVO SNAP_GEN [bounding=sph 3] [placement=rel]", tsUnsupported,
         "Unknown placement kind, skipping line.", ""},
        {"gen YOnly on sphere", "0 !ZARVO SNAP_GEN [bounding=sph 3] [scale=YOnly]", tsParsed,
         "Scaling of given type not supported for this kind of snap meta, ignoring property.",
         "0 !ZARVO SNAP_GEN [gender=M] [bounding=sph 3] [match=shape] [placement=abs]"},
        {"sph upgraded", "0 !ZARVO SNAP_SPH [radius=0] [ID=ball]", tsParsed,
         "The SNAP_SPH meta has been depreciated, meta will be upgraded to SNAP_GEN.",
         "0 !ZARVO SNAP_GEN [ID=ball] [gender=M] [bounding=sph 6] [match=size] [placement=free]"},
        {"fgr empty seq", "0 !ZARVO SNAP_FGR", tsParsed, "Seq parameter must at least one value, using default dummy.",
         "0 !ZARVO SNAP_FGR [genderOfs=M] [seq=4 4 4] [radius=6]"},
        {"fgr zero width", "0 !ZARVO SNAP_FGR [seq=4 0 4]", tsMalformed,
         "All seq parameters must be >0, skipping line.", ""},
        {"fgr zero radius", "0 !ZARVO SNAP_FGR [seq=4] [radius=-1]", tsMalformed, "Radius must be >0, skipping line.",
         ""},
        {"fgr center false", "0 !ZARVO SNAP_FGR [genderOfs=F] [center=false] [seq=2 6]", tsParsed, "",
         "0 !ZARVO SNAP_FGR [genderOfs=F] [center=false] [seq=2 6] [radius=6]"},
        {"clear group ignored", "0 !ZARVO SNAP_CLEAR [ID=stud] [group=a]", tsParsed, "",
         "0 !ZARVO SNAP_CLEAR [ID=stud]"},
        {"incl no ref", "0 !ZARVO SNAP_INCL [pos=0 8 0] [grid=c 3 1 20 0]", tsParsed, "",
         "0 !ZARVO SNAP_INCL [pos=0 8 0] [grid=C 3 1 20 0]"},
    };
    // 257 widths, one more than the row of 256 that TSnapInfo_test.cpp still gets accepted. Taken
    // singly the widths are valid, so it is their count that makes the line unsupported.
    std::string seqBig = "0 !ZARVO SNAP_FGR [seq=";
    for (int i = 0; i < 257; ++i)
        seqBig += "1 ";
    seqBig += "]";
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps a message of an earlier row from satisfying this one.
        zarvo_test::LogCapture log;
        auto line = metatest::parse(c.line, defaultLog());
        EXPECT_EQ(line->getTextState(), c.state);
        // Errors and warnings are searched as one text, so a row does not fix the level at which
        // its message is logged.
        const std::string logged = snapMetaLinesJoined(log.messages(logLevelError)) + snapMetaLinesJoined(log.messages(logLevelWarning));
        // An empty message switches the check off and does not claim silence. The row with the
        // unknown scale is one that is refused without naming a message here.
        if (*c.message) {
            EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
        }
        if (*c.rebuilt) {
            EXPECT_EQ(rebuilt(*line), c.rebuilt);
        }
        if (c.state != tsParsed) {
            EXPECT_EQ(written(*line), c.line);  // refused lines keep their text
        }
    }
    {
        SCOPED_TRACE("fgr with too many widths");
        zarvo_test::LogCapture log;
        auto line = metatest::parse(seqBig.c_str(), defaultLog());
        EXPECT_EQ(line->getTextState(), tsUnsupported);
    }
}

TEST(TSnapMetaLines, IdsIgnoreCaseAndKeepTheirFirstSpellingGroupsAreExact) {
    // The order of the two calls counts: the spelling parsed first is the one written for the ID
    // from then on. The index belongs to the program and not to a line, so the same ID spelled
    // differently in an earlier test would change the text expected below. The group is written in
    // the line's own spelling, as A and a have separate indices.
    auto first = metatest::parse("0 !ZARVO SNAP_CLP [ID=Stud-x1] [group=A]", nullptr);
    auto second = metatest::parse("0 !ZARVO SNAP_CLP [ID=stud-X1] [group=a]", nullptr);
    auto* a = dynamic_cast<TSnapClipMetaLine*>(first.get());
    auto* b = dynamic_cast<TSnapClipMetaLine*>(second.get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->idIndex, b->idIndex);
    EXPECT_NE(a->groupIndex, b->groupIndex);
    EXPECT_EQ(rebuilt(*b), "0 !ZARVO SNAP_CLP [ID=Stud-x1] [group=a] [radius=6] [length=8]");
}

TEST(TSnapMetaLines, FactoryMakesTheSnapClassesOfEveryKind) {
    // SNAP_SPH has no kind of its own and shares lkSnapGen, so the kind does not tell which of the
    // two keywords was read.
    const std::pair<const char*, TLDLineKind> kinds[] = {
        {"0 !ZARVO SNAP_CLEAR", lkSnapClear}, {"0 !ZARVO SNAP_CYL", lkSnapCyl}, {"0 !ZARVO SNAP_CLP", lkSnapClp},
        {"0 !ZARVO SNAP_FGR", lkSnapFgr},     {"0 !ZARVO SNAP_GEN", lkSnapGen}, {"0 !ZARVO SNAP_SPH", lkSnapGen},
        {"0 !ZARVO SNAP_INCL", lkSnapIncl},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.first);
        auto line = metatest::parse(k.first, nullptr);
        // The text state is not checked here. A bare SNAP_GEN is unsupported according to the
        // table above, yet it still has to come out as a snap class, because the keyword and not
        // the parameters decides the class.
        EXPECT_NE(dynamic_cast<TSnapMetaLineCore*>(line.get()), nullptr);
        EXPECT_EQ(line->getLineKind(), k.second);
        auto made = newMetaLineOfKind(k.second, nullptr, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getLineKind(), k.second);
    }
}

// Snap metas go only into parts read as documents: a model and a part read for its header
// alone refuse them with the message, whatever snap kind.
TEST(TSnapMetaLines, OnlyNativePartsTakeThem) {
    // The last constructor argument separates the header case from the part: both are dkPart, and
    // true there stands for a file read for its header alone.
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDFile part(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    TLDFile header(TString("\\tmp\\h.dat"), TString(), lkPlain, dkPart, true, true);
    const struct {
        const char* name;
        TLDFile& file;
        bool allowed;
    } files[] = {{"model", model, false}, {"part", part, true}, {"header only", header, false}};
    for (const char* text : {"0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4]", "0 !ZARVO SNAP_CLEAR [ID=stud]",
                             "0 !ZARVO SNAP_INCL [ref=stud.dat]"}) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(text) + " in " + f.name);
            // Parsing is given no file, so the line itself is made in each of the cases; the
            // refusal comes from asking about a particular subfile. The error text starts empty
            // for each question and must stay empty when the answer is yes.
            auto line = metatest::parse(text, nullptr);
            TString error;
            EXPECT_EQ(line->isAllowedInSubFile(f.file.mainSubFile(), &error), f.allowed);
            EXPECT_EQ(error.toUtf8(), f.allowed ? "" : "This kind of item is only allowed in native parts.");
            if (f.name == std::string("header only"))
                continue;
            // Adding the line has to agree with the question asked before: a refused line gives a
            // null pointer. The header file has been skipped by now, so this covers the model and
            // the part.
            TLDInsertPos at;
            EXPECT_EQ(f.file.mainSubFile()->addNewLine(TString(text), at, true) != nullptr, f.allowed);
        }
    }
}

// Snap metas take the library's decimals for snap metas; the other lines of the part keep the
// part file's.
TEST(TSnapMetaLines, WrittenWithSnapMetaDecimals) {
    auto settings = std::make_shared<TLDDocSettings>();
    settings->numbers.partFileDecCnt = 6;
    settings->numbers.snapMetaDecCnt = 2;
    ldservices::setDocSettings(settings);
    // The file is constructed between the two setDocSettings calls. The lines are added after the
    // reset and still get 2 and 6 decimals, so the file holds on to the settings it was
    // constructed under. The reset keeps these settings out of the tests that follow.
    TLDFile file(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    ldservices::setDocSettings(nullptr);
    TLDInsertPos at;
    TLDLineBase* snap =
        file.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_INCL [pos=0.123456 8 0] [grid=C 3 1 20 0]"), at, true);
    // The same number goes into both lines: with two decimals the meta shows 0.12, with six the
    // reference keeps 0.123456.
    TLDLineBase* ref = file.mainSubFile()->addNewLine(TString("1 16 0.123456 0 0 1 0 0 0 1 0 0 0 1 b.dat"), at, true);
    ASSERT_TRUE(snap && ref);
    EXPECT_EQ(snap->getDecimals(true), 2);
    EXPECT_EQ(rebuilt(*snap), "0 !ZARVO SNAP_INCL [pos=0.12 8 0] [grid=C 3 1 20 0]");
    EXPECT_EQ(ref->getDecimals(true), 6);
    EXPECT_EQ(written(*ref), "1 16 0.123456 0 0 1 0 0 0 1 0 0 0 1 b.dat");
    EXPECT_EQ(snap->getDecimals(false), ref->getDecimals(false));  // the clipboard's count
}

// An include's box holds the boxes of the metas it includes on every cell of its grid, placed
// by the include; what a SNAP_CLEAR of the included part clears stays out, and an include
// circle ends.
TEST(TSnapMetaLines, AnIncludesBoxHoldsTheIncludedMetasOnEveryCell) {
    TLDFile studs(TString("\\tmp\\studs.dat"), TString(), lkPlain, dkPart, true, false);
    TLDFile user(TString("\\tmp\\user.dat"), TString(), lkPlain, dkPart, true, false);
    TLDInsertPos at;
    studs.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_CYL [ID=a] [gender=M] [secs=R 6 4]"), at, true);
    studs.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_CYL [ID=b] [gender=M] [secs=R 6 4] [pos=0 0 100]"), at,
                                    true);
    TLDInsertPos userAt;
    auto* incl = dynamic_cast<TSnapInclMetaLine*>(
        user.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_INCL [pos=60 0 0] [grid=3 1 20 0]"), userAt, true));
    ASSERT_NE(incl, nullptr);
    const TBoundBox* box = nullptr;
    // An include without a target still returns true here but hands out an invalid box, so valid
    // has to be looked at before min and max are used.
    ASSERT_TRUE(incl->getBounds(box));
    EXPECT_FALSE(box->valid) << "nothing included yet";

    incl->setRefSubFile(studs.mainSubFile());
    ASSERT_TRUE(incl->getBounds(box));
    ASSERT_TRUE(box->valid);
    // Studs of radius 6 at x 60, 80 and 100, the second row at z 100.
    EXPECT_GT(box->min.x, 50);
    EXPECT_LT(box->min.x, 55);
    EXPECT_GT(box->max.x, 105);
    EXPECT_LT(box->max.x, 110);
    EXPECT_GT(box->max.z, 105);

    // The clear stands after both cylinders and works on what comes before it. The reference is
    // set again after the included part has changed, and the box is then fetched anew; its largest
    // z falls from about 106 to about 6.
    studs.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_CLEAR [ID=b]"), at, true);
    incl->setRefSubFile(studs.mainSubFile());
    ASSERT_TRUE(incl->getBounds(box));
    ASSERT_TRUE(box->valid);
    EXPECT_LT(box->max.z, 10) << "the cleared row stays out";

    TLDFile loop(TString("\\tmp\\loop.dat"), TString(), lkPlain, dkPart, true, false);
    TLDInsertPos loopAt;
    auto* self = dynamic_cast<TSnapInclMetaLine*>(
        loop.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_INCL [pos=0 0 0]"), loopAt, true));
    loop.mainSubFile()->addNewLine(TString("0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4]"), loopAt, true);
    ASSERT_NE(self, nullptr);
    // The file now includes itself. The box has to come out as that of its one cylinder, about 6
    // in X, and the call has to return at all: following the reference without a stop would not
    // end.
    self->setRefSubFile(loop.mainSubFile());
    ASSERT_TRUE(self->getBounds(box));
    EXPECT_TRUE(box->valid);
    EXPECT_LT(box->max.x, 10);
}
