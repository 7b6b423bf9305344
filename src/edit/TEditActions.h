// The editing manager's command tables: the file and option commands of the global context, the
// commands on the current edit session, the interaction-mode switches and the stepping presets
// (both in the edit-session context). Each action forwards to one operation of the manager or of
// the current session; those operations show their own messages.
#pragma once

#include "app/TAction.h"

class TEditManager;
class TEditManagerSession;

// One row of a command table; an empty hot-key text means none.
struct TEditActionRow {
    const char* id;
    const char* caption;
    const char* hotKey;
    const char* category;
    const char* hint;
};

inline constexpr int editManActionCount = 31;
inline constexpr int editSesActionCount = 131;
inline constexpr int editSesModeActionCount = 4;
inline constexpr int steppingPresetActionCount = 9;

extern const TEditActionRow editManActionRows[editManActionCount];
extern const TEditActionRow editSesActionRows[editSesActionCount];
extern const TEditActionRow editSesModeActionRows[editSesModeActionCount];

// The session view options the session commands switch (TEditManagerSession::viewOption).
enum TSesViewOption : int {
    svoDocInfo = 0,
    svoPartInfo,
    svoGrid,
    svoBufExchange,
    svoAniCompass,
    svoAniCtrlAutoHide,
    svoAniCams,
    svoDynPartTransparency,
    svoEditPin,
    svoEditRect,
    svoGridSnapMode,
    svoCount
};

// File, configuration and option commands (ids 60000 + kind).
class TEditManAction : public TAction {
public:
    explicit TEditManAction(int kind);
    bool execute(int step) override;
    int getId() const override { return aidEditManager + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;
    bool hasStateText() const override { return kind_ >= 15 && kind_ <= 30; }
    void getStateText(TString& out) const override;
    void watchState(TNotifyClient& client) const override;
    bool isEnabled() const override;
    int kind() const { return kind_; }

private:
    int kind_;
};

// Commands on the current session (ids 61000 + kind). The session is read afresh by isEnabled,
// which the hot-key context and the menus call right before execute.
class TEditSesAction : public TAction {
public:
    explicit TEditSesAction(int kind);
    bool execute(int step) override;
    int getId() const override { return aidEditSession + kind_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;
    bool hasStateText() const override { return kind_ >= 113 && kind_ <= 124; }
    void getStateText(TString& out) const override;
    void watchState(TNotifyClient& client) const override;
    bool isEnabled() const override;
    // Whether the operation of the kind exists in this program (others stay disabled).
    static bool isBuilt(int kind);
    int kind() const { return kind_; }

private:
    int kind_;
    mutable TEditManagerSession* session_ = nullptr;
};

// Enters an interaction mode of the current session (ids 62500 + mode).
class TEditSesModeAction : public TAction {
public:
    explicit TEditSesModeAction(int mode);
    bool execute(int step) override;
    int getId() const override { return aidEditSessionModes + mode_; }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = TString("State"); }
    bool isEnabled() const override;

private:
    int mode_;
    mutable TEditManagerSession* session_ = nullptr;
};

// Selects a position or rotation stepping preset of the current session (ids 62000 + preset
// + 10 for position).
class TSteppingAction : public TAction {
public:
    TSteppingAction(int preset, bool isPosition);
    bool execute(int step) override;
    int getId() const override { return aidGridPresets + preset_ + (isPosition_ ? 10 : 0); }
    void getName(TString& out) const override;
    int getDefaultHotKey() const override;
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override;
    bool isEnabled() const override;

private:
    int preset_;
    bool isPosition_;
    mutable TEditManagerSession* session_ = nullptr;
};

// Fills the manager's global and edit-session contexts with the tables above, in kind order.
void addEditActions(TEditManager& manager);

// The reload command: the current file is closed (asking about unsaved changes when ask) and
// opened again from its path. Only for a file that has a path and while nothing loads.
bool canReloadCurrentFile(const TEditManager& manager);
bool reloadCurrentFile(TEditManager& manager, bool ask);
