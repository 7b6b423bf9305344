// The settings of a POV-Ray export: destination and names, the configuration set, the initial
// values of the scene switches, object name prefixes, the ini file and the user's include files
// with their place in the main script. One record for exports of the current view (owned by the
// editing manager, "viewPovExport" in "main.cfg") and one for animation exports ("aniPovExport").
#pragma once

#include <memory>

#include "foundation/TStringList.h"

class TIniFile;
class TLDSubFile;
class TEditManager;

// Where in the main script an include file is named.
enum TPovIncludePos : int {
    top = 0,
    bottom,
    beforeOptions,
    afterOptions,
    beforeGlobalSettings,
    afterGlobalSettings,
    beforeSubFiles,
    afterSubFiles,
    beforeMaterials,
    afterMaterials,
    beforeFloor,
    afterFloor,
    beforeSky,
    afterSky,
    povIncludePosCount
};

// The stored key words and the captions the export dialog shows, by position.
extern const char* const povIncludePosKeys[povIncludePosCount];
extern const char* const povIncludePosCaptions[povIncludePosCount];

// The edge setting of the image export ("renEdges") and its captions.
extern const char* const renEdgesKeys[3];
extern const char* const renEdgesCaptions[3];

// The file-name macros of export destinations and base names.
extern const char* const fileDirMacro;       // "%fileDir%"
extern const char* const fileBaseNameMacro;  // "%fileBaseName%"

// text with "%fileDir%" replaced by the folder of the subfile's file (no trailing backslash)
// and "%fileBaseName%" by the file's name without folder and extension.
TString expandFileNameMacros(const TString& text, const TLDSubFile* subFile);

class TPovExportOptions {
public:
    TPovExportOptions() { setDefaults(false); }

    // Every field gets its default; a still export renders with radiosity and writes no ini
    // file, an animation export the reverse.
    void setDefaults(bool forAnimation);
    // Reads or writes the key group groupName and the text group groupName + "Incl". A missing
    // key keeps the field's value.
    void configIO(TIniFile& ini, bool load, const TString& groupName);
    // Normalises cfgSubName and dstDir, clamps fps; false with its message when no export can
    // start ("A destination folder must be given.", then "Basename is mandatory.").
    bool validate(TString* message = nullptr);

    static TString getDefDstDir();
    static TString getDefBaseName();

    // The configuration folder: the environment's POV-Ray folder (or the given root, ending
    // with a backslash), cfgSubName and a backslash.
    TString getConfigDir() const;
    TString getConfigDir(const TString& povCfgRoot) const;
    // The main script's and the rendered image's file names for the subfile (no folder):
    // the expanded base name and ".pov", respectively "-.png"; quoted puts them in double quotes.
    TString getScriptFileName(const TLDSubFile* subFile, bool quoted) const;
    TString getImageFileName(const TLDSubFile* subFile, bool quoted) const;
    // Appends the include file names of the position, in list order.
    void getIncludes(TPovIncludePos pos, TStringList& list) const;

    // The position of include entry i (top when the list keeps none).
    TPovIncludePos includePos(int i) const;
    void addInclude(const TString& name, TPovIncludePos pos);

    TStringList includeFiles{false, true};
    TString texPreFix;
    TString matPreFix;
    TString sfPreFix;
    TString dstDir;
    TString baseName;
    TString cfgSubName;
    int fps = 0;
    int imgWidth = 1920;
    int imgHeight = 1080;
    double assumedGamma = 1.0;  // not stored
    double aa = 0.3;
    double seamSize = 0.3;
    bool doFloor = true;
    bool doSky = false;
    bool doRadiosity = true;
    bool doRadiosityHQ = false;
    bool doIni = false;
    bool doAA = true;
    bool doSeams = true;
    bool doCorFOV = true;
    bool confirmOverwrite = true;  // not stored
};

// The editing manager's record of current-view exports: made and handed to the manager once at
// start-up, before "main.cfg" is read; null before that.
void installViewPovExportOptions(TEditManager& manager);
TPovExportOptions* viewPovExportOptions(const TEditManager& manager);
