/*
 * Holds the edited entries in a vector with one selected index, -1 for none; load fills it and
 * store copies it back. The editing calls act on that index and move or reset it along with the
 * entry, so it keeps pointing at a held entry. Separately, the last folder gives a picker its
 * start when the entry text is empty.
 */
#include "ldraw/library/TConfigFilesEdit.h"

#include <utility>

#include "foundation/TStringList.h"

namespace {

const TString kAuto("auto->");

// Up to and including the last "\"; empty without one.
TString folderPart(const TString& path) {
    // For "a\b.dat" the last "\" is at 1, so mid(0, 2) gives "a\" with its delimiter.
    const int at = path.findLast(u'\\');
    return at < 0 ? TString() : path.mid(0, at + 1);
}

}  // namespace

void TConfigFilesEdit::load(const TStringList& list, const TString& fallbackFolder) {
    entries_.clear();
    for (int i = 0; i < list.count(); ++i)
        entries_.push_back(list[i]);
    selected_ = -1;
    if (entries_.empty())
        lastFolder_ = fallbackFolder;
    else
        lastFolder_ = fileMode_ ? folderPart(entries_[0]) : entries_[0];
}

void TConfigFilesEdit::store(TStringList& list) const {
    list.clear();
    for (const TString& e : entries_)
        list.add(e);
}

void TConfigFilesEdit::append(const TString& text) {
    entries_.push_back(text);
    selected_ = count() - 1;
}

void TConfigFilesEdit::replaceSelected(const TString& text) {
    if (selected_ >= 0)
        entries_[static_cast<size_t>(selected_)] = text;
}

void TConfigFilesEdit::removeSelected() {
    if (selected_ < 0)
        return;
    entries_.erase(entries_.begin() + selected_);
    selected_ = -1;
}

bool TConfigFilesEdit::moveSelected(int delta) {
    const int to = selected_ + delta;
    if (selected_ < 0 || to < 0 || to >= count())
        return false;
    // Just the two ends trade places: with a delta of 2 the entry between them stays where it is.
    std::swap(entries_[static_cast<size_t>(selected_)], entries_[static_cast<size_t>(to)]);
    selected_ = to;
    return true;
}

TString TConfigFilesEdit::pickStart(const TString& text) const { return text.isEmpty() ? lastFolder_ : folderPart(text); }

void TConfigFilesEdit::rememberPick(const TString& chosen) {
    // A chosen text without "\" has no folder part and leaves the last folder as it was.
    const TString folder = folderPart(chosen);
    if (!folder.isEmpty())
        lastFolder_ = folder;
}

bool TConfigFilesEdit::isAuto(const TString& text) { return text.mid(0, kAuto.length()) == kAuto; }

TString TConfigFilesEdit::autoName(const TString& text) { return isAuto(text) ? text.mid(kAuto.length()) : text; }

TString TConfigFilesEdit::autoEntry(const TString& name) { return kAuto + name; }
