// The application environment: where the program and its data live (the installation folder,
// thirteen configured folders and the path macros of their values), the options and defaults
// of the environment file beside the executable, the main configuration "main.cfg" that every
// manager stores its settings in, the seed synchronisation of the data folders and the
// start-up housekeeping (log clean-up, moving files of older versions).
//
// Folders follow the XDG base folders: configuration under $XDG_CONFIG_HOME/zarvo, data under
// $XDG_DATA_HOME/zarvo, logs under $XDG_STATE_HOME/zarvo; the seeds and resources that ship
// with the program lie in the installation's data folder. Every folder is an internal path
// ("\" separated) ending in a backslash.
//
// One object behind one global pointer; used on the GUI thread only.
#pragma once

#include <memory>

#include "app/TSeedSyncState.h"
#include "foundation/TIniFile.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/TWinState.h"

class TLogWriter;

// Program name used for the folder inside each XDG base folder.
inline constexpr const char* appFolderName = "zarvo";
// Program name and version shown in the window title.
inline constexpr const char* appTitleName = "Zarvo 1.6d";

// Special folders: 0 and 2 documents, 1 application settings ($XDG_CONFIG_HOME/zarvo),
// 3 system fonts, 4 application data ($XDG_DATA_HOME/zarvo), 5 application state
// ($XDG_STATE_HOME/zarvo), 6 application cache ($XDG_CACHE_HOME/zarvo). Empty when unknown.
enum TSpecialFolder : int {
    sfDocuments = 0,
    sfAppData = 1,
    sfDocuments2 = 2,
    sfFonts = 3,
    sfUserData = 4,
    sfUserState = 5,
    sfUserCache = 6
};
TString getSpecialFolder(int kind, bool withDelim);

// A manager's share of "main.cfg": reads (load) or writes its own groups.
class TSettingsParty {
public:
    virtual ~TSettingsParty() = default;
    virtual void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) = 0;
};

// The managers that exchange groups with "main.cfg", in the order of the exchange.
enum TSettingsSlot : int {
    ssLDrawManager = 0,
    ssRenderer,
    ssScriptManager,
    ssEnvironmentManager,
    ssColorBin,
    ssPartBin,
    ssEditManager,
    ssMenuBarManager,
    ssAnimationManager,
    ssSlotCount
};

// A set of keys kept for a party that is not there to read them: stored keys survive a load
// and save unchanged. The part bin installs its display filter state in its place.
class TKeyGroupState {
public:
    virtual ~TKeyGroupState() = default;
    virtual void exchange(TIniValueIO& group, bool load) {
        if (load)
            kept_.assignFrom(group);
        else
            group.assignFrom(kept_);
    }
    const TIniValueIO& kept() const { return kept_; }

private:
    TIniValueIO kept_;
};

// What the environment asks of managers above it; each may be absent.
class TTitleSource {
public:
    virtual ~TTitleSource() = default;
    // The current session's file as the title shows it ("[New file]" for a file without a
    // name); false when no session is open.
    virtual bool currentFileTitle(TString& title) const = 0;
};
class TFontFolderSource {
public:
    virtual ~TFontFolderSource() = default;
    virtual void appendFontFolders(TStringList& list) const = 0;
};

// What a silenced message answers: a question goes ahead, a remembered answer repeats itself,
// a notice has nothing to answer.
enum TNagKind : int { nagQuestion = 0, nagRememberedAnswer = 1, nagNotice = 2 };

// One of the sixteen messages the user may silence.
struct TNagMessage {
    const char* key;  // "" when not stored
    int kind;         // TNagKind
    const char* text;
};
inline constexpr int nagMessageCount = 16;
extern const TNagMessage nagMessages[nagMessageCount];

// The nine seeded folders.
struct TSeedFolder {
    const char* seedName;  // the archive is seedName + ".sf" in seedsDir
    const char* group;     // in "seeds.cfg"
    const char* title;     // of the folder check's log section
};
inline constexpr int seedFolderCount = 9;
extern const TSeedFolder seedFolders[seedFolderCount];

// Name tables kept with the environment.
extern const char* const partInfoFontSizeKeys[3];
extern const char* const partInfoFontSizeCaptions[3];
extern const char* const compassFaceNames[6];
extern const char* const aaKindNames[3];

// Where the program and its data live: the installation folder and the thirteen configured
// folders, each an internal path ending in a backslash.
struct TAppFolders {
    TString appDir;
    TString logDir, cfgDir, guiDir, resourcesDir, colorBinDir, partBinDir, examplesDir, templatesDir, donorsDir,
        shadowDir, seedsDir, scriptsDir, povCfgDir;
};

// The options and defaults of the environment file beside the executable.
struct TEnvFileOptions {
    bool readOnly = false;
    bool useSeeds = true;
    bool useSingleInstance = true;
    TString titlePostFix;
    TString altIconName;
    TLibCheckOptions seedDefaults;
    TString ipcIDStr{"ZarvoIPC"};
    TString defMainLib;
    TString defConfigLDR{"LDConfig.ldr"};
    TString defLibZip{"complete.zip"};
    TString defLibCSL{"offLib\\offLibShadow.csl"};
    int defLDrawAAKind = 1;
    bool defLDrawCalcDither = true;
    bool defLDrawCalcTrans = true;
    bool defEditPartSnap = false;
    bool defEditAutoGrid = true;
    double defEditHorFOV = 45.0;
    int defEditSteppingVersion = 1;
    TStringList moveSteppingPresets;
    TStringList rotateSteppingPresets;
    TStringList websites;
    TStringList disclaimers;
};

// The environment's own settings of "main.cfg".
struct TMainSettings {
    TWinState windowState{true, 800, 600};
    int logLevel = 3;
    int keepCount = 3;
    TString guiTemplateName{"default"};
    TString nextGuiTemplateName{"default"};
    TStringList userFontLocations;
    bool nagShow[nagMessageCount] = {};
    bool nagAnswer[nagMessageCount] = {};
};

class TAppEnv {
public:
    // appFolder: the folder of the executable, with its trailing separator.
    explicit TAppEnv(const TString& appFolder);
    ~TAppEnv();
    TAppEnv(const TAppEnv&) = delete;
    TAppEnv& operator=(const TAppEnv&) = delete;

    // ---- environment file ----
    // False when a folder value is invalid; the folders before it are set.
    bool loadEnvFile(const TString& path);
    // Expands and validates one folder value; output is set in any case.
    bool expandPathMacros(const TString& input, TString& output) const;

    TString getExePath() const;
    // Tests and tools name another executable.
    void setExePath(const TString& path) { exePath_ = path; }
    TString getEnvFilePath() const;
    TString getMainCfgPath() const { return folders_.cfgDir + TString("main.cfg"); }
    static TString getCurrentFolder();
    TString getAppIconPath() const;
    TString getWindowTitle() const;
    TString getSingleInstanceName() const;
    void getFontFolders(TStringList& list) const;
    int listPovConfigs(TStringList& list) const;
    // The installation's data folder: "<prefix>\share\zarvo\" for an executable in a "bin"
    // folder, else the application folder.
    TString appShareDir() const;

    // ---- main configuration ----
    void exchangeMainCfg(bool load);
    void resetMainSettings();
    void setLogLevel(int level);
    bool setNextGuiTemplate(const TString& name);
    void setSettingsParty(TSettingsSlot slot, TSettingsParty* party) { parties_[slot] = party; }
    void setDisplayFilterState(std::unique_ptr<TKeyGroupState> state);
    TKeyGroupState& displayFilter() { return *displayFilterState_; }

    // ---- folder checks and seeds ----
    bool checkFolders();
    bool ensureFolder(const char* title, const TString& folder, bool create, const TString& seedPath,
                      TSeedSyncState* state);
    bool syncToSeed(TLogWriter& log, const TString& seedPath, const TString& folder, TSeedSyncState& state);
    void exchangeSeedsCfg(bool load);
    TString seedPath(int index) const;
    TString& seededFolder(int index);

    // ---- housekeeping ----
    void cleanupLogs();
    static bool moveFile(const TString& oldPath, const TString& newPath);
    void moveOldFiles();
    TString getColorBinFavFile(bool old) const;
    TString getColorBinHisFile(bool old) const;
    TString getPartsInvFile(bool old) const;
    TString getPartBinGroupsFile(bool old) const;
    TString getPartBinFavFile(bool old) const;
    TString getPartBinHisFile(bool old) const;

    void setTitleSource(TTitleSource* source) { titleSource_ = source; }
    void setFontFolderSource(TFontFolderSource* source) { fontFolderSource_ = source; }

    // ---- values ----
    const TAppFolders& folders() const { return folders_; }
    TAppFolders& folders() { return folders_; }
    const TEnvFileOptions& options() const { return options_; }
    TEnvFileOptions& options() { return options_; }
    const TMainSettings& settings() const { return settings_; }
    TMainSettings& settings() { return settings_; }
    TSeedSyncState& seedState(int index) { return seedStates_[index]; }
    TIniFile& mainCfg() { return mainCfg_; }
    // The configuration folder exists and may be written (the folder check found it).
    bool configFolderOk() const { return configFolderOk_; }
    void setConfigFolderOk(bool ok) { configFolderOk_ = ok; }

private:
    void resetWebsites(const TIniFile* file);
    void postSettingChanged();

    mutable TString exePath_;
    TSettingsParty* parties_[ssSlotCount] = {};
    TTitleSource* titleSource_ = nullptr;
    TFontFolderSource* fontFolderSource_ = nullptr;
    TAppFolders folders_;
    TEnvFileOptions options_;
    TMainSettings settings_;
    TSeedSyncState seedStates_[seedFolderCount];
    TIniFile mainCfg_;
    bool configFolderOk_ = false;
    std::unique_ptr<TKeyGroupState> displayFilterState_;
};

// The global environment; null before start-up builds it and after shutdown deletes it.
TAppEnv* appEnv();
void setAppEnv(TAppEnv* env);
