// The environment manager: the window manager of the OpenGL-drawn interface and the gateway of
// every question and modal dialog.
//
// Windows: it owns every top-level widget in one list ordered by layer, lays the docked ones
// out from the main and edit layout texts, decides which windows draw in a frame and records
// their drawing into a draw list. Input: mouse records go to the capturing window or the one
// under the mouse, keys to the window under the mouse and then to the global key chain; the
// manager runs divider drags, docking, window resizing and drag operations itself.
// Questions: every dialog runs inside a modal bracket that keeps the interface from taking
// input while it is up and repaints it afterwards. GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/TActionRegistry.h"
#include "app/TAppEnv.h"
#include "app/TEditAreaOverlay.h"
#include "app/TEnvDialogLinks.h"
#include "app/TEnvWindowLinks.h"
#include "app/TGuiWidgetList.h"
#include "app/TViewLayout.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TClipboardOptions;
class TAppEnv;
class TEditManagerSession;
class TFileMonitor;
class TDragOp;
class TDrawList;
class TIniFile;
struct TGuiInputEvent;
struct TGuiMouseEvent;

// Mouse modes of the input dispatch.
enum TMouseMode : int {
    mouseIdle = 0,
    mouseCapture = 1,
    mouseDragOp = 2,
    mouseDividerDrag = 3,
    mouseDockDrag = 4,
    mouseResize = 5,
    mouseWaitRelease = 6,
};

inline constexpr const char* defaultMainLayout = "[ver 275 [hor 250 [colBin] [partBin]] [editArea]]";
// A dock drag moves nothing until the mouse left this many pixels around the grab point.
inline constexpr int dockDeadZone = 10;
// A floating window's border grab reach.
inline constexpr int resizeReach = 8;

// Index of the notice table that asks nothing.
inline constexpr int noNotice = 16;

class TEnvironmentManager : public TViewLayoutOwner, public TSettingsParty {
public:
    TEnvironmentManager();
    TEnvironmentManager(const TEnvironmentManager&) = delete;
    TEnvironmentManager& operator=(const TEnvironmentManager&) = delete;
    ~TEnvironmentManager() override;

    void setWindowLinks(const TEnvWindowLinks& links) { windowLinks_ = links; }
    const TEnvWindowLinks& windowLinks() const { return windowLinks_; }
    // The keys no window took go here; by default the action registry's global chain. Answers
    // true when one took it.
    void setGlobalKeyChain(std::function<bool(TGuiInputEvent&)> chain) { globalKeyChain_ = std::move(chain); }

    // ---- windows and layers (owned; deleted when removed)
    bool hasCanvas() const { return links_.canvas != nullptr; }
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    int lastMouseX() const { return lastMouseX_; }
    int lastMouseY() const { return lastMouseY_; }
    int frameRenderMethod() const;
    const TGuiWidgetList& windows() const { return windows_; }
    const TGuiWidgetList& closedWindows() const { return closedWindows_; }
    TGuiWidget* hoveredWindow() const { return hoveredWindow_; }
    // Takes ownership; inserted above the topmost window of a layer not greater than its own.
    void addWindow(TGuiWidget* window);
    void bringToFront(TGuiWidget* window);
    // From a window that closes itself: deleted once no modal dialog runs.
    void closeWindow(TGuiWidget* window);
    void deleteWindow(TGuiWidget* window);
    void deleteClosedWindows();
    // The topmost window containing the point (bottom-up, or top-down with flipY).
    TGuiWidget* windowAt(int x, int y, bool flipY) const;
    // Invalidated on the next idle pass.
    void requestWindowRedraw(TGuiWidget* window);
    // The canvas shows this one capture target (a drag operation's new target).
    void setCaptureWindow(TGuiWidget* window) { captureWindow_ = window; }
    bool openMenuAt(TGuiContextMenu* menu, int x, int y);
    bool makeGLCurrent();

    // ---- redraw
    void flagRedraw(int layer);
    void requestRedraw(int layer);
    void refreshRect(const TRect& rect);
    void windowInvalidated(TGuiWidget* window);
    void windowBoundsChanged(TGuiWidget* window, const TRect& oldRect, const TRect& newRect, bool before);
    // Records every window that draws in this frame.
    void drawWindows(TDrawList& list);
    void resetAllDisplayLists();
    // The panels over the editing area (owned; null removes them).
    void setEditAreaOverlay(std::unique_ptr<TEditAreaOverlay> overlay);
    TEditAreaOverlay* editAreaOverlay() const { return editAreaOverlay_.get(); }

    // ---- layout
    // Builds the main and edit layouts from their texts (and their windows).
    void initLayouts();
    void resize(int width, int height, bool scale);
    // The menu bar (owned by the window list like any window): resize gives it the band of
    // menuBarHeight pixels at the top and lays the rest out below it. Null while it is hidden.
    static constexpr int menuBarHeight = 34;
    void setMenuBarWindow(TGuiWidget* bar) { menuBarWindow_ = bar; }
    TGuiWidget* menuBarWindow() const { return menuBarWindow_; }
    void setEditAreaZoomed(bool zoomed, bool notify);
    bool editAreaZoomed() const { return editAreaZoomed_; }
    // Takes a floating window's leaf out of the main layout (a two-way split only).
    void undockWindow(TGuiWidget* window);
    void ensureEditWindows(TViewLayout* node);
    void reapplyAllBounds();
    TViewLayout* mainLayout() const { return mainLayout_.get(); }
    TViewLayout* editArea() const { return editArea_; }
    // Bottom-up canvas pixels.
    const TRect& editAreaRect() const { return editAreaRect_; }
    // The window of a dock kind; placeholders where the kind's window does not exist.
    TGuiWidget* createWindow(int kind, int instance, const TString& word, bool floating);

    // ---- input
    void processInput(TGuiMouseEvent& e);
    void handleKey(TGuiInputEvent& key);
    void handleGlobalKey(TGuiInputEvent& key);
    void beginDockDrag(TGuiMouseEvent& e, TGuiWidget* window);
    void beginWindowResize(TGuiMouseEvent& e, TGuiWidget* window);
    // Takes ownership of the operation.
    void beginDragOp(std::unique_ptr<TDragOp> op);
    void cancelDragOp();
    bool openContextMenu(TGuiMouseEvent& e);
    int mouseMode() const { return mouseMode_; }
    TGuiWidget* captureWindow() const { return captureWindow_; }
    int releaseCode() const { return releaseCode_; }
    TDragOp* dragOperation() const { return dragOperation_.get(); }
    TGuiWidget* dragWindow() const { return dragWindow_; }

    // ---- settings and incoming files
    void configIO(TIniFile& ini, bool load);
    // Reading makes one floating window per kind and number, at most maxUndockedWindows; lines
    // past that or repeating a pair are skipped with a warning.
    void undockedWindowsIO(TIniFile& ini, bool load);
    static constexpr int maxUndockedWindows = 64;
    // Its share of "main.cfg".
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override {
        (void)firstRun;
        configIO(cfg, load);
    }
    // Command-line names (dropped false) and dropped files; false only for an empty list.
    bool handleFiles(const TStringList& names, bool dropped);
    // The main window's close request: refused while the file monitor holds changes not yet
    // processed; then the guard (the editing manager saving or discarding every changed file)
    // must agree.
    bool canClose();
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
    // The file monitor while it runs: its unprocessed changes keep the main window open.
    void setFileMonitor(const TFileMonitor* monitor) { fileMonitor_ = monitor; }
    // The idle pass: closed windows go (no dialog open) and queued redraws are applied.
    void onIdle();
    // The hub kinds the manager reacts to: GUI colours reloaded (display lists rebuilt), the
    // application activated (redraw, the canvas takes the focus), renderer settings (redraw).
    static constexpr TNotifyKind notifyKinds[3] = {nkGuiTemplateLoaded, nkAppActivated, nkRenderSettings};
    void onNotify(int kind);
    // With on, the busy text is shown: kind 10 is posted, the wait cursor shown and the canvas
    // repainted at once; without, the text is cleared and kind 10 posted.
    void setBusyText(bool on, const TString& text);
    const TString& busyText() const { return busyText_; }
    // Activation posts kind 11 from any thread through the hub's queue; deactivation makes the
    // canvas drop its input (its buttons count as up).
    void onAppActivate(bool active);
    const TString& mainLayoutText() const { return mainLayoutText_; }
    const TString& editLayoutText() const { return editLayoutText_; }
    void setLayoutTexts(const TString& mainText, const TString& editText) {
        mainLayoutText_ = mainText;
        editLayoutText_ = editText;
    }
    // The switches; each change is announced (kind 12, the source window's with kind 29).
    bool lockDocking() const { return lockDocking_; }
    void setLockDocking(bool lock);
    bool useAbsFileNameInTitleBar() const { return useAbsFileNameInTitleBar_; }
    void setUseAbsFileNameInTitleBar(bool use);
    bool hideMainTitleBar() const { return hideMainTitleBar_; }
    void setHideMainTitleBar(bool hide);
    bool srcWinHotTracking() const { return srcWinHotTracking_; }
    void setSrcWinHotTracking(bool track);
    int srcWinDefHorWidth() const { return srcWinDefHorWidth_; }
    bool useFileMon() const { return useFileMon_; }

    // ---- TViewLayoutOwner
    TGuiWidget* createLayoutWindow(int dockKind, int instance, const TString& word) override;
    void editAreaRectChanged(const TViewLayout& anchor) override;

    void setDialogLinks(const TEnvDialogLinks& links) { links_ = links; }
    const TEnvDialogLinks& dialogLinks() const { return links_; }

    // ---- modal bracket ----
    int modalCount() const { return modalCount_; }
    bool modalOpen() const { return modalCount_ > 0; }
    void beginModal();
    // Closes one bracket; the outermost one repaints and hands the canvas its focus back.
    void closeModal();
    // The input passes hold the count raised while they run and lower it without endModal.
    void holdModal() { ++modalCount_; }
    void releaseModal() { --modalCount_; }
    // Runs the dialog code inside a bracket that closes also when it throws.
    template <class Fn>
    auto runModal(Fn&& dialog) -> decltype(dialog()) {
        ModalScope scope(*this);
        return dialog();
    }

    // ---- questions (an empty caption gives the default one) ----
    TQuestionAnswer confirm(const TString& caption, const TString& text, int withCancel, bool* shiftHeld = nullptr);
    void showMessage(const TString& text, const TString& caption);
    // The notice of that index (0 to 15; 16 asks nothing and answers true), remembering a
    // "Don't ask again" in the environment's notice state.
    bool notice(int index);
    int choice(const TString& caption, const TString& text, const TStringList& items, const TStringList* details,
               int selection);
    bool input(TString& value, const TString& text, const TString& caption);
    // The number is offered with three decimals; a typed text that is no number (an empty one
    // too) keeps the value, is logged and answers false.
    bool inputNumber(double& value, const TString& text, const TString& caption);
    bool inputInt(int& value, const TString& text, const TString& caption);
    bool openFileDialog(const TString& folder, const TString& caption, const TString& wildcard, TString& path);
    // Without a validator, an existing file is overwritten only after the user agreed.
    bool saveFileDialog(const TString& caption, const TString& extension, TString& path,
                        TFileNameCheck* validator = nullptr);
    bool selectFolder(const TString& startFolder, const TString& caption, TString& folder);
    // The copy and paste options dialog in its copy or paste mode; false when cancelled or when
    // no dialog can be shown (logged).
    bool runCopyOptionsDlg(TClipboardOptions& options) { return runClipboardOptionsDlg(options, 0); }
    bool runPasteOptionsDlg(TClipboardOptions& options) { return runClipboardOptionsDlg(options, 1); }
    bool runClipboardOptionsDlg(TClipboardOptions& options, int mode);
    // The "Edit header" dialog over the session's subfile, run by what the dialogs' start-up
    // installs; true when Accept applied the header. Without one it is logged and answers false.
    using THeaderDialogRunner = std::function<bool(TEditManagerSession* session)>;
    void setHeaderDialogRunner(THeaderDialogRunner runner) { headerDialog_ = std::move(runner); }
    bool hasHeaderDialog() const { return bool(headerDialog_); }
    bool runHeaderDialog(TEditManagerSession* session);

    // ---- the system clipboard (no bracket; false or nothing when it can not be opened) ----
    bool isClipboardTextAvailable();
    void copyToClipboard(const TString& text);
    // Empty when there is no text; true when the text is not empty.
    bool getClipboardText(TString& text);

    // Reads the Shift key when an answer returns; the shell installs the toolkit's.
    void setShiftKeyQuery(std::function<bool()> shiftKeyDown) { shiftKeyDown_ = std::move(shiftKeyDown); }

    // The registered hot-key groups, the actions by id and the global key chain.
    TActionRegistry& actionRegistry() { return actionRegistry_; }

private:
    void insertByLayer(TGuiWidget* window);
    void windowRemoved(TGuiWidget* window);
    void invalidateOverlapping(TGuiWidget* window, const TRect& rect, bool above);
    void fillFor(TGuiMouseEvent& e, const TGuiWidget* window) const;
    void releaseTest(const TGuiMouseEvent& e);
    void endMouseMode();
    void runDrop(TGuiMouseEvent& e, TGuiWidget* under);
    // A step of a window drag or resize: false once ended (finished) or for anything but a move.
    bool windowDragMoves(TGuiMouseEvent& e, bool finished);
    void dockDragEvent(TGuiMouseEvent& e);
    void resizeEvent(TGuiMouseEvent& e);
    void idleDispatch(TGuiMouseEvent& e, TGuiWidget* w, bool raised, int& dividerCursor);
    void refreshCanvas();
    void postEnv(int kind, int code);
    // Sets one of the window manager's switches and announces it as option code (kind 12).
    void setEnvSwitch(bool& flag, bool on, int code);
    TViewLayout* activeLayout() const;

    std::function<bool()> shiftKeyDown_;
    std::function<bool()> closeGuard_;
    const TFileMonitor* fileMonitor_ = nullptr;
    TEnvWindowLinks windowLinks_;
    TString busyText_;
    std::function<bool(TGuiInputEvent&)> globalKeyChain_;

    int clientWidth_ = 0, clientHeight_ = 0;
    int lastMouseX_ = 0, lastMouseY_ = 0;
    TGuiWidgetList windows_;
    TGuiWidgetList redrawQueue_;
    TGuiWidgetList closedWindows_;
    TGuiWidget* hoveredWindow_ = nullptr;
    TGuiWidget* menuBarWindow_ = nullptr;
    TGuiWidget* dragWindow_ = nullptr;
    int grabX_ = 0, grabY_ = 0, offsetX_ = 0, offsetY_ = 0;
    bool resizeMovesX_ = false, resizeMovesY_ = false;
    int fixedX_ = 0, fixedY_ = 0;
    TViewLayout* dockNode_ = nullptr;
    bool dragStartedDocked_ = false, dragNotMoved_ = false;
    std::unique_ptr<TViewLayout> mainLayout_;
    TViewLayout* editArea_ = nullptr;
    TRect editAreaRect_;
    struct DividerDrag {
        TViewLayout* node = nullptr;
        int index = -1;
        bool active = false;
    } dividerDrag_;
    bool useAbsFileNameInTitleBar_ = true;
    bool hideMainTitleBar_ = false;
    bool lockDocking_ = false;
    bool editAreaZoomed_ = false;
    TString mainLayoutText_{defaultMainLayout};
    TString editLayoutText_;
    bool srcWinHotTracking_ = true;
    bool useFileMon_ = true;
    int srcWinDefHorWidth_ = 200;
    int mouseMode_ = mouseIdle;
    TGuiWidget* captureWindow_ = nullptr;
    int releaseCode_ = 0;
    std::unique_ptr<TDragOp> dragOperation_;
    std::unique_ptr<TEditAreaOverlay> editAreaOverlay_;

    class ModalScope {
    public:
        explicit ModalScope(TEnvironmentManager& m) : m_(m) { m_.beginModal(); }
        ~ModalScope() { m_.closeModal(); }
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        TEnvironmentManager& m_;
    };

    void endModal();

    TEnvDialogLinks links_;
    THeaderDialogRunner headerDialog_;
    int modalCount_ = 0;
    TActionRegistry actionRegistry_;
};

// The global manager; null before start-up creates it.
TEnvironmentManager* environmentManager();
void setEnvironmentManager(TEnvironmentManager* manager);
