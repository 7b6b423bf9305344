// Using a subfile or a template at an insert position, and copies of whole subfiles.
#include <algorithm>

#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "foundation/TRect.h"
#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"

namespace {

bool inTemplateLocation(const TLDSubFile* s) {
    return isTemplateLocation(s->file()->locationKind());
}

// Header lines a template's header record supplies to the new subfile: copying them as
// well would give it each of them twice.
bool suppliedByRecord(const TLDSubFile& source, const TLDLineBase* line) {
    switch (line->getMetaID()) {
    case metaFile:
    case metaName:
    case metaAuthor:
    case metaFileType:
    case metaLicense:
    case metaHelp:
    case metaBfcCertify:
    case metaCategory:
    case metaKeywords:
    case metaCmdLine:
    case metaHistory:
    case metaScript:
        return true;
    default:
        // The description is recognised by identity, as the very line the source's header
        // information points to, not by a meta ID.
        return line == source.headerInfo().getLine(hsDescription);
    }
}

bool isGroupMembership(const TLDLineBase* line) {
    return line->getMetaID() == metaGroupNxt || line->getMetaID() == metaGroupObj;
}

}  // namespace

// Writes the include as LDraw text and sends it through the parser, so the line comes about the
// same way as one read from text. Without a matrix a default placement is written. The result is
// null when the parser makes no line of the text.
std::unique_ptr<TLDLineBase> TLDSubFile::newSnapInclude(TLDSubFile* used, const TMatrix* matrix) {
    TIniValueIO props(true);
    TString name = getRefNameFrom(used, this);
    props.ioString(false, TString("ref"), name, TString());
    TMatrix placement = matrix ? *matrix : TMatrix();
    const int decimals = getDecimals(true);
    props.ioPosition(false, TString("pos"), placement, nullptr, decimals);
    props.ioRotation(false, TString("ori"), placement, TMatrix(), decimals);
    TString text("0 !ZARVO SNAP_INCL ");
    text += props.toBracketText();
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(file_, this, text, rest);
    if (line)
        line->parseText(rest, false, nullptr);
    return line;
}

// The order of the tests matters: a file with several subfiles answers true before its location is
// looked at. A single subfile has to be a model or have a generator, and must lie outside the
// library and template locations.
bool TLDSubFile::wantsSession() const {
    if (file_->subFiles().count() > 1)
        return true;
    if (generator_ && generator_->getDocKind() == dkUnknown)
        return false;
    const bool model = !isPart_ && !isMeshLevel() && loadState_ != lsMissing;
    if (!model && !generator_)
        return false;
    const TLDLocationKind location = file_->locationKind();
    return !(isLibraryLocation(location) || isTemplateLocation(location));
}

// Of a template only its references and two kinds of marker lines are taken over; headers, STEP
// lines and loose geometry stay behind.
void TLDSubFile::collectInlinable(std::vector<TLDLineBase*>& lines) const {
    for (int i = 0; i < lineCount_; ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        const TLDLineKind kind = line->getLineKind();
        if (line->getCategory() == lcRef || kind == lkMarkerTemp || kind == lkMarkerStat)
            lines.push_back(line);
    }
}

// Puts used in at pos in one of several ways: a template is inlined or becomes a new subfile, a
// generator may take the request over, a part session receives a snap include, and otherwise a
// plain reference is added. added collects the new lines. cancelled separates a user's refusal
// from a failure, since both return false. The outputs are reset before the first return so that
// callers never read old values.
bool TLDSubFile::addSubFileUse(TLDSubFile* used, const TMatrix* matrix, TLDrawColor* color, TLDInsertPos& pos,
                               bool append, int& stepOut, std::vector<TLDLineBase*>& added, bool& cancelled,
                               bool& refMade, TLDSubFile** created) {
    cancelled = false;
    refMade = false;
    if (created)
        *created = nullptr;
    if (!used)
        return false;
    // Has to come before any insertion, since the step is worked out from pos as it stands now;
    // trackInsertedStep then only moves it along.
    resolveInsertStep(pos, append, stepOut);
    if (inTemplateLocation(used)) {
        const bool inlineOffered = used->level() == 1 && !used->generator();
        std::vector<TString> choices;
        if (inlineOffered)
            choices.push_back(TString("Inline template into current session."));
        choices.push_back(TString("create a new MPD subfile with this template."));
        choices.push_back(TString("create a new loose file with this template."));
        int choice = ldservices::choose(TString("How do you want to use this template"), choices);
        // An answer outside the list counts as cancelling, and nothing has been changed up to
        // here.
        if (choice < 0 || choice >= int(choices.size())) {
            cancelled = true;
            return false;
        }
        // Without the inline offer the list is one entry shorter, so the answer is shifted to keep
        // the numbers below fixed: answer 0, the new MPD subfile, becomes 1.
        if (!inlineOffered)
            ++choice;
        if (choice == 0) {
            std::vector<TLDLineBase*> lines;
            used->collectInlinable(lines);
            TLDLibraryLink* lib = ldservices::library();
            for (TLDLineBase* line : lines) {
                const TMatrix* own = line->getMatrix();
                TMatrix placed = own ? *own : TMatrix();
                if (matrix)
                    placed.mul(placed, *matrix);
                std::unique_ptr<TLDLineBase> copy = line->duplicate(&placed, this, nullptr, dmClone);
                if (!copy)
                    continue;
                // Only lines in the main colour, code 16, take the colour of the use; a line with
                // a fixed colour keeps it. Without a library every line that has a colour takes
                // it.
                if (copy->hasColor() && (!lib || lib->colorCode(copy->getColor()) == 16) && color)
                    copy->setColor(color, true);
                // Kept because copy is empty after the move, while the line is still needed for
                // the step count and for added.
                TLDLineBase* raw = copy.get();
                if (addOrInsLine(pos, std::move(copy), append, true) < 0)
                    continue;
                trackInsertedStep(raw, pos, append, stepOut);
                added.push_back(raw);
            }
            return true;
        }
        // The header record is taken from the template first and supplies the header of the new
        // subfile; replicateFrom later leaves out the lines it covers.
        TTemplateUse header;
        header.takeFromSubFile(*used, false);
        header.loadDefaults(false);
        TLDSubFile* made = nullptr;
        if (choice == 1) {
            TString base = used->fileName().isEmpty() ? used->subFileName() : used->fileName();
            // With one kind of separator throughout, fileBaseName cuts off the folders of names
            // written either way.
            base.replaceChar(u'/', u'\\');
            made = file_->addNewMPDSubFileCore(dkUnknown, base.fileBaseName(), true, &header, false);
        } else if (TLDLibraryLink* lib = ldservices::library()) {
            made = lib->newFile(dkUnknown, &header);
        }
        if (!made) {
            logMessage(defaultLog(), logLevelWarning, "Could not create a new subfile from template \"%s\".",
                       used->subFileName().toUtf8().c_str());
            return false;
        }
        made->replicateFrom(*used);
        if (TLDRefLine* ref = addRef(made, matrix, color, pos, append)) {
            added.push_back(ref);
            refMade = true;
        }
        if (created)
            *created = made;
        return true;
    }
    // The generator gets the first say. If it leaves handled false, its result is ignored and the
    // normal ways below apply.
    if (generator_) {
        bool handled = false;
        const bool done =
            generator_->insertSubFileUse(used, matrix, color, pos, append, stepOut, added, cancelled, refMade, handled);
        if (handled)
            return done;
    }
    if (getSessionDocKind() == dkPart) {
        // A part being edited takes the used part's snap information, not its geometry.
        std::unique_ptr<TLDLineBase> include = newSnapInclude(used, matrix);
        TLDLineBase* raw = include.get();
        // The null test stands before the move, and a negative index from addOrInsLine means that
        // the line was not inserted.
        if (!raw || addOrInsLine(pos, std::move(include), append, true) < 0)
            return false;
        trackInsertedStep(raw, pos, append, stepOut);
        added.push_back(raw);
        return true;
    }
    refMade = true;
    TLDRefLine* ref = addRef(used, matrix, color, pos, append);
    if (!ref)
        return false;
    added.push_back(ref);
    return true;
}

// Fills a subfile whose header was already made from a header record, and adds the remaining lines
// of source in their order. A line that yields no copy is passed over without stopping the rest.
void TLDSubFile::replicateFrom(const TLDSubFile& source) {
    TLogContext log("copy template");
    for (int i = 0; i < source.lineCount(); ++i) {
        const TLDLineBase* line = source.lineAt(i);
        if (line->getTextState() == tsSuppressed || suppliedByRecord(source, line))
            continue;
        if (std::unique_ptr<TLDLineBase> copy = line->duplicate(nullptr, this, nullptr, dmClone))
            addLine(std::move(copy), 0, true);
    }
    logMessage(&log, logLevelProgress, "Done replicating lines, initializing subfile.");
    // The lines have to be complete before they are analysed and their references resolved; the
    // load state is settled last, from the outcome.
    analyse(&log, false);
    resolveRefs(&log, false);
    settleLoadState();
}

// Copies the editable lines into a new subfile of the same file or into a loose file. A loose file
// belongs to this method until it is handed to looseOut or to the library. The result is null when
// no target could be made or adopted.
TLDSubFile* TLDSubFile::duplicate(bool asLooseFile, bool initialise, std::unique_ptr<TLDFile>* looseOut) {
    TLogContext log("Duplicating", getRefNameFrom(this, nullptr));
    anchorGroupLines();
    TLDSubFile* target;
    std::unique_ptr<TLDFile> looseFile;
    if (asLooseFile) {
        looseFile = std::make_unique<TLDFile>(TString(), TString(), lkPlain, dkUnknown, true, false);
        target = looseFile->mainSubFile();
    } else {
        target = file_->addNewMPDSubFileCore(dkUnknown, TString("subModel"), false, nullptr, false);
        if (!target)
            return nullptr;
    }
    std::vector<int> topIds;
    collectGroupDefIds(topIds, true);
    int counted = 0;
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed || !line->canDuplicate())
            continue;
        if (isGroupMembership(line)) {
            auto* members = dynamic_cast<const TGroupRefMetaLineBase*>(line);
            bool named = false;
            // A membership line is kept if at least one of its ids is among those collected. With
            // 3 and 7 collected, a line naming 7 and 12 stays and one naming only 12 is dropped,
            // as it would point to a group the copy does not have.
            for (int k = 0; members && k < members->ids.count; ++k)
                named = named || std::find(topIds.begin(), topIds.end(), members->ids[k]) != topIds.end();
            if (!named)
                continue;
        }
        ++counted;
        std::unique_ptr<TLDLineBase> copy = line->reparseCopy(target->file(), target);
        if (!copy)
            continue;
        if (auto* def = dynamic_cast<TGroupDefMetaLine*>(copy.get()))
            def->globalId.generate();  // the two groups stay apart
        target->addLine(std::move(copy), 0, true);
    }
    if (initialise) {
        target->analyse(&log, true);
        target->resolveRefs(&log, true);
    }
    logMessage(&log, logLevelInfo, "Duplicated %i of %i lines.", counted, limit);
    if (looseFile) {
        // Moving the unique_ptr leaves the file object where it is, so target still points to its
        // main subfile. Without looseOut the library takes the file over and says which subfile to
        // go on with; with no library the loose file is destroyed on return.
        if (looseOut) {
            *looseOut = std::move(looseFile);
        } else {
            TLDLibraryLink* lib = ldservices::library();
            target = lib ? lib->adoptFile(std::move(looseFile)) : nullptr;
            if (!target)
                return nullptr;
        }
    }
    if (initialise)
        target->settleLoadState();
    return target;
}

// Gives every reference to subFiles[j] the name names[j] and returns the number of changed lines,
// so two lines with the same target count as 2. The new names are written relative to the path of
// this file.
int TLDSubFile::renameRefs(const std::vector<TLDSubFile*>& subFiles, const std::vector<TString>& names) {
    int count = 0;
    const int limit = getEditableCount();
    const TString base = file_->path() + file_->name();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed)
            continue;
        TLDSubFile* ref = line->getRefSubFile();
        // The lists run in parallel, entries beyond the shorter one are ignored, and the first
        // match wins when a subfile is listed twice.
        for (size_t j = 0; ref && j < subFiles.size() && j < names.size(); ++j) {
            if (subFiles[j] != ref)
                continue;
            line->setRefName(names[j].relativePath(base));
            ++count;
            break;
        }
    }
    return count;
}

// Replaces each subfile of oldList by the one at the same index in newList, pair by pair in list
// order; surplus entries are ignored. Returns false, with nothing changed, while the subfile is
// still loading.
bool TLDSubFile::remapRefs(const std::vector<TLDSubFile*>& oldList, const std::vector<TLDSubFile*>& newList) {
    if (loadState_ <= lsLoading)
        return false;
    for (size_t j = 0; j < oldList.size() && j < newList.size(); ++j)
        replaceRefs(oldList[j], newList[j]);
    // Generated content follows what it is made of.
    if ((isPathSubFile() || isSpringSubFile()) && loadState_ == lsReady) {
        // The generator is marked before the render state is reset, so the next preparation finds
        // the request for new content in place.
        if (generator_)
            generator_->markForRegeneration();
        resetRenderState();
    }
    return true;
}
