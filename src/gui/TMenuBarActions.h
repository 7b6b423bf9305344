// The commands of the menu-bar manager: its five global switches and dialogs ("menuMan_"), the
// scrolling keys of menu windows ("menuWin_") and of the menu bar ("menuBar_"), and the
// hot-key contexts that hold them. GUI thread only.
#pragma once

#include "app/TAction.h"

class TMenuBarManager;

// The shared rows of the navigation keys, by kind: 0 up, 1 down, 2 left, 3 right, 4 page up,
// 5 page down, 6 home, 7 end. Caption "?", category "Navigation".
const char* navigationHint(int kind);
// UP, DOWN, LEFT, RIGHT, PGUP, PGDN, HOME, END without modifiers.
int navigationHotKey(int kind);

enum TMenuManKind : int {
    mmMenuBarCfgDlg = 0,
    mmHotKeyManDlg = 1,
    mmFlipHotTracking = 2,
    mmToggleFontSize = 3,
    mmFlipShowMenuBar = 4,
    mmKindCount = 5
};

// Ids 30000 + kind, category "Config".
class TMenuManAction : public TAction {
public:
    TMenuManAction(TMenuBarManager& manager, int kind);
    bool execute(int step) override;
    int getId() const override { return aidMenuBar + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override { return noHotKey; }
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = TString("Config"); }
    bool hasStateText() const override { return kind_ >= mmFlipHotTracking; }
    void getStateText(TString& out) const override;
    void watchState(TNotifyClient& client) const override;
    // The two dialogs only while their gateway is installed.
    bool isEnabled() const override;

private:
    TMenuBarManager& manager_;
    int kind_;
};

// The scrolling keys of the menu bar (ids 32000 + kind; kinds 2, 3, 6, 7): they scroll the
// strip that was under the mouse while the bar exists.
class TMenuBarNavAction : public TAction {
public:
    TMenuBarNavAction(TMenuBarManager& manager, int kind);
    bool execute(int step) override;
    int getId() const override { return aidMenuBarWin + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override { return navigationHotKey(kind_); }
    void getCaption(TString& out) const override { out = TString("?"); }
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = TString("Navigation"); }
    bool isEnabled() const override;

private:
    TMenuBarManager& manager_;
    int kind_;
};

// The scrolling keys of menu windows (ids 31000 + kind; kinds 0, 1, 4, 5, 6, 7): they scroll the
// menu window that last had input, while there is one.
class TMenuWinNavAction : public TAction {
public:
    TMenuWinNavAction(TMenuBarManager& manager, int kind);
    bool execute(int step) override;
    int getId() const override { return aidMenuWin + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override { return navigationHotKey(kind_); }
    void getCaption(TString& out) const override { out = TString("?"); }
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = TString("Navigation"); }
    bool isEnabled() const override;

private:
    TMenuBarManager& manager_;
    int kind_;
};
