/*
 * Turns the id text, caption, hint and state text that a concrete command supplies through its
 * virtual getters into menu and hint texts, and moves its hot key to and from a settings file
 * under that id text.
 */
#include "app/TAction.h"

#include "foundation/TIniValueIO.h"
#include "render/THotKeyCode.h"

TAction::~TAction() = default;

TString TAction::name() const {
    TString out;
    getName(out);
    return out;
}

void TAction::hotKeyIO(TIniValueIO& values, bool load) {
    const TString key = name();
    if (load) {
        const int i = values.indexOf(key, true);
        hotKey_ = i < 0 ? getDefaultHotKey() : textToHotKey(values.valueAt(i));
    } else {
        values.setValue(key, hotKeyToText(hotKey_, false, false), true);
    }
}

void TAction::appendHotKeyText(TString& text, bool append) const {
    if (!append) {
        text = hotKeyToText(hotKey_, true, true);
        return;
    }
    text.trim();
    if (hotKey_ == noHotKey)
        return;
    if (!text.isEmpty())
        text += u' ';
    text += hotKeyToText(hotKey_, true, true);
}

void TAction::getCaptionWithState(TString& out) const {
    // Cleared first because a getter may append, as the default getStateText does; caption "Grid"
    // with state "Yes" gives "Grid (Yes)".
    out.clear();
    getCaption(out);
    TString state;
    getStateText(state);
    out += " (";
    out += state;
    out += ")";
}

void TAction::getHintWithHotKey(TString& out, bool withHotKey, bool detailed) const {
    out.clear();
    getHint(out, detailed);
    if (withHotKey && hotKey_ != noHotKey) {
        out += u' ';
        out += hotKeyToText(hotKey_, true, true);
    }
}

// Both helpers replace what out held, unlike the default getStateText, which appends to it.
void yesNoText(bool flag, TString& out) { out = TString(flag ? "Yes" : "No"); }
void enabledText(bool flag, TString& out) { out = TString(flag ? "Enabled" : "Disabled"); }
