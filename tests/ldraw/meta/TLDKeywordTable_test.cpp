/*
 * Holds the static tables behind the meta parser to one another: keyword text against its lookup,
 * meta ids against their leading keywords, and roles against the keywords that may start a line.
 * Ids double as table indexes, so the loops walk whole id ranges and check a lookup in both
 * directions where they can. The sets of exceptions are spelled out by enum range, which ties
 * these tests to the order of the keyword ids. The last test does the same for the lists of keys
 * and captions, mainly by comparing their lengths.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/TString.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TLDVocabulary.h"

namespace {

// A round trip for each id below kwNone: id to text, then text back to id, as spelled and in lower
// case. Since lookup ignores case, two entries that differ just in case would make one of them
// unreachable.
TEST(KeywordTable, EveryKeywordIsUniqueAndMapsBackToItsId) {
    ASSERT_EQ(std::size(TLDKeywordTable), 88u);
    std::set<std::string> folded;
    for (int id = 0; id < kwNone; ++id) {
        TString kw = keywordText(TLDKeywordId(id));
        EXPECT_EQ(findKeyword(kw), id) << kw.toUtf8();
        // Changes kw itself, so the set below collects lower-case text and its insert fails on a
        // clash that differs only in case.
        kw.setCase(-1);
        EXPECT_EQ(findKeyword(kw), id) << "lower case " << kw.toUtf8();
        EXPECT_TRUE(folded.insert(kw.toUtf8()).second) << "duplicate ignoring case: " << kw.toUtf8();
    }
    // Ids on either side of the valid range, kwNone above and -1 below, must give empty text
    // instead of indexing outside the table.
    EXPECT_TRUE(keywordText(kwNone).isEmpty());
    EXPECT_TRUE(keywordText(TLDKeywordId(-1)).isEmpty());
}

// The colon is part of the word: "name:" and "NAME" are separate entries, so case may vary but
// dropping the colon selects the old form.
TEST(KeywordTable, LookupRules) {
    struct Case {
        const char16_t* word;
        int expected;
    } cases[] = {
        {u"", kwUnknown},          // the parser's answer for an empty word
        {u"bfc", kwBfc},
        {u"!zarvo", kwZarvo},
        {u"name:", kwName},
        {u"NAME", kwNameOld},
        {u"Author:", kwAuthor},
        {u"AUTHOR", kwAuthorOld},
        {u"BF", kwNone},           // only whole words match
        {u"STEPS", kwNone},
        {u"Name", kwNameOld},      // without the colon it is the old form
        {u"MAR\u212AER", kwNone},  // KELVIN SIGN is no "K": only ASCII letters fold
        {u"\u00c9DGE", kwNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findKeyword(TString(c.word)), c.expected) << TString(c.word).toUtf8();
    // The second argument replaces the answer for an empty word, which is kwUnknown when the
    // argument is left out, as in the first case above.
    EXPECT_EQ(findKeyword(TString(), kwNone), kwNone);
}

TEST(KeywordTable, MetaKeywordOfCoversEveryMetaId) {
    // The table is indexed by meta id, so a new meta id needs an entry at its own position. An
    // entry may be kwNone, but nothing outside the keyword range.
    ASSERT_EQ(std::size(metaKeywordOf), 58u);
    for (int id = 0; id < metaIdCount; ++id) {
        int kw = metaKeywordOf[id];
        EXPECT_TRUE(kw == kwNone || (kw >= 0 && kw < kwNone)) << id;
        EXPECT_EQ(leadingKeywordOf(TLDMetaID(id)), kw);
    }
    // Relies on these ids being contiguous. Their lines all start with the same first word, and
    // the word after it tells them apart.
    for (int id = metaUnknownZarvo; id <= metaGroupObj; ++id)
        EXPECT_EQ(metaKeywordOf[id], kwZarvo) << id;
    // With 58 entries the valid ids are 0 to 57, so -1 and 58 test the bounds check just outside
    // both ends.
    EXPECT_EQ(leadingKeywordOf(TLDMetaID(-1)), kwNone);
    EXPECT_EQ(leadingKeywordOf(TLDMetaID(58)), kwNone);
}

TEST(KeywordTable, RolesCoverExactlyTheKeywordsThatLeadMetas) {
    // First words that select nothing, and the two prefixes the parser handles itself.
    std::set<int> leadsNothing = {kwUnknown, kwLDraw, kwBgt, kwGlossMap, kwTexMapOnly, kwZarvo, kwStore,
                                  kwRetrieve, kwShortcut};
    // The three loops take whole id ranges, so a keyword inserted between two of these bounds
    // counts as leading nothing without any edit here.
    for (int id = kwCertify; id <= kwInvertNext; ++id)
        leadsNothing.insert(id);
    for (int id = kwCode; id <= kwMaterial; ++id)
        leadsNothing.insert(id);
    for (int id = kwMarker; id <= kwGroupObj; ++id)
        leadsNothing.insert(id);
    // Keywords that may follow the ZARVO prefix. The two ranges overlap leadsNothing where a word
    // has a meaning only after that prefix.
    std::set<int> own;
    for (int id = kwMarker; id <= kwScript; ++id)
        own.insert(id);
    for (int id = kwSpringPoint; id <= kwGroupObj; ++id)
        own.insert(id);

    // The key is the pair, because one keyword may have a role as first word and another after the
    // prefix; only the same pair twice is an error.
    std::set<std::pair<int, bool>> seen;
    for (int i = 0; i < metaRoleCount; ++i) {
        const TLDMetaRole& role = metaRoles[i];
        EXPECT_TRUE(seen.insert({role.keywordId, role.ownMeta}).second) << "duplicate role " << role.keywordId;
        EXPECT_GE(role.metaId, 0);
        EXPECT_LT(role.metaId, metaIdCount);
        EXPECT_GE(role.lineKind, 0);
        EXPECT_LE(role.lineKind, 55);
        if (role.ownMeta) {
            EXPECT_TRUE(own.count(role.keywordId)) << role.keywordId;
            EXPECT_EQ(leadingKeywordOf(role.metaId), kwZarvo);
        } else {
            EXPECT_FALSE(leadsNothing.count(role.keywordId)) << role.keywordId;
            // The meta kind's leading keyword leads that same kind.
            const TLDMetaRole* lead = findMetaRole(leadingKeywordOf(role.metaId), false);
            // Has to stop the test on null, since the next line reads through the pointer.
            ASSERT_NE(lead, nullptr) << role.keywordId;
            EXPECT_EQ(lead->metaId, role.metaId) << role.keywordId;
        }
    }
    // The loop above proves that no role is wrong; this one proves that none is missing. A keyword
    // without a role has to be listed in leadsNothing, and one listed there must not have a role.
    for (int id = 0; id < kwNone; ++id) {
        EXPECT_EQ(findMetaRole(TLDKeywordId(id), false) != nullptr, !leadsNothing.count(id)) << id;
        EXPECT_EQ(findMetaRole(TLDKeywordId(id), true) != nullptr, own.count(id) == 1) << id;
    }
}

// Keys and captions are parallel arrays that share an index, so an entry added to one list alone
// would shift or cut off the other.
TEST(KeywordTable, VocabularyCountsAndLookups) {
    struct Table {
        const char* name;
        size_t size;
        size_t expected;
    } tables[] = {
        {"ldPartTypeNames", std::size(ldPartTypeNames), 15},
        {"ldPartTypeQualifierNames", std::size(ldPartTypeQualifierNames), 3},
        {"fileTypeCaptions", std::size(fileTypeCaptions), 13},
        {"bfcCertifyCaptions", std::size(bfcCertifyCaptions), 4},
        {"colorFinishNames", std::size(colorFinishNames), 7},
        {"rotStepKindKeys", std::size(rotStepKindKeys), std::size(stepKindCaptions)},
        {"axisKeys", std::size(axisKeys), std::size(axisCaptions)},
        {"cleanupModeKeys", std::size(cleanupModeKeys), std::size(cleanupModeCaptions)},
        {"colorGroupKeys", std::size(colorGroupKeys), 12},
        {"libNodeKindKeys", std::size(libNodeKindKeys), 9},
        {"transparencyMethodKeys", std::size(transparencyMethodKeys), std::size(transparencyMethodCaptions)},
        {"edgeDrawModeKeys", std::size(edgeDrawModeKeys), std::size(edgeDrawModeCaptions)},
        {"antiAliasKeys", std::size(antiAliasKeys), std::size(antiAliasCaptions)},
        {"conEdgeMethodKeys", std::size(conEdgeMethodKeys), std::size(conEdgeMethodCaptions)},
        {"selectionIndicationKeys", std::size(selectionIndicationKeys), std::size(selectionIndicationCaptions)},
        {"vertexProcessingKeys", std::size(vertexProcessingKeys), std::size(vertexProcessingCaptions)},
        {"snapGenderKeys", std::size(snapGenderKeys), std::size(snapGenderCaptions)},
        {"cylSectionKindKeys", std::size(cylSectionKindKeys), std::size(cylSectionKindCaptions)},
        {"snapCapsKeys", std::size(snapCapsKeys), std::size(snapCapsCaptions)},
        {"snapScaleKeys", std::size(snapScaleKeys), std::size(snapScaleCaptions)},
        {"snapMirrorKeys", std::size(snapMirrorKeys), std::size(snapMirrorCaptions)},
        {"boundingShapeKeys", std::size(boundingShapeKeys), std::size(boundingShapeCaptions)},
        {"snapMatchKeys", std::size(snapMatchKeys), std::size(snapMatchCaptions)},
        {"snapPlacementKeys", std::size(snapPlacementKeys), std::size(snapPlacementCaptions)},
        {"sourceTextFormatKeys", std::size(sourceTextFormatKeys), std::size(sourceTextFormatCaptions)},
    };
    for (const Table& t : tables)
        EXPECT_EQ(t.size, t.expected) << t.name;

    // The third argument is the answer for an empty word and the fourth makes the search ignore
    // case. Thus "abs" finds index 1 with true, but with false gives 5, the table's length, so
    // callers must test for that value before indexing.
    EXPECT_EQ(findInTable(TString("Cross-reference"), ldPartTypeNames, 0, false), 14);
    EXPECT_EQ(findInTable(TString("abs"), rotStepKindKeys, 0, true), 1);
    EXPECT_EQ(findInTable(TString("abs"), rotStepKindKeys, 0, false), 5);  // not in the table: its size
    EXPECT_EQ(findInTable(TString(), rotStepKindKeys, -1, true), -1);
    EXPECT_EQ(findInTable(TString("cyl"), boundingShapeKeys, 0, false), 3);
    EXPECT_STREQ(fileTypeCaptions[12], "LDraw.org %s (ABSOLETE)");
}

}  // namespace
