// The commands of the colour bin, one row each (id, texts, default key, handler, enabled rule),
// in the four hot-key contexts the colour bin owns: the global one (new window, hot tracking),
// the window's (favourites, history, navigation and the six views), the menu view's (scrolling)
// and the wheel's (turning and paging). Every command works on the last used window.
//
// GUI thread only.
#pragma once

#include "app/TAction.h"
#include "app/THotKeyGroup.h"

class TColorBin;
class TColorBinWindow;

// A registered context of a fixed kind.
class TColorBinHotKeys : public THotKeyGroup {
public:
    TColorBinHotKeys(TActionRegistry& registry, int kind) : THotKeyGroup(registry), kind_(kind) {}
    int getKind() const override { return kind_; }

private:
    int kind_;
};

struct TColorBinActionRow {
    int id;
    const char* name;
    const char* caption;
    const char* hint;
    const char* category;
    const char* hotKey;
    bool (*run)(TColorBin& bin);
    bool (*enabled)(TColorBin& bin);  // null: always
};

// One command of a row table.
class TColorBinActionBase : public TAction {
public:
    TColorBinActionBase(TColorBin& bin, const TColorBinActionRow& row);
    bool execute(int step) override;
    int getId() const override { return row_.id; }
    void getName(TString& out) const override { out = TString(row_.name); }
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override { out += TString(row_.caption); }
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = TString(row_.category); }
    bool isEnabled() const override;

protected:
    TColorBin& bin_;
    const TColorBinActionRow& row_;
};

// Global: "colBinWin_new" and "colBin_flipHotTracking" (40000 + kind).
class TColorBinAction : public TColorBinActionBase {
public:
    using TColorBinActionBase::TColorBinActionBase;
    bool hasStateText() const override;
    void getStateText(TString& out) const override;
    void watchState(TNotifyClient& client) const override;
};

// The window's commands (41000 + kind).
class TColorBinWinAction : public TColorBinActionBase {
public:
    using TColorBinActionBase::TColorBinActionBase;
    void watchState(TNotifyClient& client) const override;
};

// View k of the window (ids 7 to 12, keys 1 to 6).
class TColorBinViewAction : public TColorBinActionBase {
public:
    // underMouse: works on the window under the mouse rather than the last used one.
    TColorBinViewAction(TColorBin& bin, const TColorBinActionRow& row, int view, bool underMouse);
    bool execute(int step) override;
    void getHint(TString& out, bool detailed) const override;
    bool isEnabled() const override;

private:
    int view_;
    bool underMouse_;
};

// Scrolling of the menu view (43000 + kind; no kinds 2 and 3).
class TColorBinMenuScrollAction : public TColorBinActionBase {
public:
    using TColorBinActionBase::TColorBinActionBase;
};

// Turning and paging of the wheel (44000 + kind).
class TColorWheelAction : public TColorBinActionBase {
public:
    using TColorBinActionBase::TColorBinActionBase;
};

// Fills the colour bin's four contexts.
void registerColorBinActions(TColorBin& bin);
