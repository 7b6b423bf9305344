// Session commands on the selection as a whole: grouping and ungrouping, hiding queries and
// the lookup of a subfile by name for scripts.
#include <set>
#include <vector>

#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TSessionInfoSource.h"
#include "edit/TGroupLayers.h"
#include "edit/THiddenLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool commandEditsModel(int mode) { return mode == imNormal || mode == imNested; }

}  // namespace

// A part is refused silently even when report is set; the message appears only when no layer is
// active or no group manager exists. Callers may use groupManager() unchecked after a true result.
bool TEditManagerSession::checkGroupingEnabled(bool report) {
    // A part's content is never grouped.
    if (contentLevel() == clPart)
        return false;
    if (activeGroupLayer_ > 0 && groupManager())
        return true;
    if (report)
        showMessage("Grouping is currently disabled, choose an active layer to enable it.");
    return false;
}

// The grouping check comes last because it can show a message, so an empty selection ends the
// command without one.
bool TEditManagerSession::newGroupFromSelection() {
    if (!checkEditAllowed(false, true, true) || selection_->totalLines() == 0 || !checkGroupingEnabled(true))
        return false;
    return groupManager()->groupSelection(this, TString()) != nullptr;
}

bool TEditManagerSession::endGroupIntoSelection() {
    if (selection_->count() == 0 || !commandEditsModel(intMode_) || !checkGroupingEnabled(true))
        return false;
    return groupManager()->ungroupSelection(this);
}

bool TEditManagerSession::endAllGroups() {
    if (!commandEditsModel(intMode_) || !checkGroupingEnabled(true))
        return false;
    // Must precede the dissolve, so that no selected item still stands for a group that is about
    // to go.
    selection_->clear(srRemovedFew);
    groupManager()->dissolveSessionGroups(this, false);
    return true;
}

bool TEditManagerSession::isSelectionHidden() {
    std::vector<TLDLineBase*> lines;
    selection_->collectLines(lines);
    // Without this test the loop below would finish at once and report an empty selection as
    // hidden.
    if (lines.empty())
        return false;
    // Brings the hide list up to date before isHidden is asked about the lines. A single visible
    // line then makes the answer false.
    hideList_->updateVisibility();
    for (TLDLineBase* line : lines)
        if (!hideList_->isHidden(line))
            return false;
    return true;
}

bool TEditManagerSession::undoLastHide() { return hideList_->undoLastHide(selection_->totalLines() == 0); }

bool TEditManagerSession::undoAllHides() { return hideList_->undoAllHides(selection_->totalLines() == 0); }

// Searches breadth first: if the session's subfile refers to B and C, and B to D, the order is B,
// C, D. An empty name gives the session's own subfile, and without a session subfile the result is
// null for every name.
TLDSubFile* TEditManagerSession::findSubFileByName(const TString& name) const {
    if (!subFile_ || name.isEmpty() || name.equals(subFile_->subFileName(), true))
        return subFile_;
    // The subfiles the session's subfile depends on, nearest first, each once.
    std::vector<TLDSubFile*> todo{subFile_};
    std::set<TLDSubFile*> seen{subFile_};
    for (size_t k = 0; k < todo.size(); ++k) {
        TLDSubFile* s = todo[k];
        const int limit = s->getEditableCount();
        for (int i = 0; i < limit; ++i) {
            TLDLineBase* line = s->lineAt(i);
            TLDSubFile* used = line && line->getTextState() == tsParsed ? line->getRefSubFile() : nullptr;
            // Marking a subfile on first sight keeps shared references from being scanned twice
            // and ends the walk on circular ones.
            if (!used || !seen.insert(used).second)
                continue;
            if (name.equals(used->subFileName(), true))
                return used;
            todo.push_back(used);
        }
    }
    return nullptr;
}
