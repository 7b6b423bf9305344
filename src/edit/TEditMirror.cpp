// Mirroring the selection or the whole session subfile: matrices (kind 89) and counterpart
// parts (kind 90), committed together as one entry.
#include "edit/TEditMirror.h"

#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSubmodels.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineSet.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// Two entry points, one for the selection and one for the session subfile, ask for mirror options
// and then feed each candidate line through a shared step that computes its mirrored matrix and,
// where one is found, a different reference target. That step gathers the results in two change
// lists, which start null and are created on first use. A final step reads null as "nothing of
// this kind" and commits what there is.
const char* const mirrorAxisCaptions[4] = {"none", "X axis", "Y axis", "Z axis"};

// The order of the switches is a contract with the code that reads them: 0 rotate, 1 position, 2
// substitute, 3 inclModels.
TLDMirrorParams TMirrorOptions::params() const {
    TLDMirrorParams p;
    p.axis = direction;
    p.switches[0] = rotate;
    p.switches[1] = position;
    p.switches[2] = substitute;
    p.switches[3] = inclModels;
    return p;
}

// Works in two modes. With a path, the line argument is replaced by the last line of the path and
// absolute is required; without one, the line's own matrix is used.
void TEditManagerSession::addMirrorItems(const TMirrorOptions& options, TLDLineBase* line, const TLDRefChain* path,
                                         const TMatrix* absolute, std::unique_ptr<TChangeList>& matrices,
                                         std::unique_ptr<TChangeList>& refs, const TPoint3* centre) {
    TMatrix m;
    if (path) {
        line = path->last();
        if (!line || !absolute)
            return;
        // The mirror axes are the axes of the editing grid.
        m = *absolute;
        // Must be paired with matrixToWorld below, since the mirrored result is still in grid
        // coordinates.
        editFrame_.matrixToLocal(m);
    } else {
        if (!line || !line->hasMatrix() || !line->getMatrix())
            return;
        m = *line->getMatrix();
    }
    TLDSubFile* counterpart = nullptr;
    if (!line->mirror(options.params(), m, counterpart, centre))
        return;
    // A counterpart equal to the present target needs no reference change, so such a line adds
    // only a matrix item.
    if (counterpart && counterpart != line->getRefSubFile()) {
        if (!refs)
            refs = std::make_unique<TChangeList>(this, nkChangeReference);
        refs->addItem(std::make_unique<TRefTargetMutation>(line, line->getRefSubFile(), counterpart));
    }
    if (!matrices)
        matrices = std::make_unique<TChangeList>(this, nkChangeTransform);
    if (path) {
        editFrame_.matrixToWorld(m);
        matrices->addItem(TLineMatrixMutation::fromChain(*path, m, true));
    } else {
        matrices->addItem(std::make_unique<TLineMatrixMutation>(line, m));
    }
}

// Takes ownership of both lists, either of which may be null. Returns false only when both are.
bool TEditManagerSession::commitMirrorGroups(std::unique_ptr<TChangeList> matrices, std::unique_ptr<TChangeList> refs) {
    if (!matrices && !refs) {
        showMessage("Could not mirror anything.");
        return false;
    }
    if (matrices && refs) {
        // Committing the lists separately would make two entries, so both are wrapped in one outer
        // list of kind 0.
        auto compound = std::make_unique<TChangeList>(this, 0);
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(matrices)));
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(refs)));
        commitChange(std::move(compound));
    } else {
        // Exactly one list is non-null here.
        commitChange(matrices ? std::move(matrices) : std::move(refs));
    }
    return true;
}

// Returns true on every path, also after a cancelled dialog, and resets the tool mode each time.
bool TEditManagerSession::mirrorSelection() {
    selection_->recount();
    if (selection_->totalLines() == 0 || !checkEditAllowed(false, true, true)) {
        setToolMode(tmNone);
        return true;
    }
    TStructureDialogs* dialogs = structureDialogs();
    if (!dialogs || !dialogs->runMirrorOptionsDlg(mirrorOptions_)) {
        setToolMode(tmNone);
        return true;
    }
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    TPoint3 centre{0, 0, 0};
    const bool customCentre = selection_->getRefCenter(centre);
    // The centre has to be in the same grid coordinates as the matrices it is used with.
    editFrame_.pointToLocal(centre);
    std::unique_ptr<TChangeList> matrices, refs;
    bool first = true;
    for (const TSelItem* path : paths) {
        TMatrix absolute;
        if (!path->last() || !path->getMatrix(absolute))
            continue;
        // Without a custom centre the first item keeps its place.
        const TPoint3* c = (first && !customCentre) ? nullptr : &centre;
        // Cleared only after an item with a matrix. If the first of three paths has none and there
        // is no custom centre, the second gets null and the third gets the centre.
        first = false;
        addMirrorItems(mirrorOptions_, nullptr, path, &absolute, matrices, refs, c);
    }
    commitMirrorGroups(std::move(matrices), std::move(refs));
    refreshAfterChange(false);
    setToolMode(tmNone);
    return true;
}

bool TEditManagerSession::mirrorSubFile() {
    if (!subFile_ || !checkEditAllowed(false, true, true))
        return false;
    const TLDFile* file = subFile_->file();
    // Content without a generator qualifies only if its file is neither library nor template and
    // the subfile is editable.
    const bool modelContent = file && !isLibraryLocation(file->locationKind()) &&
                              !isTemplateLocation(file->locationKind()) && subFile_->isEditable();
    if (!subFile_->generator() && !modelContent) {
        showMessage("Mirroring not available for this kind of subfile.");
        return false;
    }
    // Starts from fresh options, while mirrorSelection passes the member mirrorOptions_ to the
    // dialog.
    TMirrorOptions options;
    TStructureDialogs* dialogs = structureDialogs();
    if (!dialogs || !dialogs->runMirrorOptionsDlg(options))
        return false;
    TLDLineSet placed;
    subFile_->collectPlacedLines(placed, TMatrix(), nullptr);
    const TPoint3 origin{0, 0, 0};
    std::unique_ptr<TChangeList> matrices, refs;
    for (int i = 0; i < placed.count(); ++i) {
        TLDLineBase* line = placed.lineAt(i);
        // Lines belonging to other subfiles are skipped, so only this subfile's own lines change,
        // about its origin.
        if (line && line->getSubFile() == subFile_)
            addMirrorItems(options, line, nullptr, nullptr, matrices, refs, &origin);
    }
    commitMirrorGroups(std::move(matrices), std::move(refs));
    return true;
}
