// The manager's groups of the main configuration: the "LDraw" keys, the configured locations,
// the colour definition specs, the user template locations and the recent files.
#include <algorithm>
#include <iterator>
#include <memory>

#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TLDVocabulary.h"

namespace {

const TString kGroupLDraw("LDraw");
const TString kGroupPaths("LDrawPaths");
const TString kGroupMaterial("LDrawMaterial");
const TString kGroupUserTemplates("userTemplateLocations");
const TString kGroupRecent("recentFiles");

template <size_t N>
void ioEnum(TIniValueIO& io, bool read, const char* key, int& value, const char* const (&words)[N]) {
    const int def = value;
    if (io.ioEnumName(read, TString(key), value, words, int(N), def) || !read)
        return;
    // A word outside the list: the value stays inside it.
    logMessage(defaultLog(), logLevelWarning, "Invalid value \"%s\" for \"%s\", \"%s\" will be used.",
               io.getValue(TString(key), TString()).toUtf8().c_str(), key, words[def]);
}

void exchangeList(TIniFile& file, const TString& group, bool read, TStringList& list) {
    file.getTextGroup(group)->exchangeLines(read, list);
}

}  // namespace

void TLDrawManager::setDefaults() {
    settings = TLDrawSettings();
    settings.calcMissingTransMaterial = env_.calcTrans;
    settings.calcMissingDitheredMaterial = env_.calcDither;
    settings.aaKind = env_.aaKind;
    applySettings();
}

void TLDrawManager::applySettings() {
    shadowFilesInUse_.store(settings.useShadowFiles, std::memory_order_relaxed);
    publishSnapshot();
    auto published = std::make_shared<TLDDocSettings>(*ldservices::docSettings());
    published->numbers.modelFileDecCnt = settings.modelFileDecCnt;
    published->numbers.partFileDecCnt = settings.partFileDecCnt;
    published->numbers.clipBoardDecCnt = settings.clipBoardDecCnt;
    ldservices::setDocSettings(published);
}

void TLDrawManager::publishSnapshot() {
    auto copy = std::make_shared<const TLDrawSettings>(settings);
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    snapshot_ = std::move(copy);
}

std::shared_ptr<const TLDrawSettings> TLDrawManager::settingsSnapshot() const {
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    return snapshot_ ? snapshot_ : std::make_shared<const TLDrawSettings>();
}

void TLDrawManager::configIO(TIniFile& file, bool read, bool rendererKnown) {
    if (read) {
        readSettings(file, rendererKnown);
        applySettings();
    } else {
        writeSettings(file);
    }
}

void TLDrawManager::readSettings(TIniFile& file, bool rendererKnown) {
    TIniValueIO& io = file.getKeyGroup(kGroupLDraw)->store;
    TLDrawSettings& s = settings;
    io.ioInt(true, TString("defThreadCount"), s.defThreadCount, s.defThreadCount);
    io.ioInt(true, TString("modelFileDecCnt"), s.modelFileDecCnt, s.modelFileDecCnt);
    io.ioInt(true, TString("partFileDecCnt"), s.partFileDecCnt, s.partFileDecCnt);
    io.ioInt(true, TString("snapMetaDecCnt"), s.snapMetaDecCnt, s.snapMetaDecCnt);
    io.ioInt(true, TString("clipBoardDecCnt"), s.clipBoardDecCnt, s.clipBoardDecCnt);
    s.defThreadCount = std::clamp(s.defThreadCount, 0, kMaxThreadCount);
    io.ioBool(true, TString("calcMissingTransMaterial"), s.calcMissingTransMaterial, s.calcMissingTransMaterial);
    io.ioBool(true, TString("calcMissingDitheredMaterial"), s.calcMissingDitheredMaterial,
              s.calcMissingDitheredMaterial);
    ioEnum(io, true, "transparencyMethod", s.transparencyMethod, transparencyMethodKeys);
    io.ioBool(true, TString("doTwoSidedTrans"), s.doTwoSidedTrans, s.doTwoSidedTrans);
    ioEnum(io, true, "drawEdges", s.drawEdges, edgeDrawModeKeys);
    ioEnum(io, true, "drawConEdges", s.drawConEdges, edgeDrawModeKeys);
    ioEnum(io, true, "conEdgesRenderMethod", s.conEdgesRenderMethod, conEdgeMethodKeys);
    if (rendererKnown && !isConLineMethodAvailable(s.conEdgesRenderMethod)) {
        s.drawConEdges = 0;
        s.conEdgesRenderMethod = 0;
    }
    io.ioBool(true, TString("useStaticEdgeCol"), s.useStaticEdgeCol, s.useStaticEdgeCol);
    ioEnum(io, true, "aaKind", s.aaKind, antiAliasKeys);
    const TVec4 edgeColor = s.staticEdgeCol;
    io.ioVec4(true, TString("staticEdgeCol"), s.staticEdgeCol, &edgeColor, true);
    ioEnum(io, true, "selectionIndicationMethod", s.selectionIndicationMethod, selectionIndicationKeys);
    io.ioBool(true, TString("useLighting"), s.useLighting, s.useLighting);
    io.ioBool(true, TString("useBFC"), s.useBFC, s.useBFC);
    io.ioBool(true, TString("useTextures"), s.useTextures, s.useTextures);
    io.ioDouble(true, TString("edgeMaxVisEditScrWidthMul"), s.edgeMaxVisEditScrWidthMul, s.edgeMaxVisEditScrWidthMul);
    io.ioDouble(true, TString("edgeMaxVisPartBinScrWidthMul"), s.edgeMaxVisPartBinScrWidthMul,
                s.edgeMaxVisPartBinScrWidthMul);
    io.ioBool(true, TString("reportMissing"), s.reportMissing, s.reportMissing);
    ioEnum(io, true, "vertexProcessingMode", s.vertexProcessingMode, vertexProcessingKeys);
    io.ioInt(true, TString("vpmPotVCntWarn"), s.vpmPotVCntWarn, s.vpmPotVCntWarn);
    io.ioInt(true, TString("vpmPotVCntAutoDisable"), s.vpmPotVCntAutoDisable, s.vpmPotVCntAutoDisable);
    io.ioInt(true, TString("vpmPotVCntLimit"), s.vpmPotVCntLimit, s.vpmPotVCntLimit);
    TString extensions;
    io.ioString(true, TString("partInvExt"), extensions, TString("dat"));
    TStringList items;
    items.split(extensions, TString(","), true, -1);
    s.partInvExt.clear();
    for (int i = 0; i < items.count(); ++i)
        s.partInvExt.push_back(items[i]);
    io.ioBool(true, TString("useShadowFiles"), s.useShadowFiles, s.useShadowFiles);
    s.vpmPotVCntWarn = std::max(s.vpmPotVCntWarn, 0);
    s.vpmPotVCntLimit = std::max(s.vpmPotVCntLimit, 0);
    if (s.vpmPotVCntLimit < s.vpmPotVCntWarn || s.vpmPotVCntAutoDisable > s.vpmPotVCntLimit || s.vpmPotVCntLimit == 0) {
        s.vpmPotVCntWarn = 250000;
        s.vpmPotVCntAutoDisable = 2500000;
        s.vpmPotVCntLimit = 5000000;
    }

    TStringList lines;
    exchangeList(file, kGroupPaths, true, lines);
    locations_.clear();
    for (int i = 0; i < lines.count(); ++i) {
        const TLDSearchPathEntry entry(lines[i]);
        if (!entry.path.isEmpty() && locations_.isUniqueEntry(entry, true, -1))
            locations_.add(entry);
    }
    if (locations_.count() == 0 && !env_.mainLib.isEmpty())
        locations_.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, env_.mainLib, TString()));

    exchangeList(file, kGroupMaterial, true, lines);
    colorDefSpecs_.clear();
    for (int i = 0; i < lines.count(); ++i)
        colorDefSpecs_.addUnique(lines[i]);
    if (colorDefSpecs_.isEmpty())
        colorDefSpecs_.add(TString("auto->") + env_.configLDR);

    exchangeList(file, kGroupUserTemplates, true, lines);
    userTemplateLocations_.assignFrom(lines);

    exchangeList(file, kGroupRecent, true, lines);
    recentFiles_.clear();
    for (int i = 0; i < lines.count() && recentFiles_.count() < kMaxRecentFiles; ++i)
        if (pathExists(lines[i]) && recentFiles_.indexOf(lines[i]) < 0)
            recentFiles_.add(lines[i]);
    cleanUpTemplates.configIO(file, true);
}

void TLDrawManager::writeSettings(TIniFile& file) {
    TIniValueIO& io = file.getKeyGroup(kGroupLDraw)->store;
    TLDrawSettings& s = settings;
    const TLDrawSettings d;
    io.ioInt(false, TString("defThreadCount"), s.defThreadCount, d.defThreadCount);
    io.ioInt(false, TString("modelFileDecCnt"), s.modelFileDecCnt, d.modelFileDecCnt);
    io.ioInt(false, TString("partFileDecCnt"), s.partFileDecCnt, d.partFileDecCnt);
    io.ioInt(false, TString("snapMetaDecCnt"), s.snapMetaDecCnt, d.snapMetaDecCnt);
    io.ioInt(false, TString("clipBoardDecCnt"), s.clipBoardDecCnt, d.clipBoardDecCnt);
    io.ioBool(false, TString("calcMissingTransMaterial"), s.calcMissingTransMaterial, env_.calcTrans);
    io.ioBool(false, TString("calcMissingDitheredMaterial"), s.calcMissingDitheredMaterial, env_.calcDither);
    ioEnum(io, false, "transparencyMethod", s.transparencyMethod, transparencyMethodKeys);
    io.ioBool(false, TString("doTwoSidedTrans"), s.doTwoSidedTrans, d.doTwoSidedTrans);
    ioEnum(io, false, "drawEdges", s.drawEdges, edgeDrawModeKeys);
    ioEnum(io, false, "drawConEdges", s.drawConEdges, edgeDrawModeKeys);
    ioEnum(io, false, "conEdgesRenderMethod", s.conEdgesRenderMethod, conEdgeMethodKeys);
    io.ioBool(false, TString("useStaticEdgeCol"), s.useStaticEdgeCol, d.useStaticEdgeCol);
    ioEnum(io, false, "aaKind", s.aaKind, antiAliasKeys);
    io.ioVec4(false, TString("staticEdgeCol"), s.staticEdgeCol, &d.staticEdgeCol, true);
    ioEnum(io, false, "selectionIndicationMethod", s.selectionIndicationMethod, selectionIndicationKeys);
    io.ioBool(false, TString("useLighting"), s.useLighting, d.useLighting);
    io.ioBool(false, TString("useBFC"), s.useBFC, d.useBFC);
    io.ioBool(false, TString("useTextures"), s.useTextures, d.useTextures);
    io.ioDouble(false, TString("edgeMaxVisEditScrWidthMul"), s.edgeMaxVisEditScrWidthMul, d.edgeMaxVisEditScrWidthMul);
    io.ioDouble(false, TString("edgeMaxVisPartBinScrWidthMul"), s.edgeMaxVisPartBinScrWidthMul,
                d.edgeMaxVisPartBinScrWidthMul);
    io.ioBool(false, TString("reportMissing"), s.reportMissing, d.reportMissing);
    ioEnum(io, false, "vertexProcessingMode", s.vertexProcessingMode, vertexProcessingKeys);
    io.ioInt(false, TString("vpmPotVCntWarn"), s.vpmPotVCntWarn, d.vpmPotVCntWarn);
    io.ioInt(false, TString("vpmPotVCntAutoDisable"), s.vpmPotVCntAutoDisable, d.vpmPotVCntAutoDisable);
    io.ioInt(false, TString("vpmPotVCntLimit"), s.vpmPotVCntLimit, d.vpmPotVCntLimit);
    TString extensions;
    for (const TString& e : s.partInvExt)
        extensions.appendPart(e, TString(","));
    io.ioString(false, TString("partInvExt"), extensions, TString("dat"));
    io.ioBool(false, TString("useShadowFiles"), s.useShadowFiles, d.useShadowFiles);

    TStringList lines;
    for (int i = 0; i < locations_.count(); ++i)
        lines.add(locations_.at(i).getConfigLine());
    exchangeList(file, kGroupPaths, false, lines);
    exchangeList(file, kGroupMaterial, false, colorDefSpecs_);
    exchangeList(file, kGroupUserTemplates, false, userTemplateLocations_);
    exchangeList(file, kGroupRecent, false, recentFiles_);
    cleanUpTemplates.configIO(file, false);
}

void TLDrawManager::addRecentFile(const TString& fullPath) {
    const int at = recentFiles_.indexOf(fullPath);
    if (at >= 0)
        recentFiles_.removeAt(at);
    recentFiles_.insert(0, fullPath);
    while (recentFiles_.count() > kMaxRecentFiles)
        recentFiles_.removeAt(recentFiles_.count() - 1);
    if (links_.hub) {
        TLDFileNotification msg(mnRecentFilesChanged, {});
        links_.hub->post(msg);
    }
}

void TLDrawManager::clearRecentFiles() {
    recentFiles_.clear();
    if (links_.hub) {
        TLDFileNotification msg(mnRecentFilesChanged, {});
        links_.hub->post(msg);
    }
}
