// The commands of the editing area as actions of the editing manager's hot-key contexts: the
// editing-window family, the editing-plane and keyboard-edit-mode families (editWinHotKeys),
// and the pin-navigation families of the three keyboard edit modes. They act on the current
// view of the active editing window.
#pragma once

#include "app/TAction.h"

class TEditManager;
class TEditorView;

enum TEditViewActionFamily : int {
    evfEditWin = 0,
    evfEditPlane = 1,
    evfKbEditMode = 2,
    evfPinNav = 3,
    evfPlacement = 4,
    evfPathPoint = 5,
};

// What the control-point keys act on: the path point under the pointer while it passes a key on.
class TPathPointKeyTarget {
public:
    virtual ~TPathPointKeyTarget() = default;
    // Changes the chosen control distance by 0.5 (or -0.5); false when the hot handle has none.
    virtual bool stepControlPointSize(bool horizontal, bool decrease) = 0;
};
// Set while a path point hands a key to the control-point context; null otherwise.
void setPathPointKeyTarget(TPathPointKeyTarget* target);
TPathPointKeyTarget* pathPointKeyTarget();

class TEditViewAction : public TAction {
public:
    // mode: the keyboard edit mode of a pin-navigation action (0-2), else 0.
    TEditViewAction(int family, int kind, int mode = 0);

    bool execute(int step) override;
    int getId() const override;
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;
    bool hasStateText() const override;
    void getStateText(TString& out) const override;
    bool isEnabled() const override;
    void watchState(TNotifyClient& client) const override;

    int family() const { return family_; }
    int kind() const { return kind_; }
    // Runs on the given view (the tests' way in).
    bool executeOn(TEditorView* view, int step);

private:
    bool runPlacement(TEditorView& view);

    int family_, kind_, mode_;
};

// Whether the editing-window kind can run in this program (the animation and the image and
// POV-Ray exporters are not part of it: those kinds stay disabled).
bool editWinKindBuilt(int kind);
// Adds the families to the manager's contexts once.
void registerEditViewActions(TEditManager& manager);
// The view the actions work on: the active editing window's current view.
TEditorView* actionView();
void setActionViewSource(TEditorView* (*source)());
