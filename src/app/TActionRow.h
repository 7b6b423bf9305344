// One command as a row: its id, texts, default hot key and category, and what carries it out.
// Owners describe their commands as rows and add them to their hot-key contexts
// (THotKeyGroup::addRow, addRows); a subsystem may add rows to another's context at run time
// (macros, animation export, the bins). A row becomes a TRowAction, which menus, buttons, keys
// and scripts reach like every other action.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "app/TAction.h"
#include "foundation/TNotifyKinds.h"

struct TActionRow {
    int id = 0;
    TString idText;
    TString caption;
    int hotKey = noHotKey;  // the default
    TString category;
    TString hint;
    // step as TAction::execute; true when carried out. Null: never.
    std::function<bool(int step)> run;
    // Null: always enabled.
    std::function<bool()> enabled;
    // Null: the row has no state text.
    std::function<void(TString& out)> stateText;
    // The notification kinds after which the enabled state or the state text may have changed.
    std::vector<TNotifyKind> refreshKinds;
    // Texts made at the moment they are asked (they follow settings); null: caption and hint.
    std::function<void(TString& out)> captionText;
    std::function<void(TString& out, bool detailed)> hintText;
};

// A row's default hot key from its text form; empty: none.
int hotKeyFromText(const char* text);
// A row with its id, texts and default hot key; what it does is the caller's to fill in.
TActionRow describedRow(int id, const char* idText, const char* caption, const char* category, const char* hint,
                        int hotKey = noHotKey);

class TRowAction : public TAction {
public:
    explicit TRowAction(TActionRow row);

    bool execute(int step) override { return row_.run && row_.run(step); }
    int getId() const override { return row_.id; }
    void getName(TString& out) const override { out = row_.idText; }
    int getDefaultHotKey() const override { return row_.hotKey; }
    void getCaption(TString& out) const override;
    void getHint(TString& out, bool detailed) const override;
    void getCategory(TString& out) const override { out = row_.category; }
    bool hasStateText() const override { return bool(row_.stateText); }
    void getStateText(TString& out) const override;
    void watchState(TNotifyClient& client) const override;
    bool isEnabled() const override { return !row_.enabled || row_.enabled(); }

    const TActionRow& row() const { return row_; }

private:
    TActionRow row_;
};
