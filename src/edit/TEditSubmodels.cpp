// Restructuring a model along its subfiles: a selection moved into a new submodel, references
// inlined, the main subfile of a multi-part file, and the check before a subfile operation.
#include "edit/TEditSubmodels.h"

#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/model/TLDRefChain.h"
#include "edit/TSubFileAddChange.h"
#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDrawColorRef.h"

namespace {

// Not owned: setStructureDialogs only stores the pointer, so the object has to outlive its use
// here or be replaced by null first.
TStructureDialogs* gStructureDialogs = nullptr;
// Indexed by TMovePlacement, so the order must follow the enum. These words are also what the
// configuration stores; renaming one makes stored values read as "relPos".
const char* const kPlacementNames[3] = {"relPos", "rel", "abs"};
const char* const kNothingUsable = "None of the selected items can be used combined with this action, nothing done.";

// One line to be copied: its own matrix in the space it goes to (lines with a placement) and the
// placement of its points (geometry lines), with the colour code that replaces 16 and 24.
struct PlacedLine {
    // Points into the model and owns nothing; an entry is only good while the line exists.
    TLDLineBase* line;
    TMatrix own;
    TMatrix place;
    int inheritCode;
};

// The line read from text for the subfile; null when its own parse refuses it.
std::unique_ptr<TLDLineBase> parsedLine(TLDFile* file, TLDSubFile* subFile, const TString& text) {
    TLogContext log("Restructuring");
    TString rest;
    // Reading takes two steps: parseLDLine makes the line object and fills rest, which the line's
    // own parseText then reads.
    std::unique_ptr<TLDLineBase> line = parseLDLine(file, subFile, text, rest);
    line->parseText(rest, true, &log);
    if (line->getTextState() == tsMalformed)
        return nullptr;
    return line;
}

// Lines other than TLDRefLine count as 16, an inherited colour, so they pass no colour of their
// own on to inlined content.
int refColorCode(const TLDLineBase* line) {
    const auto* ref = dynamic_cast<const TLDRefLine*>(line);
    return ref ? ref->colorCode() : 16;
}

// A copy of the entry for target, not yet placed in a file.
std::unique_ptr<TLDLineBase> editSubmodelsPlacedCopy(const PlacedLine& e, TLDSubFile* target) {
    TLDFile* file = target->file();
    const int inherit = e.inheritCode;
    // Three ways to copy: a line with a matrix is cloned with e.own, a geometry line is written
    // anew with its points moved by e.place, and what remains is duplicated unchanged, using
    // neither matrix.
    if (e.line->hasMatrix()) {
        TLDrawColor* color = nullptr;
        // The colour changes only when the line inherits and the reference has a real one: under a
        // reference of colour 4, a line of colour 16 becomes 4, while a line of colour 1 stays 1.
        if (TLDrawColorRef::isInherited(refColorCode(e.line)) && !TLDrawColorRef::isInherited(inherit)) {
            if (TLDLibraryLink* lib = ldservices::library())
                color = lib->getColor(inherit);
        }
        return e.line->clone(&e.own, color, file, target);
    }
    if (const auto* geometry = dynamic_cast<const TLDPointLine*>(e.line)) {
        int code = int(geometry->colourCode());
        if (TLDrawColorRef::isInherited(code) && !TLDrawColorRef::isInherited(inherit))
            code = inherit;
        // The geometry line is rebuilt as text and parsed again. A type 3 line of colour 16 with a
        // first point 10 0 0, moved by 5 along x under colour 4, starts with type 3, colour 4 and
        // the point 15 0 0.
        TString text;
        text.appendInt(geometry->lineType);
        text += TString(" ");
        text.appendInt(code);
        for (int i = 0; i < geometry->pointCount; ++i) {
            TPoint3 p(geometry->point(i));
            p.transform(e.place);
            for (double v : {p.x, p.y, p.z}) {
                text += TString(" ");
                text.appendFloat(v, 6);
            }
        }
        return parsedLine(file, target, text);
    }
    return e.line->duplicate(nullptr, target, nullptr, dmClone);
}

// The line's index in its subfile's window; -1 when it is not there.
int indexIn(const TLDSubFile* subFile, const TLDLineBase* line) {
    for (int i = 0; i < subFile->lineCount(); ++i)
        if (subFile->lineAt(i) == line)
            return i;
    return -1;
}

// Puts the lines into the subfile from index on, entering deleted; the group's addition items
// bring them in. Answers the lines placed.
std::vector<TLDLineBase*> insertSuppressed(TLDSubFile* subFile, int index,
                                           std::vector<std::unique_ptr<TLDLineBase>> lines, TChangeList& additions) {
    std::vector<TLDLineBase*> placed;
    TLDChangeApplyScope quiet(*subFile->file());
    // An index beyond the end appends, a negative one inserts at the top.
    int at = std::clamp(index, 0, subFile->lineCount());
    for (auto& line : lines) {
        // Entries can be null, since editSubmodelsPlacedCopy gives null when the rebuilt text is
        // refused. They take no index, so the others stay adjacent: from index 5, three lines land
        // at 5, 6 and 7.
        if (!line)
            continue;
        TLDLineBase* raw = line.get();
        subFile->file()->insertLineAt(subFile, at++, std::move(line));
        if (raw->getSubFile() != subFile)
            continue;
        // The line is in the file but hidden until commitChange applies the group. The item with
        // false is the counterpart of the removals' items with true, so undo and redo only switch
        // presence.
        raw->setSuppressed(true, true, true);
        placed.push_back(raw);
        additions.addItem(std::make_unique<TLinePresenceMutation>(raw, false));
    }
    return placed;
}

TMoveSel2NewSfOptions& moveOptions() {
    // Static because a reference is returned: without a manager, the choices made in the dialog
    // still last until the program ends.
    static TMoveSel2NewSfOptions fallback;
    TEditManager* manager = editManager();
    return manager ? manager->moveSel2NewSfOptions() : fallback;
}

TQuestionAnswer editSubmodelsAsk(const char* text, int withCancel) {
    TEnvironmentManager* env = environmentManager();
    // Without an environment nobody can be asked, which counts as cancelled; the callers then
    // change nothing.
    return env ? env->confirm(TString("Confirm"), TString(text), withCancel) : qaCancel;
}

// Content that may be copied out of its subfile in place of a reference to it.
bool canInline(const TLDSubFile* subFile) {
    if (!subFile || subFile->generator() || !subFile->file())
        return false;
    const TLDLocationKind location = subFile->file()->locationKind();
    // References to library parts and templates stay references, and a missing subfile has no
    // content to copy.
    return subFile->loadState() != lsMissing && !isLibraryLocation(location) && !isTemplateLocation(location);
}

}  // namespace

TStructureDialogs* structureDialogs() { return gStructureDialogs; }
void setStructureDialogs(TStructureDialogs* dialogs) { gStructureDialogs = dialogs; }

void TMoveSel2NewSfOptions::configIO(TIniValueIO& group, bool read) {
    if (read) {
        doMPD = group.getBool(TString("doMPD"), doMPD);
        const TString name = group.getValue(TString("placement"), TString());
        if (!name.isEmpty()) {
            // Set before the search, so a word that matches no name ends here, while "abs" goes on
            // to become 2.
            placement = spRelPos;
            for (int i = 0; i < 3; ++i)
                if (name == TString(kPlacementNames[i]))
                    placement = i;
        }
    } else {
        group.setBool(TString("doMPD"), doMPD);
        group.setValue(TString("placement"),
                       TString(kPlacementNames[placement >= 0 && placement < 3 ? placement : 0]));
    }
}

// The selection is recounted first so that totalLines() is current. Interaction modes other than
// normal and nested are refused without a message.
bool TEditManagerSession::selectionInReach() {
    selection_->recount();
    return subFile_ && selection_->totalLines() > 0 && (intMode_ == imNormal || intMode_ == imNested);
}

// Stricter than selectionInReach(): a generated session subfile is refused with a message.
// inlineSelection uses the weaker test and judges each reference by itself.
bool TEditManagerSession::canRestructureSelection() {
    if (!selectionInReach())
        return false;
    if (subFile_->generator()) {
        showMessage(kGeneratedRefusal);
        return false;
    }
    return true;
}

// Until the new subfile is created, the model is only read, so a refusal or cancelled dialog
// leaves it as it was. After that the copies are filled in directly, and the removals and the new
// reference are committed as one compound entry.
bool TEditManagerSession::moveSelectionToNewSubFile() {
    if (!canRestructureSelection())
        return false;
    TMoveSel2NewSfOptions& options = moveOptions();
    TStructureDialogs* dialogs = structureDialogs();
    if (!dialogs || !dialogs->runMoveToSubModelDlg(options))
        return false;
    std::vector<const TSelItem*> paths;
    selection_->collectPaths(paths);
    std::vector<PlacedLine> set;
    for (const TSelItem* path : paths) {
        TLDLineBase* line = path->last();
        // Lines inside generated content and lines that cannot be duplicated are left out
        // silently; they stay where they are while the others move.
        if (!line || !line->getSubFile() || line->getSubFile()->generator() || !line->canDuplicate())
            continue;
        PlacedLine e{line, TMatrix(), TMatrix(), 16};
        // place is the space the line stands in, own the line's full matrix in the session. For a
        // part at x = 20 inside a reference at x = 100, both unrotated, place holds 100 and own
        // 120.
        path->getParentMatrix(e.place);
        if (line->hasMatrix() && !path->getMatrix(e.own))
            continue;
        set.push_back(e);
    }
    if (set.empty()) {
        showMessage(kNothingUsable);
        return false;
    }
    bool partLevel = false;
    for (const PlacedLine& e : set) {
        // A pure rotation has determinant 1. A mirrored item gives -1 and one scaled by 2 gives 8;
        // both fall outside the range and count as part level, as do lines with points.
        const double det = e.line->hasMatrix() ? e.own.rotDeterminant() : 1.0;
        if (e.line->hasPoints() || !(det > 0.9 && det < 1.1))
            partLevel = true;
    }
    bool makePart = false;
    if (partLevel) {
        const TQuestionAnswer answer = editSubmodelsAsk("The selection contains part level geometry and/or metas, would you like "
                                           "to create an unofficial part instead?",
                                           1);
        if (answer == qaCancel || answer == qaNone)
            return false;
        makePart = answer == qaYes;
    }
    // In nested mode the reference goes to the nest destination, placed in its space; never
    // below a moved reference, where the new subfile would end up using itself.
    std::vector<TLDLineBase*> chain;
    TLDSubFile* target = intMode_ == imNested ? getInsertTarget(chain) : subFile_;
    TMatrix toTarget;
    if (target != subFile_) {
        for (const PlacedLine& e : set) {
            // Example: when a reference to A is moved and the destination is A or lies below it,
            // the new subfile would use A, and A would lead back to the new subfile. The reference
            // then goes to the session subfile.
            TLDSubFile* used = e.line->getRefSubFile();
            std::vector<TLDSubFile*> below;
            if (used)
                collectSubFilesBelow(used, below);
            if (used && (used == target || std::find(below.begin(), below.end(), target) != below.end())) {
                target = subFile_;
                break;
            }
        }
    }
    // Target, chain and matrix have to agree. Falling back to the session subfile therefore also
    // empties the chain and resets the matrix to identity, even if nestingMatrix had begun to fill
    // it.
    if (target == subFile_ || !nestingMatrix(chain, target, toTarget)) {
        target = subFile_;
        chain.clear();
        toTarget = TMatrix();
    }
    TLDFile* file = target->file();
    TLDSubFile* newSub = nullptr;
    const TSubFileAddRecord record(options.doMPD ? file : nullptr);
    if (options.doMPD) {
        newSub = subFile_->file()->addNewMPDSubFileCore(makePart ? dkPart : dkModel,
                                            TString(makePart ? "unOffPart" : "subModel"), true, nullptr, false);
    } else if (TEditManager* manager = editManager()) {
        if (TEditDocSource* source = manager->docSource())
            newSub = source->newDocument(0, nullptr);
    }
    if (!newSub) {
        showMessage("Could not create the new subfile.");
        return false;
    }
    // Placement of the new subfile in the session subfile.
    TMatrix a;
    if (!selection_->getMainItemMatrix(a))
        a = TMatrix();
    // toNew and a are kept as inverses, so the model looks the same afterwards. With "relPos" and
    // the main item at x = 100, a part at 120 is stored at 20 and the reference at 100 brings it
    // back to 120. "rel" takes the main item's rotation out too, and "abs" leaves both at
    // identity.
    TMatrix toNew;
    if (options.placement == spRel) {
        toNew = a;
        toNew.invert();
    } else if (options.placement == spRelPos) {
        const TPoint3 p = a.pos();
        toNew.translate(-p.x, -p.y, -p.z);
        a = TMatrix();
        a.translate(p.x, p.y, p.z);
    } else {
        a = TMatrix();
    }
    // The copies go into the new subfile directly: they come and go with it.
    fillOutsideHistory(newSub);
    {
        // The copies are appended behind whatever lines the new subfile starts with.
        int at = newSub->lineCount();
        for (PlacedLine& e : set) {
            // The left factor acts first: the line is placed in the session, then brought into the
            // new subfile's space. Swapping the factors would go wrong as soon as a rotation is
            // involved.
            e.own = e.own * toNew;
            e.place = e.place * toNew;
            if (std::unique_ptr<TLDLineBase> copy = editSubmodelsPlacedCopy(e, newSub))
                newSub->file()->insertLineAt(newSub, at++, std::move(copy));
        }
    }
    // The reference takes the place of the first moved line of its subfile, else ends the
    // current step.
    int refIndex = -1;
    // The smallest index counts, whatever order the set is in: lines at 7, 4 and 9 put the
    // reference at 4.
    for (const PlacedLine& e : set)
        if (e.line->getSubFile() == target) {
            const int i = indexIn(target, e.line);
            if (i >= 0 && (refIndex < 0 || i < refIndex))
                refIndex = i;
        }
    // The current step belongs to the session subfile, so its insert index means nothing in a nest
    // destination, where the reference goes to the end.
    if (refIndex < 0)
        refIndex = target == subFile_ ? subFile_->getStepInsertIndex(getCurStep()) : target->lineCount();
    // The items in paths must not be used from here on; set already holds the lines and matrices
    // needed.
    selection_->clear(srRemovedFew);
    auto compound = std::make_unique<TChangeList>(this, 0);
    // Undone last: the new subfile leaves once nothing uses it.
    record.addItemTo(*compound, newSub);
    auto removals = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    // A line that cannot be deleted gets no item, so it stays in place although its copy went into
    // the new subfile.
    for (const PlacedLine& e : set)
        if (e.line->canDelete())
            removals->addItem(std::make_unique<TLinePresenceMutation>(e.line, true));
    auto additions = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    // Colour 16 at the origin with an identity matrix is only a start: the clone below sets the
    // real placement, which thus never passes through text.
    TString text("1 16 0 0 0 1 0 0 0 1 0 0 0 1 ");
    text += TLDSubFile::getRefNameFrom(newSub, target);
    std::unique_ptr<TLDLineBase> parsed = parsedLine(file, target, text);
    std::vector<std::unique_ptr<TLDLineBase>> refLines;
    // From the new subfile into the session, then into the target's space. With a at x = 100 and
    // the target standing unrotated at x = 30, the reference gets x = 70.
    const TMatrix refMatrix = a * toTarget;
    if (parsed)
        refLines.push_back(parsed->clone(&refMatrix, nullptr, file, target));
    std::vector<TLDLineBase*> placed = insertSuppressed(target, refIndex, std::move(refLines), *additions);
    // The name in the text need not have led to the new subfile, so the reference is then tied to
    // it directly.
    if (!placed.empty() && placed.front()->getRefSubFile() != newSub) {
        TLDChangeApplyScope quiet(*file);
        placed.front()->setRefSubFile(newSub);
    }
    // Undo runs backwards through the compound: the reference goes, the moved lines return, and
    // the new subfile leaves at the end.
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(removals)));
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(additions)));
    setToolMode(tmNone);
    commitChange(std::move(compound));
    if (!placed.empty())
        selectThrough({placed.front()}, chain, 0);
    refreshAfterChange(true);
    if (TEditManager* manager = editManager()) {
        if (TEditManagerSession* created = manager->addSession(newSub, true))
            created->showHeaderDialog(true, false);
    }
    return true;
}

// Only one level is resolved: references inside the content are copied as references, with their
// matrices and inherited colours adapted.
bool TEditManagerSession::inlineSelection() {
    if (!selectionInReach())
        return false;
    // Selected references, groups left out; in nested mode also references reached through
    // others (outside generated content), each inlined where it stands.
    std::vector<const TSelItem*> refs;
    for (int i = 0; i < selection_->count(); ++i) {
        const TSelItem* item = selection_->itemAt(i);
        TLDLineBase* line = item->nested ? nullptr : item->last();
        if (!line || !line->isSubFileRef() || !line->getSubFile() || !canInline(line->getRefSubFile()) ||
            !line->getMatrix())
            continue;
        // One reference seen through two instances of its subfile is inlined once.
        const bool taken = std::any_of(refs.begin(), refs.end(), [&](const TSelItem* r) { return r->last() == line; });
        // Outside nested mode only references standing in the session subfile itself qualify.
        if (!taken && (line->getSubFile() == subFile_ || (intMode_ == imNested && !line->getSubFile()->generator())))
            refs.push_back(item);
    }
    if (refs.empty()) {
        showMessage(kNothingUsable);
        return false;
    }
    struct Inlined {
        std::vector<TLDLineBase*> chain;  // the references leading to the lines' subfile
        std::vector<TLDLineBase*> lines;
    };
    // Chains and references are copied out here because the selection they come from is cleared
    // before the change is built.
    std::vector<Inlined> done;
    for (const TSelItem* item : refs) {
        Inlined entry;
        for (int k = 0; k + 1 < item->count(); ++k)
            entry.chain.push_back(item->at(k));
        entry.lines.push_back(item->last());
        done.push_back(std::move(entry));
    }
    selection_->clear(srRemovedFew);
    auto compound = std::make_unique<TChangeList>(this, 0);
    auto removals = std::make_unique<TChangeList>(this, nkChangeLinesDeleted);
    auto additions = std::make_unique<TChangeList>(this, nkChangeLinesAdded);
    bool anyAdded = false;
    for (Inlined& entry : done) {
        // lines first carries the reference itself; it is emptied here and later takes the copies,
        // which the selection at the end needs.
        TLDLineBase* ref = entry.lines.front();
        entry.lines.clear();
        removals->addItem(std::make_unique<TLinePresenceMutation>(ref, true));
        const TMatrix placement = *ref->getMatrix();
        const int inherit = refColorCode(ref);
        TLDSubFile* content = ref->getRefSubFile();
        TLDSubFile* owner = ref->getSubFile();
        std::vector<std::unique_ptr<TLDLineBase>> copies;
        for (int i = 0; i < content->lineCount(); ++i) {
            TLDLineBase* line = content->lineAt(i);
            // The content proper: placed things and geometry; no header, steps or file structure.
            if (!line || line->getTextState() != tsParsed || !line->canDuplicate() ||
                !(line->isObject() || line->hasPoints() || line->isSubFileRef()))
                continue;
            PlacedLine e{line, TMatrix(), placement, inherit};
            // A line at x = 20 in content referenced at x = 100 gets 120. Geometry lines have no
            // matrix and use the placement alone.
            if (line->hasMatrix() && line->getMatrix())
                e.own = *line->getMatrix() * placement;
            copies.push_back(editSubmodelsPlacedCopy(e, owner));
        }
        // The copies follow their reference: with it at index 6 they start at 7. The index is
        // looked up for each entry, since earlier entries may have inserted lines into the same
        // subfile.
        entry.lines = insertSuppressed(owner, indexIn(owner, ref) + 1, std::move(copies), *additions);
        anyAdded = anyAdded || !entry.lines.empty();
    }
    compound->addItem(std::make_unique<TChangeGroupRef>(std::move(removals)));
    // Content without usable lines leaves no addition group, and the command then just removes the
    // reference.
    if (anyAdded)
        compound->addItem(std::make_unique<TChangeGroupRef>(std::move(additions)));
    setToolMode(tmNone);
    commitChange(std::move(compound));
    // The new lines selected through the references that lead to them.
    TLDLineBase* oldMain = nullptr;
    for (const Inlined& entry : done)
        for (TLDLineBase* line : entry.lines) {
            // The path is the old one with the inlined reference replaced by the new line, so a
            // line in a nested subfile is selected through the same instance as before.
            TLDRefChain path;
            for (TLDLineBase* r : entry.chain)
                path.add(r);
            path.add(line);
            selection_->addChainCopy(path, true, false);
        }
    if (anyAdded) {
        selection_->markDirty();
        selection_->afterChange(oldMain, 0, true);
    }
    refreshAfterChange(true);
    return true;
}

// A non-null answer guarantees a file and at least two entries in subFiles, so makeMainSubFile may
// use front(). A session without a subfile leaves the list empty and gets the same message.
TLDFile* TEditManagerSession::mpdFileOf(std::vector<TLDSubFile*>& subFiles, const char* notMpdMessage) {
    TLDFile* file = subFile_ ? subFile_->file() : nullptr;
    if (file)
        file->getSubFiles(subFiles);
    if (subFiles.size() < 2) {
        showMessage(notMpdMessage);
        return nullptr;
    }
    return file;
}

bool TEditManagerSession::makeMainSubFile() {
    std::vector<TLDSubFile*> subFiles;
    TLDFile* file = mpdFileOf(subFiles, "This subfile is not part of a MPD.");
    if (!file)
        return false;
    // The first subfile in the file's list is the main one.
    if (subFiles.front() == subFile_) {
        showMessage("This subfile is already the main subfile.");
        return false;
    }
    // Tested before the question, so the user is not asked to confirm something that would be
    // refused anyway.
    if (file->isBusy()) {
        showMessage("Can not change main subfile while background loading/prepping is in progress.");
        return false;
    }
    if (editSubmodelsAsk("Make this subfile the file's main subfile? NOTE: There is no 'undo' for this action.", 0) != qaYes)
        return false;
    return file->makeMainSubFile(subFile_);
}

bool TEditManagerSession::confirmMPDSubFileOp(const TString& question) {
    std::vector<TLDSubFile*> subFiles;
    TLDFile* file = mpdFileOf(subFiles, "This operation is only available in a MPD file.");
    if (!file)
        return false;
    if (file->isBusy()) {
        showMessage("Can not change main subfile while background loading/prepping is in progress.");
        return false;
    }
    TEnvironmentManager* env = environmentManager();
    // Only a clear yes counts; without an environment the operation is refused.
    return env && env->confirm(TString("Confirm"), question, 0) == qaYes;
}
