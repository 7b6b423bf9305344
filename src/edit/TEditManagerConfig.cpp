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

// A group of another part of the program, kept as read and written back unchanged.
void carryGroup(TIniFile& ini, const char* name, TEditManager::TCarriedGroup& kept, bool load) {
    if (load) {
        kept.kind = 0;
        kept.body.clear();
        TIniGroup* group = ini.findGroup(TString(name), iniAnyGroup);
        if (!group)
            return;
        TStringList lines;
        group->writeTo(lines);
        kept.kind = group->kind;
        for (int i = 1; i < lines.count(); ++i)  // the header line is written again by the group
            kept.body.add(lines.at(i));
        return;
    }
    if (kept.kind == 0)
        return;
    if (TIniGroup* group = ini.getGroup(TString(name), kept.kind))
        for (int i = 0; i < kept.body.count(); ++i)
            group->addLine(kept.body.at(i));
}

}  // namespace

void TEditManager::captureLastState() {
    // Without a current session the record keeps what was last stored.
    storeSessionState(lastSessionState_);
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
    // The stored colour is no change of the user's: nothing is announced.
    if (load && lib)
        if (TLDrawColor* color = lib->getColor(settings_.lastUsedColor))
            workColor_ = color;
    exchangeStateRecord(ini, "editingSessionDefState", defSessionState_, load);
    if (!load)
        captureLastState();
    exchangeStateRecord(ini, "editingSessionLastState", lastSessionState_, load);
    // The picture export's options, and the POV-Ray options while no record takes them.
    if (imageExportRecord_)
        imageExportRecord_->configIO(ini, load);
    else
        carryGroup(ini, "viewOpenGLExport", openGlExportGroup_, load);
    if (povExportRecord_)
        povExportRecord_->configIO(ini, load);
    else
        carryGroup(ini, "viewPovExport", povExportGroup_, load);
    moveSel2NewSfOptions_.configIO(ini.getKeyGroup(TString("moveSel2NewSfOptionsDlg"))->store, load);
}
