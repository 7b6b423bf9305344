// Changes made by scripts. In normal and nested mode each one is a small group applied at once
// and collected into the pending script group; flushScriptChanges records that group as one
// history entry when the script call returns. In animation mode a change only overrides the
// line's placement or colour for the animation and never enters the history.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditActions.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TScriptSessionOps.h"
#include "edit/TSelectionCommands.h"
#include "edit/TSessionInfoSource.h"
#include "foundation/TStringList.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDReadNumbers.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool scriptEditsEditsModel(int mode) { return mode == imNormal || mode == imNested; }

// The window index of the n-th script line; n < 0 or past the script lines: the end.
int presentLineIndex(const TLDSubFile* subFile, int n) { return subFile->scriptLineToLineIndex(n); }

}  // namespace

bool TEditManagerSession::addToScriptGroup(std::unique_ptr<TChangeList> group) {
    if (!group)
        return false;
    if (!scriptGroup_)
        scriptGroup_ = std::make_unique<TChangeList>(this, nkChangeScriptGroup);
    scriptGroup_->addItem(std::make_unique<TChangeGroupRef>(std::move(group)));
    return true;
}

// The group goes into the pending script group and is applied (posting its kind) right away.
void TEditManagerSession::applyScriptGroup(std::unique_ptr<TChangeList> group) {
    TChangeList* raw = group.get();
    addToScriptGroup(std::move(group));
    raw->redo();
}

void TEditManagerSession::flushScriptChanges() {
    const bool pushed = scriptGroup_ != nullptr;
    if (scriptGroup_) {
        std::unique_ptr<TChangeList> group = std::move(scriptGroup_);
        TChangeList* raw = group.get();
        pushAppliedChange(std::move(group));
        raw->postNotification(true);
    }
    const bool flagged = scriptMatrixChanged_ || scriptColorChanged_ || scriptVisibilityChanged_ || scriptViewChanged_;
    if (flagged && subFile_)
        subFile_->changed(true, true);
    // Generated parts whose metas a macro moved are prepared again, once each (an animation's
    // event leaves them to the animation, which waits for them).
    std::vector<TGeneratorBase*> waiting;
    waiting.swap(regenWaiting_.list);
    for (TGeneratorBase* generator : waiting)
        generator->regenerateIfFlagged();
    // The render lists go stale and the editing windows draw again.
    if (pushed || flagged)
        postSessionKind(nkInfoUpdate, 0);
}

TPendingGenerators* TEditManagerSession::pendingGenerators() {
    const TAnimationCommands& commands = animationCommands();
    TPendingGenerators* running = commands.pendingGenerators ? commands.pendingGenerators() : nullptr;
    return running ? running : &regenWaiting_;
}

void TEditManagerSession::clearScriptFlags() {
    scriptMatrixChanged_ = scriptColorChanged_ = scriptVisibilityChanged_ = scriptViewChanged_ = false;
}

bool TEditManagerSession::setLineMatrix(TLDLineBase* line, const TMatrix& matrix) {
    if (!line || !line->getMatrix())
        return false;
    if (intMode_ == imAnimation) {
        line->trackMatrix(matrix, pendingGenerators());
    } else if (scriptEditsEditsModel(intMode_)) {
        auto group = std::make_unique<TChangeList>(this, nkChangeTransform);
        group->addItem(std::make_unique<TLineMatrixMutation>(line, matrix));
        applyScriptGroup(std::move(group));
    } else {
        return false;
    }
    scriptMatrixChanged_ = true;
    return true;
}

bool TEditManagerSession::setLineColor(TLDLineBase* line, TLDrawColor* color) {
    if (!line || !color)
        return false;
    if (intMode_ == imAnimation) {
        if (line->trackColor(color, pendingGenerators()))
            scriptColorChanged_ = true;
        return true;
    }
    if (!scriptEditsEditsModel(intMode_))
        return false;
    if (line->getColor() != color) {
        auto group = std::make_unique<TChangeList>(this, nkChangeColor);
        group->addColorItem(line, color);
        applyScriptGroup(std::move(group));
        scriptColorChanged_ = true;
    }
    return true;
}

int TEditManagerSession::scriptAddNewLines(TLDSubFile* subFile, int index, const TString& text,
                                           TLDLineBase** lastLine) {
    if (lastLine)
        *lastLine = nullptr;
    if (!scriptEditsEditsModel(intMode_) || !subFile || index < -1)
        return 0;
    TStringList texts;
    editclip::splitText(text, texts);
    TLDInsertPos pos;
    const int at = presentLineIndex(subFile, index);
    const bool append = at < 0;
    pos.first = append ? 0 : at;
    int step = getCurStep();
    pos.step = step;
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    int added = 0;
    {
        // Each line is checked against the subfile with the ones before it in; then they all
        // enter deleted and the group's items bring them in.
        TLDChangeApplyScope quiet(*subFile->file());
        std::vector<TLDLineBase*> lines;
        for (int i = 0; i < texts.count(); ++i) {
            TLDLineBase* line = subFile->addNewLine(texts[i], pos, append);
            if (!line)
                continue;
            lines.push_back(line);
            if (line->getMetaID() == metaStep)
                ++step;
            if (lastLine)
                *lastLine = line;
        }
        for (TLDLineBase* line : lines) {
            line->setSuppressed(true, true, true);
            group->addItem(std::make_unique<TLinePresenceMutation>(line, false));
        }
        added = int(lines.size());
    }
    if (added > 0)
        applyScriptGroup(std::move(group));
    if (subFile == subFile_ && added > 0)
        setCurStep(step, false);
    return added;
}

bool TEditManagerSession::scriptMoveLine(TLDLineBase* line, int index) {
    if (!scriptEditsEditsModel(intMode_) || !line || !line->getSubFile() || !line->getSubFile()->isScriptLine(line))
        return false;
    TLDSubFile* owner = line->getSubFile();
    std::unique_ptr<TLDLineBase> copy = line->duplicate(nullptr, owner, nullptr, dmClone);
    if (!copy)
        return false;
    TLDLineBase* raw = copy.get();
    TLDInsertPos pos;
    const int at = presentLineIndex(owner, index);
    pos.first = at < 0 ? owner->getEditableCount() : at;
    {
        TLDChangeApplyScope quiet(*owner->file());
        if (owner->addOrInsLine(pos, std::move(copy), false, true) < 0)
            return false;
        // The replacement brings it in.
        raw->setSuppressed(true, true, true);
    }
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesReplaced);
    group->addItem(std::make_unique<TLineReplaceMutation>(line, raw));
    applyScriptGroup(std::move(group));
    return true;
}

bool TEditManagerSession::scriptDeleteLine(TLDLineBase* line) {
    if (!scriptEditsEditsModel(intMode_) || !line || !line->getSubFile() || !line->getSubFile()->isScriptLine(line))
        return false;
    auto group = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    group->addItem(std::make_unique<TLinePresenceMutation>(line, true));
    applyScriptGroup(std::move(group));
    return true;
}

// ---------------------------------------------------------------- visibility and selections

bool TEditManagerSession::setLineVisible(TLDLineBase* line, bool visible) {
    if (!line || intMode_ != imAnimation)
        return false;
    if (line->renderFlag != visible) {
        line->renderFlag = visible;
        scriptVisibilityChanged_ = true;
    }
    return true;
}

bool TEditManagerSession::setSelectionVisible(TEditSelection* set, bool visible) {
    if (!set || intMode_ != imAnimation)
        return false;
    bool changed = false;
    setGroupLinesVisible(*set, visible, changed);
    if (changed)
        scriptVisibilityChanged_ = true;
    return true;
}

bool TEditManagerSession::setSelectionLinesColor(TEditSelection* set, TLDrawColor* color) {
    if (!set || !color || (intMode_ != imAnimation && !scriptEditsEditsModel(intMode_)))
        return false;
    bool changed = false;
    set->forEachLine([&](TLDLineBase* line) {
        if (!line->hasColor())
            return;
        if (intMode_ == imAnimation) {
            changed = line->trackColor(color, pendingGenerators()) || changed;
        } else if (line->getColor() != color) {
            auto group = std::make_unique<TChangeList>(this, nkChangeColor);
            group->addColorItem(line, color);
            applyScriptGroup(std::move(group));
            changed = true;
        }
    });
    if (changed)
        scriptColorChanged_ = true;
    return true;
}

bool TEditManagerSession::getSelectionMatrix(TEditSelection* set, TMatrix& out, bool animation) {
    out.setIdentity();
    if (!set)
        return false;
    set->recount();
    if (animation) {
        if (!set->hasFrame())
            set->initFrameMatrix();
        return set->getFrameMatrix(out);
    }
    return set->getCenterMatrix(out);
}

bool TEditManagerSession::setSelectionMatrix(TEditSelection* set, const TMatrix& matrix, bool* refused) {
    if (refused)
        *refused = false;
    if (!set || (intMode_ != imAnimation && !scriptEditsEditsModel(intMode_)))
        return false;
    set->recount();
    const bool animation = intMode_ == imAnimation;
    if (animation && !set->hasFrame())
        set->initFrameMatrix();
    TMatrix from;
    if (!animation && !set->getCenterMatrix(from))
        return false;
    // Every member with its whole path from the set's subfile (members of nested groups too).
    TSelPathList members;
    members.collect(*set, false, false, true, false);
    if (members.count() == 0)
        return false;
    // Row vectors: a member's new absolute placement is its placement times the motion. In
    // animation mode the lines move from their own placements, from the frame recorded at the
    // start of playback.
    TMatrix motion;
    if (animation) {
        motion.mul(set->frameInverse(), matrix);
    } else if (from.sameAs(&matrix, false, true, 1e-12)) {
        // Only the position changes: a shift, also for a flattened (singular) main placement.
        const TPoint3 a = from.pos(), b = matrix.pos();
        motion.setPos(TPoint3(b.x - a.x, b.y - a.y, b.z - a.z));
    } else {
        TMatrix inverse = from;
        inverse.invert();
        motion.mul(inverse, matrix);
    }
    // Every member's new placement first: one a line cannot hold refuses the whole move.
    const bool mainTakesMatrix = !animation && !set->hasCustomCenter();
    std::vector<std::pair<TLDLineBase*, TMatrix>> placed;
    for (int i = 0; i < members.count(); ++i) {
        const TLDRefChain& path = members.at(i);
        TLDLineBase* line = path.last();
        if (!line || !line->getMatrix())
            continue;
        TMatrix own = *line->getMatrix();
        if (animation)
            line->getTrackedMatrix(own);
        TMatrix parents;
        path.getParentMatrix(parents);
        TMatrix absolute;
        absolute.mul(own, parents);
        TMatrix wanted;
        if (mainTakesMatrix && i == members.mainIndex())
            wanted = matrix;
        else
            wanted.mul(absolute, motion);
        TMatrix local = wanted;
        if (path.count() > 1 && !path.getMatrixUpTo(wanted, local))
            continue;
        if (!lineTakesMatrix(*line, local)) {
            if (refused)
                *refused = true;
            return false;
        }
        placed.emplace_back(line, local);
    }
    if (animation)
        set->storeFrameMatrix(matrix);
    for (const auto& [line, local] : placed) {
        if (animation) {
            line->trackMatrix(local, pendingGenerators());
        } else if (!local.sameAs(line->getMatrix(), true, true, 1e-6)) {
            auto group = std::make_unique<TChangeList>(this, nkChangeTransform);
            group->addItem(std::make_unique<TLineMatrixMutation>(line, local));
            applyScriptGroup(std::move(group));
        }
    }
    scriptMatrixChanged_ = true;
    return true;
}

TLDLineBase* TEditManagerSession::scriptAddNewRef(TLDSubFile* subFile, int index, const TString& fileName,
                                                  TLDrawColor* color, const TMatrix& matrix) {
    if (!scriptEditsEditsModel(intMode_) || !subFile || index < -1 || fileName.isEmpty() ||
        !matrixWritable(matrix, scriptNewRefDecimals))
        return nullptr;
    // A name holding a line break would add further lines.
    if (fileName.str().find_first_of(u"\r\n") != std::u16string::npos)
        return nullptr;
    // Before the n-th script reference line (as a script line index); -1 or past them appends.
    int presentIndex = -1;
    if (index >= 0) {
        std::vector<TLDLineBase*> lines;
        subFile->collectScriptLines(lines);
        int seen = 0;
        for (size_t i = 0; i < lines.size() && presentIndex < 0; ++i)
            if (lines[i]->getCategory() == lcRef && seen++ == index)
                presentIndex = int(i);
    }
    TLDLibraryLink* lib = ldservices::library();
    const int code = color && lib ? lib->colorCode(color) : 16;
    TString text("1 ");
    text += TString(std::to_string(code).c_str());
    text += TString(" ");
    // The rotation with the decimals that keep it from reading back singular.
    const TString none;
    text += ldrawMatrixText(matrix, scriptNewRefDecimals, mtPosition);
    text += TString(" ");
    text += ldrawMatrixText(matrix, rotationDecimals(matrix, TLDReadNumbers(none, 1, 12), scriptNewRefDecimals), mtRotation);
    text += TString(" ");
    text += fileName;
    TLDLineBase* line = nullptr;
    if (scriptAddNewLines(subFile, presentIndex, text, &line) != 1)
        return nullptr;
    return line && line->isSubFileRef() ? line : nullptr;
}

// ---------------------------------------------------------------- keeping an animation's work

bool TEditManagerSession::applyAnimationResults() {
    const TAnimationCommands& commands = animationCommands();
    if (intMode_ != imAnimation || !commands.playMode || commands.playMode() != 1 || contentLevel() > clSpringPart ||
        !subFile_)
        return false;
    // Lines of the model and its submodels (not of parts or generated content) that the
    // animation placed, with those placements.
    std::vector<TLDLineBase*> tracked;
    std::vector<TMatrix> matrices;
    subFile_->collectTrackedLines(tracked, matrices);
    std::vector<std::pair<TLDLineBase*, TMatrix>> moved;
    for (size_t i = 0; i < tracked.size(); ++i) {
        TMatrix saved;
        if (tracked[i]->getTrackedMatrix(saved))
            moved.emplace_back(tracked[i], matrices[i]);
    }
    if (moved.empty()) {
        showMessage("There are no changes made in script, nothing to do.");
        return false;
    }
    // Leaving animation mode stops playback: the lines take their own placements back, and the
    // entry records the move from there.
    toggleAnimationMode(true);
    subFile_->restoreTrackedLines();
    if (selection_)
        selection_->clear(4);
    auto group = std::make_unique<TChangeList>(this, nkChangeTransform);
    for (const auto& [line, matrix] : moved)
        group->addItem(std::make_unique<TLineMatrixMutation>(line, matrix));
    commitChange(std::move(group));
    return true;
}

bool TEditManagerSession::askAnimationFps() {
    const TAnimationCommands& commands = animationCommands();
    return commands.askSessionFps && commands.askSessionFps(*this);
}
