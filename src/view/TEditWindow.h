// One pane of the editing area: shows the current edit session through one TEditorView per
// session it has shown (created on demand), forwards pointer input to that view and draws it.
// Without a session it shows its empty background.
#pragma once

#include <memory>
#include <vector>

#include "app/TGuiWidget.h"
#include "app/TNotifyHub.h"

class TEditManager;
class TEditManagerSession;
class TEditorView;
class TLDSubFile;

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

    // TGuiWidget
    void drawContent(TDrawList& list) override;
    TDrawColor clearColor() const override;
    void mouseEvent(TGuiMouseEvent& e) override;
    // The view's keyboard editing first, then the placement, animation, pin-navigation,
    // editing-window and session contexts; the first that handles the key ends the chain.
    void keyEvent(TGuiInputEvent& key) override;
    // Takes a selection dragged out of an editing view.
    void dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) override;
    bool handlesRightButton() const override { return true; }
    void releaseGLObjects() override;
    int getWindowType() const override { return 2; }
    int getLayer() const override { return layerEditWindow; }
    int getDockKind() const override { return -1; }

    void onNotify(TAppNotification* msg) override;

    // The window that last took pointer or key input (the edit-window actions work on its view).
    static TEditWindow* active();

private:
    TEditManager* manager() const;
    TEditManagerSession* currentSession() const;

    TEditManager* manager_;
    std::vector<std::unique_ptr<TEditorView>> views_;
    TEditorView* current_ = nullptr;
};
