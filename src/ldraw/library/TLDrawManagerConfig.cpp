// The manager's groups of the main configuration: the "LDraw" keys, the configured locations,
// the colour definition specs, the user template locations and the recent files.
#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>

#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "foundation/TSettingsTable.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TLDVocabulary.h"

namespace {

// readSettings and writeSettings share these names. Changing one makes the values already stored
// under the old name unreachable.
const TString kGroupLDraw("LDraw");
const TString kGroupPaths("LDrawPaths");
const TString kGroupMaterial("LDrawMaterial");
const TString kGroupUserTemplates("userTemplateLocations");
const TString kGroupRecent("recentFiles");
const TString kGroupCopyPaste("CopyPaste");

using TLDrawTable = TSettingsTable<TLDrawSettings>;

// The "LDraw" group in its written order. Missing keys keep the value the manager has.
const TLDrawTable& ldrawTable() {
    using T = TLDrawTable;
    using S = TLDrawSettings;
    // A default-constructed object supplies the default of each entry, so the numbers are kept in
    // one place only. It has to be declared before the table, whose initialisers read it. Both are
    // built once, on the first call.
    static const S d;
    static const T table({
        T::number("defThreadCount", &S::defThreadCount, d.defThreadCount).limits(0, TLDrawManager::kMaxThreadCount),
        T::number("modelFileDecCnt", &S::modelFileDecCnt, d.modelFileDecCnt),
        T::number("partFileDecCnt", &S::partFileDecCnt, d.partFileDecCnt),
        T::number("snapMetaDecCnt", &S::snapMetaDecCnt, d.snapMetaDecCnt),
        T::number("clipBoardDecCnt", &S::clipBoardDecCnt, d.clipBoardDecCnt),
        T::flag("calcMissingTransMaterial", &S::calcMissingTransMaterial, d.calcMissingTransMaterial),
        T::flag("calcMissingDitheredMaterial", &S::calcMissingDitheredMaterial, d.calcMissingDitheredMaterial),
        T::choice("transparencyMethod", &S::transparencyMethod, transparencyMethodKeys, d.transparencyMethod)
            .warnsOnUnknownName(),
        T::flag("doTwoSidedTrans", &S::doTwoSidedTrans, d.doTwoSidedTrans),
        T::choice("drawEdges", &S::drawEdges, edgeDrawModeKeys, d.drawEdges).warnsOnUnknownName(),
        T::choice("drawConEdges", &S::drawConEdges, edgeDrawModeKeys, d.drawConEdges).warnsOnUnknownName(),
        T::choice("conEdgesRenderMethod", &S::conEdgesRenderMethod, conEdgeMethodKeys, d.conEdgesRenderMethod)
            .warnsOnUnknownName(),
        T::flag("useStaticEdgeCol", &S::useStaticEdgeCol, d.useStaticEdgeCol),
        T::choice("aaKind", &S::aaKind, antiAliasKeys, d.aaKind).warnsOnUnknownName(),
        T::colour("staticEdgeCol", &S::staticEdgeCol, d.staticEdgeCol),
        T::choice("selectionIndicationMethod", &S::selectionIndicationMethod, selectionIndicationKeys,
                  d.selectionIndicationMethod)
            .warnsOnUnknownName(),
        T::flag("useLighting", &S::useLighting, d.useLighting),
        T::flag("useBFC", &S::useBFC, d.useBFC),
        T::flag("useTextures", &S::useTextures, d.useTextures),
        T::real("edgeMaxVisEditScrWidthMul", &S::edgeMaxVisEditScrWidthMul, d.edgeMaxVisEditScrWidthMul),
        T::real("edgeMaxVisPartBinScrWidthMul", &S::edgeMaxVisPartBinScrWidthMul, d.edgeMaxVisPartBinScrWidthMul),
        T::flag("reportMissing", &S::reportMissing, d.reportMissing),
        T::choice("vertexProcessingMode", &S::vertexProcessingMode, vertexProcessingKeys, d.vertexProcessingMode)
            .warnsOnUnknownName(),
        T::number("vpmPotVCntWarn", &S::vpmPotVCntWarn, d.vpmPotVCntWarn).limits(0, INT_MAX),
        T::number("vpmPotVCntAutoDisable", &S::vpmPotVCntAutoDisable, d.vpmPotVCntAutoDisable),
        // The three counts are checked together once the last one is read.
        T::number("vpmPotVCntLimit", &S::vpmPotVCntLimit, d.vpmPotVCntLimit)
            .limits(0, INT_MAX)
            .corrected([](S& s, const T::Value&) {
                // The limit must be above 0 and at least as large as the other two counts. For
                // example, a warning count of 100 with a limit of 80 fails the first test. The
                // warning and the auto-disable counts are not compared with each other.
                if (s.vpmPotVCntLimit < s.vpmPotVCntWarn || s.vpmPotVCntAutoDisable > s.vpmPotVCntLimit ||
                    s.vpmPotVCntLimit == 0) {
                    // All three go back to their defaults together, because one default mixed with
                    // two values from the file could break the order again.
                    const S fresh;
                    s.vpmPotVCntWarn = fresh.vpmPotVCntWarn;
                    s.vpmPotVCntAutoDisable = fresh.vpmPotVCntAutoDisable;
                    s.vpmPotVCntLimit = fresh.vpmPotVCntLimit;
                }
            }),
        T::textList("partInvExt", &S::partInvExt, d.partInvExt),
        T::flag("useShadowFiles", &S::useShadowFiles, d.useShadowFiles),
    });
    return table;
}

// One call serves both directions: with read set the list is filled from the group, otherwise the
// group takes its lines from the list.
void exchangeList(TIniFile& file, const TString& group, bool read, TStringList& list) {
    file.getTextGroup(group)->exchangeLines(read, list);
}

}  // namespace

// Gives every setting a starting value. It belongs before configIO reads a file, because a key
// missing there leaves the value set here.
void TLDrawManager::setDefaults() {
    // The whole structure is replaced, so the three values from the environment have to be put in
    // after this line.
    settings_ = TLDrawSettings();
    settings_.calcMissingTransMaterial = env_.calcTrans;
    settings_.calcMissingDitheredMaterial = env_.calcDither;
    settings_.aaKind = env_.aaKind;
    // First-start answers; a "CopyPaste" group read later overrides them.
    static const int kClipChoices[ceCount] = {ccYesThisTime, ccNever,  ccNever, ccNever,      ccNever,
                                              ccAlways,      ccAlways, ccNever, ccNoThisTime, ccYesThisTime};
    // The choices are matched to the questions by position, so kClipChoices has to follow the
    // order of the ce numbers.
    for (int e = 0; e < ceCount; ++e)
        clipboardOptions_.entries[e] = TClipboardQuestion{true, kClipChoices[e]};
    applySettings();
}

// Carries settings_ to the readers that do not look at it directly: the shadow file flag, the
// snapshot and the document settings. Until it runs after a change, those three still give the old
// values.
void TLDrawManager::applySettings() {
    // Relaxed order is enough for the flag itself, as no other data is handed over through it; the
    // snapshot has its own mutex.
    shadowFilesInUse_.store(settings_.useShadowFiles, std::memory_order_relaxed);
    publishSnapshot();
    // Starts from a copy of the current document settings, so everything except the four decimal
    // counts is carried over. A new object is then put in place and the old one is left unedited,
    // so whoever still holds it keeps consistent values.
    auto published = std::make_shared<TLDDocSettings>(*ldservices::docSettings());
    published->numbers.modelFileDecCnt = settings_.modelFileDecCnt;
    published->numbers.partFileDecCnt = settings_.partFileDecCnt;
    published->numbers.snapMetaDecCnt = settings_.snapMetaDecCnt;
    published->numbers.clipBoardDecCnt = settings_.clipBoardDecCnt;
    ldservices::setDocSettings(published);
}

void TLDrawManager::publishSnapshot() {
    // The copy is made before the lock is taken, which keeps the locked part down to a pointer
    // move.
    auto copy = std::make_shared<const TLDrawSettings>(settings_);
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    snapshot_ = std::move(copy);
}

std::shared_ptr<const TLDrawSettings> TLDrawManager::settingsSnapshot() const {
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    // Before the first publishSnapshot the caller gets plain defaults and never null. The shared
    // pointer keeps a snapshot alive after a newer one has replaced it.
    return snapshot_ ? snapshot_ : std::make_shared<const TLDrawSettings>();
}

void TLDrawManager::configIO(TIniFile& file, bool read, bool rendererKnown) {
    if (read) {
        // Reading only fills the manager's own members, so applySettings has to follow for the new
        // values to reach other readers.
        readSettings(file, rendererKnown);
        applySettings();
    } else {
        writeSettings(file);
    }
}

void TLDrawManager::readSettings(TIniFile& file, bool rendererKnown) {
    TLDrawSettings& s = settings_;
    ldrawTable().read(file.getKeyGroup(kGroupLDraw)->store, s);
    // The check waits until the renderer is known; before that the stored method is kept as read.
    // If the method then proves unavailable, say 2 on a renderer without it, both the drawing mode
    // and the method become 0.
    if (rendererKnown && !isConLineMethodAvailable(s.conEdgesRenderMethod)) {
        s.drawConEdges = 0;
        s.conEdgesRenderMethod = 0;
    }

    TStringList lines;
    exchangeList(file, kGroupPaths, true, lines);
    locations_.clear();
    for (int i = 0; i < lines.count(); ++i) {
        const TLDSearchPathEntry entry(lines[i]);
        // Lines without a path are dropped, and so are entries that isUniqueEntry rejects against
        // those already taken, so the earlier entry wins.
        if (!entry.path.isEmpty() && locations_.isUniqueEntry(entry, true, -1))
            locations_.add(entry);
    }
    // Tests the finished list and not the lines read, so the main library also steps in when every
    // line was dropped.
    if (locations_.count() == 0 && !env_.mainLib.isEmpty())
        locations_.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, env_.mainLib, TString()));

    exchangeList(file, kGroupMaterial, true, lines);
    colorDefSpecs_.clear();
    for (int i = 0; i < lines.count(); ++i)
        colorDefSpecs_.addUnique(lines[i]);
    // The same arrow form is understood by openFile, where "auto" means that the name is looked up
    // in the configured locations.
    if (colorDefSpecs_.isEmpty())
        colorDefSpecs_.add(TString("auto->") + env_.configLDR);

    exchangeList(file, kGroupUserTemplates, true, lines);
    userTemplateLocations_.assignFrom(lines);

    exchangeList(file, kGroupRecent, true, lines);
    recentFiles_.clear();
    // The limit counts accepted paths and not lines, so files that no longer exist take no place.
    // If the first two lines are gone from disk, the third becomes the newest entry.
    for (int i = 0; i < lines.count() && recentFiles_.count() < kMaxRecentFiles; ++i)
        if (pathExists(lines[i]) && recentFiles_.indexOf(lines[i]) < 0)
            recentFiles_.add(lines[i]);
    clipboardOptions_.configIO(file.getKeyGroup(kGroupCopyPaste)->store, true);
    cleanupTemplates_.configIO(file, true);
}

// Writes the same groups that readSettings reads, so a group added to one has to be added to the
// other. The locations are turned back into the text form that the TLDSearchPathEntry constructor
// parses.
void TLDrawManager::writeSettings(TIniFile& file) {
    ldrawTable().write(file.getKeyGroup(kGroupLDraw)->store, settings_);

    TStringList lines;
    for (int i = 0; i < locations_.count(); ++i)
        lines.add(locations_.at(i).getConfigLine());
    exchangeList(file, kGroupPaths, false, lines);
    exchangeList(file, kGroupMaterial, false, colorDefSpecs_);
    exchangeList(file, kGroupUserTemplates, false, userTemplateLocations_);
    exchangeList(file, kGroupRecent, false, recentFiles_);
    clipboardOptions_.configIO(file.getKeyGroup(kGroupCopyPaste)->store, false);
    cleanupTemplates_.configIO(file, false);
}

void TLDrawManager::addRecentFile(const TString& fullPath) {
    // Removing an earlier entry before the insertion moves a known path to the front without a
    // duplicate: adding C to A, B, C gives C, A, B.
    const int at = recentFiles_.indexOf(fullPath);
    if (at >= 0)
        recentFiles_.removeAt(at);
    recentFiles_.insert(0, fullPath);
    while (recentFiles_.count() > kMaxRecentFiles)
        recentFiles_.removeAt(recentFiles_.count() - 1);
    if (links_.hub) {
        TLDFileNotification msg(nkRecentFiles, {});
        links_.hub->post(msg);
    }
}

// Empties only the list in memory; the configuration follows at the next writeSettings. The
// notification is posted even when the list was already empty.
void TLDrawManager::clearRecentFiles() {
    recentFiles_.clear();
    if (links_.hub) {
        TLDFileNotification msg(nkRecentFiles, {});
        links_.hub->post(msg);
    }
}
