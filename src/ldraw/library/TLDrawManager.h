// The library manager: the configured library locations and the search list built from them,
// the registry of every loaded file, the missing-file placeholders, the loading pool and the
// list of finished background work, the archive and shadow libraries, and the "LDraw"
// settings. Every reference name of the program resolves through it (getSubFile): it is the
// document's library link (TLDServices.h), which it installs while it lives, together with the
// settings documents read (the previous ones come back when it goes).
//
// Threads. getSubFile and the posting of results run on loading workers as well as on the GUI
// thread; everything else runs on the GUI thread.
// - The registry lock (recursive) guards the registry, the placeholders and every search-list
//   look-up. A file is made and registered under it; its load starts after it is released.
//   Nobody waits for the pool while holding it: a loading worker may be blocked on it.
// - The result lock guards the result list only; results are handled with it released.
// - A file belongs to its loading worker until its load result is taken in on the GUI thread
//   (contract at the top of TLDFile.h). Other threads see of it only what is fixed when it is
//   made: its path, name, location, placeholder flag and main subfile.
// Lock order: result lock, then pool lock; the registry lock is taken alone.
//
// The colour table is the manager's (TLDColorTable); the manager forwards its operations.
//
// Left to other parts of the program: the inventories (TLDInventories, installed as a link);
// the action objects bound to its command table (TLDrawManagerActions.h); the render objects drawn in place of subfiles without
// render data; the copy and paste defaults (the editing layer's record).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/TVector.h"
#include "ldraw/library/TCleanUpTemplates.h"
#include "ldraw/library/TFileChangeList.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDJobs.h"
#include "ldraw/library/TLDLibrarySetup.h"
#include "ldraw/library/TLDLibrarySources.h"
#include "ldraw/library/TLDManagerLinks.h"
#include "ldraw/library/TLDRegistryLock.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLDSearchPathList.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDThreadPool.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TLDServices.h"

class TDirListCache;
class TIniFile;
class TLDLineBase;
class TLDShadowLibrary;
class TLDZipLibrary;
class TLogSink;
class TPartInventoryItem;
class TTemplateUse;

// The anti-aliasing kinds of the "aaKind" settings (antiAliasKeys).
enum TAntiAliasKind : int { aaNone = 0, aaMsaa = 1, aaSmoothEdges = 2 };

// Values of the program's environment that the manager's defaults come from.
struct TLDrawEnvDefaults {
    bool calcTrans = true;                 // "defLDrawCalcTrans"
    bool calcDither = true;                // "defLDrawCalcDither"
    int aaKind = aaMsaa;                   // "defLDrawAAKind"
    double horFOV = 45.0;                  // "defEditHorFOV", while no editing manager answers
    TString mainLib;                       // "defMainLib": the official library of a first start
    TString configLDR{"LDConfig.ldr"};     // "defConfigLDR": the colour definition file
    TString templatesDir;                  // "templatesDir": the program's templates folder
    TLDSetupEnv setup;                     // the first-start questions, donors and shadow archive
};

// The "LDraw" settings, read directly by other subsystems. They change on the GUI thread only,
// each change followed by TLDrawManager::notifyOptionChanged (or applySettings).
struct TLDrawSettings {
    int defThreadCount = 0;  // 0: by the hardware; 0 .. 25
    int modelFileDecCnt = 3;
    int partFileDecCnt = 6;
    int snapMetaDecCnt = 8;
    int clipBoardDecCnt = 8;
    bool calcMissingTransMaterial = true;
    bool calcMissingDitheredMaterial = true;
    int transparencyMethod = 1;  // transparencyMethodKeys
    bool doTwoSidedTrans = false;
    int drawEdges = 1;           // edgeDrawModeKeys
    int drawConEdges = 1;        // edgeDrawModeKeys
    int conEdgesRenderMethod = 1;  // conEdgeMethodKeys
    bool useStaticEdgeCol = false;
    int aaKind = aaMsaa;  // TAntiAliasKind
    TVec4 staticEdgeCol{0.3f, 0.3f, 0.3f, 1.0f};
    int selectionIndicationMethod = 1;  // selectionIndicationKeys
    bool useLighting = true;
    bool useBFC = true;
    bool useTextures = true;
    double edgeMaxVisEditScrWidthMul = 3.5;
    double edgeMaxVisPartBinScrWidthMul = 7.0;
    bool reportMissing = false;
    int vertexProcessingMode = 2;  // vertexProcessingKeys
    int vpmPotVCntWarn = 250000;
    int vpmPotVCntAutoDisable = 2500000;
    int vpmPotVCntLimit = 5000000;
    std::vector<TString> partInvExt{TString("dat")};  // lower case
    bool useShadowFiles = true;
};

// The option numbers of notifyOptionChanged.
enum TLDrawOption : int {
    loVertexProcessing = 0,
    loShadowFiles = 1,
    loCalcTrans = 2,
    loCalcDither = 3,
    loTransparency = 4,
    loEdges = 5,
    loConEdges = 6,
    loConEdgeMethod = 7,
    loStaticEdgeColor = 8,
    loAntiAlias = 9,
    loSelection = 10,
    loLighting = 11,
    loBFC = 12,
    loTextures = 13,
    loReportMissing = 14,
    loTwoSidedTrans = 15
};

// One record of the result list.
struct TLDResult {
    TLDSubFile* subFile = nullptr;
    TLDHeaderJob* item = nullptr;
    TLDGroupJob* group = nullptr;
    TLDResultKind kind = rkFileLoaded;
    int value = 0;
};

class TLDrawManager : public TLDLibraryLink,
                      public TLDLibrarySources,
                      public TLDPoolOwner,
                      private TLDColorTableHost {
public:
    static constexpr int kMaxThreadCount = 25;

    explicit TLDrawManager(const TLDrawEnvDefaults& env = TLDrawEnvDefaults());
    ~TLDrawManager() override;
    TLDrawManager(const TLDrawManager&) = delete;
    TLDrawManager& operator=(const TLDrawManager&) = delete;

    void setLinks(const TLDManagerLinks& links) { links_ = links; }
    const TLDManagerLinks& links() const { return links_; }
    const TLDrawEnvDefaults& env() const { return env_; }

    // ---- configuration and start-up ----
    // The GUI thread's settings; editSettings changes them, applySettings publishes them.
    const TLDrawSettings& settings() const { return settings_; }
    TLDrawSettings& editSettings() { return settings_; }
    void setDefaults();
    // Reads or writes the manager's groups of the main configuration; rendererKnown: the
    // renderer has probed its capabilities (the conditional-edge method is checked).
    void configIO(TIniFile& file, bool read, bool rendererKnown);
    // Publishes what documents and loading workers read of the settings.
    void applySettings();
    // The settings as last published (applySettings, init): what a loading worker reads, from
    // any thread; a job keeps the snapshot it took when it started.
    std::shared_ptr<const TLDrawSettings> settingsSnapshot() const;
    // Publishes the settings, starts the pool's workers, locates the main library and builds
    // the search list, loads the colour definitions and marks the manager initialised.
    void init();
    bool initialised() const { return initialised_.load(std::memory_order_acquire); }
    // Publishes the settings and posts notification kind 27 with the option number.
    void notifyOptionChanged(int option);
    // Disables conditional edges when the renderer lacks the configured method; answers
    // whether it has it.
    bool validateConEdgesMethod();
    bool msaaAvailable() const { return getMsaaSampleCnt(1) > 0; }
    // Deletes every search list node and adds the configured locations again, in order.
    void rebuildSearchList(TLogSink* log);
    // Asks for the main library when no location is configured (locateMainLibrary of
    // TLDLibrarySetup.h), then rebuilds the search list.
    void locateMainLibrary(TLogSink* log);
    TLDSearchPathEntryList& configuredLocations() { return locations_; }
    TLDSearchPathList& searchList() { return searchList_; }
    const TStringList& colorDefSpecs() const { return colorDefSpecs_; }
    const TStringList& userTemplateLocations() const { return userTemplateLocations_; }
    const TStringList& recentFiles() const { return recentFiles_; }
    void addRecentFile(const TString& fullPath) override;
    // Empties the recent files and announces it.
    void clearRecentFiles();
    // ---- the commands (the table of TLDrawManagerActions.h) ----
    // The settings dialogs: each edits a copy, taken over only on OK (true).
    bool editSearchPaths();
    bool editConfigFiles();
    bool editTemplateLocations();
    bool editCopyPasteDefaults();
    // The file clean-up templates, stored with the settings; names are unique ignoring ASCII
    // case, in the order made or read.
    const TCleanUpTemplates& cleanupTemplates() const { return cleanupTemplates_; }
    // The default template's index, -1 for none: every clean-up starts from its options.
    int defCleanupTemplate() const { return cleanupTemplates_.defaultIndex(); }
    // A copy of the options under the name (taken exactly): an existing template of that name
    // (ASCII case ignored) takes them over. Answers its index; -1 for an empty name.
    int setCleanUpTemplate(const TString& name, const TEmbedOptions& options);
    // Nothing for an index outside the list; the default stays on its template.
    void deleteCleanUpTemplate(int index);
    // False for an empty name, an index outside the list or another template's name.
    bool renameCleanUpTemplate(int index, const TString& name);
    // An index outside the list clears the default.
    void setDefaultCleanUpTemplate(int index);
    void clearCleanUpTemplates();
    // The remembered copy and paste answers (group "CopyPaste").
    TClipboardOptions& clipboardOptions() { return clipboardOptions_; }
    // The name of the clean-up template whose options these are; empty for none or options no
    // template holds.
    TString getCleanupTemplateName(const TEmbedOptions* options) const;
    // Appends every template name in order, with its options (not owned by the list) when
    // asked and the list keeps objects.
    void listCleanupTemplates(TStringList& list, bool withOptions) const;

    // ---- notifications the hub hands in ----
    void onIdle();                                   // kind 2: scheduled reloads
    void onDocNotice(const TLDDocNotice& notice);    // kinds 17 to 20: to every file's lines
    void postDocNotice(const TLDDocNotice& notice) override { onDocNotice(notice); }
    // Kind 6: a watched file changed on disk; a reload reaction goes to the list when one of
    // the registered files is concerned.
    void onFileChanged(const TString& path, TFileChangeList& reactions);
    // Kind 16: a rendering setting changed. Without a subject, and with buffer objects in use,
    // the GL data are released (nothing is prepared again) and every window redrawn.
    void onRenderSettings(bool hasSubject);
    // Kind 27: options 0, 1 and 13 release the GL data and drop the prepared render data of
    // every subfile of every registered file (prepared again as they are drawn); 6 and 7 only
    // release the GL data; then every window is redrawn. Other options: nothing.
    void onOptionChanged(int option);
    // The GL data of every registered file and the textures (through the GL link; without one
    // only the textures, the context being current); answers the meshes released.
    int releaseGLData();

    // ---- reference resolution and the file registry ----
    TLDSubFile* getSubFile(const TString& name, const TString& folder, TLDSubFile* referencing, TString& foundName,
                           bool allowMissing, bool reuseOnly) override;
    // getSubFile from the referencing subfile's folder, placeholders allowed.
    TLDSubFile* getSubFileFor(const TString& name, TLDSubFile* referencing, TString* foundName);
    // The placeholder for a name (one per name ignoring case and separator); the first
    // request with report warns "Could not locate".
    TLDSubFile* getMissingSubFile(const TString& name, bool report);
    // The registered subfile of a path (folder + name, or file path "?" subfile name).
    TLDSubFile* findOpenSubFile(const TString& path);
    // Registers a file; then queues its load or, for a file that needs none, finishes it.
    TLDSubFile* registerFile(std::unique_ptr<TLDFile> file, bool queueLoad);
    // Opens a file by path (or a name inside the zip library); internal files are not
    // announced to the editing manager nor added to the recent files.
    TLDSubFile* loadFileByPath(const TString& path, bool internal, TLDZipLibrary* zip);
    // Opens a configured file spec ("auto->name" or a path) and waits until it is loaded.
    bool openFile(const TString& spec, TLogSink* log);
    // A new in-memory file of a document kind, registered and ready.
    TLDSubFile* newFile(TLDDocKind docKind, const TTemplateUse* templateUse) override;
    TLDSubFile* adoptFile(std::unique_ptr<TLDFile> file) override;
    // A template by name (letter case ignored) from the templates inventory, opened like any
    // inventory item; a name the inventory lacks gets a missing placeholder.
    TLDSubFile* getTemplateSubFile(const TString& name);
    // The file of an inventory item: the registered one, else a new file queued on the pool
    // (also before init). Null for no item.
    TLDSubFile* openInventoryItem(const TPartInventoryItem* item);
    TString locateFullPath(const TString& name, const TString& folder);
    bool classifyPath(const TString& path, TString& folder, TString& name, TLDLocationKind& kind, TDirListCache*& node);
    void classifyPath(const TString& fullPath, TLDLocationKind& locationKind, TString& sourceName) override;
    TLDFile* findFileByPath(const TString& path, bool& isShadow);
    TLDFile* findFileByFullPath(const TString& path);
    // Closes files after the pool went idle; their users resolve those names again.
    bool closeFiles(const std::vector<TLDFile*>& files);
    bool scheduleReload(TLDFile* file);
    void processScheduledReloads();
    void updateFileWatch(TLDFile* file, bool add) override;
    // The reference lines pointing into the subfile and, through their subfiles, further up.
    bool collectDependents(TLDSubFile* subFile, std::vector<TLDLineBase*>& lines, std::vector<TLDSubFile*>& subFiles);
    void collectDependents(TLDSubFile* subFile, std::vector<TLDSubFile*>& dependents) override;
    void deleteAllFiles();
    // The editing manager holds it around its own look-ups, opening, closing and reloading.
    TLDRegistryLock& registryLock() { return registryLock_; }
    // The registered files in registration order, and the placeholders (a copy, under the lock).
    std::vector<TLDFile*> registeredFiles();
    int placeholderCount();
    // The reference lines of the loaded files bound to a missing placeholder or to nothing.
    int countUnresolvedRefs();

    // ---- worker results and change processing ----
    void postResult(TLDSubFile* subFile, TLDResultKind kind, int value) override;
    // A result without subject, dropped before init and while one of its kind waits.
    void postSimpleResult(TLDResultKind kind);
    void postInventoryResult(TLDHeaderJob* item, TLDResultKind kind) override;
    void postPartBinResult(TLDGroupJob* group, TLDResultKind kind) override;
    bool processResults() override;
    void markSubFileChanged(TLDSubFile* subFile) override;
    void flushChangedSubFiles() override;
    void requestPrep(TLDSubFile* subFile) override { postResult(subFile, rkPrepRequest, 0); }
    void waitIdle() override;
    // Waits while a preparation is queued or running; loads, header and part-bin jobs are not
    // waited for, and what ends during the wait is taken in with the next results.
    void waitPrepIdle();
    void pausePrep(TLDSubFile* subFile) override;
    void resumePrep() override;
    void holdPreparations(bool hold) override;
    bool prepareNow(TLDSubFile* subFile) override;
    // Waits until no file load is queued or running, then takes the results in.
    void waitLoadsIdle();
    TLDThreadPool& pool() { return pool_; }
    // Folder times are read again by the next look-ups: for each file opened, for each
    // inventory check and at most every 100 ms while results are taken in.
    void renewFolderChecks(bool always);

    // ---- queries ----
    int findZipLibraryIndex(const TString& archivePath) const;
    int findShadowLibraryIndex(const TString& entryPath) const;
    TLDZipLibrary* findZipLibraryFor(const TString& path, TString& innerPath) const;
    bool getPrimaryRelativeName(const TString& path, TString& relativeName);
    bool isInventoryFile(const TString& path) const override;
    static bool isLDrawFileName(const TString& fileName, TString& extension);
    // The name ends in an LDraw extension (ldr, mpd, dat in any case).
    static bool isKnownLDrawExt(const TString& fileName);
    static bool isLibraryRoot(const TString& folder);
    bool isUsableZipLibrary(const TString& archivePath);
    int getMsaaSampleCnt(int aaKind) const;
    bool isConLineMethodAvailable(int method) const;
    int getEdgeMaxVisDist(int width, bool partBin) const;

    // ---- the document's library link ----
    TLDLocationInfo locationInfo(TDirListCache* location) override;
    bool readFileLines(TDirListCache* location, const TString& sourceName, TStringList& lines,
                       TLogSink* log) override;
    bool readShadow(TDirListCache* location, const TString& sourceName, TStringList& lines, TString& shadowFile,
                    TLogSink* log) override;
    bool useShadowFiles() override { return shadowFilesInUse_.load(std::memory_order_relaxed); }

    // ---- the search list's archive and shadow libraries ----
    TLDZipLibrary* getZipLibrary(const TString& archivePath) override;
    TLDZipLibrary* findZipLibrary(const TString& archivePath) const override;
    int getShadowLibrary(const TLDSearchPathEntry& entry, const TString& shadowPath) override;
    const TLDShadowLibrary* shadowLibraryAt(int index) const override;

    // ---- colours ----
    TLDColorTable& colors() { return colors_; }
    TLDrawColor* getColor(uint32_t code, bool create) { return colors_.getColor(code, create); }
    // The lookup without the colour lock (callers hold colors().colorLock()).
    TLDrawColor* findColor(uint32_t code, bool create) { return colors_.findColor(code, create); }
    void loadColorDefs(TLogSink* log) { colors_.loadColorDefs(log); }
    // Sorted insertion under the colour lock.
    TLDrawColor* insertColor(std::unique_ptr<TLDrawColor> color);
    void clearColors() { colors_.clearColors(); }
    // The document's colour link: code 16 and 24 answer the current main colour.
    TLDrawColor* getColor(int code) override;
    TLDrawColor* getCurMainColor() override { return colors_.getCurMainColor(); }
    int colorCode(const TLDrawColor* color) override;
    TLDrawColor* registerMaterial(const TColorDefMetaLine& line, bool& registered, TLogSink* log) override {
        return colors_.registerMaterial(line, registered, log);
    }
    void colorsChanged(TLDFile* file) override;
    void requestLibraryTask() override;

    // ---- TEXMAP textures ----
    // The full path of a TEXMAP image: name in a "textures" folder of the search, else name
    // itself; empty, with an error logged, when neither is found.
    TString locateTexture(const TString& name, const TString& folder) override;
    // The shared entry for a located path and wrap modes, its picture decoded (or failed) by the
    // time it is answered; null for an empty path. Any thread.
    TLDTexture* getTexture(const TString& path, bool repeatS, bool repeatT) override;
    int findTexture(const TString& path, bool repeatS, bool repeatT);  // index or -1
    int textureCount();
    TLDTexture* textureAt(int index);
    // GUI thread, OpenGL context current: deletes the GL textures of the entries.
    void releaseTextureGL();
    // GUI thread: the GL textures and the entries; the list is empty afterwards.
    void deleteTextures();

    // GUI thread: the subfile's render mesh as a JSON mesh dump (a ".jld" file); false, with
    // the reason logged, when it could not be written; a refusal's reason for the user in reason.
    bool writeMeshJson(TLDSubFile* subFile, const TString& fileName, TString& reason);

    // ---- the pool's jobs ----
    void loadFile(TLDFile* file) override;
    bool prepData(TLDSubFile* subFile) override;
    void workerIdle() override;

private:
    static constexpr int kMaxRecentFiles = 25;
    TLDrawSettings settings_;
    TCleanUpTemplates cleanupTemplates_;
    TClipboardOptions clipboardOptions_;
    // Appends a file to the registry (lock held) and indexes its path.
    TLDSubFile* addToRegistry(std::unique_ptr<TLDFile> file);
    TLDSubFile* findRegisteredLocked(const TString& path);
    // Queues a load; without a running worker it is loaded on this thread.
    void startLoad(TLDFile* file);
    // Lists the configured locations and their sub-folders (where not listed yet): a file
    // opened by path is read by a worker meanwhile, and its references find them ready.
    void listLocations();
    // False, after logging, when this thread holds the registry lock (a wait would deadlock).
    bool mayWaitForPool(const char* operation);
    // Runs a wait for the pool where one may wait, with held preparations let run meanwhile.
    void waitForPool(const char* operation, const std::function<void()>& wait);
    int findTextureLocked(const TString& path, bool repeatS, bool repeatT) const;
    // Reads and decodes the entry's picture (its load lock held).
    void loadTextureImage(TLDTexture& texture);
    void readSettings(TIniFile& file, bool rendererKnown);
    void publishSnapshot();
    void writeSettings(TIniFile& file);

    // What the colour table asks of its owner.
    void getColorDefSpecs(TStringList& out) override;
    bool openColorDefFile(const TString& spec, TLogSink* log) override { return openFile(spec, log); }
    bool calcMissingDitheredMaterial() override { return settings_.calcMissingDitheredMaterial; }
    bool calcMissingTransMaterial() override { return settings_.calcMissingTransMaterial; }
    void postColorsChanged() override { postSimpleResult(rkColorsChanged); }

    TLDrawEnvDefaults env_;
    TLDManagerLinks links_;
    TLDThreadPool pool_;
    TLDSearchPathEntryList locations_;

    TLDRegistryLock registryLock_;
    TLDSearchPathList searchList_;
    uint64_t checkStamp_ = 0;  // guarded by the registry lock
    std::chrono::steady_clock::time_point lastRenew_;  // GUI thread
    struct Registered {
        TLDFile* file;
        TLDSubFile* main;  // kept here: a file still loading elsewhere is not read
    };
    TLDColorTable colors_{this};  // declared before the files: lines point at its colours
    std::vector<std::unique_ptr<TLDFile>> files_;
    std::unordered_map<TString, Registered> fileByPath_;  // the first registered of a path
    std::unordered_map<TString, std::unique_ptr<TLDFile>> missing_;  // by lower-cased name
    std::vector<TLDFile*> reloadSet_;

    std::mutex resultMutex_;
    bool preparationsHeld_ = false;  // an export holds background preparation (GUI thread)
    std::vector<TLDResult> results_;

    TStringList colorDefSpecs_;
    TStringList userTemplateLocations_;
    TStringList recentFiles_;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> shadowFilesInUse_{true};
    std::unique_ptr<std::vector<TLDSubFile*>> changedSubFiles_;
    std::vector<std::unique_ptr<TLDShadowLibrary>> shadowLibraries_;
    std::vector<std::unique_ptr<TLDZipLibrary>> zipLibraries_;
    std::mutex textureMutex_;  // the texture list; taken alone
    std::vector<std::unique_ptr<TLDTexture>> textures_;
    std::shared_ptr<const TLDDocSettings> previousSettings_;
    mutable std::mutex snapshotMutex_;
    std::shared_ptr<const TLDrawSettings> snapshot_;
};

// The reaction to a registered file changed on disk: executing it schedules the file's reload.
class TLDFileReloadItem : public TFileChangeReaction {
public:
    TLDFileReloadItem(TLDrawManager* manager, TLDFile* file, const TString& shownPath)
        : TFileChangeReaction(shownPath), manager_(manager), file_(file) {}
    bool execute(TLogSink* log) override;
    bool isFor(const std::vector<TLDFile*>& files) const override;
    TLDFile* file() const { return file_; }

private:
    TLDrawManager* manager_;
    TLDFile* file_;
};

// The library the documents resolve references through (ldservices::library) for as long as
// this object lives; the one installed before comes back afterwards. The program's start-up
// installs its manager this way; tests and tools do the same with theirs.
class TLibraryInstall {
public:
    explicit TLibraryInstall(TLDLibraryLink& library);
    ~TLibraryInstall();
    TLibraryInstall(const TLibraryInstall&) = delete;
    TLibraryInstall& operator=(const TLibraryInstall&) = delete;

private:
    TLDLibraryLink* previous_;
};
