// Menu choices that show which mode of the current session or view is active: the editing
// pin's keyboard mode, the stepping presets and the interaction modes. Each runs its action
// when picked; the current one is drawn in "menu_itemTextCur" and ignores clicks.
//
// GUI thread only.
#pragma once

#include "app/TNotifyHub.h"
#include "gui/TGuiMenuBase.h"

class TEditManagerSession;

// Finds its action by id and redraws its menu's windows when the current session changes.
class TSessionChoiceEntry : public TGuiActionChoice, public TNotifyClient {
public:
    TSessionChoiceEntry(TGuiMenuBase* parent, int actionId);
    void onNotify(TAppNotification* msg) override;

protected:
    static TEditManagerSession* currentSession();
};

// The keyboard mode of the editing pin (0 rotate, 1 move, 2 centre move) of the current view.
class TPinModeChoiceEntry : public TSessionChoiceEntry {
public:
    TPinModeChoiceEntry(TGuiMenuBase* parent, int index);
    bool isCurrent() const override;

private:
    int index_;
};

// A position (position set) or rotation stepping preset, 0 to 8.
class TSteppingChoiceEntry : public TSessionChoiceEntry {
public:
    TSteppingChoiceEntry(TGuiMenuBase* parent, int preset, bool position);
    bool isCurrent() const override;

private:
    int preset_;
    bool position_;
};

// An interaction mode of the current session, 0 to 3.
class TModeChoiceEntry : public TSessionChoiceEntry {
public:
    TModeChoiceEntry(TGuiMenuBase* parent, int index);
    bool isCurrent() const override;

private:
    int index_;
};
