/*
 * Moves property values into and out of meta lines for apply and revert. The value items read the
 * line's present value as the old one in their constructors, so they have to be made before the
 * line is edited; the base template then calls set with the new or the old value. Writes run
 * inside a quiet scope on the line's file. The assigned-part item wraps a ready-made change object
 * instead of a pair of values.
 */
#include "edit/TMetaPropsMutations.h"

#include <optional>

#include "ldraw/meta/TBufExchgMetaLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/meta/TLDStepMetaLine.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"

namespace {

// The change group speaks for the write: the file's hook hears nothing of it.
class QuietLineWrite {
public:
    explicit QuietLineWrite(const TLDLineBase* line) {
        if (line && line->getFile())
            scope_.emplace(*line->getFile());
    }

private:
    // Stays empty for a null line or a line without a file. Otherwise the scope lasts as long as
    // this object, so it has to be a named local that outlives the write.
    std::optional<TLDChangeApplyScope> scope_;
};

}  // namespace

THeaderLineMutation::THeaderLineMutation(TLDTextMetaLine* line, const TString& text)
    : TMetaValueMutation(line, line->getMetaText(), text) {}

void THeaderLineMutation::set(const TString& value, bool undo) {
    QuietLineWrite quiet(line_);
    // The old value was read with getMetaText, so undo hands it back through setMetaText, while
    // apply goes through setText.
    if (undo)
        typed()->setMetaText(value, false, false);
    else
        typed()->setText(value);
}

TCommentPropsMutation::TCommentPropsMutation(TCommentMetaLine* line, const TString& text, bool newStyle)
    : TMetaValueMutation(line, TCommentValues{line->getMetaText(), line->isNewStyle}, TCommentValues{text, newStyle}) {}

void TCommentPropsMutation::set(const TCommentValues& value, bool) {
    QuietLineWrite quiet(line_);
    typed()->setText(value.text, value.newStyle);
}

TKeywordsPropsMutation::TKeywordsPropsMutation(TLDKeywordsMetaLine* line, const TString& text)
    : TMetaValueMutation(line, line->joinedKeywords(), text) {}

void TKeywordsPropsMutation::set(const TString& value, bool) {
    QuietLineWrite quiet(line_);
    typed()->setKeywords(value);
}

THistoryPropsMutation::THistoryPropsMutation(TLDHistoryMetaLine* line, const THistoryRecord& record)
    : TMetaValueMutation(line, THistoryRecord(*line), record) {}

void THistoryPropsMutation::set(const THistoryRecord& value, bool) {
    QuietLineWrite quiet(line_);
    typed()->setFrom(value);
}

TBufExchgPropsMutation::TBufExchgPropsMutation(TBufExchgMetaLine* line, bool isStore, char bufferName)
    : TMetaValueMutation(line, TBufExchgValues{line->isStore, line->bufferName}, TBufExchgValues{isStore, bufferName}) {}

void TBufExchgPropsMutation::set(const TBufExchgValues& value, bool) {
    QuietLineWrite quiet(line_);
    TBufExchgMetaLine* line = typed();
    TLDLineWrite write(*line, ckContent);
    // Equal values return before markChanged, so a write that alters nothing does not mark the
    // line.
    if (line->isStore == value.isStore && line->bufferName == value.bufferName)
        return;
    line->isStore = value.isStore;
    // Names outside 'A' to 'Z' fall back to 'A': 'C' is stored as it is, 'c' becomes 'A'.
    line->bufferName = value.bufferName >= 'A' && value.bufferName <= 'Z' ? value.bufferName : 'A';
    line->markChanged();
}

TStepPropsMutation::TStepPropsMutation(TLDStepMetaLine* line, const TRotStepInfo& info)
    : TMetaValueMutation(line, line->info, info) {}

void TStepPropsMutation::set(const TRotStepInfo& value, bool) {
    QuietLineWrite quiet(line_);
    TLDStepMetaLine* line = typed();
    TLDLineWrite write(*line, ckContent);
    const TRotStepInfo& now = line->info;
    // A line that already has this kind and these three angles is left unmarked.
    if (now.kind == value.kind && now.x == value.x && now.y == value.y && now.z == value.z)
        return;
    line->info = value;
    line->markChanged();
}

THintsPropsMutation::THintsPropsMutation(TLDHintsMetaLine* line, const TPartHints& hints)
    : TMetaValueMutation(line, [line] {
          TPartHints old;
          old.assign(line);
          return old;
      }(), hints) {}

void THintsPropsMutation::set(const TPartHints& value, bool) {
    QuietLineWrite quiet(line_);
    typed()->setHints(value);
}

TMirrorInfoMutation::TMirrorInfoMutation(TMirrorInfoMetaLine* line, const TMirrorInfo& record)
    : TMetaValueMutation(line, line->mirrorInfo, record) {}

void TMirrorInfoMutation::set(const TMirrorInfo& value, bool) {
    QuietLineWrite quiet(line_);
    typed()->assign(value);
}

// The base is initialised before the member, so change still holds its object when target() is
// read; the move into change_ comes after.
TAssignPartMutation::TAssignPartMutation(std::unique_ptr<TLDAssignPartChange> change)
    : TLineItem(change->target()), change_(std::move(change)) {}

void TAssignPartMutation::apply() {
    QuietLineWrite quiet(line_);
    change_->apply();
}

bool TAssignPartMutation::revert() {
    {
        // The inner block ends this scope before restoreState runs.
        QuietLineWrite quiet(line_);
        change_->revert();
    }
    restoreState();
    return true;
}
