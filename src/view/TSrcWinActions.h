// The source-window commands: twelve on the active source window (close, scroll to the
// selection, expand and collapse nodes, the display options; ids 80000 + kind) and eight
// scrolling keys (ids 81000 + kind). They live in the editing manager's source-window context.
#pragma once

#include "app/TAction.h"

class THotKeyGroup;
class TSourceWindow;

enum TSrcWinActionKind : int {
    swaClose = 0,
    swaGo2Sel = 1,
    swaExpAll = 2,
    swaColAll = 3,
    swaNodeExpAll = 4,
    swaNodeColAll = 5,
    swaTextFormat = 6,
    swaSyncHotLines = 7,
    swaFollowSel = 8,
    swaFollowStep = 9,
    swaShowCurStep = 10,
    swaScroll2Shadow = 11,
    swaCount = 12
};

class TSrcWinAction : public TAction {
public:
    explicit TSrcWinAction(int kind);
    bool execute(int step) override;
    int getId() const override { return aidSourceWin + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;
    bool hasStateText() const override { return kind_ >= swaTextFormat && kind_ < swaCount; }
    // From the window cached by isEnabled; "none" without one.
    void getStateText(TString& out) const override;
    void watchState(TNotifyClient& client) const override;
    bool isEnabled() const override;

private:
    int kind_;
    mutable TSourceWindow* window_ = nullptr;
};

class TSrcWinScrollAction : public TAction {
public:
    explicit TSrcWinScrollAction(int kind);
    bool execute(int step) override;
    int getId() const override { return aidSourceWinNav + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override { out = TString("?"); }
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = TString("Navigation"); }
    bool isEnabled() const override;

private:
    int kind_;
    mutable TSourceWindow* window_ = nullptr;
};

// The twelve commands, then the eight scrolling keys.
void addSourceWindowActions(THotKeyGroup& group);
