/*
 * Checks three metas that are read from text: CONTENT, HINTS and SYNTH. contentMetaLineParse picks
 * the class and parses the line; the tests cast the result, compare fields and warnings, then mark
 * the line as changed to see what is regenerated. Two concerns run through the tests: words that
 * are not understood must survive a rewrite, and default values are treated differently, since
 * CONTENT writes them out while HINTS leaves them away.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TLDHintsMetaLine.h"
#include "ldraw/meta/TLDLSynthMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

// Expected for a CONTENT line without a type, and for no other line in the table.
const char* const unsupported =
    "Not fully supported version of meta detected, it will be ignored. Upgrading to the latest Zarvo version might "
    "fix this.";

// Returns the base class, so callers cast to the class they expect. The log may be null, and
// without a file the line has no template location to consider.
std::unique_ptr<TLDLineBase> contentMetaLineParse(const char* line, TLogSink* log, TLDFile* file = nullptr) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(file, nullptr, TString(line), rest));
    made->parseLine(rest, log);
    return made;
}

// Properties may come in either order but are rebuilt with type first and addFallBack second, the
// default mode included. A word with the wrong case is an unknown word, not an error: the line
// stays parsed, raises no warning and gets its own words back on a rewrite.
TEST(TContentMetaLine, ReadsTypeAndFallBackModeWithCase) {
    struct Case {
        const char* line;
        // Type is 0 when missing, 1 for path, 2 for spring and 3 for an unknown word. Mode is 0
        // for default or missing, 1 for never, 2 for always, 3 for remove and 4 for an unknown
        // word.
        int type, mode;
        int state;
        // False for never and for an unknown word. The type plays no part: a line without one
        // still answers by its mode.
        bool manages;  // in a file outside the template locations
        const char* rebuilt;
    } cases[] = {
        // Path parts add their own keys behind these two.
        {"0 !ZARVO CONTENT [type=path] [addFallBack=default]", 1, 0, tsParsed, true,
         "0 !ZARVO CONTENT [type=path] [addFallBack=default] [looped=false] [displayKind=mm] [curveStep=0] "
         "[displayLenCor=0]"},
        {"0 !ZARVO CONTENT [type=spring]", 2, 0, tsParsed, true,
         "0 !ZARVO CONTENT [type=spring] [addFallBack=default] [cRes=16] [cResLD=16] [cDia=8] [cRoll=0] [wRes=8] "
         "[wResLD=8] [wDia=2] [wCol=16] [sepMesh=false]"},
        {"0 !ZARVO CONTENT [addFallBack=never] [type=path]", 1, 1, tsParsed, false,
         "0 !ZARVO CONTENT [type=path] [addFallBack=never] [looped=false] [displayKind=mm] [curveStep=0] "
         "[displayLenCor=0]"},
        {"0 !ZARVO CONTENT [type=path] [addFallBack=always]", 1, 2, tsParsed, true,
         "0 !ZARVO CONTENT [type=path] [addFallBack=always] [looped=false] [displayKind=mm] [curveStep=0] "
         "[displayLenCor=0]"},
        {"0 !ZARVO CONTENT [type=path] [addFallBack=remove]", 1, 3, tsParsed, true,
         "0 !ZARVO CONTENT [type=path] [addFallBack=remove] [looped=false] [displayKind=mm] [curveStep=0] "
         "[displayLenCor=0]"},
        // Words outside the tables (case matters) are kept and written back.
        {"0 !ZARVO CONTENT [type=Path] [addFallBack=Always]", 3, 4, tsParsed, false,
         "0 !ZARVO CONTENT [type=Path] [addFallBack=Always]"},
        // No type: a version this one does not support, kept as read.
        {"0 !ZARVO CONTENT [addFallBack=always]", 0, 2, tsUnsupported, true, "0 !ZARVO CONTENT [addFallBack=always]"},
        {"0 !ZARVO CONTENT", 0, 0, tsUnsupported, true, "0 !ZARVO CONTENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        auto made = contentMetaLineParse(c.line, log.sink());
        auto* content = dynamic_cast<TContentMetaLine*>(made.get());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getMetaID(), metaContent);
        EXPECT_EQ(content->contentType, c.type);
        EXPECT_EQ(content->fallBackMode, c.mode);
        EXPECT_EQ(content->getTextState(), c.state);
        EXPECT_EQ(content->managesFallBack(), c.manages);
        EXPECT_EQ(log.messages(logLevelWarning),
                  c.state == tsUnsupported ? std::vector<std::string>{unsupported} : std::vector<std::string>{});
        content->markChanged();
        // An unsupported line comes back unchanged even after markChanged, so a property this code
        // can't interpret is not lost.
        EXPECT_EQ(written(*content), c.rebuilt);
    }
}

// Location kinds 6 and 7 are the template ones. There the default mode stops managing the
// fallback, while an explicit "always" holds in each of the tried locations.
TEST(TContentMetaLine, DefaultModeIsNotManagedInTemplateFiles) {
    for (int kind : {0, 2, 5, 6, 7}) {
        TLDFile file(TString("\\f\\part.dat"), TString("part.dat"), locationKindOf(kind), dkModel, true, false);
        auto def = contentMetaLineParse("0 !ZARVO CONTENT [type=path] [addFallBack=default]", nullptr, &file);
        auto always = contentMetaLineParse("0 !ZARVO CONTENT [type=path] [addFallBack=always]", nullptr, &file);
        EXPECT_EQ(static_cast<TContentMetaLine*>(def.get())->managesFallBack(), kind != 6 && kind != 7) << kind;
        EXPECT_TRUE(static_cast<TContentMetaLine*>(always.get())->managesFallBack()) << kind;
    }
    TContentMetaLine line(nullptr, TString(), nullptr);
    // There is no default CONTENT line to create, so callers have to expect null here.
    EXPECT_EQ(line.newDefault(true, nullptr, nullptr), nullptr);
    EXPECT_FALSE(line.allowedInShadowContent());
    EXPECT_FALSE(line.isSceneItem());
    EXPECT_EQ(line.getLineKind(), lkNone);
    EXPECT_EQ(description(line), "Zarvo content meta.");
}

// A hint at its default is left out, so a fresh line ends in a blank behind HINTS. In fakeSeam, 0
// is the default, 1 is yes, 2 is no and 3 is a word outside the table, such as "Yes", which is
// written back with its own case.
TEST(TLDHintsMetaLine, LeavesDefaultsOutAndKeepsUnknownWords) {
    std::unique_ptr<TLDLineBase> fresh(newMetaLineOfKind(lkHints, nullptr, nullptr));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(rebuilt(*fresh), "0 !ZARVO HINTS ");
    auto* hints = static_cast<TLDHintsMetaLine*>(fresh.get());
    TPartHints record;
    record.fakeSeam = 1;
    // setHints marks the line as changed by itself.
    hints->setHints(record);
    EXPECT_EQ(hints->getChangeState(), csChanged);
    EXPECT_EQ(rebuilt(*hints), "0 !ZARVO HINTS [fakeSeam=yes]");
    // The three axes become the columns of the matrix, while the text lists it row by row. Their
    // first components 0, 0 and -1 therefore open the written binOri.
    record.binOri.setAxes({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    hints->setHints(record);
    EXPECT_EQ(rebuilt(*hints), "0 !ZARVO HINTS [fakeSeam=yes] [binOri=0 0 -1 0 1 0 1 0 0]");

    struct Case {
        const char* line;
        int fakeSeam;
        bool identity;
        const char* rebuilt;
    } cases[] = {
        {"0 !ZARVO HINTS [fakeSeam=no]", 2, true, "0 !ZARVO HINTS [fakeSeam=no]"},
        {"0 !ZARVO HINTS [fakeSeam=def] [binOri=1 0 0 0 1 0 0 0 1.00001]", 0, true, "0 !ZARVO HINTS "},
        {"0 !ZARVO HINTS [binOri=0 -1 0 1 0 0 0 0 1]", 0, false, "0 !ZARVO HINTS [binOri=0 -1 0 1 0 0 0 0 1]"},
        {"0 !ZARVO HINTS [fakeSeam=Yes]", 3, true, "0 !ZARVO HINTS [fakeSeam=Yes]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto line = contentMetaLineParse(c.line, nullptr);
        auto* h = dynamic_cast<TLDHintsMetaLine*>(line.get());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getTextState(), tsParsed);
        EXPECT_EQ(h->hints.fakeSeam, c.fakeSeam);
        // The comparison has a tolerance: 1.00001 is within 0.0001 of 1, so that orientation
        // counts as identity and is dropped on a rewrite.
        EXPECT_EQ(h->hints.binOri.nearIdentity(true, 0.0001), c.identity);
        h->markChanged();
        EXPECT_EQ(written(*h), c.rebuilt);
        TPartHints copy;
        // A value that none of the lines yields, so the check below fails if assign leaves the
        // field untouched.
        copy.fakeSeam = 9;
        copy.assign(h);
        EXPECT_EQ(copy.fakeSeam, c.fakeSeam);
        // Assigning null is allowed and resets the record to its defaults.
        copy.assign(nullptr);
        EXPECT_EQ(copy.fakeSeam, 0);
        EXPECT_TRUE(copy.binOri.isIdentity(true));
    }
    EXPECT_EQ(description(*fresh), "Zarvo hints meta.");
    FakeUi ui;
    EXPECT_TRUE(fresh->showPropsDialog(nullptr));
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"runHintsMetaDlg Hints properties"});
}

// SYNTH lines are kept as plain text. They count as parsed despite the warning, so they can be
// regenerated and edited.
TEST(TLDLSynthMetaLine, KeptAsTextWithAWarningPerParse) {
    zarvo_test::LogCapture log;
    auto line = contentMetaLineParse("0 SYNTH BEGIN TYPE 1", log.sink());
    auto* synth = dynamic_cast<TLDLSynthMetaLine*>(line.get());
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->getMetaID(), metaLSynth);
    EXPECT_EQ(synth->getLineKind(), lkUnknownLSynthMeta);
    EXPECT_EQ(synth->getTextState(), tsParsed);
    EXPECT_EQ(log.messages(logLevelWarning),
              std::vector<std::string>{"LSYNTH meta recognized but not yet fully supported."});
    synth->markChanged();
    EXPECT_EQ(written(*synth), "0 SYNTH BEGIN TYPE 1");
    // The new text is trimmed of blanks and the line break, and is written without a call to
    // markChanged because setText registers the change itself.
    synth->setText(TString("  END \r\n"));
    EXPECT_EQ(written(*synth), "0 SYNTH END");
    EXPECT_EQ(synth->newDefault(true, nullptr, nullptr), nullptr);
    EXPECT_EQ(description(*synth), "Unknown LSynth meta.");
    FakeUi ui;
    synth->showPropsDialog(nullptr);
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"runMainLineMetaDlg LSynth meta properties"});
}

}  // namespace
