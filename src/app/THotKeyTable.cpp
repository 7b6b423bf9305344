/*
 * Holds edited hot keys apart from the actions until they are applied. load fills one row list per
 * context kind, the edit methods change codes in the rows and keep the conflict marks current, and
 * apply writes the codes back. The rows keep plain action pointers, so the actions must stay alive
 * while the table uses them, or load must run again.
 */
#include "app/THotKeyTable.h"

#include "app/TAction.h"
#include "app/TActionRegistry.h"
#include "app/THotKeyGroup.h"
#include "render/THotKeyCode.h"

namespace {

constexpr int kKeyIndexCount = 69;

}  // namespace

void THotKeyTable::load(const TActionRegistry& registry) {
    for (int kind = 0; kind < kGroupCount; ++kind) {
        std::vector<THotKeyRow>& rows = groups_[kind];
        rows.clear();
        // An unregistered group, so its destructor at the end of each turn leaves the collected
        // actions alive.
        THotKeyGroup actions;
        registry.collectActionsOfKind(kind, actions);
        for (int i = 0; i < actions.count(); ++i)
            if (TAction* a = actions.at(i))
                rows.push_back({a, a->hotKey(), false});
        markConflicts(kind);
    }
}

TString THotKeyTable::rowText(int group, int row, int column) const {
    const THotKeyRow& r = rows(group)[static_cast<size_t>(row)];
    TString out;
    switch (column) {
        case 0:
            r.action->getCategory(out);
            break;
        case 1:
            r.action->getHintWithHotKey(out, false, false);
            break;
        default:
            out = hotKeyToText(r.code, false, false);
    }
    return out;
}

bool THotKeyTable::setCode(int group, int row, int code) {
    THotKeyRow& r = groups_[group][static_cast<size_t>(row)];
    if (r.code == code)
        return false;
    r.code = code;
    markConflicts(group);
    return true;
}

void THotKeyTable::clearGroup(int group) {
    for (THotKeyRow& r : groups_[group]) {
        r.code = noHotKey;
        // Rows without a hot key never conflict, so no new marking pass is needed.
        r.conflict = false;
    }
}

void THotKeyTable::resetGroup(int group) {
    for (THotKeyRow& r : groups_[group])
        r.code = r.action->getDefaultHotKey();
    markConflicts(group);
}

void THotKeyTable::resetAll() {
    for (int g = 0; g < kGroupCount; ++g)
        resetGroup(g);
}

void THotKeyTable::markConflicts(int group) {
    std::vector<THotKeyRow>& rows = groups_[group];
    for (THotKeyRow& r : rows)
        r.conflict = false;
    // Compares each pair once; with three rows sharing a code, all three end up marked.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].code != noHotKey && rows[i].code == rows[j].code)
                rows[i].conflict = rows[j].conflict = true;
}

int THotKeyTable::codeOf(int key, bool ctrl, bool alt, bool shift) {
    if (key <= 0 || key > kKeyIndexCount)
        return noHotKey;
    // Codes step by 8 per key: key 3 gives (3 - 1) * 8 = 16 before the modifiers are set.
    return setHotKeyModifiers((key - 1) * 8, ctrl, alt, shift);
}

int THotKeyTable::keyOf(int code) {
    if (code < 0 || code == noHotKey)
        return 0;
    // The division drops the remainder, so 16 to 23 all give key 3. Code 552 would give 70, past
    // the last key, and so returns 0.
    const int key = code / 8 + 1;
    return key <= kKeyIndexCount ? key : 0;
}

std::vector<TString> THotKeyTable::keyTexts() {
    std::vector<TString> out{TString("None")};
    for (int k = 0; k < kKeyIndexCount; ++k)
        out.push_back(hotKeyToText(k * 8, false, false));
    return out;
}

void THotKeyTable::apply() const {
    for (const std::vector<THotKeyRow>& rows : groups_)
        for (const THotKeyRow& r : rows)
            r.action->setHotKey(r.code);
}

bool THotKeyTable::accept(TActionRegistry& registry, const TString& path) const {
    // Comes first because the registry gets only the path, not the edited rows.
    apply();
    return registry.hotKeyFileIO(path, false);
}
