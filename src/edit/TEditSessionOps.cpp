// The session's placement operations that work through the grid frame and the redirected
// references of the selection.
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

#include <cstdio>
#include <string>

namespace {
constexpr const char* msgNoRedirection = "No redirection in selection.";
constexpr const char* msgNotInPartBin = "Part \"%s\" is not present in the partBin";
}  // namespace

// Turns the selection so that its centre placement lines up with the grid frame's axes. The matrix
// is built to act left to right: centre to the origin, undo the present orientation, apply the
// grid orientation, centre back. The centre itself therefore stays put: a centre at (10, 0, 0)
// goes to the origin and returns to (10, 0, 0).
bool TEditManagerSession::resetSelectionRotation() {
    if (selection_->hasCustomCenter())
        return false;
    if (!checkEditAllowed(true, true, true))
        return false;
    TPoint3 p;
    TMatrix inverse;
    if (!selection_->getCenterFrame(p, inverse))
        return false;
    // getCenterFrame left a zero translation here, so inverting undoes the orientation alone; p
    // carries the position separately.
    inverse.invert();
    TMatrix m;
    m.translate(-p.x, -p.y, -p.z);
    m.mul(m, inverse);
    m.mul(m, editFrame_.orientation());
    m.translate(p.x, p.y, p.z);
    transformSelection(m, false);
    return true;
}

// With eachItem every movable line snaps by its own position, so distances between lines may
// change; otherwise the centre snaps and the whole selection follows it rigidly.
bool TEditManagerSession::snapSelectionToGrid(int plane, bool eachItem) {
    if (selection_->totalLines() == 0 || !checkEditAllowed(true, false, true))
        return false;
    if (eachItem) {
        std::unique_ptr<TChangeList> group;
        std::vector<const TSelItem*> paths;
        selection_->collectPaths(paths);
        for (const TSelItem* path : paths) {
            TMatrix abs;
            if (!path->last() || !path->last()->isMovable() || !path->getMatrix(abs))
                continue;
            // Only the position makes the trip into grid coordinates and back. The orientation in
            // abs is left as it was.
            TPoint3 pos = abs.pos();
            editFrame_.pointToLocal(pos);
            editFrame_.snapToGrid(pos, plane);
            editFrame_.pointToWorld(pos);
            abs.setPos(pos);
            // The list is created with the first movable line, so a selection without one ends in
            // false and commits no empty change.
            if (!group)
                group = std::make_unique<TChangeList>(this, nkChangeTransform);
            group->addItem(TLineMatrixMutation::fromChain(*path, abs, true));
        }
        if (!group)
            return false;
        commitChange(std::move(group));
        return true;
    }
    TPoint3 c;
    if (!getSelectionCenter(c, false))
        return false;
    TPoint3 snapped = c;
    editFrame_.pointToLocal(snapped);
    editFrame_.snapToGrid(snapped, plane);
    editFrame_.pointToWorld(snapped);
    TMatrix m;
    // The move is the difference of two points in the subfile's space: a centre at x 13 that snaps
    // to 10 gives -3 on x.
    m.translate(snapped.x - c.x, snapped.y - c.y, snapped.z - c.z);
    transformSelection(m, true);
    return false;
}

// Makes redirected references point straight at their targets. Since a redirection can also carry
// a matrix and a colour, both are written into the line, each kind of change gathered in its own
// list.
bool TEditManagerSession::removeRedirections() {
    selection_->recount();
    if (selection_->totalLines() == 0 || (intMode_ != imNormal && intMode_ != imNested))
        return false;
    std::unique_ptr<TChangeList> matrices, refs, colors;
    TLDLibraryLink* lib = ldservices::library();
    for (int i = 0; i < selection_->count(); ++i) {
        const TSelItem* item = selection_->itemAt(i);
        TLDLineBase* line = item->nested ? nullptr : item->last();  // groups are left out
        TLDSubFile* old = line && line->isSubFileRef() ? line->getRefSubFile() : nullptr;
        TLDSubFile* target = nullptr;
        TMatrix correction;
        TLDrawColor* color = nullptr;
        if (!old || !old->getRedirection(target, correction, color, true) || target == old)
            continue;
        if (!refs)
            refs = std::make_unique<TChangeList>(this, nkChangeReference);
        refs->addItem(std::make_unique<TRefTargetMutation>(line, old, target));
        // Without a colour or a library the code falls back to 16. Codes 16 and 24 are LDraw's
        // inherited main and edge colours, so for them the line keeps the colour it has.
        const int code = color && lib ? lib->colorCode(color) : 16;
        if (color && code != 16 && code != 24) {
            if (!colors)
                colors = std::make_unique<TChangeList>(this, nkChangeColor);
            colors->addColorItem(line, color);
        }
        TMatrix collected;
        if (!correction.isIdentity(false) && item->getMatrix(collected)) {
            // The chain is converted once: the item holds the new matrix in the session
            // subfile's space and works out the line's own matrix from it.
            TMatrix placed;
            // The correction stands on the left, so it acts in the referenced subfile's space
            // before the chain places the result.
            placed.mul(correction, collected);
            if (!matrices)
                matrices = std::make_unique<TChangeList>(this, nkChangeTransform);
            matrices->addItem(TLineMatrixMutation::fromChain(*item, placed, true));
        }
    }
    if (!matrices && !refs && !colors) {
        showMessage(msgNoRedirection);
        return false;
    }
    // The filled lists are wrapped into one compound, so a single commit covers matrices,
    // references and colours together.
    auto compound = std::make_unique<TChangeList>(this, 0);
    for (auto* group : {&matrices, &refs, &colors})
        if (*group)
            compound->addItem(std::make_unique<TChangeGroupRef>(std::move(*group)));
    commitChange(std::move(compound));
    refreshAfterChange(true);
    setToolMode(tmNone);
    return true;
}

// Offers the main item's part to reveal and answers true if it was taken; otherwise the user is
// told by name that the part was not found.
bool TEditManagerSession::showMainPartInBin(const std::function<bool(TLDSubFile*)>& reveal) {
    selection_->recount();
    TSelItem* main = selection_->mainItem();
    TLDLineBase* line = main ? main->line() : nullptr;
    TLDSubFile* part = line ? line->getRefSubFile() : nullptr;
    if (!part)
        return false;
    if (reveal && reveal(part))
        return true;
    // A part inside the session's own file is named by its subfile name, since the file name would
    // be the same for each of its subfiles.
    const bool ownFile = subFile_ && part->file() && part->file() == subFile_->file();
    TString name = ownFile ? part->subFileName() : part->fileName();
    if (name.isEmpty() && part->file())
        name = part->file()->name();
    std::string text;
    // Characters above 127 each become an underscore, which keeps the text plain ASCII for the %s
    // below.
    for (int i = 0; i < name.length(); ++i)
        text += name[i] > 127 ? '_' : char(name[i]);
    char buffer[1024];
    // snprintf cuts an overlong name to fit the buffer and still terminates it.
    std::snprintf(buffer, sizeof buffer, msgNotInPartBin, text.c_str());
    showMessage(buffer);
    return false;
}
