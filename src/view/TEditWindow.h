// One pane of the editing area: shows the current edit session through one TEditorView per
// session it has shown (created on demand), forwards pointer input to that view and draws it.
// Without a session it shows its empty background.
#pragma once

#include <functional>

#include <memory>
#include <vector>

#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"

class TEditManager;
class TEditManagerSession;
class TEditorView;
class TLDSubFile;
class TStringList;
class TString;

class TEditWindow : public TGuiWindow, public TNotifyClient {
public:
    // manager: the editing manager whose current session is shown (null: the program's one).
    explicit TEditWindow(TEditManager* manager = nullptr);
    ~TEditWindow() override;

    TEditorView* currentView() const { return current_; }
    int viewCount() const { return int(views_.size()); }
    // The view of the subfile; a new one for the current session when none shows it and the
    // current session edits it; null otherwise.
    TEditorView* viewForSubfile(TLDSubFile* subFile);
    // The current view becomes the one of the current session. A view shown for the first time
    // copies the modes of the source window's view, else of the view this window showed before.
    void syncView(TEditWindow* source = nullptr);

    // ---- stored view states by window position (the windows in creation order) ----
    // The editing manager's state records hold the session's state in line 0, then one line per
    // window: a view set up without a model view reads the line of its window's position (from
    // the "last" or the "def" record), and each window writes the state of the view it leaves
    // into the "last" record when the current session changes.
    int position() const;
    // Writes the current view's state into line position() + 1 of record as one bracketed
    // line (lines added empty as needed); nothing without a current view.
    void storeViewState(TStringList& record) const;
    // The current view's state as one bracketed line (empty without a view), and back: a
    // restored view counts as changed.
    void storeViewLine(TString& line) const;
    void restoreViewLine(const TString& line);
    // Every editing window the manager lists, in creation order.
    static std::vector<TEditWindow*> windows();
    // Each view this window holds.
    void forEachView(const std::function<void(TEditorView&)>& fn);

    // TGuiWidget
    void drawContent(TDrawList& list) override;
    TDrawColor clearColor() const override;
    void mouseEvent(TGuiMouseEvent& e) override;
    void mouseLeave() override;
    // The view's keyboard editing first, then the placement, animation, pin-navigation,
    // editing-window and session contexts; the first that handles the key ends the chain.
    void keyEvent(TGuiInputEvent& key) override;
    // Takes a selection dragged out of an editing view, and a working part dragged in while the
    // view inserts it (tool mode 1): it goes in at the previewed placement. A working part let go
    // on a window without a view asks to start a new file and goes into it.
    void dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) override;
    // The pointer enters or leaves the window: a working part dragged in starts inserting it.
    // While the session runs a tool, either makes this window the active one.
    void mouseEnter(TGuiMouseEvent& e) override;
    bool handlesRightButton() const override { return true; }
    // A press, wheel or key over the window: it becomes the active one, and the editing
    // manager's focus the editing window.
    void activate() override;
    // The compass popup while the compass is expanded, the hot object's menu, else the popup of
    // the session's interaction mode; the empty area's popup without a view.
    TGuiContextMenu* getContextMenu() override;
    void releaseGLObjects() override;
    TGuiWindowType getWindowType() const override { return gwtEditWindow; }
    int getLayer() const override { return layerEditWindow; }
    int getDockKind() const override { return -1; }

    void onNotify(TAppNotification* msg) override;

    // The window that last took pointer or key input (the edit-window actions work on its view).
    static TEditWindow* active();

private:
    void activateWhileTooling();
    TEditManager* manager() const;
    TEditManagerSession* currentSession() const;

    // Posts kind 58 or 59 when the drawn view or its completeness changed.
    void noteDrawnState(bool incomplete);

    TEditManager* manager_;
    std::vector<std::unique_ptr<TEditorView>> views_;
    TEditorView* current_ = nullptr;
    const TEditorView* drawnView_ = nullptr;
    int drawnIncomplete_ = -1;  // of drawnView_'s last draw; -1: not drawn
};
