/*
 * Turns plain texts and callbacks into actions: describedRow fills the fixed part of a row, the
 * owner adds the callbacks, and TRowAction answers from the row it has taken over.
 */
#include "app/TActionRow.h"

#include "app/TNotifyHub.h"
#include "render/THotKeyCode.h"

int hotKeyFromText(const char* text) { return text && *text ? textToHotKey(TString(text)) : noHotKey; }

TActionRow describedRow(int id, const char* idText, const char* caption, const char* category, const char* hint,
                        int hotKey) {
    TActionRow row;
    row.id = id;
    row.idText = TString(idText);
    row.caption = TString(caption);
    row.hotKey = hotKey;
    row.category = TString(category);
    row.hint = TString(hint);
    return row;
}

// The row's default also becomes the current hot key; it is read from row_ because row has been
// moved from by then.
TRowAction::TRowAction(TActionRow row) : row_(std::move(row)) { setHotKey(row_.hotKey); }

void TRowAction::getCaption(TString& out) const {
    if (row_.captionText)
        row_.captionText(out);
    else
        out = row_.caption;
}

// A hintText callback takes over completely; the fixed hint is the same whether detailed is set or
// not.
void TRowAction::getHint(TString& out, bool detailed) const {
    if (row_.hintText)
        row_.hintText(out, detailed);
    else
        out = row_.hint;
}

void TRowAction::getStateText(TString& out) const {
    if (row_.stateText)
        row_.stateText(out);
    else
        TAction::getStateText(out);
}

// An empty refreshKinds subscribes the client to nothing.
void TRowAction::watchState(TNotifyClient& client) const {
    for (TNotifyKind kind : row_.refreshKinds)
        client.subscribe(kind);
}
