// The GUI template: the folder the user chose under the GUI folder, with "main.gui" (the GUI
// colours and fonts) and the images of the widgets. A file missing from it is taken from the
// "default" template. The manager works out both folders, loads "main.gui" at start, answers
// the path of every template file, and, once the program has started, watches "main.gui":
// an outside change (saved in place or renamed over it) offers a reload row whose reaction
// reads the colours again and announces it (kind 5), so the GUI redraws.
//
// Paths are internal (backslash) paths. GUI thread only.
#pragma once

#include <memory>

#include "app/TAppEnv.h"
#include "app/TNotifyHub.h"
#include "gui/TGuiColorTable.h"
#include "gui/TGuiFontSet.h"

class TFileChangeReaction;
class TLDFileWatcher;
class TStringList;

// The images of the widgets, each a fixed file name of the template.
enum TGuiImage : int {
    giMenuUp = 0,
    giMenuHome,
    giMenuClose,
    giMenuPinUp,
    giMenuPinDown,
    giPartBinGroup,
    giSrcWinCollapsedNode,
    giSrcWinExpandedNode,
    giEditorDocInfo,
    giPartBinUp,
    giPartBinEdit,
    giPartBinDisplayFilter,
    giPartBinDisplayFilterClear,
    giEditPinMove,
    giEditPinRotate,
    giEditPinCenMove,
    giCompassMoveH,
    giCompassMoveV,
    giCompassMoveVH,
    giColorBinWheelUp,
    giColorBinWheelNext,
    giColorBinWheelPrev,
    giImageCount
};

class TGuiTemplateManager : public TNotifyClient, public TFontFolderSource {
public:
    static constexpr const char* mainFileName = "main.gui";
    static constexpr const char* defaultTemplateName = "default";

    // Built-in colours and fonts; subscribed to "started" (3) and "file changed" (6) when the
    // hub exists. watcher: where "main.gui"'s folder is watched from the start on (may be null).
    explicit TGuiTemplateManager(TLDFileWatcher* watcher = nullptr);
    ~TGuiTemplateManager() override;

    // guiFolder: the GUI folder with its trailing backslash. Sets both folders and loads
    // "main.gui" with the fonts; a missing or unreadable file leaves the defaults.
    void init(const TString& guiFolder, const TString& templateName);

    // The template's file of that name (a subfolder separated by a backslash) when it exists,
    // else the default template's (whether or not it exists there); empty when the chosen
    // template is the default one and the file is missing.
    TString templatePath(const TString& name) const;
    // Reads "main.gui" (at path) into the colours and, unless skipFonts, the fonts. False when
    // the file cannot be read; nothing changes then.
    bool templateIO(const TString& path, bool skipFonts);
    // Reads the colours again (not the fonts) and, when that worked, posts kind 5.
    bool reloadColors();

    void onNotify(TAppNotification* msg) override;
    // The reload reaction for a change of "main.gui" (new object; it does nothing once this
    // manager is gone).
    TFileChangeReaction* makeReaction(const TString& path);

    // The template folder and, when there is one, the fallback folder.
    void listFolders(TStringList& list) const;
    void appendFontFolders(TStringList& list) const override { listFolders(list); }

    TString imagePath(TGuiImage image) const;
    // "menuBar\<action id>.png"; "Missing" names the picture for a missing one.
    TString menuBarImagePath(const TString& actionId) const;
    // "partBinItems\<name>.png", or "partBinItems\default.png" when that file does not exist.
    TString partBinItemImagePath(const TString& itemName) const;
    // "editor_compass_cube<face>.png", faces 0 to 5: Left, Right, Top, Bottom, Front, Back; empty
    // for any other index.
    TString compassCubeImagePath(int face) const;
    // "ani_<name>.png".
    TString animationImagePath(const TString& name) const;

    const TString& templateFolder() const { return templateFolder_; }
    const TString& fallbackFolder() const { return fallbackFolder_; }
    TGuiColorTable& colors() { return colors_; }
    const TGuiColorTable& colors() const { return colors_; }
    TGuiFontSet& fonts() { return fonts_; }
    // The folder of "main.gui" being watched, empty while none is.
    const TString& watchedFolder() const { return watchedFolder_; }

private:
    void watchMainFile();

    TString templateFolder_;
    TString fallbackFolder_;
    TGuiColorTable colors_;
    TGuiFontSet fonts_;
    TLDFileWatcher* watcher_;
    TString watchedFolder_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the reactions' link to this manager
};

// The GUI template manager while it exists, else null.
TGuiTemplateManager* guiTemplateManager();
void setGuiTemplateManager(TGuiTemplateManager* manager);
