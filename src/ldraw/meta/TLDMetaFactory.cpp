/*
 * Chooses and constructs the class for a meta line, from its keyword when a line is read or from a
 * line kind when a new one is made. Keywords directly behind "0" and those behind "!ZARVO" go
 * through separate functions, each of which tries its specific classes first and then falls back
 * on metaRoles for a generic line. The two differ at the end: an unrecognised first word gives
 * null, an unrecognised "!ZARVO" word still gives a line object. The caller owns every object
 * returned.
 */
#include "ldraw/meta/TLDMetaFactory.h"

#include "ldraw/meta/TBufExchgMetaLine.h"
#include "ldraw/meta/TCmdLineMetaLine.h"
#include "ldraw/meta/TColorDefMetaLine.h"
#include "ldraw/meta/TContentMetaLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/meta/TSpringMetas.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDGenericMetaLine.h"
#include "ldraw/meta/TLDHintsMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/meta/TLDLSynthMetaLine.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"
#include "ldraw/meta/TOtherEditorMetaLine.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "ldraw/meta/TZarvoMetaLine.h"

// Each row gives a keyword, whether it stands behind "!ZARVO", its meta kind and its line kind.
// The keyword and the flag together form the key, and the first match wins, so a pair should
// appear once. Several keywords may share a meta kind, as the six file type words do. A row with
// lkNone gives no line kind of its own; BFC is one, since its kind depends on the words that
// follow.
const TLDMetaRole metaRoles[] = {
    // first word behind "0"
    {kwLDrawOrg, false, metaFileType, lkFileType},
    {kwLDrawOrgBang, false, metaFileType, lkFileType},
    {kwLDrawOrgUnderscore, false, metaFileType, lkFileType},
    {kwOfficial, false, metaFileType, lkFileType},
    {kwUnofficial, false, metaFileType, lkFileType},
    {kwUnOfficialDash, false, metaFileType, lkFileType},
    {kwCategory, false, metaCategory, lkCategory},
    {kwKeywords, false, metaKeywords, lkKeywords},
    {kwLicense, false, metaLicense, lkLicense},
    {kwHelp, false, metaHelp, lkHelp},
    {kwCmdLine, false, metaCmdLine, lkCommand},
    {kwHistory, false, metaHistory, lkHistory},
    {kwFile, false, metaFile, lkNone},
    {kwNoFile, false, metaNoFile, lkNone},
    {kwStep, false, metaStep, lkStep},
    {kwPrint, false, metaPrint, lkPrint},
    {kwWrite, false, metaWrite, lkWrite},
    {kwPause, false, metaPause, lkPause},
    {kwClear, false, metaClear, lkClear},
    {kwSave, false, metaSave, lkSave},
    {kwGroup, false, metaMLCadGroup, lkMLCadGroup},
    {kwBfc, false, metaBfcCertify, lkNone},
    {kwNameOld, false, metaName, lkName},
    {kwName, false, metaName, lkName},
    {kwAuthorOld, false, metaAuthor, lkAuthor},
    {kwAuthor, false, metaAuthor, lkAuthor},
    {kwColour, false, metaColourDef, lkColorDef},
    {kwMLCad, false, metaMLCad, lkUnknownMLCadMeta},
    {kwTexMap, false, metaTexMap, lkTexMap},
    {kwRotStep, false, metaStep, lkRotStep},
    {kwBufExchg, false, metaBufExchg, lkNone},
    {kwSynth, false, metaLSynth, lkUnknownLSynthMeta},
    {kwLPub, false, metaLPub, lkUnknownLPubMeta},
    // behind "!ZARVO"
    {kwMarker, true, metaMarker, lkNone},
    {kwContent, true, metaContent, lkNone},
    {kwSnapClear, true, metaSnapClear, lkSnapClear},
    {kwSnapCyl, true, metaSnapCyl, lkSnapCyl},
    {kwSnapClp, true, metaSnapClip, lkSnapClp},
    {kwSnapSph, true, metaSnapGen, lkSnapGen},
    {kwSnapFgr, true, metaSnapFgr, lkSnapFgr},
    {kwSnapGen, true, metaSnapGen, lkSnapGen},
    {kwSnapIncl, true, metaSnapIncl, lkSnapIncl},
    {kwGenerated, true, metaGenerated, lkNone},
    {kwMirrorInfo, true, metaMirrorInfo, lkMirrorInfo},
    {kwHints, true, metaHints, lkHints},
    {kwPathPoint, true, metaPathPoint, lkNone},
    {kwPathSkin, true, metaPathSkin, lkPathSkin},
    {kwPathCap, true, metaPathCap, lkSubFile},
    {kwPathAnchor, true, metaPathAnchor, lkPathAnchor},
    {kwPathLength, true, metaPathLength, lkPathLength},
    {kwScript, true, metaScript, lkScript},
    {kwSpringPoint, true, metaSpringPoint, lkSpringPoint},
    {kwSpringSection, true, metaSpringSection, lkSpringSection},
    {kwSpringCap, true, metaSpringCap, lkSubFile},
    {kwSpringAnchor, true, metaSpringAnchor, lkSpringAnchor},
    {kwGroupDef, true, metaGroupDef, lkNone},
    {kwGroupNxt, true, metaGroupNxt, lkNone},
    {kwGroupObj, true, metaGroupObj, lkNone},
};
// Taken from the array itself, so adding a row needs no second edit.
const int metaRoleCount = int(std::size(metaRoles));

// Returns a pointer into the static table, which the caller must not free, or null when no row has
// both the keyword and the flag. For example, kwMarker with ownMeta false finds nothing, because
// MARKER has a row only behind "!ZARVO".
const TLDMetaRole* findMetaRole(TLDKeywordId keywordId, bool ownMeta) {
    for (const TLDMetaRole& role : metaRoles)
        if (role.keywordId == keywordId && role.ownMeta == ownMeta)
            return &role;
    return nullptr;
}

// Handles the first word behind "0". The keyword "!ZARVO" itself has neither a case nor a row here
// and gives null, so the caller has to look up the second word and call newZarvoMetaLine for it.
std::unique_ptr<TLDMetaLineBase> newMetaLineForKeyword(TLDKeywordId keywordId, TLDFile* file, const TString& text,
                                                       TLDSubFile* subFile) {
    switch (keywordId) {
    case kwLicense: return std::make_unique<TLDLicenseMetaLine>(file, text, subFile);
    case kwHelp: return std::make_unique<TLDHelpMetaLine>(file, text, subFile);
    // FILE and NOFILE share one class, and the last argument is the only thing here that tells
    // them apart: false for FILE, true for NOFILE.
    case kwFile: return std::make_unique<TLDMPDMetaLine>(file, text, subFile, false);
    case kwNoFile: return std::make_unique<TLDMPDMetaLine>(file, text, subFile, true);
    case kwPrint: return std::make_unique<TLDPrintMetaLine>(file, text, subFile);
    case kwWrite: return std::make_unique<TLDWriteMetaLine>(file, text, subFile);
    case kwPause: return std::make_unique<TLDPauseMetaLine>(file, text, subFile);
    case kwClear: return std::make_unique<TClearMetaLine>(file, text, subFile);
    case kwSave: return std::make_unique<TLDSaveMetaLine>(file, text, subFile);
    // The flag records which spelling was read: false for "NAME", true for "Name:". Lookup ignores
    // case, so "name:" also arrives as kwName; it is the colon that separates the two. The author
    // lines below follow the same pattern.
    case kwNameOld: return std::make_unique<TLDNameMetaLine>(file, text, subFile, false);
    case kwName: return std::make_unique<TLDNameMetaLine>(file, text, subFile, true);
    case kwBfc: return std::make_unique<TLDBFCMetaLine>(file, text, subFile);
    // STEP and ROTSTEP share a class and a meta kind, so the flag carries the difference; swapping
    // it would turn a plain step into a rotation step.
    case kwStep: return std::make_unique<TLDStepMetaLine>(file, text, subFile, false);
    case kwRotStep: return std::make_unique<TLDStepMetaLine>(file, text, subFile, true);
    case kwCmdLine: return std::make_unique<TCmdLineMetaLine>(file, text, subFile);
    case kwColour: return std::make_unique<TColorDefMetaLine>(file, text, subFile);
    case kwAuthorOld: return std::make_unique<TLDAuthorMetaLine>(file, text, subFile, false);
    case kwAuthor: return std::make_unique<TLDAuthorMetaLine>(file, text, subFile, true);
    case kwHistory: return std::make_unique<TLDHistoryMetaLine>(file, text, subFile);
    case kwBufExchg: return std::make_unique<TBufExchgMetaLine>(file, text, subFile);
    case kwSynth: return std::make_unique<TLDLSynthMetaLine>(file, text, subFile);
    case kwCategory: return std::make_unique<TCategoryMetaLine>(file, text, subFile);
    case kwTexMap: return std::make_unique<TLDTexMapMetaLine>(file, text, subFile);
    case kwKeywords: return std::make_unique<TLDKeywordsMetaLine>(file, text, subFile);
    // Six spellings lead to one class. The keyword id is handed on because the class alone would
    // not show which was read: "0 UNOFFICIAL" passes kwUnofficial, "0 !LDRAW_ORG" passes
    // kwLDrawOrgBang.
    case kwLDrawOrg:
    case kwLDrawOrgBang:
    case kwLDrawOrgUnderscore:
    case kwOfficial:
    case kwUnofficial:
    case kwUnOfficialDash: return std::make_unique<TLDFileTypeMetaLine>(file, text, subFile, keywordId);
    case kwLPub: return std::make_unique<TLDLPubMetaLine>(file, text, subFile);
    case kwMLCad: return std::make_unique<TMLEdMetaLine>(file, text, subFile);
    case kwGroup: return std::make_unique<TMLEdGroupMetaLine>(file, text, subFile);
    default: break;
    }
    // A keyword that has a row but no case above becomes a generic line, which carries the row's
    // meta kind and line kind and keeps its text as read. A new keyword can therefore start with a
    // table row alone and get a class later.
    if (const TLDMetaRole* role = findMetaRole(keywordId, false))
        return std::make_unique<TLDGenericMetaLine>(file, text, subFile, role->metaId, keywordId, false,
                                                    role->lineKind);
    // Null means that the word is no meta keyword in this position. That covers kwNone and
    // kwUnknown, and also words such as CONTENT that count only behind "!ZARVO", so the caller
    // needs its own handling for the line.
    return nullptr;
}

namespace {

// Covers the snap sub-keywords alone. Null here is no error: it tells newZarvoMetaLine to go on
// with its remaining fallbacks.
std::unique_ptr<TLDMetaLineBase> newSnapMetaLine(TLDKeywordId subKeywordId, TLDFile* file, const TString& text,
                                                 TLDSubFile* subFile) {
    switch (subKeywordId) {
    case kwSnapClear: return std::make_unique<TSnapClearMetaLine>(file, text, subFile);
    case kwSnapCyl: return std::make_unique<TSnapCylMetaLine>(file, text, subFile);
    case kwSnapClp: return std::make_unique<TSnapClipMetaLine>(file, text, subFile);
    case kwSnapFgr: return std::make_unique<TSnapFgrMetaLine>(file, text, subFile);
    case kwSnapGen: return std::make_unique<TSnapGenMetaLine>(file, text, subFile);
    // SNAP_SPH is held by the same class as SNAP_GEN, with an extra true to mark the sphere
    // keyword. Its row in metaRoles agrees, giving metaSnapGen and lkSnapGen, so code that tests
    // only the kind sees both alike.
    case kwSnapSph: return std::make_unique<TSnapGenMetaLine>(file, text, subFile, true);
    case kwSnapIncl: return std::make_unique<TSnapInclMetaLine>(file, text, subFile);
    default: return nullptr;
    }
}

}  // namespace

// Handles the word behind "!ZARVO" and, unlike newMetaLineForKeyword, never returns null. The
// order is specific class, snap class, generic line from the table, then the unknown line, and the
// first that fits wins.
std::unique_ptr<TLDMetaLineBase> newZarvoMetaLine(TLDKeywordId subKeywordId, TLDFile* file, const TString& text,
                                                  TLDSubFile* subFile) {
    switch (subKeywordId) {
    case kwScript: return std::make_unique<TScriptMetaLine>(file, text, subFile);
    // The settings carry the keys of their part kind behind those of every CONTENT meta.
    case kwContent: return std::make_unique<TSpringGenMetaLine>(file, text, subFile);
    case kwGenerated: return std::make_unique<TGeneratedMetaLine>(file, text, subFile);
    case kwPathPoint: return std::make_unique<TPathPointMetaLine>(file, text, subFile);
    case kwPathSkin: return std::make_unique<TZRVPathSkinMetaLine>(file, text, subFile);
    case kwPathCap: return std::make_unique<TPathCapMetaLine>(file, text, subFile);
    case kwPathAnchor: return std::make_unique<TPathAnchorMetaLine>(file, text, subFile);
    case kwPathLength: return std::make_unique<TPathLengthMetaLine>(file, text, subFile);
    case kwSpringPoint: return std::make_unique<TSpringPointMetaLine>(file, text, subFile);
    case kwSpringSection: return std::make_unique<TSpringSectionMetaLine>(file, text, subFile);
    case kwSpringCap: return std::make_unique<TSpringCapMetaLine>(file, text, subFile);
    case kwSpringAnchor: return std::make_unique<TSpringAnchorMetaLine>(file, text, subFile);
    case kwHints: return std::make_unique<TLDHintsMetaLine>(file, text, subFile);
    case kwMirrorInfo: return std::make_unique<TMirrorInfoMetaLine>(file, text, subFile);
    case kwMarker: return std::make_unique<TMarkerMetaLine>(file, text, subFile);
    case kwGroupDef: return std::make_unique<TGroupDefMetaLine>(file, text, subFile);
    case kwGroupNxt: return std::make_unique<TGroupNxtMetaLine>(file, text, subFile);
    case kwGroupObj: return std::make_unique<TGroupObjMetaLine>(file, text, subFile);
    default: break;
    }
    // The snap line is tested inside the condition, so a miss leaves nothing to clean up and a hit
    // passes its ownership straight to the caller.
    if (std::unique_ptr<TLDMetaLineBase> snap = newSnapMetaLine(subKeywordId, file, text, subFile))
        return snap;
    switch (subKeywordId) {
    default: break;
    }
    // The flag is true here, so only rows for words behind "!ZARVO" can match; a keyword's plain
    // meaning never leaks into this position.
    if (const TLDMetaRole* role = findMetaRole(subKeywordId, true))
        return std::make_unique<TLDGenericMetaLine>(file, text, subFile, role->metaId, subKeywordId, true,
                                                    role->lineKind);
    // Reached by unknown words and by known ones in the wrong place. "0 !ZARVO STEP" finds kwStep,
    // but its only row has ownMeta false, so the line ends up here.
    return std::make_unique<TUnknownZarvoMetaLine>(file, text, subFile);
}

// Makes a line for insertion, starting from a line kind and not from text. Each line gets empty
// text and nothing is parsed here, so what a kind needs beyond its class has to be passed as an
// argument or set on the object before it is returned.
std::unique_ptr<TLDLineBase> newMetaLineOfKind(TLDLineKind lineKind, TLDFile* file, TLDSubFile* subFile) {
    const TString empty;
    switch (lineKind) {
    case lkComment: return std::make_unique<TCommentMetaLine>(file, empty, subFile);
    // The four BFC kinds share one class and one keyword, so the kind itself is passed on;
    // constructing the class with empty text would lose which of them was asked for.
    case lkBFCCertify:
    case lkBFCWinding:
    case lkBFCClip:
    case lkBFCInvert: return TLDBFCMetaLine::newOfKind(lineKind, file, subFile);
    // Step and rotation step also share a class, so the kind goes along here as well.
    case lkStep:
    case lkRotStep: return TLDStepMetaLine::newOfKind(lineKind, file, subFile);
    case lkCommand: return std::make_unique<TCmdLineMetaLine>(file, empty, subFile);
    case lkScript: return std::make_unique<TScriptMetaLine>(file, empty, subFile);
    // A line kind does not say which spelling is wanted, so new name lines take the flag that
    // reading uses for "Name:". New author lines likewise take the one for "Author:".
    case lkName: return std::make_unique<TLDNameMetaLine>(file, empty, subFile, true);
    case lkLicense: return std::make_unique<TLDLicenseMetaLine>(file, empty, subFile);
    case lkPrint: return std::make_unique<TLDPrintMetaLine>(file, empty, subFile);
    case lkWrite: return std::make_unique<TLDWriteMetaLine>(file, empty, subFile);
    case lkPause: return std::make_unique<TLDPauseMetaLine>(file, empty, subFile);
    case lkSave: return std::make_unique<TLDSaveMetaLine>(file, empty, subFile);
    case lkClear: return std::make_unique<TClearMetaLine>(file, empty, subFile);
    case lkHelp: return std::make_unique<TLDHelpMetaLine>(file, empty, subFile);
    case lkColorDef: return std::make_unique<TColorDefMetaLine>(file, empty, subFile);
    case lkAuthor: return std::make_unique<TLDAuthorMetaLine>(file, empty, subFile, true);
    case lkHistory: return std::make_unique<TLDHistoryMetaLine>(file, empty, subFile);
    // Saving and loading a buffer are two line kinds of one meta, so the class receives the kind
    // to tell them apart.
    case lkBufExChgSave:
    case lkBufExChgLoad: return TBufExchgMetaLine::newOfKind(lineKind, file, subFile);
    case lkHints: return std::make_unique<TLDHintsMetaLine>(file, empty, subFile);
    case lkCategory: return std::make_unique<TCategoryMetaLine>(file, empty, subFile);
    case lkTexMap: return std::make_unique<TLDTexMapMetaLine>(file, empty, subFile);
    case lkKeywords: return std::make_unique<TLDKeywordsMetaLine>(file, empty, subFile);
    // lkFileType stands for six keywords, so one has to be picked: new file type lines use
    // "!LDRAW_ORG".
    case lkFileType: return std::make_unique<TLDFileTypeMetaLine>(file, empty, subFile, kwLDrawOrgBang);
    case lkMLCadGroup: return std::make_unique<TMLEdGroupMetaLine>(file, empty, subFile);
    case lkMirrorInfo: return std::make_unique<TMirrorInfoMetaLine>(file, empty, subFile);
    case lkPathPointBezier:
    case lkPathPointCircle: {
        auto point = std::make_unique<TPathPointMetaLine>(file, empty, subFile);
        // Only the two kinds in the case labels get here, so anything other than circle is bezier.
        // The type must be set by hand because the constructor is not told the kind, and the
        // PATH_POINT row has lkNone.
        point->type = lineKind == lkPathPointCircle ? pptCircle : pptBezier;
        return point;
    }
    case lkPathAnchor: return std::make_unique<TPathAnchorMetaLine>(file, empty, subFile);
    case lkPathSkin: return std::make_unique<TZRVPathSkinMetaLine>(file, empty, subFile);
    case lkPathLength: return std::make_unique<TPathLengthMetaLine>(file, empty, subFile);
    case lkSpringPoint: return std::make_unique<TSpringPointMetaLine>(file, empty, subFile);
    case lkSpringSection: return std::make_unique<TSpringSectionMetaLine>(file, empty, subFile);
    case lkSpringAnchor: return std::make_unique<TSpringAnchorMetaLine>(file, empty, subFile);
    case lkSnapClear: return std::make_unique<TSnapClearMetaLine>(file, empty, subFile);
    case lkSnapCyl: return std::make_unique<TSnapCylMetaLine>(file, empty, subFile);
    case lkSnapClp: return std::make_unique<TSnapClipMetaLine>(file, empty, subFile);
    case lkSnapFgr: return std::make_unique<TSnapFgrMetaLine>(file, empty, subFile);
    // New lines of this kind are built without the sphere flag, so they are SNAP_GEN lines; a
    // SNAP_SPH line comes only from newZarvoMetaLine.
    case lkSnapGen: return std::make_unique<TSnapGenMetaLine>(file, empty, subFile);
    case lkSnapIncl: return std::make_unique<TSnapInclMetaLine>(file, empty, subFile);
    case lkMarkerTemp:
    case lkMarkerStat: {
        auto marker = std::make_unique<TMarkerMetaLine>(file, empty, subFile);
        // One marker class serves both kinds: lkMarkerTemp sets the flag, lkMarkerStat clears it.
        marker->isTemp = lineKind == lkMarkerTemp;
        return marker;
    }
    // Callers have to check for null, since not every kind can be made from its kind alone. Path
    // caps and spring caps, for instance, both have lkSubFile in metaRoles, which would not say
    // which one is meant. LSynth lines have no case either, in keeping with their newDefault,
    // which also returns null.
    default: return nullptr;
    }
}
