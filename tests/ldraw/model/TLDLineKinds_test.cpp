#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "foundation/TString.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineKinds.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"

TEST(TLDLineKinds, TablesAreCompleteAndUnique) {
    EXPECT_EQ(std::size(lineKindNames), 56u);
    std::set<std::string_view> keys(std::begin(lineKindNames), std::end(lineKindNames));
    EXPECT_EQ(keys.size(), 56u);
    EXPECT_EQ(lineKindNames[lkUnknownZarvoMeta], "unkownZarvoMeta");  // spelled "unkown" as stored
    EXPECT_EQ(lineKindNames[lkSpringAnchor], "springAnchor");

    EXPECT_EQ(lineKindOfName(TString("QUAD")), lkQuad);
    EXPECT_EQ(lineKindOfName(TString("unkownLPubMeta")), lkUnknownLPubMeta);
    EXPECT_EQ(lineKindOfName(TString("unknownLPubMeta")), lkCount);
    EXPECT_EQ(lineKindOfName(TString()), lkCount);

    // Tables of one enumeration have one entry per value.
    EXPECT_EQ(std::size(docKindKeys), std::size(docKindCaptions));
    EXPECT_EQ(std::size(docKindKeys), std::size(docKindHints));
    EXPECT_EQ(std::size(interactionModeKeys), std::size(interactionModeHints));
    EXPECT_EQ(std::size(interactionModeKeys), std::size(interactionModeLongCaptions));
    EXPECT_EQ(std::size(editPlaneKeys), std::size(editPlaneHints));
    EXPECT_EQ(std::size(animationButtonKeys), 14u);
    EXPECT_EQ(zoomModeCaptions[0], zoomModeKeys[0]);
    EXPECT_EQ(zoomModeCaptions[1], zoomModeKeys[1]);
}

namespace {

// The line categories a line of a kind may have: a kind of types 1 to 5 and the empty line
// has its own; every other kind is a meta. The caps of path and spring parts are metas that
// answer the reference kind.
bool categoryFits(TLDLineKind kind, TLDLineCategory category) {
    switch (kind) {
    case lkSubFile: return category == lcRef || category == lcMeta;
    case lkLine: return category == lcEdge;
    case lkTriangle: return category == lcTriangle;
    case lkQuad: return category == lcQuad;
    case lkConLine: return category == lcCondLine;
    case lkFiller: return category == lcFiller;
    default: return category == lcMeta;
    }
}

// Checks what a line made for a kind answers; true when it does.
::testing::AssertionResult answersKind(const TLDLineBase& line, TLDLineKind kind) {
    if (line.getLineKind() != kind)
        return ::testing::AssertionFailure() << "answers kind " << line.getLineKind();
    if (!categoryFits(kind, line.getCategory()))
        return ::testing::AssertionFailure() << "category " << line.getCategory();
    const std::string name(lineKindNames[kind]);
    if (lineKindOfName(TString(name.c_str())) != kind)
        return ::testing::AssertionFailure() << "name " << name << " does not map back";
    return ::testing::AssertionSuccess();
}

// Kinds decided by a line's content, with the text of one line of each.
struct KindText {
    TLDLineKind kind;
    const char* text;
};
const KindText kindTexts[] = {
    {lkNone, "0 !FOO bar"},
    {lkNone, "0 FILE a.ldr"},
    {lkSubFile, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat"},
    {lkLine, "2 24 0 0 0 1 0 0"},
    {lkTriangle, "3 16 0 0 0 1 0 0 0 1 0"},
    {lkQuad, "4 16 0 0 0 1 0 0 1 1 0 0 1 0"},
    {lkConLine, "5 24 0 0 0 1 0 0 0 1 0 0 -1 0"},
    {lkFiller, ""},
    {lkComment, "0 // note"},
    {lkComment, "0 old style"},
    {lkBufExChgSave, "0 BUFEXCHG A STORE"},
    {lkBufExChgLoad, "0 BUFEXCHG A RETRIEVE"},
    {lkBFCCertify, "0 BFC CERTIFY CCW"},
    {lkBFCWinding, "0 BFC CW"},
    {lkBFCClip, "0 BFC NOCLIP"},
    {lkBFCInvert, "0 BFC INVERTNEXT"},
    {lkStep, "0 STEP"},
    {lkRotStep, "0 ROTSTEP 0 90 0 ABS"},
    {lkRotStep, "0 ROTSTEP END"},
    {lkUnknownZarvoMeta, "0 !ZARVO NO_SUCH_META [a=1]"},
};

// Kinds that only a class deciding by its content answers; their keyword (PATH_POINT) makes
// lines of kind lkNone here.
const std::set<int> kindsOfContentClasses = {};

}  // namespace

TEST(TLDLineKinds, EveryKindThroughTheFactoriesAndTheRoleTable) {
    TLDFile file(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    std::set<int> covered;

    // The line factory: a line made for a kind answers that kind.
    for (int k = 0; k < lkCount; ++k) {
        const TLDLineKind kind = TLDLineKind(k);
        std::unique_ptr<TLDLineBase> line(newLDLine(kind, s));
        if (!line)
            continue;
        EXPECT_TRUE(answersKind(*line, kind)) << lineKindNames[k];
        EXPECT_EQ(line->getSubFile(), s) << lineKindNames[k];
        covered.insert(k);
    }

    // The parser, for the kinds decided by content.
    for (const KindText& c : kindTexts) {
        SCOPED_TRACE(c.text);
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(&file, s, TString(c.text), rest));
        line->parseLine(rest, nullptr);
        EXPECT_TRUE(answersKind(*line, c.kind));
        covered.insert(c.kind);
    }

    // The parser, for every keyword of the role table: the line is a meta of the role's
    // meta kind and answers its line kind.
    for (int i = 0; i < metaRoleCount; ++i) {
        const TLDMetaRole& role = metaRoles[i];
        if (role.lineKind == lkNone)
            continue;  // decided by content, above
        std::string text = role.ownMeta ? "0 !ZARVO " : "0 ";
        text += keywordText(role.keywordId).toUtf8();
        text += " PART";  // the old-style file type line needs exactly this word
        SCOPED_TRACE(text);
        TString rest;
        std::unique_ptr<TLDLineBase> line(parseLDLine(&file, s, TString(text.c_str()), rest));
        line->parseLine(rest, nullptr);
        EXPECT_EQ(line->getCategory(), lcMeta);
        EXPECT_EQ(line->getMetaID(), role.metaId);
        EXPECT_TRUE(answersKind(*line, role.lineKind));
        covered.insert(role.lineKind);
    }

    // Every kind is made somewhere, but for the kinds of classes that decide by content.
    for (int k = 0; k < lkCount; ++k)
        EXPECT_NE(covered.count(k) + kindsOfContentClasses.count(k), 0u) << lineKindNames[k] << " is never made";
    for (int k : kindsOfContentClasses)
        EXPECT_EQ(covered.count(k), 0u) << lineKindNames[k] << " is made: drop it from kindsOfContentClasses";
}
