/*
 * Checks which object the meta factory makes for a keyword and what that object writes back. Two
 * entry points are used directly, one for a line's first word and one for the word after the ZARVO
 * prefix; the last test reaches them through the line parser instead. A made line is first given
 * its remaining text with parseLine, and after that its state, ids and text can be compared.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDGenericMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TZarvoMetaLine.h"

using namespace metatest;

namespace {

// The spring keywords, the last ones to get their classes, make their metas.
TEST(MetaFactory, SpringKeywordsMakeTheirMetas) {
    const struct {
        TLDKeywordId keyword;
        const char* rest;
        int metaId;
        int lineKind;
        const char* description;
    } cases[] = {
        {kwSpringPoint, "[group=start]", metaSpringPoint, lkSpringPoint, "Spring point meta."},
        {kwSpringSection, "", metaSpringSection, lkSpringSection, "Spring section meta."},
        {kwSpringAnchor, "[group=end]", metaSpringAnchor, lkSpringAnchor, "Spring anchor meta."},
    };
    // The factory hands over a raw pointer that the caller owns, hence the unique_ptr.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        std::unique_ptr<TLDMetaLineBase> meta(newZarvoMetaLine(c.keyword, nullptr, TString(), nullptr));
        // A null cast means the keyword has a class of its own and did not fall back to the
        // generic line.
        ASSERT_EQ(dynamic_cast<TLDGenericMetaLine*>(meta.get()), nullptr);
        meta->parseLine(TString(c.rest), nullptr);
        EXPECT_EQ(meta->getTextState(), tsParsed);
        EXPECT_EQ(meta->getMetaID(), c.metaId);
        EXPECT_EQ(meta->getLineKind(), c.lineKind);
        EXPECT_EQ(description(*meta), c.description);
    }
}

// The raw text already begins with the "0 !: " prefix and the line is also flagged as TEXMAP-only.
// Adding the prefix because of the flag would give "0 !: 0 !: 0 BFC INVERTNEXT".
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
    // Null is a regular answer here, so callers of this function have to test for it.
    for (TLDKeywordId kw : {kwUnknown, kwLDraw, kwCertify, kwCode, kwBgt, kwTexMapOnly, kwZarvo, kwMarker, kwStore,
                            kwShortcut, kwNone})
        EXPECT_EQ(newMetaLineForKeyword(kw, nullptr, TString("0 X"), nullptr), nullptr) << kw;
    // After the ZARVO prefix the answer is not null: a word without a meta there, even a valid
    // first word such as STEP, becomes an unknown-meta line that keeps the text.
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
    // The order matters: written() is compared before markChanged(), since an unchanged line gives
    // back its source text with odd spacing and case, and a changed one is built from the parsed
    // values. "0 SAVE now" therefore stays whole at first and then shrinks to "0 SAVE".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TString rest;
        // The parser only picks the class and leaves the unread text in rest, which has to be
        // passed on to parseLine.
        std::unique_ptr<TLDLineBase> line(parseLDLine(nullptr, nullptr, TString(c.line), rest));
        line->parseLine(rest, nullptr);
        EXPECT_EQ(written(*line), c.line);
        line->markChanged();
        EXPECT_EQ(written(*line), c.rebuilt);
    }
}

}  // namespace
