// The action entry through which menus reach the commands, and the separator row.
//
// GUI thread only.
#pragma once

#include "app/TNotifyHub.h"
#include "gui/TGuiMenuBase.h"

class TAction;

// Shows an action's caption (with its state), hot key and enabled state and runs it. A state
// action steps forward on a left click and backward on any other, and keeps the window open.
class TGuiMenuItem : public TGuiMenuBase, public TNotifyClient {
public:
    // The action by its id over the registered hot-key contexts.
    TGuiMenuItem(TGuiMenuBase* parent, int actionId);
    // The given action (not owned; null shows a disabled "?" row).
    TGuiMenuItem(TGuiMenuBase* parent, TAction* action);
    ~TGuiMenuItem() override;

    bool isEnabled() const override;
    bool closesMenu() const override { return !hasState_; }
    int getHotKey() const override;
    TString getCaption() const override;
    bool activate(TGuiMenuWindow* window) override;
    bool activateAlt(TGuiMenuWindow* window) override;
    TString getHint() const override;
    // The parent's windows lay themselves out again (only while a GL context exists).
    void onNotify(TAppNotification* msg) override;

    TAction* action() const { return action_; }
    bool hasState() const { return hasState_; }

private:
    void init();
    bool step(TGuiMenuWindow* window, int direction);

    TAction* action_;
    bool hasState_ = false;
};

// A row with a centred caption, a horizontal line or nothing.
class TGuiMenuSeparator : public TGuiMenuLabel {
public:
    TGuiMenuSeparator(TGuiMenuBase* parent, const TString& caption, bool drawLine);

    void draw(TDrawList& list, const TRect& rect) override;
    TFontTexture* labelFont() const override;

    bool drawsLine() const { return drawLine_; }

private:
    bool drawLine_;
};
