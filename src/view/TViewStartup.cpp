/*
 * Connects the views and source windows with the application's managers, mostly through tables of
 * callbacks. installView registers a start and a stop function for the edit manager's step: the
 * first installs the window kinds, the edit manager's window functions, the view links, the panels
 * and the start page, and the second takes them out again. Most callbacks look up their manager
 * when called and return null if it is absent. What is built at start is owned by the TViewParts
 * object, which therefore has to outlive the lifecycle's use of it.
 */
#include "view/TViewStartup.h"

#include <algorithm>
#include <functional>

#include "app/TAppLifecycle.h"
#include "app/TEnvWindowLinks.h"
#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "gui/TGuiFontSet.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuBarManager.h"
#include "gui/TStartMenuWin.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/font/TFontManager.h"
#include "view/TDocInfoPanel.h"
#include "view/TEditAreaPanels.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TMainMenus.h"
#include "view/TSourceWindow.h"
#include "view/TSrcWinActions.h"
#include "view/TViewEditing.h"

// Defined here, where the types held by the unique pointers are complete, as their deletion
// requires.
TViewParts::TViewParts() = default;
TViewParts::~TViewParts() = default;

namespace {

// A source window added to the window manager; a floating one in the middle of the canvas.
TSourceWindow* openSourceWindow(int kind) {
    // Kind 1 opens docked and gets no bounds here; other kinds float. Returns null without a
    // window manager.
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return nullptr;
    auto* window = new TSourceWindow(kind == 1);
    if (kind != 1) {
        // The window shrinks with the canvas but not below 100: a client width of 300 gives 260,
        // placed at x 20, and a width of 1000 gives the full 420, placed at x 290.
        const int w = std::min(420, std::max(env->clientWidth() - 40, 100));
        const int h = std::min(360, std::max(env->clientHeight() - 80, 100));
        window->setBounds(TRect((env->clientWidth() - w) / 2, (env->clientHeight() - h) / 2, w, h), true);
        // The floating rectangle is set along with the bounds, as in moveToLeftEdge, so the two
        // agree.
        window->setFloatRect(window->bounds());
    }
    env->addWindow(window);
    window->invalidate();
    return window;
}

// A floating window moves to the left edge of the canvas, keeping its height and row.
void moveToLeftEdge(TSourceWindow* window) {
    if (window->docked())
        return;
    TRect r = window->bounds();
    r.x = 0;
    window->setBounds(r, true);
    window->setFloatRect(r);
}

// The window manager's editing side and the source windows it makes from the layouts.
void setWindowKinds(TViewParts::Editing* editing) {
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return;
    // The links are read, changed and written back as a whole, so entries not touched here
    // survive.
    TEnvWindowLinks links = env->windowLinks();
    links.editing = editing;
    // The bins' windows come through the link that was installed before (chained).
    static std::function<TGuiWidget*(int, int, const TString&, bool)> before;
    if (editing) {
        // Saved before the entry is replaced, since the new function passes other window kinds on
        // to it. An install has to be undone before the next one: otherwise this would save the
        // new function itself, which would then call itself without end.
        before = links.createWindow;
        links.createWindow = [](int kind, int instance, const TString& word, bool floating) -> TGuiWidget* {
            if (kind == dockKindSrcWin)
                return new TSourceWindow(!floating);
            return before ? before(kind, instance, word, floating) : nullptr;
        };
    } else {
        // Puts the former function back and drops the saved copy, so nothing it captured is kept
        // alive.
        links.createWindow = before;
        before = nullptr;
    }
    env->setWindowLinks(links);
}

void addEditManagerParts(TEditManager& manager) {
    // The editing settings and state records in "main.cfg"; the windows add their view lines.
    if (THotKeyGroup* source = manager.contextOfKind(hkcSourceWin))
        addSourceWindowActions(*source);
    TEditManager::TWindowLinks windows;
    windows.createEditWindow = [] { return new TEditWindow(); };
    windows.createSrcWindow = &openSourceWindow;
    windows.moveSrcWindowToEdge = &moveToLeftEdge;
    windows.invalidate = [](TEditWindow* w) { w->invalidate(); };
    windows.closeSrcWindow = [](TSourceWindow* w) { w->closeWindow(); };
    windows.storeViewState = [](TEditWindow* w, TString& line) { w->storeViewLine(line); };
    windows.restoreViewState = [](TEditWindow* w, const TString& line) { w->restoreViewLine(line); };
    windows.viewOfSession = [](TEditWindow* w, const TEditManagerSession* session) -> TEditorView* {
        // A window may be showing another session, and its view must not be taken for the one
        // asked for; null is returned then.
        TEditorView* view = w ? w->currentView() : nullptr;
        return view && view->session() == session ? view : nullptr;
    };
    windows.currentViewOf = [](TEditWindow* w) { return w ? w->currentView() : nullptr; };
    windows.allowHotTracking = [] {
        const TMenuBarManager* bar = menuBarManager();
        // Hot tracking is allowed unless a menu bar exists, has a callback for it and that
        // callback says no.
        return !bar || !bar->links().allowHotTracking || bar->links().allowHotTracking();
    };
    manager.setWindowLinks(std::move(windows));
}

}  // namespace

// Also serves as the colour table's read hook, so it can run when no edit manager exists and then
// does nothing.
void xorGridColorCheck(const TGuiColorTable& colors) {
    if (TEditManager* manager = editManager())
        manager->checkXorGridLines(colors.editorBackgroundBlack());
}

// Only the editing part is made at once; the rest waits for the edit manager's step. The lambdas
// hold parts by reference, but links by value, so the caller's links may go out of scope.
void installView(TAppLifecycle& life, TViewParts& parts, const TViewShellLinks& links) {
    parts.editing = std::make_unique<TViewParts::Editing>(links.openFiles);
    life.addToManager(
        amEditManager,
        [&parts, links] {
            setWindowKinds(parts.editing.get());
            if (TEditManager* manager = editManager())
                addEditManagerParts(*manager);
            TEditViewLinks viewLinks;
            // The painter is asked for once, when this step runs, while the library is looked up
            // on each call.
            viewLinks.renderer = links.painter ? links.painter() : nullptr;
            auto library = links.library;
            viewLinks.settings = [library]() -> std::shared_ptr<const TLDrawSettings> {
                TLDrawManager* manager = library ? library() : nullptr;
                // Each call makes a fresh copy, so a holder keeps its settings unchanged when the
                // manager's are edited later.
                return manager ? std::make_shared<TLDrawSettings>(manager->settings()) : nullptr;
            };
            viewLinks.mainColor = [library]() -> const TLDrawColor* {
                TLDrawManager* manager = library ? library() : nullptr;
                return manager ? manager->getCurMainColor() : nullptr;
            };
            viewLinks.fonts = links.fonts ? links.fonts() : nullptr;
            setEditViewLinks(viewLinks);
            auto fonts = links.fonts;
            // The editing area's panels, in the GUI template's label font; the document info
            // table's faces are prepared with it.
            parts.panels = std::make_unique<TEditAreaPanelsInstaller>(nullptr, [fonts]() -> TFontTexture* {
                TGuiTemplateManager* templates = guiTemplateManager();
                TFontManager* manager = fonts ? fonts() : nullptr;
                // Without templates or a font manager no face can be prepared, so the panels get
                // null.
                if (!templates || !manager)
                    return nullptr;
                templates->fonts()[gfDocInfoPanelCap].prepFace(*manager);
                templates->fonts()[gfDocInfoPanelText].prepFace(*manager);
                // The session toolbar's, the views' info labels' and the animation panel's faces.
                for (TGuiFont slot : {gfEditSesPanelTabCap, gfEditSesPanelOpt, gfEditSesPanelCur, gfAngleInfoPanelText,
                                      gfSelInfoPanelText, gfPartInfoPanelTextS1, gfPartInfoPanelTextS2,
                                      gfPartInfoPanelTextS3, gfAnimationPanelPos})
                    templates->fonts()[slot].prepFace(*manager);
                return templates->fonts()[gfGuiLabelDefCap].prepFace(*manager);
            });
            setDocInfoIconSource(links.docInfoIcon);
            // Colours read again (a reload of "main.gui") may leave the editor background
            // not black: the XOR grid lines go off then.
            if (TGuiTemplateManager* templates = guiTemplateManager())
                templates->colors().setReadHook(xorGridColorCheck);
            // The start page while no session is open.
            TStartMenuLinks startLinks;
            startLinks.recentFiles = [library]() -> const TStringList* {
                TLDrawManager* manager = library ? library() : nullptr;
                return manager ? &manager->recentFiles() : nullptr;
            };
            auto hotTracking = links.hotTracking;
            startLinks.hotTracking = [hotTracking] { return !hotTracking || hotTracking(); };
            startLinks.font = [fonts](int slot) -> TFontTexture* {
                TGuiTemplateManager* templates = guiTemplateManager();
                TFontManager* manager = fonts ? fonts() : nullptr;
                if (!templates || !manager)
                    return nullptr;
                return templates->fonts().at(slot).prepFace(*manager);
            };
            parts.startMenu = std::make_unique<TStartMenuInstaller>(
                [] { return editManager() && editManager()->sessionCount() > 0; }, startLinks);
        },
        [&parts] {
            // The hook goes first, so colours read during the shutdown no longer reach the edit
            // manager. The rest follows roughly in reverse order of the start, and parts.editing
            // stays with its owner.
            if (TGuiTemplateManager* templates = guiTemplateManager())
                templates->colors().setReadHook(nullptr);
            parts.startMenu.reset();
            parts.panels.reset();
            setDocInfoIconSource(nullptr);
            setEditViewLinks(TEditViewLinks());
            setWindowKinds(nullptr);
        });
}

// Runs as an init step because the menu bar need not exist yet at this call. If there is none then
// either, the links are still set.
void installMainMenus(TAppLifecycle& life, std::function<TLDrawManager*()> library) {
    life.addInitStep([library] {
        TMainMenuLinks mainLinks;
        mainLinks.recentFiles = [library]() -> const TStringList* {
            TLDrawManager* manager = library ? library() : nullptr;
            return manager ? &manager->recentFiles() : nullptr;
        };
        mainmenus::setLinks(mainLinks);
        if (TMenuBarManager* bar = menuBarManager()) {
            bar->setMainMenu(std::make_unique<TMainMenu>());
            bar->setPopupMaker(&mainmenus::makePopup);
        }
    });
}
