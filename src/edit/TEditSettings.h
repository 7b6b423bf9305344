// The editing manager's persistent preferences: the key group "editing" of "main.cfg", the
// licence texts and the two stepping preset lists, exchanged in one routine in either
// direction. Numbers are written independently of the locale.
#pragma once

#include "edit/TSteppingPresets.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TIniFile;

// Change codes of the editing-setting notification (kind 57).
enum TEditSettingCode : int {
    escInverseMouseWheel = 0,
    escMapKeyMove = 1,
    escMapKeyRotate = 2,
    escZoomMode = 3,
    escNewSessionState = 4,
    escLeftViewAngle = 5,
    escAllowPartEdit = 6,
    escSyncShadowDescr = 7,
    escShadowAuthor = 8,
    escShadowLicense = 9,
    escHorFov = 10,
    escShowSnapInfo = 11,
    escXorGridLines = 12,
    escInfoFontSize = 13,
    escCompassShowAbs = 14,
    escEditPinVisMode = 15,
    escStepping = 16,
};

// Asked when a newer default for grid stepping exists; the answer says whether to take it.
class TEditSettingsQuestions {
public:
    virtual ~TEditSettingsQuestions() = default;
    virtual bool takeNewSteppingDefaults() = 0;
};

struct TEditSettings {
    double horFov = 45;
    TString lastFileOpenDir;
    TString lastUsedPovInclDir;
    TString defAuthor;
    TString defUser;
    bool defUserIsLDraw = true;
    bool defAddNameTag = false;
    TString defLicense;
    int sfHeaderDlgShowKind = 0;  // "new", "save", "none"
    int lastUsedColor = 0;
    bool inverseMouseWheel = false;
    bool useHotTracking = true;
    bool useXorGridLines = true;
    bool mapKeyMove2Screen = true;
    bool mapKeyRotate2Screen = true;
    int zoomMode = 1;            // "center", "cursor", "selCursor", "selCenter"
    int editPinVisMode = 0;      // "auto", "solid", "trans"
    int partInfoFontSize = 2;    // "small", "medium", "normal"
    bool compassShowAbs = true;
    int newSesOptionsInitKind = 0;  // "last", "def"
    bool leftViewAngleIsDef = true;
    bool allowPartEdit = false;
    bool syncShadowDescr = true;
    bool autoAddShadowAuthor = true;
    bool autoAddShadowLicense = true;
    bool showSnapInfo = false;
    TMatrix defStepRotOri;
    TStringList licenses;
    int steppingVersion = 1;
    TGridStepping movePresets;
    TRotationStepping rotatePresets;

    // The environment's defaults (field of view, examples folder, stepping version); the
    // licence list and the preset lists are left alone.
    void setDefaults();
    // Moves everything between the fields and the file. editorBgBlack: whether the GUI colour
    // behind the editors is black (the XOR grid lines need it). questions may be null (no).
    void configIO(TIniFile& ini, bool load, bool firstStart, bool editorBgBlack = true,
                  TEditSettingsQuestions* questions = nullptr);

    static TMatrix defaultStepRotOri();
};

extern const char* const sfHeaderDlgShowKindNames[3];
extern const char* const zoomModeNames[4];
extern const char* const editPinVisModeNames[3];
extern const char* const partInfoFontSizeNames[3];
extern const char* const newSesOptionsInitKindNames[2];

// A licence text joins the known licences unless it is empty or already there; one that the
// settings file would read back as a group header stays out (logged).
void addKnownLicense(TStringList& licenses, const TString& text);
