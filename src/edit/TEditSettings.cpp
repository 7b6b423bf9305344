/*
 * Keeps the editing preferences in step with the settings file, with one routine for loading and
 * saving. setDefaults fills the plain fields, partly from the application environment, and
 * configIO then exchanges them with the file, using the present values as fallbacks. So defaults
 * belong before a load. After the plain keys come the licence list, the stepping version and the
 * two preset lists, in that order, because the version decides whether the stored presets are
 * replaced by the environment's. addKnownLicense extends the licence list between loads and saves.
 */
#include "edit/TEditSettings.h"

#include <algorithm>

#include "app/TAppEnv.h"
#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"

// The choice fields hold positions in these tables while the names are what the file exchange
// uses, so reordering a table changes the meaning of the field values set in setDefaults.
const char* const sfHeaderDlgShowKindNames[3] = {"new", "save", "none"};
const char* const zoomModeNames[4] = {"center", "cursor", "selCursor", "selCenter"};
const char* const editPinVisModeNames[3] = {"auto", "solid", "trans"};
const char* const partInfoFontSizeNames[3] = {"small", "medium", "normal"};
const char* const newSesOptionsInitKindNames[2] = {"last", "def"};

namespace {

// Used when the environment offers no presets; each line goes through the same addFromText as a
// line from the file.
const char* const defaultMovePresets[] = {"Fine->1,1,1, 5,5,5, 1",           "Small->5,4,5, 4,6,4, 5",
                                          "Normal->10,8,10, 4,6,4, 10",      "Large->20,24,20, 5,5,5, 20",
                                          "Small sym->5,5,5, 5,5,5, 5",      "Normal sym->10,10,10, 5,5,5, 10",
                                          "Large sym->20,20,20, 5,5,5, 20"};
const char* const defaultRotatePresets[] = {"1,5", "5,3", "15,3", "22.5,2", "30,3"};

// Keeps the angle within 1 to 120: 150 becomes 120 and 0 becomes 1.
double clampFov(double v) { return std::clamp(v, 1.0, 120.0); }

// The result is never empty: the environment's lines are copied, and if there are none the
// built-in table steps in.
void envLines(bool move, TStringList& out) {
    out.clear();
    if (const TAppEnv* env = appEnv()) {
        const TStringList& have = move ? env->options().moveSteppingPresets : env->options().rotateSteppingPresets;
        for (int i = 0; i < have.count(); ++i)
            out.add(have[i]);
    }
    if (out.count() == 0) {
        if (move)
            for (const char* line : defaultMovePresets)
                out.add(TString(line));
        else
            for (const char* line : defaultRotatePresets)
                out.add(TString(line));
    }
}

// A choice whose stored name is unknown keeps its value.
void ioChoice(TIniValueIO& io, bool load, const char* key, int& index, const char* const* names, int count) {
    // The old index is both the fallback given to the exchange and the value restored if that
    // fails or yields a position outside the table. With four names, 0 to 3 are accepted and a 4
    // is replaced by the old index.
    const int kept = index;
    if (!io.ioEnumName(load, TString(key), index, names, count, kept) || index < 0 || index >= count)
        index = kept;
}

// Saving turns each preset into a line of the group. Loading takes the group's lines, unless a
// reset is asked for or the group is empty; then the environment's lines are used.
void fillPresets(bool load, bool reset, TIniTextGroup* group, bool move, TEditSettings& s) {
    if (!load) {
        TStringList lines;
        if (move)
            for (const auto& p : s.movePresets.presets)
                lines.add(p.toText());
        else
            for (const auto& p : s.rotatePresets.presets)
                lines.add(p.toText());
        group->exchangeLines(false, lines);
        return;
    }
    TStringList env;
    const TStringList* source = &group->lines;
    if (reset || group->lines.count() == 0) {
        envLines(move, env);
        source = &env;
    }
    if (source->count() == 0)
        return;
    if (move) {
        // Cleared first, so that loading replaces the presets instead of adding to them.
        s.movePresets.clear();
        for (int i = 0; i < source->count(); ++i)
            s.movePresets.addFromText((*source)[i]);
    } else {
        s.rotatePresets.clear();
        for (int i = 0; i < source->count(); ++i)
            s.rotatePresets.addFromText((*source)[i]);
    }
}

// Without an environment the version counts as 1, the same as the field's initial value.
int envSteppingVersion() { return appEnv() ? appEnv()->options().defEditSteppingVersion : 1; }

}  // namespace

TMatrix TEditSettings::defaultStepRotOri() {
    // The entries are rounded to three decimals, so each triple has only nearly unit length: for
    // the first, the squares of 0.707, 0.354 and 0.612 add up to about 0.9997.
    TMatrix m(TPoint3{0.707, 0.354, -0.612}, TPoint3{0, 0.866, 0.5}, TPoint3{0.707, -0.354, 0.612});
    return m;
}

void TEditSettings::setDefaults() {
    const TAppEnv* env = appEnv();
    lastFileOpenDir = env ? env->folders().examplesDir : TString();
    lastUsedPovInclDir = defAuthor = defUser = defLicense = TString();
    defUserIsLDraw = true;
    defAddNameTag = false;
    sfHeaderDlgShowKind = 0;
    inverseMouseWheel = false;
    useHotTracking = useXorGridLines = mapKeyMove2Screen = mapKeyRotate2Screen = true;
    // These numbers are positions in the name tables: zoomMode 1 is "cursor", and partInfoFontSize
    // 2 below is "normal".
    zoomMode = 1;
    editPinVisMode = 0;
    partInfoFontSize = 2;
    compassShowAbs = true;
    newSesOptionsInitKind = 0;
    leftViewAngleIsDef = true;
    allowPartEdit = false;
    syncShadowDescr = autoAddShadowAuthor = autoAddShadowLicense = true;
    showSnapInfo = false;
    // The environment's angle is limited too, so a default obeys the same range as a loaded value.
    horFov = clampFov(env ? env->options().defEditHorFOV : 45);
    steppingVersion = envSteppingVersion();
    defStepRotOri = defaultStepRotOri();
}

void TEditSettings::configIO(TIniFile& ini, bool load, bool firstStart, bool editorBgBlack,
                             TEditSettingsQuestions* questions) {
    TIniValueIO& io = ini.getKeyGroup(TString("editing"))->store;
    io.ioDouble(load, TString("horFOV"), horFov, horFov);
    horFov = clampFov(horFov);
    io.ioString(load, TString("lastFileOpenDir"), lastFileOpenDir, lastFileOpenDir);
    io.ioString(load, TString("lastUsedPovInclDir"), lastUsedPovInclDir, lastUsedPovInclDir);
    io.ioString(load, TString("defAuthor"), defAuthor, defAuthor);
    io.ioString(load, TString("defUser"), defUser, defUser);
    io.ioBool(load, TString("defUserIsLDraw"), defUserIsLDraw, defUserIsLDraw);
    io.ioBool(load, TString("defAddNameTag"), defAddNameTag, defAddNameTag);
    io.ioString(load, TString("defLicense"), defLicense, defLicense);
    ioChoice(io, load, "sfHeaderDlgShowKind", sfHeaderDlgShowKind, sfHeaderDlgShowKindNames, 3);
    io.ioInt(load, TString("lastUsedColor"), lastUsedColor, lastUsedColor);
    io.ioBool(load, TString("inverseMouseWheel"), inverseMouseWheel, inverseMouseWheel);
    io.ioBool(load, TString("useHotTracking"), useHotTracking, useHotTracking);
    io.ioBool(load, TString("useXorGridLines"), useXorGridLines, useXorGridLines);
    // Done only on loading and only in the field; the stored key stays as it is until the next
    // save.
    if (load && useXorGridLines && !editorBgBlack)
        useXorGridLines = false;
    io.ioBool(load, TString("mapKeyMove2Screen"), mapKeyMove2Screen, mapKeyMove2Screen);
    io.ioBool(load, TString("mapKeyRotate2Screen"), mapKeyRotate2Screen, mapKeyRotate2Screen);
    ioChoice(io, load, "zoomMode", zoomMode, zoomModeNames, 4);
    ioChoice(io, load, "3DEditPinVisMode", editPinVisMode, editPinVisModeNames, 3);
    ioChoice(io, load, "partInfoPanelFontSize", partInfoFontSize, partInfoFontSizeNames, 3);
    io.ioBool(load, TString("compassShowAbs"), compassShowAbs, compassShowAbs);
    ioChoice(io, load, "newSesOptionsInitKind", newSesOptionsInitKind, newSesOptionsInitKindNames, 2);
    io.ioBool(load, TString("leftViewAngleIsDef"), leftViewAngleIsDef, leftViewAngleIsDef);
    io.ioBool(load, TString("allowPartEdit"), allowPartEdit, allowPartEdit);
    io.ioBool(load, TString("syncShadowDescr"), syncShadowDescr, syncShadowDescr);
    io.ioBool(load, TString("autoAddShadowAuthor"), autoAddShadowAuthor, autoAddShadowAuthor);
    io.ioBool(load, TString("autoAddShadowLicense"), autoAddShadowLicense, autoAddShadowLicense);
    io.ioBool(load, TString("showSnapInfo"), showSnapInfo, showSnapInfo);
    // A copy serves as the fallback, so it keeps the old orientation while the field is being
    // written.
    const TMatrix rotOri = defStepRotOri;
    io.ioMatrix(load, TString("defStepRotOri"), defStepRotOri, rotOri, true, 8);

    TIniTextGroup* licenseGroup = ini.getTextGroup(TString("Licenses"));
    if (load) {
        licenseGroup->exchangeLines(true, licenses);
        // An empty list is filled with three standard texts, so there is something to choose from
        // after every load.
        if (licenses.count() == 0) {
            licenses.add(TString("Redistributable under CCAL version 2.0 : see CAreadme.txt"));
            licenses.add(TString("Not redistributable : see NonCAreadme.txt"));
            licenses.add(TString("Free for non-commercial use."));
        }
        // Makes sure the default licence can be found in the list after loading, without entering
        // it twice.
        if (!defLicense.isEmpty() && licenses.indexOf(defLicense) < 0)
            licenses.add(defLicense);
    } else {
        licenseGroup->exchangeLines(false, licenses);
        // Saving never lowers the version and raises it to the environment's. If the user declines
        // new defaults at version 2 while the environment has 3, the save stores 3, and the next
        // load does not ask again because 3 is not below 3.
        steppingVersion = std::max(steppingVersion, envSteppingVersion());
    }

    int storedVersion = steppingVersion;
    // On a later start a missing key falls back to 0, which is below an environment version of 1
    // or more, so such a file counts as outdated. On the first start the present version is the
    // fallback.
    io.ioInt(load, TString("defSteppingVersion"), storedVersion, firstStart ? steppingVersion : 0);
    bool resetPresets = false;
    if (load) {
        steppingVersion = storedVersion;
        // The question comes last in the condition, so it is put only when a newer version exists,
        // this is not the first start and someone is there to answer.
        if (!firstStart && steppingVersion < envSteppingVersion() && questions &&
            questions->takeNewSteppingDefaults()) {
            steppingVersion = envSteppingVersion();
            // Has both preset lists below ignore the file's lines and take the environment's.
            resetPresets = true;
        }
    }

    fillPresets(load, resetPresets, ini.getTextGroup(TString("moveStepping")), true, *this);
    fillPresets(load, resetPresets, ini.getTextGroup(TString("rotateStepping")), false, *this);
}

void addKnownLicense(TStringList& licenses, const TString& text) {
    // Texts already listed leave here, before the header test, so they cause no warning. This
    // makes repeated calls with the same text harmless.
    if (text.isEmpty() || licenses.indexOf(text) >= 0)
        return;
    // A line starting so would read back as the start of another group of "main.cfg".
    if (text.startsWith(TString("[")) || text.startsWith(TString("<"))) {
        logMessage(defaultLog(), logLevelWarning,
                   "The license \"%s\" is not kept in the list of licenses: the settings file could not read it back.",
                   text.toUtf8().c_str());
        return;
    }
    licenses.add(text);
}
