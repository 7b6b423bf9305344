/*
 * Feeds BFC lines through parse and checks the resulting line object: its fields, the messages
 * sent to the log target, its change state and the text it gives back. Two texts are compared:
 * written gives what would be saved, which for a recognised line is the source text until it is
 * repaired or marked changed, and rebuilt gives the text made from the fields. Because markChanged
 * switches the first kind over, checks of the untouched text have to come before it. Later tests
 * cover lines made without source text, keyword lookup, styled runs, and where such a line is
 * allowed.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "MetaTestSupport.h"
#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"

using namespace metatest;

namespace {

// Both texts are compared whole with the captured messages, so a change of wording in the parser
// has to be made here too. The first arrives as a warning, the second as an error.
const char* const bFCMetaLineMalformed = "Malformed BFC INVERTNEXT meta.";
const char* const unknownTag = "Unknown bfc tag, ignored.";

// A BFC line as the line parser makes it from a whole line, parsed with a log target.
TEST(TLDBFCMetaLine, ParsesEveryFormAndWritesItBack) {
    struct Case {
        const char* line;
        int metaID;
        // Read together with metaID: under 23 the value 0 writes CW and 1 writes CCW, while 21 and
        // 22 use their own enumerators.
        int state;
        int lineKind;
        const char* description;
        const char* rebuilt;  // once edited
        const char* warning;  // "" none
        const char* error;    // "" none
    } cases[] = {
        {"0 BFC CERTIFY", 21, bfcCertifyCCW, 8, "BFC certify meta.", "0 BFC CERTIFY CCW", "", ""},
        {"0 BFC CERTIFY CCW", 21, bfcCertifyCCW, 8, "BFC certify meta.", "0 BFC CERTIFY CCW", "", ""},
        {"0 bfc certify ccw", 21, bfcCertifyCCW, 8, "BFC certify meta.", "0 BFC CERTIFY CCW", "", ""},
        {"0 BFC CERTIFY CW", 21, bfcCertifyCW, 8, "BFC certify meta.", "0 BFC CERTIFY CW", "", ""},
        {"0 BFC NOCERTIFY", 21, bfcNoCertify, 8, "BFC certify meta.", "0 BFC NOCERTIFY", "", ""},
        {"0 BFC CW CLIP", 22, bfcClipCW, 10, "BFC clip state meta.", "0 BFC CLIP CW", "", ""},
        {"0 BFC cw clip", 22, bfcClipCW, 10, "BFC clip state meta.", "0 BFC CLIP CW", "", ""},
        {"0 BFC CLIP CW", 22, bfcClipCW, 10, "BFC clip state meta.", "0 BFC CLIP CW", "", ""},
        {"0 BFC CCW CLIP", 22, bfcClipCCW, 10, "BFC clip state meta.", "0 BFC CLIP CCW", "", ""},
        {"0 BFC CLIP CCW", 22, bfcClipCCW, 10, "BFC clip state meta.", "0 BFC CLIP CCW", "", ""},
        {"0 BFC CLIP", 22, bfcClip, 10, "BFC clip state meta.", "0 BFC CLIP", "", ""},
        {"0 BFC CLIP foo", 22, bfcClip, 10, "BFC clip state meta.", "0 BFC CLIP", "", ""},
        {"0 BFC NOCLIP", 22, bfcNoClip, 10, "BFC clip state meta.", "0 BFC NOCLIP", "", ""},
        {"0 BFC CW", 23, 0, 9, "BFC winding state meta.", "0 BFC CW", "", ""},
        {"0 BFC CCW", 23, 1, 9, "BFC winding state meta.", "0 BFC CCW", "", ""},
        {"0 BFC INVERTNEXT", 24, 0, 11, "BFC invert next reference meta.", "0 BFC INVERTNEXT", "", ""},
        {"0 BFC  INVERTNEXT  extra words", 24, 0, 11, "BFC invert next reference meta.", "0 BFC INVERTNEXT", "",
         ""},
        {"0 BFC CERTIFY INVERTNEXT", 24, 0, 11, "BFC invert next reference meta.", "0 BFC INVERTNEXT", bFCMetaLineMalformed, ""},
        {"0 BFC", 0, 0, 0, "", "0 BFC", "", unknownTag},
        {"0 BFC FOO bar", 0, 0, 0, "", "0 BFC FOO bar", "", unknownTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        std::unique_ptr<TLDLineBase> line = parse(c.line, log.sink());
        auto* bfc = dynamic_cast<TLDBFCMetaLine*>(line.get());
        // Refused lines must pass this too: "0 BFC FOO bar" still becomes a TLDBFCMetaLine, with
        // metaID 0.
        ASSERT_NE(bfc, nullptr);
        EXPECT_EQ(bfc->getMetaID(), c.metaID);
        EXPECT_EQ(bfc->bfcState, c.state);
        EXPECT_EQ(bfc->getLineKind(), c.lineKind);
        EXPECT_EQ(description(*bfc), c.description);
        EXPECT_EQ(bfc->getTextState(), c.metaID == 0 ? tsRefused : tsParsed);
        // *c.warning looks at the first character, so "" turns into an empty list and the check
        // then demands silence. "0 BFC CERTIFY INVERTNEXT" expects one warning here and an empty
        // list of errors.
        EXPECT_EQ(log.messages(logLevelWarning), *c.warning ? std::vector<std::string>{c.warning}
                                                            : std::vector<std::string>{});
        EXPECT_EQ(log.messages(logLevelError), *c.error ? std::vector<std::string>{c.error}
                                                        : std::vector<std::string>{});
        // Saved as read unless repaired while reading; rebuilt from the fields once edited.
        const bool repaired = *c.warning != 0;
        EXPECT_EQ(bfc->getChangeState(), repaired ? csTouched : csUnchanged);
        // Has to run before markChanged. "0 BFC CW CLIP" is still saved in that order here and
        // becomes "0 BFC CLIP CW" after the edit, whereas the repaired INVERTNEXT line already
        // gives its rebuilt text.
        EXPECT_EQ(written(*bfc), repaired ? c.rebuilt : c.line);
        bfc->markChanged();
        EXPECT_EQ(written(*bfc), c.metaID == 0 ? c.line : c.rebuilt);  // unrecognised: kept for ever
        EXPECT_EQ(rebuilt(*bfc), c.rebuilt);
        EXPECT_EQ(bfc->isTexMapContent(), c.metaID == 24);
    }
}

TEST(TLDBFCMetaLine, MessagesOnlyWithTargetAndAdmittedLevel) {
    {
        zarvo_test::LogCapture log(logLevelError);  // admits errors only
        parse("0 BFC CERTIFY INVERTNEXT", log.sink());
        parse("0 BFC NONSENSE", log.sink());
        EXPECT_EQ(log.messages(), std::vector<std::string>{unknownTag});
    }
    zarvo_test::LogCapture log;
    // The sink is not handed over, so this capture would notice a message sent by some other way
    // despite the null target.
    std::unique_ptr<TLDLineBase> line = parse("0 BFC CERTIFY INVERTNEXT", nullptr);
    parse("0 BFC", nullptr);
    EXPECT_EQ(log.count(), 0);
    EXPECT_EQ(line->getChangeState(), csTouched);  // repaired all the same
}

TEST(TLDBFCMetaLine, NewLinesAndEditedValues) {
    struct Case {
        TLDLineKind lineKind;
        const char* text;
    } cases[] = {{lkBFCCertify, "0 BFC NOCERTIFY"},
                 {lkBFCWinding, "0 BFC CCW"},
                 {lkBFCClip, "0 BFC CLIP CCW"},
                 {lkBFCInvert, "0 BFC INVERTNEXT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineKind);
        std::unique_ptr<TLDLineBase> made(newMetaLineOfKind(c.lineKind, nullptr, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getLineKind(), c.lineKind);
        EXPECT_EQ(rebuilt(*made), c.text);
        // newDefault is asked of the made line and must give a separate object with the same
        // starting values, for instance CCW for winding and clip.
        std::unique_ptr<TLDLineBase> again(made->newDefault(false, nullptr, nullptr));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(rebuilt(*again), c.text);
    }
    EXPECT_EQ(TLDBFCMetaLine::newOfKind(lkColorDef, nullptr, nullptr), nullptr);
    std::unique_ptr<TLDLineBase> unknown = parse("0 BFC FOO", nullptr);
    // With metaID 0 there is no kind to make another of, so the result is null and callers have to
    // test for it.
    EXPECT_EQ(unknown->newDefault(false, nullptr, nullptr), nullptr);

    // A certify value of 0 (not specified) is written as NOCERTIFY, like 1.
    auto certify = std::unique_ptr<TLDBFCMetaLine>(TLDBFCMetaLine::newOfKind(lkBFCCertify, nullptr, nullptr));
    certify->bfcState = bfcCertifyNotSpecified;
    EXPECT_EQ(rebuilt(*certify), "0 BFC NOCERTIFY");
    certify->bfcState = bfcCertifyCW;
    EXPECT_EQ(rebuilt(*certify), "0 BFC CERTIFY CW");
}

TEST(TLDBFCMetaLine, KeywordsOfAnUnrecognisedLineAreAnInternalError) {
    zarvo_test::LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    TLDBFCMetaLine line(nullptr, TString("0 BFC"), nullptr);
    // Starts uninitialised, so the checks below show that the error path still fills all three
    // slots, with kwNone after the leading kwBfc.
    TLDKeywordId ids[3];
    line.getLineKeywords(ids);
    EXPECT_EQ(ids[0], kwBfc);
    EXPECT_EQ(ids[1], kwNone);
    EXPECT_EQ(ids[2], kwNone);
    // The line was built with a null log target, yet the capture holds the message, so internal
    // errors reach it by another route than the line's own target.
    EXPECT_TRUE(log.hasError("Should not happen (TLDBFCMetaLine::getLineKeywords (unknown metaID)), this should "
                             "never happen and is probably caused by e.g. out of sync enum handling."))
        << log.dump();
}

TEST(TLDBFCMetaLine, SourceRunsStyleTheLastWordAsValue) {
    struct Case {
        const char* line;
        std::vector<std::pair<std::string, std::string>> runs;  // text and style, blanks left out
    } cases[] = {
        {"0 BFC CERTIFY CW",
         {{"0", "LDrawHL_lineType"}, {"BFC", "LDrawHL_metaKW"}, {"CERTIFY", "LDrawHL_metaParam"},
          {"CW", "LDrawHL_metaValue"}}},
        {"0 BFC NOCLIP", {{"0", "LDrawHL_lineType"}, {"BFC", "LDrawHL_metaKW"}, {"NOCLIP", "LDrawHL_metaValue"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<TLDLineBase> line = parse(c.line, nullptr);
        RunRecorder recorder;
        line->writeSourceRuns(recorder);
        EXPECT_EQ(recorder.text(), c.line);
        std::vector<std::pair<std::string, std::string>> runs;
        for (const auto& r : recorder.runs)
            if (r.style != "advance")
                runs.emplace_back(r.text, r.style);
        EXPECT_EQ(runs, c.runs);
    }
    // Writing stops at the first run that does not fit.
    std::unique_ptr<TLDLineBase> line = parse("0 BFC CERTIFY CW", nullptr);
    // With a limit of 2 the recorder refuses further runs after BFC, and CERTIFY and CW must then
    // not be written.
    RunRecorder narrow(2);
    line->writeSourceRuns(narrow);
    EXPECT_EQ(narrow.text(), "0 BFC");
}

TEST(TLDBFCMetaLine, OnlyAllowedInParts) {
    TLDFile part(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    std::unique_ptr<TLDLineBase> line = parse("0 BFC CERTIFY CCW", nullptr);
    TString reason;
    // The same line object is asked about both files: the answer comes from the file's kind,
    // dkPart or dkModel, and reason is filled just on refusal.
    EXPECT_TRUE(line->isAllowedInSubFile(part.mainSubFile(), &reason));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_FALSE(line->isAllowedInSubFile(model.mainSubFile(), &reason));
    EXPECT_EQ(u8(reason), "This kind of item is only allowed in parts.");
    EXPECT_FALSE(line->isAllowedInSubFile(model.mainSubFile(), nullptr));
}

TEST(TLDBFCMetaLine, TexMapOnlyInvertNextKeepsItsPrefix) {
    zarvo_test::LogCapture log;
    // The repair drops CERTIFY from the inner line but must leave the "0 !: " in front, or the
    // saved line would lose its texture-map restriction.
    std::unique_ptr<TLDLineBase> line = parse("0 !: 0 BFC CERTIFY INVERTNEXT", log.sink());
    EXPECT_TRUE(line->isTexMapOnly());
    EXPECT_TRUE(line->isTexMapContent());
    EXPECT_EQ(written(*line), "0 !: 0 BFC INVERTNEXT");
}

}  // namespace
