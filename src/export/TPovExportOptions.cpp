/*
 * Keeps the settings of a POV-Ray export: their defaults, their storage in an ini file, their
 * checks and the names derived from them. Destination and base name are stored with their macros
 * and expanded only when a name is asked for a particular subfile, so one record serves different
 * models. Both setting the defaults and loading end in the same validation, while saving writes
 * the fields as they are. The editing manager owns the record for the current view, and callers
 * only borrow a pointer into it.
 */
#include "export/TPovExportOptions.h"

#include <cstdint>

#include "app/TAppEnv.h"
#include "edit/TEditManager.h"
#include "foundation/TIniFile.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

// Indexed by TPovIncludePos, so the order must follow the enum. These words are written to the ini
// file: after renaming one, stored includes that use the old word are dropped on loading.
const char* const povIncludePosKeys[povIncludePosCount] = {
    "top",          "bottom",      "beforeOptions",   "afterOptions",   "beforeGlobalSettings",
    "afterGlobalSettings", "beforeSubFiles", "afterSubFiles", "beforeMaterials", "afterMaterials",
    "beforeFloor",  "afterFloor",  "beforeSky",       "afterSky"};
const char* const povIncludePosCaptions[povIncludePosCount] = {
    "Top",          "Bottom",       "Before options",   "After options",   "Before global settings",
    "After global settings", "Before subFiles", "After subFiles", "Before materials", "After materials",
    "Before floor", "After floor",  "Before skysphere", "After skysphere"};

// The index is the edge setting itself, so the key "true" means 1, nearby only, and not the
// strongest setting.
const char* const renEdgesKeys[3] = {"false", "true", "always"};
const char* const renEdgesCaptions[3] = {"None", "Nearby only", "Always visible"};

const char* const fileDirMacro = "%fileDir%";
const char* const fileBaseNameMacro = "%fileBaseName%";

TString expandFileNameMacros(const TString& text, const TLDSubFile* subFile) {
    TString out(text);
    TString folder, name;
    // Without a subfile or its file both macros are replaced by empty text.
    if (subFile && subFile->file()) {
        folder = subFile->file()->path();
        name = subFile->file()->name();
    }
    // The default destination puts its own backslash after the folder macro, so the folder's last
    // one is dropped. A folder that is just one backslash is kept.
    if (folder.length() > 1 && folder.last() == u'\\')
        folder.dropEnd(1);
    // the name after the last backslash up to its last dot
    name = name.mid(name.findLast(u'\\') + 1);
    // Only the last extension goes: "models\car.v2.ldr" becomes "car.v2", and a name without a dot
    // stays whole.
    const int dot = name.findLast(u'.');
    if (dot >= 0)
        name = name.mid(0, dot);
    out.replace(TString(fileDirMacro), folder);
    out.replace(TString(fileBaseNameMacro), name);
    return out;
}

void TPovExportOptions::setDefaults(bool forAnimation) {
    assumedGamma = 1.0;
    doFloor = true;
    doSky = false;
    // Radiosity and the ini file are the two defaults that depend on forAnimation; they take
    // opposite values.
    doRadiosity = !forAnimation;
    doRadiosityHQ = false;
    doSeams = true;
    doCorFOV = true;
    seamSize = 0.3;
    texPreFix = TString("ldTex");
    matPreFix = TString("ldMat");
    sfPreFix = TString("sf_");
    cfgSubName = TString("default");
    dstDir = getDefDstDir();
    baseName = getDefBaseName();
    aa = 0.3;
    fps = 0;
    imgWidth = 1920;
    imgHeight = 1080;
    doIni = forAnimation;
    doAA = true;
    confirmOverwrite = true;
    includeFiles.clear();
    validate();
}

TString TPovExportOptions::getDefDstDir() {
    return TString(fileDirMacro) + TString("\\") + TString(fileBaseNameMacro) + TString("-povExport\\");
}

TString TPovExportOptions::getDefBaseName() { return TString(fileBaseNameMacro); }

// The list's object pointer carries the enum value as an integer and is never followed as an
// address. A value outside the enum reads as top.
TPovIncludePos TPovExportOptions::includePos(int i) const {
    if (!includeFiles.hasObjects)
        return top;
    const auto v = reinterpret_cast<intptr_t>(includeFiles.objectAt(i));
    return v >= 0 && v < povIncludePosCount ? TPovIncludePos(v) : top;
}

// The position is kept in the object slot, so the list is switched to holding objects before the
// entry is added.
void TPovExportOptions::addInclude(const TString& name, TPovIncludePos pos) {
    if (!includeFiles.hasObjects)
        includeFiles.setHasObjects(true);
    includeFiles.add(name, 0, reinterpret_cast<void*>(intptr_t(pos)));
}

// Each field is passed both as the target and as the fallback, which is what keeps its value when
// the key is absent. The call order matters only for the include list, which is handled last
// through its own text group.
void TPovExportOptions::configIO(TIniFile& ini, bool load, const TString& groupName) {
    TIniValueIO& io = ini.getKeyGroup(groupName)->store;
    io.ioString(load, TString("cfgSubName"), cfgSubName, cfgSubName);
    io.ioString(load, TString("dstDir"), dstDir, dstDir);
    io.ioString(load, TString("baseName"), baseName, baseName);
    io.ioInt(load, TString("fps"), fps, fps);
    io.ioBool(load, TString("doRadiosity"), doRadiosity, doRadiosity);
    io.ioBool(load, TString("doRadiosityHQ"), doRadiosityHQ, doRadiosityHQ);
    io.ioBool(load, TString("doFloor"), doFloor, doFloor);
    io.ioBool(load, TString("doSky"), doSky, doSky);
    io.ioBool(load, TString("doSeams"), doSeams, doSeams);
    io.ioDouble(load, TString("seamSize"), seamSize, seamSize);
    io.ioBool(load, TString("doCorFOV"), doCorFOV, doCorFOV);
    io.ioString(load, TString("texPreFix"), texPreFix, texPreFix);
    io.ioString(load, TString("matPreFix"), matPreFix, matPreFix);
    io.ioString(load, TString("sfPreFix"), sfPreFix, sfPreFix);
    io.ioBool(load, TString("doIni"), doIni, doIni);
    io.ioInt(load, TString("imgWidth"), imgWidth, imgWidth);
    io.ioInt(load, TString("imgHeight"), imgHeight, imgHeight);
    io.ioBool(load, TString("doAA"), doAA, doAA);
    io.ioDouble(load, TString("aa"), aa, aa);

    TIniTextGroup* incl = ini.getTextGroup(groupName + TString("Incl"));
    // Saving rebuilds the text group from nothing, so includes removed by the user do not linger.
    // An entry reads like "floor.inc:beforeFloor".
    if (!load) {
        incl->lines.clear();
        for (int i = 0; i < includeFiles.count(); ++i)
            incl->lines.add(includeFiles[i] + TString(":") + TString(povIncludePosKeys[includePos(i)]));
        return;
    }
    // Unlike the single keys, the include list is replaced as a whole: an empty text group leaves
    // no includes.
    includeFiles.clear();
    includeFiles.setHasObjects(true);
    for (int i = 0; i < incl->lines.count(); ++i) {
        const TString& line = incl->lines[i];
        // Splitting at the last colon keeps drive letters intact: "C:\inc\a.inc:top" gives the
        // name "C:\inc\a.inc" and the key "top".
        const int colon = line.findLast(u':');
        if (colon < 0)
            continue;
        const TString name = line.mid(0, colon).trimmed();
        const TString key = line.mid(colon + 1).trimmed();
        if (name.isEmpty() || key.isEmpty())
            continue;
        // Stays -1 for an unknown key word, and the entry is then skipped instead of landing at a
        // default place.
        int pos = -1;
        for (int k = 0; k < povIncludePosCount && pos < 0; ++k)
            if (key.equals(TString(povIncludePosKeys[k]), true))
                pos = k;
        if (pos >= 0)
            addInclude(name, TPovIncludePos(pos));
    }
    validate();
}

// The fields are normalised in place even when the result is false. The message is written only
// when there is a problem, so a caller's text survives a successful check.
bool TPovExportOptions::validate(TString* message) {
    cfgSubName.toFolderPath(false);
    dstDir.toFolderPath(true);
    if (fps < 0)
        fps = 0;
    const char* problem = nullptr;
    if (dstDir.isEmpty())
        problem = "A destination folder must be given.";
    else if (baseName.isEmpty())
        problem = "Basename is mandatory.";
    if (problem && message)
        *message = TString(problem);
    return !problem;
}

// The root "C:\pov" and the set "default" give "C:\pov\default\". An empty root gets no backslash,
// so the result is then the relative "default\".
TString TPovExportOptions::getConfigDir(const TString& povCfgRoot) const {
    TString root(povCfgRoot);
    if (!root.isEmpty() && root.last() != u'\\')
        root += u'\\';
    return root + cfgSubName + TString("\\");
}

TString TPovExportOptions::getConfigDir() const {
    const TAppEnv* env = appEnv();
    return getConfigDir(env ? env->folders().povCfgDir : TString());
}

// The list is not cleared first, so a caller can collect several positions in one list.
void TPovExportOptions::getIncludes(TPovIncludePos pos, TStringList& list) const {
    for (int i = 0; i < includeFiles.count(); ++i)
        if (includePos(i) == pos)
            list.add(includeFiles[i]);
}

namespace {

// The options record kept by the editing manager under its "main.cfg" group.
class TPovOptionsRecord : public TEditOwnedRecord {
public:
    // The options' own constructor has already set the defaults of a still export; this call sets
    // them again for the wanted kind.
    explicit TPovOptionsRecord(bool forAnimation) { options.setDefaults(forAnimation); }
    void configIO(TIniFile& ini, bool load) override { options.configIO(ini, load, TString("viewPovExport")); }
    TPovExportOptions options;
};

}  // namespace

// A second call changes nothing, so settings already loaded into the record are kept.
void installViewPovExportOptions(TEditManager& manager) {
    if (!manager.povExportRecord())
        manager.setPovExportRecord(std::make_unique<TPovOptionsRecord>(false));
}

TPovExportOptions* viewPovExportOptions(const TEditManager& manager) {
    // The cast relies on the manager's record having been made by installViewPovExportOptions. A
    // null record stays null and is tested afterwards.
    auto* record = static_cast<TPovOptionsRecord*>(manager.povExportRecord());
    return record ? &record->options : nullptr;
}

namespace {

TString quotedIf(const TString& text, bool quoted) {
    return quoted ? TString("\"") + text + TString("\"") : text;
}

}  // namespace

TString TPovExportOptions::getScriptFileName(const TLDSubFile* subFile, bool quoted) const {
    return quotedIf(expandFileNameMacros(baseName, subFile) + TString(".pov"), quoted);
}

// With the default base name, "car.ldr" gives "car-.png" here and "car.pov" for the script.
TString TPovExportOptions::getImageFileName(const TLDSubFile* subFile, bool quoted) const {
    return quotedIf(expandFileNameMacros(baseName, subFile) + TString("-.png"), quoted);
}
