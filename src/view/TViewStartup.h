// The editing area in the editing manager's slot of the start-up, after the manager and the
// global commands: the views' links, the editing window's and the source window's commands and
// window kinds, the editing area's panels, the start page and the main menus. It reaches the
// renderer only through the links below, which the program fills.
#pragma once

#include <functional>
#include <memory>

class TAppLifecycle;
class TEditAreaPanelsInstaller;
class TFontManager;
class TGuiColorTable;
class TLDrawManager;
class TStartMenuInstaller;
class TStringList;
class TTexture;
class TViewRenderer;

struct TViewShellLinks {
    std::function<TLDrawManager*()> library;
    std::function<TFontManager*()> fonts;
    // Paints the editing views' 3D content (asked when the editing manager is made).
    std::function<TViewRenderer*()> painter;
    // The document info icon (null: the panel makes one).
    std::function<TTexture*()> docInfoIcon;
    // The renderer allows hot tracking (no renderer: true).
    std::function<bool()> hotTracking;
    // Opens files handed to the window manager (command line, drop, a second start).
    std::function<void(const TStringList&)> openFiles;
};

struct TViewParts {
    TViewParts();
    ~TViewParts();

    class Editing;
    std::unique_ptr<Editing> editing;
    // Gives the window manager the editing area's panels when a session first becomes current.
    std::unique_ptr<TEditAreaPanelsInstaller> panels;
    // Shows the start page while no session is open.
    std::unique_ptr<TStartMenuInstaller> startMenu;
};

void installView(TAppLifecycle& life, TViewParts& parts, const TViewShellLinks& links);

// After the GUI colours were read: the editing manager's XOR grid lines stay on only over a
// black editor background. installView sets it as the template colour table's read hook.
void xorGridColorCheck(const TGuiColorTable& colors);
// After the menu-bar manager: the main menu's tree and the editing area's popups.
void installMainMenus(TAppLifecycle& life, std::function<TLDrawManager*()> library);
