// The commands of the colour bin, one row each (id, texts, default key, handler, enabled rule),
// in the four hot-key contexts the colour bin owns: the global one (new window, hot tracking),
// the window's (favourites, history, navigation and the six views), the menu view's (scrolling)
// and the wheel's (turning and paging). Every command works on the last used window.
//
// GUI thread only.
#pragma once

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

// Fills the colour bin's four contexts.
void registerColorBinActions(TColorBin& bin);
