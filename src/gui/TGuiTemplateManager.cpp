/*
 * Finds template files in the chosen folder or the default one, loads colours and fonts from the
 * main file, and offers a reload when that file changes on disk. init() has to run first, because
 * both folders are empty until then and every lookup gives an empty path. The start notification
 * begins the watch; a later change notification for the main file receives a reaction that calls
 * back into reloadColors().
 */
#include "gui/TGuiTemplateManager.h"

#include "foundation/TNotifyKinds.h"
#include "foundation/TIniFile.h"
#include "foundation/TLogManager.h"
#include "gui/TGuiTemplateReaction.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TFileChangeNotification.h"
#include "ldraw/library/TLDManagerLinks.h"

namespace {

const char16_t backslash = u'\\';

// Indexed directly by TGuiImage, so the order here must match the enum; a name inserted in one
// alone shifts every later picture.
constexpr const char* kImageNames[giImageCount] = {
    "menu_up.png",
    "menu_home.png",
    "menu_close.png",
    "menu_pinUp.png",
    "menu_pinDown.png",
    "partBin_grp.png",
    "srcWin_collapsedNode.png",
    "srcWin_expandedNode.png",
    "editor_docInfo.png",
    "partBin_up.png",
    "partBin_edit.png",
    "partBin_displayFilter.png",
    "partBin_displayFilterClear.png",
    "editor_editPin_move.png",
    "editor_editPin_rotate.png",
    "editor_editPin_cenMove.png",
    "editor_compass_moveH.png",
    "editor_compass_moveV.png",
    "editor_compass_moveVH.png",
    "colorBin_wheel_up.png",
    "colorBin_wheel_next.png",
    "colorBin_wheel_prev.png",
};

constexpr const char* kCubeFaces[6] = {"Left", "Right", "Top", "Bottom", "Front", "Back"};

TGuiTemplateManager* gManager = nullptr;

}  // namespace

TGuiTemplateManager* guiTemplateManager() { return gManager; }
void setGuiTemplateManager(TGuiTemplateManager* manager) { gManager = manager; }

TGuiTemplateManager::TGuiTemplateManager(TLDFileWatcher* watcher) : watcher_(watcher) {
    subscribe(nkAppStarted);
    subscribe(nkFileChanged);
}

TGuiTemplateManager::~TGuiTemplateManager() {
    // A manager that was never registered, or was replaced by another, must not clear the current
    // one.
    if (gManager == this)
        gManager = nullptr;
}

void TGuiTemplateManager::init(const TString& guiFolder, const TString& templateName) {
    fallbackFolder_ = guiFolder + TString(defaultTemplateName) + TString(u"\\");
    templateFolder_ = guiFolder + templateName + TString(u"\\");
    // With the default template chosen, the emptied fallback keeps listFolders() from naming one
    // folder twice and lets templatePath() report a missing file as empty.
    if (templateFolder_ == fallbackFolder_)
        fallbackFolder_ = TString();
    templateIO(templatePath(TString(mainFileName)), false);
}

TString TGuiTemplateManager::templatePath(const TString& name) const {
    if (!templateFolder_.isEmpty()) {
        const TString candidate = templateFolder_ + name;
        if (pathExists(candidate))
            return candidate;
    }
    if (!fallbackFolder_.isEmpty())
        return fallbackFolder_ + name;
    return TString();
}

bool TGuiTemplateManager::templateIO(const TString& path, bool skipFonts) {
    TLogWriter log(logLevelProgress, TLogWriter::closeDone, "Loading GUI template file \"%s\"",
                   ldlib::shownPath(path).c_str());
    TIniFile ini;
    // Leaving before either table is touched keeps the previous colours and fonts, which during
    // init() are the built-in ones.
    if (path.isEmpty() || !ini.loadFromFile(path)) {
        logMessage(&log, logLevelError, "Could not open or read from file.");
        return false;
    }
    colors_.colorsIO(ini.getKeyGroup(TString("colors"))->store, true);
    if (!skipFonts)
        fonts_.fontsIO(ini.getKeyGroup(TString("fonts"))->store, true);
    return true;
}

bool TGuiTemplateManager::reloadColors() {
    if (!templateIO(templatePath(TString(mainFileName)), true))
        return false;
    // Posted only after a successful read, so listeners that respond by fetching colours find the
    // new ones.
    if (TNotifyHub* hub = notifyHub()) {
        TAppNotification loaded(nkGuiTemplateLoaded);
        hub->post(loaded);
    }
    return true;
}

void TGuiTemplateManager::watchMainFile() {
    // A non-empty watchedFolder_ marks the watch as set, so a repeated start notification adds no
    // second one.
    if (!watcher_ || !watchedFolder_.isEmpty())
        return;
    const TString path = templatePath(TString(mainFileName));
    // The folder is passed without its trailing backslash: "gui\default\main.gui" is cut at index
    // 11 to "gui\default".
    const int cut = path.findLast(backslash);
    if (cut <= 0)
        return;
    watchedFolder_ = path.mid(0, cut);
    watcher_->watchFolder(watchedFolder_, true);
}

void TGuiTemplateManager::onNotify(TAppNotification* msg) {
    if (msg->kind() == nkAppStarted) {
        watchMainFile();
        return;
    }
    auto* change = notificationCast<TFileChangeNotification>(msg);
    if (!change || msg->kind() != nkFileChanged || change->path().isEmpty())
        return;
    // Resolved again for each change, because the answer depends on whether the chosen folder has
    // the file at that moment.
    const TString mainPath = templatePath(TString(mainFileName));
    if (mainPath.isEmpty() || !change->path().equals(mainPath, true))
        return;
    change->addReaction(makeReaction(mainPath), true);
}

TFileChangeReaction* TGuiTemplateManager::makeReaction(const TString& path) {
    // The reaction keeps only a weak reference to alive_, which expires with this manager, so it
    // can tell whether its manager reference is still usable.
    return new TGuiTemplateReaction(*this, alive_, path);
}

void TGuiTemplateManager::listFolders(TStringList& list) const {
    list.add(templateFolder_);
    if (!fallbackFolder_.isEmpty())
        list.add(fallbackFolder_);
}

TString TGuiTemplateManager::imagePath(TGuiImage image) const {
    // An enum can carry any cast integer, and giImageCount itself is one past the last name.
    if (image < 0 || image >= giImageCount)
        return TString();
    return templatePath(TString(kImageNames[image]));
}

TString TGuiTemplateManager::menuBarImagePath(const TString& actionId) const {
    return templatePath(TString("menuBar\\") + actionId + TString(".png"));
}

TString TGuiTemplateManager::partBinItemImagePath(const TString& itemName) const {
    const TString path = templatePath(TString("partBinItems\\") + itemName + TString(".png"));
    // templatePath() does not check the fallback folder, so existence is tested here before
    // settling for the default picture.
    if (!path.isEmpty() && pathExists(path))
        return path;
    return templatePath(TString("partBinItems\\default.png"));
}

TString TGuiTemplateManager::compassCubeImagePath(int face) const {
    if (face < 0 || face > 5)
        return TString();
    return templatePath(TString("editor_compass_cube") + TString(kCubeFaces[face]) + TString(".png"));
}

TString TGuiTemplateManager::animationImagePath(const TString& name) const {
    return templatePath(TString("ani_") + name + TString(".png"));
}
