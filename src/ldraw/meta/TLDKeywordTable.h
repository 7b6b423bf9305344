#pragma once

// The meta keyword table: every type-0 line is classified by looking its first
// word (and, after "!ZARVO", its second word) up here. Meta classes look their
// sub-keywords up in the same table and write their keywords back by id.

#include <cstddef>
#include <iterator>
#include <string_view>

#include "ldraw/model/TLDLineKinds.h"

class TString;

enum TLDKeywordId : int {
    kwUnknown = 0,
    kwLDraw = 1,
    kwLDrawOrg = 2,
    kwLDrawOrgBang = 3,
    kwLDrawOrgUnderscore = 4,
    kwOfficial = 5,
    kwUnofficial = 6,
    kwUnOfficialDash = 7,
    kwCategory = 8,
    kwKeywords = 9,
    kwLicense = 10,
    kwHelp = 11,
    kwCmdLine = 12,
    kwHistory = 13,
    kwFile = 14,
    kwNoFile = 15,
    kwStep = 16,
    kwPrint = 17,
    kwWrite = 18,
    kwPause = 19,
    kwClear = 20,
    kwSave = 21,
    kwGroup = 22,
    kwBfc = 23,
    kwCertify = 24,
    kwNoCertify = 25,
    kwCw = 26,
    kwCcw = 27,
    kwClip = 28,
    kwNoClip = 29,
    kwInvertNext = 30,
    kwNameOld = 31,
    kwName = 32,
    kwAuthorOld = 33,
    kwAuthor = 34,
    kwColour = 35,
    kwCode = 36,
    kwValue = 37,
    kwEdge = 38,
    kwAlpha = 39,
    kwLuminance = 40,
    kwChrome = 41,
    kwPearlescent = 42,
    kwRubber = 43,
    kwMatteMetallic = 44,
    kwMetal = 45,
    kwMaterial = 46,
    kwMLCad = 47,
    kwBgt = 48,
    kwTexMap = 49,
    kwGlossMap = 50,
    kwTexMapOnly = 51,
    kwZarvo = 52,
    kwMarker = 53,
    kwContent = 54,
    kwSnapClear = 55,
    kwSnapCyl = 56,
    kwSnapClp = 57,
    kwSnapSph = 58,
    kwSnapFgr = 59,
    kwSnapGen = 60,
    kwSnapIncl = 61,
    kwGenerated = 62,
    kwMirrorInfo = 63,
    kwHints = 64,
    kwPathPoint = 65,
    kwPathSkin = 66,
    kwPathCap = 67,
    kwPathAnchor = 68,
    kwPathLength = 69,
    kwScript = 70,
    kwPrimitive = 71,
    kwPart = 72,
    kwModel = 73,
    kwSpringPoint = 74,
    kwSpringSection = 75,
    kwSpringCap = 76,
    kwSpringAnchor = 77,
    kwGroupDef = 78,
    kwGroupNxt = 79,
    kwGroupObj = 80,
    kwRotStep = 81,
    kwBufExchg = 82,
    kwStore = 83,
    kwRetrieve = 84,
    kwSynth = 85,
    kwLPub = 86,
    kwShortcut = 87,
    kwNone = 88 // table size: "no keyword"
};

inline constexpr const char* TLDKeywordTable[] = {
    "UNKNOWN", "LDRAW", "LDRAWORG", "!LDRAW_ORG", "LDRAW_ORG", "OFFICIAL", "UNOFFICIAL", "UN-OFFICIAL",
    "!CATEGORY", "!KEYWORDS", "!LICENSE", "!HELP", "!CMDLINE", "!HISTORY", "FILE", "NOFILE",
    "STEP", "PRINT", "WRITE", "PAUSE", "CLEAR", "SAVE", "GROUP", "BFC",
    "CERTIFY", "NOCERTIFY", "CW", "CCW", "CLIP", "NOCLIP", "INVERTNEXT", "NAME",
    "Name:", "AUTHOR", "Author:", "!COLOUR", "CODE", "VALUE", "EDGE", "ALPHA",
    "LUMINANCE", "CHROME", "PEARLESCENT", "RUBBER", "MATTEMETALLIC", "METAL", "MATERIAL", "MLCAD",
    "BGT", "!TEXMAP", "GLOSSMAP", "!:", "!ZARVO", "MARKER", "CONTENT", "SNAP_CLEAR",
    "SNAP_CYL", "SNAP_CLP", "SNAP_SPH", "SNAP_FGR", "SNAP_GEN", "SNAP_INCL", "GENERATED", "MIRROR_INFO",
    "HINTS", "PATH_POINT", "PATH_SKIN", "PATH_CAP", "PATH_ANCHOR", "PATH_LENGTH", "SCRIPT", "PRIMITIVE",
    "PART", "MODEL", "SPRING_POINT", "SPRING_SECTION", "SPRING_CAP", "SPRING_ANCHOR", "GROUP_DEF", "GROUP_NXT",
    "GROUP_OBJ", "ROTSTEP", "BUFEXCHG", "STORE", "RETRIEVE", "SYNTH", "LPUB", "SHORTCUT",
};
static_assert(std::size(TLDKeywordTable) == kwNone, "keyword table and ids out of step");

// Meta kinds: the metaID every meta line carries.
enum TLDMetaID : int {
    metaUnknown = 0,
    metaComment = 1,
    metaStep = 2,
    metaBufExchg = 3,
    metaPrint = 4,
    metaWrite = 5,
    metaClear = 6,
    metaPause = 7,
    metaSave = 8,
    metaFileType = 9,
    metaName = 10,
    metaAuthor = 11,
    metaCmdLine = 12,
    metaLicense = 13,
    metaCategory = 14,
    metaHistory = 15,
    metaHelp = 16,
    metaKeywords = 17,
    metaTexMap = 18,
    metaFile = 19,
    metaNoFile = 20,
    metaBfcCertify = 21,
    metaBfcClip = 22,
    metaBfcWinding = 23,
    metaBfcInvertNext = 24,
    metaColourDef = 25,
    metaUnknownZarvo = 26,
    metaShadowOffset = 27,
    metaContent = 28,
    metaSnapClear = 29,
    metaSnapCyl = 30,
    metaSnapClip = 31,
    // 32 not assigned
    metaSnapFgr = 33,
    metaSnapGen = 34,
    metaSnapIncl = 35,
    metaGenerated = 36,
    metaMarker = 37,
    metaMirrorInfo = 38,
    metaHints = 39,
    metaPathPoint = 40,
    metaPathSkin = 41,
    metaPathCap = 42,
    metaPathAnchor = 43,
    metaPathLength = 44,
    metaSpringPoint = 45,
    metaSpringSection = 46,
    metaSpringCap = 47,
    metaSpringAnchor = 48,
    metaScript = 49,
    metaGroupDef = 50,
    metaGroupNxt = 51,
    metaGroupObj = 52,
    metaMLCad = 53,
    metaMLCadGroup = 54,
    metaMLCadBgt = 55,
    metaLSynth = 56,
    metaLPub = 57,
    metaIdCount = 58
};

// Leading keyword of every meta kind, indexed by metaID.
inline constexpr TLDKeywordId metaKeywordOf[] = {
    kwNone, kwNone, kwStep, kwBufExchg, kwPrint, kwWrite, kwClear, kwPause,       // 0..7
    kwSave, kwLDrawOrg, kwName, kwAuthor, kwCmdLine, kwLicense, kwCategory, kwHistory, // 8..15
    kwHelp, kwKeywords, kwTexMap, kwFile, kwNoFile, kwBfc, kwBfc, kwBfc,           // 16..23
    kwBfc, kwColour,                                                               // 24..25
    kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, // 26..34
    kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, // 35..43
    kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, kwZarvo, // 44..52
    kwMLCad, kwGroup, kwMLCad, kwSynth, kwLPub                                     // 53..57
};
static_assert(std::size(metaKeywordOf) == metaIdCount, "metaKeywordOf must cover every metaID");

// What the lines of a meta kind answer as their line kind and description when every line of
// the kind answers the same (description null: the kind's class answers for itself), and the
// keyword of a "!ZARVO" meta behind "!ZARVO" (kwNone: another meta, or the unknown one).
struct TLDMetaKindFacts {
    TLDLineKind lineKind;
    const char* description;
    TLDKeywordId zarvoKeyword = kwNone;
};

// The facts of every meta kind, indexed by metaID.
inline constexpr TLDMetaKindFacts metaKindFacts[] = {
    {lkNone, nullptr},  // metaUnknown
    {lkComment, nullptr},  // metaComment
    {lkNone, nullptr},  // metaStep
    {lkNone, nullptr},  // metaBufExchg
    {lkPrint, "Print meta."},  // metaPrint
    {lkWrite, "Write meta."},  // metaWrite
    {lkClear, "Clear meta."},  // metaClear
    {lkPause, "Pause meta."},  // metaPause
    {lkSave, "Save meta."},  // metaSave
    {lkFileType, "LDraw.org file type meta."},  // metaFileType
    {lkName, "(sub)file name meta."},  // metaName
    {lkAuthor, "Author meta."},  // metaAuthor
    {lkCommand, "Command meta."},  // metaCmdLine
    {lkLicense, "License meta."},  // metaLicense
    {lkCategory, "Category meta."},  // metaCategory
    {lkHistory, "History comment meta."},  // metaHistory
    {lkHelp, "Help comment meta."},  // metaHelp
    {lkKeywords, "Keywords meta."},  // metaKeywords
    {lkTexMap, "Texture map meta."},  // metaTexMap
    {lkNone, nullptr},  // metaFile
    {lkNone, nullptr},  // metaNoFile
    {lkNone, nullptr},  // metaBfcCertify
    {lkNone, nullptr},  // metaBfcClip
    {lkNone, nullptr},  // metaBfcWinding
    {lkNone, nullptr},  // metaBfcInvertNext
    {lkColorDef, "Color definition meta."},  // metaColourDef
    {lkUnknownZarvoMeta, "Unknown Zarvo meta."},  // metaUnknownZarvo
    {lkNone, nullptr},  // metaShadowOffset
    {lkNone, "Zarvo content meta.", kwContent},  // metaContent
    {lkSnapClear, "Zarvo clear snap info meta.", kwSnapClear},  // metaSnapClear
    {lkSnapCyl, "Zarvo cylindrical snap info meta.", kwSnapCyl},  // metaSnapCyl
    {lkSnapClp, "Zarvo clip snap info meta.", kwSnapClp},  // metaSnapClip
    {lkNone, nullptr},  // 32, not assigned
    {lkSnapFgr, "Zarvo fingers snap info meta.", kwSnapFgr},  // metaSnapFgr
    {lkSnapGen, "Zarvo generic shape snap info meta.", kwSnapGen},  // metaSnapGen
    {lkSnapIncl, nullptr, kwSnapIncl},  // metaSnapIncl
    {lkNone, "Zarvo generated meta.", kwGenerated},  // metaGenerated
    {lkNone, nullptr, kwMarker},  // metaMarker
    {lkMirrorInfo, "Zarvo part mirror info meta.", kwMirrorInfo},  // metaMirrorInfo
    {lkHints, "Zarvo hints meta.", kwHints},  // metaHints
    {lkNone, nullptr, kwPathPoint},  // metaPathPoint
    {lkPathSkin, "Path skin meta.", kwPathSkin},  // metaPathSkin
    {lkSubFile, "Path cap meta.", kwPathCap},  // metaPathCap
    {lkPathAnchor, "Path anchor meta.", kwPathAnchor},  // metaPathAnchor
    {lkPathLength, "Path length meta.", kwPathLength},  // metaPathLength
    {lkSpringPoint, "Spring point meta.", kwSpringPoint},  // metaSpringPoint
    {lkSpringSection, "Spring section meta.", kwSpringSection},  // metaSpringSection
    {lkSubFile, "Spring cap meta.", kwSpringCap},  // metaSpringCap
    {lkSpringAnchor, "Spring anchor meta.", kwSpringAnchor},  // metaSpringAnchor
    {lkScript, "Zarvo script meta.", kwScript},  // metaScript
    {lkNone, nullptr, kwGroupDef},  // metaGroupDef
    {lkNone, nullptr, kwGroupNxt},  // metaGroupNxt
    {lkNone, nullptr, kwGroupObj},  // metaGroupObj
    {lkUnknownMLCadMeta, "Unknown MLCad meta."},  // metaMLCad
    {lkMLCadGroup, "MLCad group meta."},  // metaMLCadGroup
    {lkNone, nullptr},  // metaMLCadBgt
    {lkUnknownLSynthMeta, "Unknown LSynth meta."},  // metaLSynth
    {lkUnknownLPubMeta, "Unknown LPub meta."},  // metaLPub
};
static_assert(std::size(metaKindFacts) == metaIdCount, "metaKindFacts must cover every metaID");

// Looks a token up in a table of ASCII texts: ifEmpty for an empty token, the
// first entry of equal length and equal units (ASCII letters folded when asked),
// else count.
int findInTable(std::u16string_view token, const char* const* table, int count, int ifEmpty, bool ignoreCase);
int findInTable(const TString& token, const char* const* table, int count, int ifEmpty, bool ignoreCase);

template <std::size_t N>
int findInTable(const TString& token, const char* const (&table)[N], int ifEmpty, bool ignoreCase) {
    return findInTable(token, table, int(N), ifEmpty, ignoreCase);
}

// Keyword id of a word, ignoring ASCII case; ifEmpty for an empty word, kwNone when unknown.
TLDKeywordId findKeyword(std::u16string_view word, TLDKeywordId ifEmpty = kwUnknown);
TLDKeywordId findKeyword(const TString& word, TLDKeywordId ifEmpty = kwUnknown);

// Text of a keyword id; empty for kwNone or an id outside the table.
TString keywordText(TLDKeywordId id);

// Leading keyword id of a metaID; kwNone outside 0..57.
TLDKeywordId leadingKeywordOf(TLDMetaID metaId);

// "0" followed by a blank and the keyword of every id that is not kwNone, then,
// when tail is not empty, a blank and tail.
TString buildKeywordText(const TLDKeywordId* ids, int count, const TString& tail);
// One keyword and the tail.
inline TString buildKeywordText(TLDKeywordId id, const TString& tail) { return buildKeywordText(&id, 1, tail); }
