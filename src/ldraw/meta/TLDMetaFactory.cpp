#include "ldraw/meta/TLDMetaFactory.h"

#include "ldraw/meta/TCmdLineMetaLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/meta/TLDGenericMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/meta/TZarvoMetaLine.h"

const TLDMetaRole metaRoles[] = {
    // first word behind "0"
    {kwLDrawOrg, false, metaFileType, 19},
    {kwLDrawOrgBang, false, metaFileType, 19},
    {kwLDrawOrgUnderscore, false, metaFileType, 19},
    {kwOfficial, false, metaFileType, 19},
    {kwUnofficial, false, metaFileType, 19},
    {kwUnOfficialDash, false, metaFileType, 19},
    {kwCategory, false, metaCategory, 31},
    {kwKeywords, false, metaKeywords, 30},
    {kwLicense, false, metaLicense, 20},
    {kwHelp, false, metaHelp, 28},
    {kwCmdLine, false, metaCmdLine, 27},
    {kwHistory, false, metaHistory, 21},
    {kwFile, false, metaFile, 0},
    {kwNoFile, false, metaNoFile, 0},
    {kwStep, false, metaStep, 13},
    {kwPrint, false, metaPrint, 22},
    {kwWrite, false, metaWrite, 23},
    {kwPause, false, metaPause, 24},
    {kwClear, false, metaClear, 26},
    {kwSave, false, metaSave, 25},
    {kwGroup, false, metaMLCadGroup, 29},
    {kwBfc, false, metaBfcCertify, 0},
    {kwNameOld, false, metaName, 17},
    {kwName, false, metaName, 17},
    {kwAuthorOld, false, metaAuthor, 18},
    {kwAuthor, false, metaAuthor, 18},
    {kwColour, false, metaColourDef, 12},
    {kwMLCad, false, metaMLCad, 33},
    {kwTexMap, false, metaTexMap, 32},
    {kwRotStep, false, metaStep, 14},
    {kwBufExchg, false, metaBufExchg, 0},
    {kwSynth, false, metaLSynth, 34},
    {kwLPub, false, metaLPub, 35},
    // behind "!ZARVO"
    {kwMarker, true, metaMarker, 0},
    {kwContent, true, metaContent, 0},
    {kwSnapClear, true, metaSnapClear, 38},
    {kwSnapCyl, true, metaSnapCyl, 39},
    {kwSnapClp, true, metaSnapClip, 40},
    {kwSnapSph, true, metaSnapGen, 42},
    {kwSnapFgr, true, metaSnapFgr, 41},
    {kwSnapGen, true, metaSnapGen, 42},
    {kwSnapIncl, true, metaSnapIncl, 43},
    {kwGenerated, true, metaGenerated, 0},
    {kwMirrorInfo, true, metaMirrorInfo, 44},
    {kwHints, true, metaHints, 45},
    {kwPathPoint, true, metaPathPoint, 0},
    {kwPathSkin, true, metaPathSkin, 51},
    {kwPathCap, true, metaPathCap, 1},
    {kwPathAnchor, true, metaPathAnchor, 48},
    {kwPathLength, true, metaPathLength, 52},
    {kwScript, true, metaScript, 37},
    {kwSpringPoint, true, metaSpringPoint, 53},
    {kwSpringSection, true, metaSpringSection, 54},
    {kwSpringCap, true, metaSpringCap, 1},
    {kwSpringAnchor, true, metaSpringAnchor, 55},
    {kwGroupDef, true, metaGroupDef, 0},
    {kwGroupNxt, true, metaGroupNxt, 0},
    {kwGroupObj, true, metaGroupObj, 0},
};
const int metaRoleCount = int(std::size(metaRoles));

const TLDMetaRole* findMetaRole(int keywordId, bool ownMeta) {
    for (const TLDMetaRole& role : metaRoles)
        if (role.keywordId == keywordId && role.ownMeta == ownMeta)
            return &role;
    return nullptr;
}

TLDMetaLineBase* newMetaLineForKeyword(int keywordId, TLDFile* file, const TString& text, TLDSubFile* subFile) {
    switch (keywordId) {
    case kwLicense: return new TLDLicenseMetaLine(file, text, subFile);
    case kwHelp: return new TLDHelpMetaLine(file, text, subFile);
    case kwFile: return new TLDMPDMetaLine(file, text, subFile, false);
    case kwNoFile: return new TLDMPDMetaLine(file, text, subFile, true);
    case kwPrint: return new TLDPrintMetaLine(file, text, subFile);
    case kwWrite: return new TLDWriteMetaLine(file, text, subFile);
    case kwPause: return new TLDPauseMetaLine(file, text, subFile);
    case kwClear: return new TClearMetaLine(file, text, subFile);
    case kwSave: return new TLDSaveMetaLine(file, text, subFile);
    case kwNameOld: return new TLDNameMetaLine(file, text, subFile, false);
    case kwName: return new TLDNameMetaLine(file, text, subFile, true);
    case kwBfc: return new TLDBFCMetaLine(file, text, subFile);
    case kwStep: return new TLDStepMetaLine(file, text, subFile, false);
    case kwRotStep: return new TLDStepMetaLine(file, text, subFile, true);
    case kwCmdLine: return new TCmdLineMetaLine(file, text, subFile);
    default: break;
    }
    if (const TLDMetaRole* role = findMetaRole(keywordId, false))
        return new TLDGenericMetaLine(file, text, subFile, role->metaId, keywordId, false, role->lineKind);
    return nullptr;
}

TLDMetaLineBase* newZarvoMetaLine(int subKeywordId, TLDFile* file, const TString& text, TLDSubFile* subFile) {
    if (subKeywordId == kwScript)
        return new TScriptMetaLine(file, text, subFile);
    if (const TLDMetaRole* role = findMetaRole(subKeywordId, true))
        return new TLDGenericMetaLine(file, text, subFile, role->metaId, subKeywordId, true, role->lineKind);
    return new TUnknownZarvoMetaLine(file, text, subFile);
}

TLDLineBase* newMetaLineOfKind(int lineKind, TLDFile* file, TLDSubFile* subFile) {
    const TString empty;
    switch (lineKind) {
    case 7: return new TCommentMetaLine(file, empty, subFile);
    case 8:
    case 9:
    case 10:
    case 11: return TLDBFCMetaLine::newOfKind(lineKind, file, subFile);
    case 13:
    case 14: return TLDStepMetaLine::newOfKind(lineKind, file, subFile);
    case 27: return new TCmdLineMetaLine(file, empty, subFile);
    case 37: return new TScriptMetaLine(file, empty, subFile);
    case 17: return new TLDNameMetaLine(file, empty, subFile, true);
    case 20: return new TLDLicenseMetaLine(file, empty, subFile);
    case 22: return new TLDPrintMetaLine(file, empty, subFile);
    case 23: return new TLDWriteMetaLine(file, empty, subFile);
    case 24: return new TLDPauseMetaLine(file, empty, subFile);
    case 25: return new TLDSaveMetaLine(file, empty, subFile);
    case 26: return new TClearMetaLine(file, empty, subFile);
    case 28: return new TLDHelpMetaLine(file, empty, subFile);
    default: return nullptr;
    }
}
