/*
 * Works out where the program's folders are and what its environment file says. The constructor
 * derives the installation folder and expands the built-in folder values, so the object has paths
 * before any file is read. loadEnvFile then reads the options and expands all folder values again,
 * with those of the file in place of the defaults. The getters build titles, names and lists from
 * folders_, options_ and settings_ at each call, so they show the file's values only after
 * loadEnvFile has run.
 */
#include "app/TAppEnv.h"

#include <algorithm>
#include <atomic>

#include "foundation/TDirScanner.h"
#include "foundation/TSettingsTable.h"
#include "foundation/platform/SpecialFolders.h"

namespace {

std::atomic<TAppEnv*> gAppEnv{nullptr};

// Addresses and their descriptions alternate line by line; resetWebsites keeps the list in such
// pairs, so add or remove two lines at a time.
const char* const defaultWebsites =
    "https://zarvo.org/\n"
    "Get the latest official version of Zarvo here.\n"
    "https://library.ldraw.org/\n"
    "Get the official LDraw parts library here.\n";

const char* const defaultDisclaimers =
    "LDraw is a trademark owned and licensed by the Estate of James Jessiman.\n"
    "LEGO\xC2\xAE is a registered trademark of the LEGO Group, which does not sponsor, endorse, or authorize this "
    "application.\n";

// The constructor starts the preset lists with these; a group with at least one line in the
// environment file replaces the whole list, not single entries.
const char* const defaultMovePresets[] = {
    "Fine->1,1,1, 5,5,5, 1",         "Small->5,4,5, 4,6,4, 5",         "Normal->10,8,10, 4,6,4, 10",
    "Large->20,24,20, 5,5,5, 20",    "Small sym->5,5,5, 5,5,5, 5",     "Normal sym->10,10,10, 5,5,5, 10",
    "Large sym->20,20,20, 5,5,5, 20"};
const char* const defaultRotatePresets[] = {"1,5", "5,3", "15,3", "22.5,2", "30,3"};

// The thirteen folders in the order of expansion, with their keys in "paths" and defaults.
struct FolderDef {
    // A pointer to member, so that one loop can fill every folder of TAppFolders.
    TString TAppFolders::*field;
    const char* key;
    const char* def;
};
// loadEnvFile walks this order and stops at the first invalid value, so the order decides which
// folders are already set by then. The count of 13 is repeated in its array and loops and must
// change with the table.
const FolderDef folderDefs[13] = {
    {&TAppFolders::logDir, "logDir", "<userStateDir>/logs"},
    {&TAppFolders::cfgDir, "cfgDir", "<userAppDataDir>/config"},
    {&TAppFolders::guiDir, "guiDir", "<userDataDir>/gui"},
    {&TAppFolders::resourcesDir, "resourcesDir", "<appShareDir>/resources"},
    {&TAppFolders::colorBinDir, "colorBinDir", "<userDataDir>/colorBin"},
    {&TAppFolders::partBinDir, "partBinDir", "<userDataDir>/partBin"},
    {&TAppFolders::examplesDir, "examplesDir", "<userDataDir>/examples"},
    {&TAppFolders::templatesDir, "templatesDir", "<userDataDir>/templates"},
    {&TAppFolders::donorsDir, "donorsDir", "<userDataDir>/donors"},
    {&TAppFolders::shadowDir, "shadowDir", "<userDataDir>/shadow"},
    {&TAppFolders::seedsDir, "seedsDir", "<appShareDir>/seeds"},
    {&TAppFolders::scriptsDir, "scriptsDir", "<userDataDir>/scripts"},
    {&TAppFolders::povCfgDir, "povCfgDir", "<userDataDir>/povray"},
};

// Macro values lose their closing backslash because the text after a macro brings its own
// separator, as in "<userDataDir>/gui". A lone backslash is kept, since cutting it would leave
// nothing.
TString folderWithout(TString folder) {
    if (folder.length() > 1 && folder.last() == u'\\')
        folder.dropEnd(1);
    return folder;
}

// The lines of a text group, when the file has it.
const TStringList* textGroupLines(const TIniFile& file, const char* name) {
    // The cast relies on asking findGroup for the text kind. The returned lines belong to the
    // file's group and must not be used once the file is gone.
    auto* g = static_cast<TIniTextGroup*>(file.findGroup(TString(name), iniTextGroup));
    return g ? &g->lines : nullptr;
}

using TEnvTable = TSettingsTable<TEnvFileOptions>;

// The "options" group of the environment file.
const TEnvTable& envOptionsTable() {
    using T = TEnvTable;
    using O = TEnvFileOptions;
    // A default-built TEnvFileOptions supplies the flag defaults, so they are written in one
    // place, the struct. The text defaults are repeated as literals in the table and have to be
    // kept equal by hand.
    static const O d;
    static const T table({
        T::flag("readOnly", &O::readOnly, d.readOnly),
        T::flag("useSeeds", &O::useSeeds, d.useSeeds),
        T::flag("useSingleInstance", &O::useSingleInstance, d.useSingleInstance),
        T::text("titlePostFix", &O::titlePostFix, "").corrected([](O& o, const T::Value&) { o.titlePostFix.trim(); }),
        T::text("altIconName", &O::altIconName, ""),
        T::custom("seedDefaults",
                  [](TIniValueIO& io, const TString&, O& o, bool load) { o.seedDefaults.optionsIO(load, io); }),
    });
    return table;
}

// Paths of the environment file may use either separator.
void internalSeparators(TEnvFileOptions& o, TString TEnvFileOptions::*field) { (o.*field).replaceChar(u'/', u'\\'); }

// The "defaults" group of the environment file.
const TEnvTable& envDefaultsTable() {
    using T = TEnvTable;
    using O = TEnvFileOptions;
    static const O d;
    static const T table({
        T::text("ipcIDStr", &O::ipcIDStr, "ZarvoIPC"),
        T::text("defMainLib", &O::defMainLib, "").corrected(
            [](O& o, const T::Value&) { internalSeparators(o, &O::defMainLib); }),
        T::text("defConfigLDR", &O::defConfigLDR, "LDConfig.ldr")
            .corrected([](O& o, const T::Value&) { internalSeparators(o, &O::defConfigLDR); }),
        T::text("defLibZip", &O::defLibZip, "complete.zip").corrected([](O& o, const T::Value&) {
            internalSeparators(o, &O::defLibZip);
        }),
        T::text("defLibCSL", &O::defLibCSL, "offLib\\offLibShadow.csl").corrected([](O& o, const T::Value&) {
            internalSeparators(o, &O::defLibCSL);
        }),
        // A name outside the table gives "msaa", a missing key keeps the value.
        T::custom("defLDrawAAKind",
                  [](TIniValueIO& io, const TString& key, O& o, bool load) {
                      // When writing, !load lets the call through whether or not the key is there
                      // already.
                      if (!load || io.hasKey(key))
                          io.ioEnumName(load, key, o.defLDrawAAKind, aaKindNames, 3, 1);
                  }),
        T::flag("defLDrawCalcDither", &O::defLDrawCalcDither, d.defLDrawCalcDither),
        T::flag("defLDrawCalcTrans", &O::defLDrawCalcTrans, d.defLDrawCalcTrans),
        T::flag("defEditPartSnap", &O::defEditPartSnap, d.defEditPartSnap),
        T::flag("defEditAutoGrid", &O::defEditAutoGrid, d.defEditAutoGrid),
        T::real("defEditHorFOV", &O::defEditHorFOV, d.defEditHorFOV),
        T::number("defEditSteppingVersion", &O::defEditSteppingVersion, d.defEditSteppingVersion),
    });
    return table;
}

}  // namespace

const TNagMessage nagMessages[nagMessageCount] = {
    {"offTemplEditWarn", 0, "It's not recommended to edit official templates, are you sure?"},
    {"newPathDocWarn", 0,
     "It's probably better to use one of the existing templates instead of creating a path from scratch, continue?"},
    {"newSpringDocWarn", 0,
     "It's probably better to use one of the existing templates instead of creating a spring from scratch, "
     "continue?"},
    {"nestEditNoSubs", 0, "Enabling nesting in a single (flat) model can be misused easily, continue?"},
    {"useNonLDExtFileDrop", 0, "Not all dropped files have a known LDraw file extension, use those files anyway?"},
    {"", 0,
     "Select all during nested mode can be dangerous and very confusing, are you sure you want to select "
     "everything?"},
    {"useAsDefAuthor", 1, "No default author is set, use this author info for all new subfiles?"},
    {"useAsDefLic", 1, "No default license is set, use this license type for all new subfiles?"},
    {"", 2,
     "Do note; this library file is loaded from a zipped location, changes can not be saved. Any shadow file "
     "changes can be saved though."},
    {"", 2,
     "Do note; this shadow file is loaded from a zipped location, changes can not be saved. Any main library file "
     "changes can be saved though."},
    {"", 2, "Do note; both the library and shadow file are loaded from a zipped location, changes can not be saved."},
    {"", 2,
     "The changes for this library file were not saved as it uses a zipped location. Any shadow file changes were "
     "saved though."},
    {"", 2,
     "The changes for this shadow file were not saved as it uses a zipped location. Any main library file changes "
     "were saved though."},
    {"", 2, "None of the changes for this part were saved as both the library and the shadow use a zipped location."},
    {"spinCtrlRotStepCor1", 1,
     "Spin camera control is currently active, this will limit step rotations. Switch to trackball control?"},
    {"spinCtrlRotStepCor2", 1,
     "Step rotations are currently active, spin camera control will limit those rotations. Disable step "
     "rotations?"},
};

const TSeedFolder seedFolders[seedFolderCount] = {
    {"gui", "GUI", "gui folder check"},
    {"colorBin", "colorBin", "Color bin folder check"},
    {"partBin", "partBin", "Part bin folder check"},
    {"examples", "examples", "Examples folder check"},
    {"templates", "templates", "Templates folder check"},
    {"donors", "donors", "Donor folder check"},
    {"shadow", "shadow", "Shadow folder check"},
    {"scripts", "scripts", "Scripts folder check"},
    {"povray", "", "POV-Ray config folder check"},
};

const char* const partInfoFontSizeKeys[3] = {"small", "medium", "normal"};
const char* const partInfoFontSizeCaptions[3] = {"Small", "Medium", "Normal"};
const char* const compassFaceNames[6] = {"Left", "Right", "Top", "Bottom", "Front", "Back"};
// defLDrawAAKind is an index into this table, where 1 is "msaa", so a changed order changes what
// stored numbers in the code mean.
const char* const aaKindNames[3] = {"none", "msaa", "edges"};

// Acquire here pairs with the release in setAppEnv: a thread that sees the pointer also sees the
// object as it was built before the pointer was set.
TAppEnv* appEnv() { return gAppEnv.load(std::memory_order_acquire); }
void setAppEnv(TAppEnv* env) { gAppEnv.store(env, std::memory_order_release); }

TString getSpecialFolder(int kind, bool withDelim) {
    std::string path;
    // An empty base stays empty; otherwise the result would be "\zarvo", a folder at the root.
    auto inApp = [](const std::string& base) { return base.empty() ? base : base + "\\" + appFolderName; };
    switch (kind) {
        case sfDocuments:
        case sfDocuments2: path = zplat::documentsFolder(); break;
        case sfAppData: path = inApp(zplat::xdgFolder(zplat::XdgBase::config)); break;
        case sfFonts: path = zplat::systemFontsFolder(); break;
        case sfUserData: path = inApp(zplat::xdgFolder(zplat::XdgBase::data)); break;
        case sfUserState: path = inApp(zplat::xdgFolder(zplat::XdgBase::state)); break;
        case sfUserCache: path = inApp(zplat::xdgFolder(zplat::XdgBase::cache)); break;
        default: break;
    }
    TString out(path, true);
    // An empty path is not made into a folder path, so callers can still tell that the folder is
    // unknown.
    if (!out.isEmpty())
        out.toFolderPath(withDelim);
    return out;
}

// The filter state is created here because displayFilter dereferences it without a test. The
// installation folder has to be set before the folder loop, since the macros are expanded from it.
TAppEnv::TAppEnv(const TString& appFolder) : displayFilterState_(std::make_unique<TKeyGroupState>()) {
    for (const char* p : defaultMovePresets)
        options_.moveSteppingPresets.add(TString(p));
    for (const char* p : defaultRotatePresets)
        options_.rotateSteppingPresets.add(TString(p));
    // Either separator may end the folder, so the later one counts: for "C:\zarvo\bin\" it is at
    // 12 and the first 13 characters are kept. Text without a separator leaves appDir empty.
    const int slash = std::max(appFolder.findLast(u'\\'), appFolder.findLast(u'/'));
    if (slash >= 0) {
        folders_.appDir = appFolder.mid(0, slash + 1);
        folders_.appDir.toFolderPath(true);
    }
    for (const FolderDef& d : folderDefs)
        expandPathMacros(TString(d.def), folders_.*d.field);
    resetMainSettings();
}

TAppEnv::~TAppEnv() = default;

bool TAppEnv::expandPathMacros(const TString& input, TString& output) const {
    output = input.trimmed();
    // The last folder name alone: "\opt\zarvo\bin\" first loses its final backslash and then gives
    // "bin". An empty appDir gives an empty name.
    TString sub = folderWithout(folders_.appDir);
    sub = sub.mid(sub.findLast(u'\\') + 1);
    output.replace(TString("<appSubDir>"), sub);
    output.replace(TString("<appDir>"), folders_.appDir.isEmpty() ? TString() : folderWithout(folders_.appDir));
    output.replace(TString("<appShareDir>"), folderWithout(appShareDir()));
    output.replace(TString("<userAppDataDir>"), getSpecialFolder(sfAppData, false));
    output.replace(TString("<userDocDir>"), getSpecialFolder(sfDocuments2, false));
    output.replace(TString("<userDataDir>"), getSpecialFolder(sfUserData, false));
    output.replace(TString("<userStateDir>"), getSpecialFolder(sfUserState, false));
    output.replace(TString("<userCacheDir>"), getSpecialFolder(sfUserCache, false));
    // Done after the macros, so separators in the value and in the inserted folders are both
    // converted. With "\opt\zarvo\share\zarvo" as the share folder, "<appShareDir>/seeds" ends as
    // "\opt\zarvo\share\zarvo\seeds\".
    output.replaceChar(u'/', u'\\');
    output.toFolderPath(true);
    return output.isValidFileName();
}

// For "\opt\zarvo\bin\" the cut is at 10, the part kept is "\opt\zarvo\", and the result is
// "\opt\zarvo\share\zarvo\". Any other last folder name means the data lies beside the executable.
TString TAppEnv::appShareDir() const {
    TString dir = folderWithout(folders_.appDir);
    const int cut = dir.findLast(u'\\');
    if (cut >= 0 && dir.mid(cut + 1) == TString("bin")) {
        TString share = dir.mid(0, cut + 1) + TString("share\\") + TString(appFolderName);
        share.toFolderPath(true);
        return share;
    }
    return folders_.appDir;
}

// The built-in lines come first and those of the file are added after them, so a file can extend
// the lists but not remove the defaults. Null gives the defaults alone.
void TAppEnv::resetWebsites(const TIniFile* file) {
    options_.websites.split(TString(defaultWebsites, true), TString("\n"), true, 0, false);
    options_.disclaimers.split(TString(defaultDisclaimers, true), TString("\n"), true, 0, false);
    if (!file)
        return;
    if (const TStringList* lines = textGroupLines(*file, "websites")) {
        // At most six lines, which is three pairs, are taken from the file.
        for (int i = 0; i < lines->count() && i < 6; ++i)
            options_.websites.add(lines->at(i));
        // Keeps the pairs whole: when the file adds three lines to an even number, the third is
        // added again and serves as its own description.
        if (options_.websites.count() % 2 != 0)
            options_.websites.add(options_.websites.at(options_.websites.count() - 1));
    }
    if (const TStringList* lines = textGroupLines(*file, "disclaimers"))
        for (int i = 0; i < lines->count() && i < 3; ++i)
            options_.disclaimers.add(lines->at(i));
}

bool TAppEnv::loadEnvFile(const TString& path) {
    // Every value starts as its default, so a missing file, a missing group or a missing key still
    // goes through the expansion below.
    TString values[13];
    for (int i = 0; i < 13; ++i)
        values[i] = TString(folderDefs[i].def);

    TIniFile file;
    if (!path.isEmpty() && pathExists(path) && file.loadFromFile(path)) {
        if (auto* g = static_cast<TIniKeyGroup*>(file.findGroup(TString("paths"), iniKeyGroup)))
            for (int i = 0; i < 13; ++i)
                g->store.ioString(true, TString(folderDefs[i].key), values[i], values[i]);
        if (auto* g = static_cast<TIniKeyGroup*>(file.findGroup(TString("options"), iniKeyGroup)))
            envOptionsTable().read(g->store, options_);
        // Reached only when the file was loaded; without one this method leaves both lists as they
        // were.
        resetWebsites(&file);
        if (auto* g = static_cast<TIniKeyGroup*>(file.findGroup(TString("defaults"), iniKeyGroup)))
            envDefaultsTable().read(g->store, options_);
        // An empty group does not clear the presets; they stay as they were.
        if (const TStringList* lines = textGroupLines(file, "defEditMoveStepping"); lines && lines->count() > 0)
            options_.moveSteppingPresets.assignFrom(*lines);
        if (const TStringList* lines = textGroupLines(file, "defEditRotateStepping"); lines && lines->count() > 0)
            options_.rotateSteppingPresets.assignFrom(*lines);
    }

    for (int i = 0; i < 13; ++i) {
        // Expanded into a local first, so an invalid value leaves its folder with the earlier
        // path. Options read above are kept even when this returns false.
        TString expanded;
        if (!expandPathMacros(values[i], expanded))
            return false;
        folders_.*folderDefs[i].field = expanded;
    }
    return true;
}

TString TAppEnv::getExePath() const {
    // The path is asked for once and then kept; a path given to setExePath is not empty and so
    // wins. An empty answer is not remembered as final, and the next call asks again.
    if (exePath_.isEmpty())
        exePath_ = TString(zplat::executablePath(), true);
    return exePath_;
}

TString TAppEnv::getEnvFilePath() const {
    TString path = getExePath();
    // Empty is passed on as it is, which loadEnvFile takes as no file.
    if (path.isEmpty())
        return path;
    path.changeExt(TString("cfg"));
    return path;
}

TString TAppEnv::getCurrentFolder() { return TString(zplat::currentFolder(), true); }

TString TAppEnv::getAppIconPath() const {
    // No separator is added, because resourcesDir already ends in one.
    return folders_.resourcesDir + (options_.altIconName.isEmpty() ? TString("Zarvo.png") : options_.altIconName);
}

// With "car.ldr" open and the postfix "beta" the title is "car.ldr - Zarvo 1.6d beta"; with no
// session and no postfix only the program name is left.
TString TAppEnv::getWindowTitle() const {
    TString title;
    TString file;
    if (titleSource_ && titleSource_->currentFileTitle(file))
        title = file + TString(" - ");
    title += TString(appTitleName);
    if (!options_.titlePostFix.isEmpty())
        title += TString(" ") + options_.titlePostFix;
    return title;
}

TString TAppEnv::getSingleInstanceName() const {
    if (!options_.ipcIDStr.isEmpty())
        return options_.ipcIDStr;
    TString name = getExePath();
    // Turns the path into a plain ASCII name without backslashes: "\opt\zarvo\app" becomes
    // "_opt_zarvo_app". It goes by UTF-16 units, so a character stored as a surrogate pair becomes
    // two underscores.
    for (char16_t& u : name.str())
        if (u == u'\\' || u >= 128)
            u = u'_';
    return name;
}

// The order is that of the source above, then the user's folders, then the system's; dropping
// missing folders does not change it.
void TAppEnv::getFontFolders(TStringList& list) const {
    list.clear();
    if (fontFolderSource_)
        fontFolderSource_->appendFontFolders(list);
    list.addAll(settings_.userFontLocations);
    list.add(getSpecialFolder(sfFonts, true));
    // Runs backwards so that a removal does not shift entries still to be tested.
    for (int i = list.count() - 1; i >= 0; --i)
        if (!folderExists(list.at(i)))
            list.removeAt(i);
}

int TAppEnv::listPovConfigs(TStringList& list) const {
    list.clear();
    TDirIterator it(folders_.povCfgDir, false, true);
    // The list receives bare entry names, not paths, and stays empty when the folder has no first
    // entry.
    if (it.first())
        for (bool ok = it.valid; ok; ok = it.next())
            list.add(it.name);
    // the folder listing comes in any order; the choice shows the sets by name
    list.sort();
    // The index refers to the sorted list, so it has to be looked up after the sort.
    return list.indexOf(TString("default"));
}
