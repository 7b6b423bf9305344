// The editing manager's share of "main.cfg" and the session state records it keeps there.
#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniFile.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/model/TLDServices.h"
#include "render/TRenderColors.h"

namespace {

// The stepping defaults question of a load, asked through the window manager.
class AskSteppingDefaults : public TEditSettingsQuestions {
public:
    bool takeNewSteppingDefaults() override {
        TEnvironmentManager* env = environmentManager();
        return env && env->confirm(TString("Confirm"),
                                   TString("A new default for grid stepping is available, would you like to use it?"),
                                   0) == qaYes;
    }
};

// XOR grid lines need a black editor background (the GUI colour "editor_BG").
bool editorBackgroundIsBlack() {
    const TVec4 bg = renderColors().color("editor_BG");
    return bg.x == 0 && bg.y == 0 && bg.z == 0;
}

void exchangeStateRecord(TIniFile& ini, const char* group, TStringList& record, bool load) {
    TIniTextGroup* text = ini.getTextGroup(TString(group));
    TStringList lines;
    if (load) {
        text->exchangeLines(true, lines);
        TEditManager::ioSessionStateList(record, lines, true);
    } else {
        TEditManager::ioSessionStateList(record, lines, false);
        text->exchangeLines(false, lines);
    }
}

}  // namespace

void TEditManager::captureLastState() {
    // Without a current session the record keeps what was last stored.
    if (!storeSessionState(lastSessionState_))
        return;
    if (viewStateCapture_)
        viewStateCapture_(lastSessionState_);
}

void TEditManager::configIO(TIniFile& ini, bool load, bool firstStart, TEditSettingsQuestions* questions) {
    AskSteppingDefaults ask;
    TLDLibraryLink* lib = ldservices::library();
    if (!load && workColor_ && lib)
        settings_.lastUsedColor = lib->colorCode(workColor_);
    settings_.configIO(ini, load, firstStart, editorBackgroundIsBlack(), questions ? questions : &ask);
    if (load) {
        // New header lines take the default author, user and licence.
        TLDMetaDefaults& defaults = metaDefaults();
        defaults.defAuthor = settings_.defAuthor;
        defaults.defUser = settings_.defUser;
        defaults.defUserIsLDraw = settings_.defUserIsLDraw;
        defaults.defLicense = settings_.defLicense;
        defaults.defAddNameTag = settings_.defAddNameTag;
    }
    if (load && lib)
        if (TLDrawColor* color = lib->getColor(settings_.lastUsedColor))
            setWorkColorCore(color);
    exchangeStateRecord(ini, "editingSessionDefState", defSessionState_, load);
    if (!load)
        captureLastState();
    exchangeStateRecord(ini, "editingSessionLastState", lastSessionState_, load);
    moveSel2NewSfOptions_.configIO(ini.getKeyGroup(TString("moveSel2NewSfOptionsDlg"))->store, load);
    if (povExportRecord_)
        povExportRecord_->configIO(ini, load);
}
