#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDGenericMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TZarvoMetaLine.h"

using namespace metatest;

namespace {

TEST(MetaFactory, KeywordsWithoutClassYetKeepTheirLineAsRead) {
    struct Case {
        TLDKeywordId keyword;
        bool own;          // behind "!ZARVO"
        const char* line;
        const char* rest;  // as the line parser hands it over
        int metaId;
        int lineKind;
        const char* description;
    } cases[] = {
        {kwSpringPoint, true, "0 !ZARVO SPRING_POINT [len=30]", "[len=30]", metaSpringPoint, lkSpringPoint,
         "!ZARVO SPRING_POINT meta."},
        {kwSpringSection, true, "0 !ZARVO SPRING_SECTION", "", metaSpringSection, lkSpringSection,
         "!ZARVO SPRING_SECTION meta."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<TLDMetaLineBase> meta(c.own ? newZarvoMetaLine(c.keyword, nullptr, TString(c.line), nullptr)
                                                    : newMetaLineForKeyword(c.keyword, nullptr, TString(c.line), nullptr));
        ASSERT_NE(dynamic_cast<TLDGenericMetaLine*>(meta.get()), nullptr);
        meta->parseLine(TString(c.rest), nullptr);
        EXPECT_EQ(meta->getTextState(), c.keyword == kwBfc ? tsUnsupported : tsParsed);
        EXPECT_EQ(meta->getMetaID(), c.metaId);
        EXPECT_EQ(meta->getLineKind(), c.lineKind);
        EXPECT_EQ(description(*meta), c.description);
        meta->markChanged();
        EXPECT_EQ(written(*meta), c.line);
        TString forced;
        meta->getText(forced, true, true);
        EXPECT_EQ(u8(forced), c.line);
        // A copy drops its stored text and is rebuilt from what it read.
        meta->clearText();
        EXPECT_EQ(written(*meta), c.line);
        EXPECT_EQ(meta->newDefault(true, nullptr, nullptr), nullptr);
    }
}

TEST(MetaFactory, TexMapOnlyGenericLineIsNotPrefixedTwice) {
    std::unique_ptr<TLDMetaLineBase> meta(
        newMetaLineForKeyword(kwBfc, nullptr, TString("0 !: 0 BFC INVERTNEXT"), nullptr));
    meta->setTexMapOnly(true);
    meta->parseLine(TString("INVERTNEXT"), nullptr);
    TString forced;
    meta->getText(forced, true, true);
    EXPECT_EQ(u8(forced), "0 !: 0 BFC INVERTNEXT");
}

TEST(MetaFactory, WordsThatLeadNoMeta) {
    for (TLDKeywordId kw : {kwUnknown, kwLDraw, kwCertify, kwCode, kwBgt, kwTexMapOnly, kwZarvo, kwMarker, kwStore,
                            kwShortcut, kwNone})
        EXPECT_EQ(newMetaLineForKeyword(kw, nullptr, TString("0 X"), nullptr), nullptr) << kw;
    for (TLDKeywordId kw : {kwNone, kwPart, kwPrimitive, kwModel, kwStep, kwUnknown}) {
        std::unique_ptr<TLDMetaLineBase> meta(newZarvoMetaLine(kw, nullptr, TString("0 !ZARVO X"), nullptr));
        EXPECT_NE(dynamic_cast<TUnknownZarvoMetaLine*>(meta.get()), nullptr) << kw;
        EXPECT_EQ(meta->getMetaID(), 26);
    }
}

}  // namespace

#include "ldraw/model/TLDLineParser.h"

namespace {

// Through the line parser: what is read is written back; a changed line is rebuilt.
TEST(MetaFactory, ReadThroughTheLineParser) {
    struct Case {
        const char* line;
        const char* rebuilt;
    } cases[] = {
        {"0 !FOO bar", "0 !FOO bar"},
        {"0   !FOO  bar ", "0 !FOO  bar "},
        {"0 FOO bar", "0 FOO bar"},
        {"0 // note", "0 // note"},
        {"0 Name: x", "0 Name: x"},
        {"0 NAME x", "0 NAME x"},
        {"0 !ZARVO FUTURE_META  [a=1]  [b=2]", "0 !ZARVO FUTURE_META [a=1] [b=2]"},
        {"0 !zarvo part", "0 !ZARVO part "},
        {"0 SAVE now", "0 SAVE"},
        {"0 !HELP  some help ", "0 !HELP some help"},
        {"0 !: 0 STEP", "0 !: 0 STEP"},
        {"0 ROTSTEP 0 90 0 ABS", "0 ROTSTEP 0 90 0 ABS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, TString(c.line), rest));
        line->parseLine(rest, nullptr);
        EXPECT_EQ(written(*line), c.line);
        line->markChanged();
        EXPECT_EQ(written(*line), c.rebuilt);
    }
}

}  // namespace
