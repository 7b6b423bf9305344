/*
 * Records edits of lines and of the selection centre so that they can be put back and made again.
 * A line item takes the old value, the change state and a text hash in its constructor, so it must
 * be built before the edit is made; apply() then writes the new value and revert() the old one
 * through the line's own setter. Those writes run inside an ItemWrite scope, and the change state
 * is restored after the setter has run. The items keep plain pointers to lines, subfiles and
 * colours, so refersTo() and refersToAny() let a group drop them when a file goes.
 */
#include "edit/TChangeItems.h"

#include <algorithm>
#include <optional>

#include "edit/TEditSelection.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefChain.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The file's own hook hears nothing while an item writes: the item is the record.
class ItemWrite {
public:
    // The scope lasts until the end of the enclosing block, so an ItemWrite has to be declared
    // before the setter call it covers. A null line or a line in no file opens none.
    explicit ItemWrite(const TLDLineBase* line) {
        if (line && line->getFile())
            scope_.emplace(*line->getFile());
    }

private:
    std::optional<TLDChangeApplyScope> scope_;
};

// FNV-1a over 16-bit units, not bytes. An item keeps this number to notice that a line's text was
// rewritten since; equal hashes are taken as equal text.
uint32_t hashText(const TString& text) {
    uint32_t h = 2166136261u;
    for (char16_t c : text.view()) {
        h ^= uint32_t(c);
        h *= 16777619u;
    }
    return h;
}

bool inFiles(const TLDSubFile* subFile, const TLDFileList& files) {
    return subFile && std::find(files.begin(), files.end(), subFile->file()) != files.end();
}

// Row r, column c lands at index 3 * r + c, so the position in row 3 sits at 9 to 11. The fourth
// column is not stored.
void toRows(const TMatrix& m, double* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            *out++ = m.m[r][c];
}

TMatrix fromRows(const double* in) {
    TMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = *in++;
    return m;
}

TMatrix currentMatrix(const TLDLineBase* line) {
    const TMatrix* m = line->getMatrix();
    return m ? *m : TMatrix();
}

void markSubFile(TLDLineBase* line) {
    if (TLDLibraryLink* lib = ldservices::library())
        if (line->getSubFile())
            lib->markSubFileChanged(line->getSubFile());
}

}  // namespace

// ---------------------------------------------------------------- line items

TLineItem::TLineItem(TLDLineBase* line) : line_(line), textHash_(0), stateBefore_(line->getChangeState()) {
    TString text = line->getRawText();
    textHash_ = hashText(text);
    // A line that was already changed has no unchanged form to return to, so its text is not kept.
    if (stateBefore_ != csChanged)
        textBefore_ = std::make_unique<TString>(std::move(text));
}

bool TLineItem::refersTo(const TLDSubFile* subFile) const { return subFile && line_->getSubFile() == subFile; }

bool TLineItem::refersToAny(const TLDFileList& files) const {
    return std::find(files.begin(), files.end(), line_->getFile()) != files.end();
}

void TLineItem::restoreState() {
    if (stateBefore_ == csChanged)
        return;
    // A save since wrote the changed values in the line's own form: the old values are back,
    // and with them the text they were written with.
    if (textBefore_ && hashText(line_->getRawText()) != textHash_)
        line_->takeRawText(TString(*textBefore_));
    // Last, because the writes before it may have marked the line changed.
    line_->restoreChangeState(stateBefore_);
}

TLineMatrixMutation::TLineMatrixMutation(TLDLineBase* line, const TMatrix& newMatrix) : TLineItem(line) {
    toRows(currentMatrix(line), old_);
    toRows(newMatrix, new_);
}

// Compares the nine rotation values exactly. Moving a line from (0,0,0) to (20,0,0) with its
// rotation untouched gives a move item, with 15 doubles instead of 24; a last-digit difference in
// one value gives the full item.
std::unique_ptr<TChangeItem> TLineMatrixMutation::make(TLDLineBase* line, const TMatrix& newMatrix) {
    const TMatrix old = currentMatrix(line);
    bool rotationKept = true;
    for (int r = 0; r < 3 && rotationKept; ++r)
        for (int c = 0; c < 3; ++c)
            rotationKept = rotationKept && old.m[r][c] == newMatrix.m[r][c];
    if (rotationKept)
        return std::make_unique<TLineMoveMutation>(line, newMatrix);
    return std::make_unique<TLineMatrixMutation>(line, newMatrix);
}

std::unique_ptr<TChangeItem> TLineMatrixMutation::fromChain(const TLDRefChain& chain, const TMatrix& matrix,
                                                            bool absolute, bool scriptRunning) {
    TLDLineBase* line = chain.last();
    if (!line)
        return nullptr;
    const TMatrix own = currentMatrix(line);
    TMatrix next;
    // The matrix is meant in the space of the chain's top here, so the target is first built in
    // that space and then turned into the line's own matrix, which is what make() compares and
    // stores.
    if (scriptRunning || chain.count() > 1) {
        TMatrix target = matrix;
        if (!absolute) {
            TMatrix abs;
            chain.getMatrix(abs);
            target.mul(abs, matrix);
        }
        chain.getMatrixUpTo(target, next);
    } else if (absolute) {
        next = matrix;
    } else {
        next.mul(own, matrix);
    }
    return make(line, next);
}

void TLineMatrixMutation::apply() {
    ItemWrite write(line_);
    line_->setMatrix(fromRows(new_));
}

bool TLineMatrixMutation::revert() {
    ItemWrite write(line_);
    line_->setMatrix(fromRows(old_));
    restoreState();
    return true;
}

TLineMoveMutation::TLineMoveMutation(TLDLineBase* line, const TMatrix& newMatrix) : TLineItem(line) {
    toRows(currentMatrix(line), old_);
    newPos_[0] = newMatrix.m[3][0];
    newPos_[1] = newMatrix.m[3][1];
    newPos_[2] = newMatrix.m[3][2];
}

// Takes the rotation from the old matrix, so this item fits only when the new matrix has the same
// one, as make() checks.
void TLineMoveMutation::apply() {
    TMatrix m = fromRows(old_);
    m.m[3][0] = newPos_[0];
    m.m[3][1] = newPos_[1];
    m.m[3][2] = newPos_[2];
    ItemWrite write(line_);
    line_->setMatrix(m);
}

bool TLineMoveMutation::revert() {
    ItemWrite write(line_);
    line_->setMatrix(fromRows(old_));
    restoreState();
    return true;
}

TLineColorMutation::TLineColorMutation(TLDLineBase* line, TLDrawColor* newColor)
    : TLineItem(line), old_(line->getColor()), new_(newColor) {}

void TLineColorMutation::apply() {
    ItemWrite write(line_);
    line_->setColor(new_, false);
}

bool TLineColorMutation::revert() {
    ItemWrite write(line_);
    line_->setColor(old_, false);
    restoreState();
    return true;
}

TLinePresenceMutation::TLinePresenceMutation(TLDLineBase* line, bool removes) : TLineItem(line), removes_(removes) {}

void TLinePresenceMutation::setPresent(bool present) {
    ItemWrite write(line_);
    if (present)
        markSubFile(line_);
    line_->setSuppressed(!present, true, false);
}

void TLinePresenceMutation::apply() { setPresent(!removes_); }

bool TLinePresenceMutation::revert() {
    setPresent(removes_);
    // Undoing an addition suppresses the line again and leaves its change state alone; undoing a
    // removal brings the line back as it was.
    if (removes_)
        restoreState();
    return true;
}

// Without an old line the state and hash go unread, since revert() looks at them only when
// oldLine_ is set.
TLineReplaceMutation::TLineReplaceMutation(TLDLineBase* oldLine, TLDLineBase* newLine)
    : oldLine_(oldLine),
      newLine_(newLine),
      oldState_(oldLine ? oldLine->getChangeState() : csUnchanged),
      oldHash_(oldLine ? hashText(oldLine->getRawText()) : 0) {}

void TLineReplaceMutation::apply() {
    if (oldLine_) {
        ItemWrite write(oldLine_);
        oldLine_->setSuppressed(true, true, false);
    }
    if (newLine_) {
        ItemWrite write(newLine_);
        markSubFile(newLine_);
        newLine_->setSuppressed(false, true, false);
    }
    // Decides which line getTarget() names: the new one from here on, the old one after revert().
    applied_ = true;
}

bool TLineReplaceMutation::revert() {
    if (oldLine_) {
        ItemWrite write(oldLine_);
        markSubFile(oldLine_);
        oldLine_->setSuppressed(false, true, false);
        // No text is kept here, unlike in TLineItem: if a save rewrote the old line since, its
        // hash differs and the state stays as the setter left it.
        if (oldState_ != csChanged && hashText(oldLine_->getRawText()) == oldHash_)
            oldLine_->restoreChangeState(oldState_);
    }
    if (newLine_) {
        ItemWrite write(newLine_);
        newLine_->setSuppressed(true, true, false);
    }
    applied_ = false;
    return true;
}

bool TLineReplaceMutation::refersTo(const TLDSubFile* subFile) const {
    return subFile && ((oldLine_ && oldLine_->getSubFile() == subFile) || (newLine_ && newLine_->getSubFile() == subFile));
}

bool TLineReplaceMutation::refersToAny(const TLDFileList& files) const {
    auto in = [&](const TLDLineBase* l) { return l && std::find(files.begin(), files.end(), l->getFile()) != files.end(); };
    return in(oldLine_) || in(newLine_);
}

TRefTargetMutation::TRefTargetMutation(TLDLineBase* line, TLDSubFile* oldSubFile, TLDSubFile* newSubFile)
    : TLineItem(line), old_(oldSubFile), new_(newSubFile) {
    line->getRefName(oldName_);
}

void TRefTargetMutation::apply() {
    ItemWrite write(line_);
    line_->setRefSubFile(new_);
}

bool TRefTargetMutation::revert() {
    ItemWrite write(line_);
    // The written name as it was, bound again; the subfile itself when the name binds elsewhere.
    line_->setRefName(oldName_);
    if (line_->getRefSubFile() != old_)
        line_->setRefSubFile(old_);
    restoreState();
    return true;
}

// Both subfiles count, not just the one bound now, since apply() and revert() still use their
// pointers.
bool TRefTargetMutation::refersTo(const TLDSubFile* subFile) const {
    return subFile && (TLineItem::refersTo(subFile) || subFile == old_ || subFile == new_);
}

bool TRefTargetMutation::refersToAny(const TLDFileList& files) const {
    return TLineItem::refersToAny(files) || inFiles(old_, files) || inFiles(new_, files);
}

// The line must be a TLDPointLine, as the cast is unchecked, and newPoints must hold at least
// count_ points: a pointCount of 3 reads entries 0 to 2.
TLinePointsMutation::TLinePointsMutation(TLDLineBase* line, uint32_t newCode, const TVec3* newPoints)
    : TLineItem(line), newCode_(newCode) {
    auto* points = static_cast<TLDPointLine*>(line);
    oldCode_ = points->colourCode();
    count_ = std::clamp(int(points->pointCount), 0, 4);
    for (int i = 0; i < count_; ++i) {
        old_[i] = points->point(i);
        new_[i] = newPoints[i];
    }
}

void TLinePointsMutation::apply() {
    ItemWrite write(line_);
    static_cast<TLDPointLine*>(line_)->setPoints(newCode_, new_);
}

bool TLinePointsMutation::revert() {
    ItemWrite write(line_);
    static_cast<TLDPointLine*>(line_)->setPoints(oldCode_, old_);
    restoreState();
    return true;
}

TAuthorChangeItem::TAuthorChangeItem(TLDAuthorMetaLine* line, const TString& author, const TString& user,
                                     bool isLDraw)
    : TLineItem(line),
      oldAuthor_(line->authorName),
      oldUser_(line->userName),
      newAuthor_(author),
      newUser_(user),
      oldIsLDraw_(line->userIsLDraw),
      newIsLDraw_(isLDraw) {}

void TAuthorChangeItem::apply() {
    ItemWrite write(line_);
    static_cast<TLDAuthorMetaLine*>(line_)->setAuthor(newAuthor_, newUser_, newIsLDraw_, false);
}

bool TAuthorChangeItem::revert() {
    ItemWrite write(line_);
    static_cast<TLDAuthorMetaLine*>(line_)->setAuthor(oldAuthor_, oldUser_, oldIsLDraw_, false);
    restoreState();
    return true;
}

// ---------------------------------------------------------------- selection centre

TSelCenterMutation::TSelCenterMutation(TEditSelection* selection, const TPoint3& oldCenter, const TPoint3& newCenter)
    : selection_(selection), old_(oldCenter), new_(newCenter), version_(selection->centerVersion()) {}

// The version was taken when the item was built; a different one now means the centre has since
// been set by something else, and the item leaves it alone.
void TSelCenterMutation::apply() {
    if (selection_->centerVersion() == version_)
        selection_->updateCustomCenter(new_);
}

bool TSelCenterMutation::revert() {
    // False tells TChangeList::undo() that this item changed nothing.
    if (selection_->centerVersion() != version_)
        return false;
    selection_->updateCustomCenter(old_);
    return true;
}
