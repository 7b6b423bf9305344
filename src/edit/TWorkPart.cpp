/*
 * Holds what the next insertion adds, a subfile or a template line, and performs that insertion.
 * The setters replace kind, subfile and line together. A template line lies either in a document
 * owned elsewhere or in the record's private one; copying a record that has a private document
 * builds a new line, while other copies share the pointers. As neither the subfile nor a foreign
 * line is owned, forgetFiles has to run before their files are destroyed.
 */
#include "edit/TWorkPart.h"

#include <algorithm>

#include "app/TEnvironmentManager.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditPlacing.h"
#include "foundation/TBoundVolume.h"
#include "foundation/TLogManager.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/TMatrix.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

TWorkPart::TWorkPart() = default;
TWorkPart::~TWorkPart() { dropCache(); }

TWorkPart::TWorkPart(const TWorkPart& other) { assign(&other); }

TWorkPart& TWorkPart::operator=(const TWorkPart& other) {
    if (this != &other)
        assign(&other);
    return *this;
}

void TWorkPart::setSubFile(TLDSubFile* subFile) {
    kind_ = subFile ? wkSubFile : wkNone;
    subFile_ = subFile;
    line_ = nullptr;
    spareFlag_ = 0;
    // line_ is already null here, so dropping the private document leaves the new kind_ alone.
    dropCache();
}

void TWorkPart::setLine(TLDLineBase* line) {
    if (!line) {
        clear();
        return;
    }
    // A reference takes its subfile; a meta line that places something without one (a marker)
    // is kept as the template line.
    if (line->isSubFileRef() && line->getRefSubFile()) {
        setSubFile(line->getRefSubFile());
        return;
    }
    // The line may be this record's own template: keep its document until it is replaced.
    std::unique_ptr<TLDFile> keep = std::move(privateFile_);
    // From here kind_ holds the number of the line kind, which copyFrom casts back to a
    // TLDLineKind.
    kind_ = int(line->getLineKind());
    subFile_ = nullptr;
    line_ = line;
    spareFlag_ = 0;
    // The old document returns only if the new line lies in it; otherwise it is destroyed on
    // leaving, when line_ no longer points into it.
    if (keep && line->getFile() == keep.get())
        privateFile_ = std::move(keep);
}

void TWorkPart::clear() {
    kind_ = wkNone;
    subFile_ = nullptr;
    line_ = nullptr;
    spareFlag_ = 0;
    dropCache();
}

void TWorkPart::assign(const TWorkPart* other) {
    if (!other) {
        clear();
        return;
    }
    if (other == this)
        return;
    // Sharing the pointer would leave it dangling as soon as the other record drops its private
    // document.
    if (other->privateFile_) {
        copyFrom(*other);
        return;
    }
    // Must come before the fields are taken over, because it can reset line_ and kind_.
    dropCache();
    kind_ = other->kind_;
    subFile_ = other->subFile_;
    line_ = other->line_;
    spareFlag_ = other->spareFlag_;
}

void TWorkPart::copyFrom(const TWorkPart& other) {
    if (&other == this)
        return;
    if (!other.line_) {
        // The temporary has no private document, so assign takes its sharing branch and does not
        // call back into copyFrom.
        TWorkPart plain;
        plain.kind_ = other.kind_;
        plain.subFile_ = other.subFile_;
        plain.spareFlag_ = other.spareFlag_;
        assign(&plain);
        return;
    }
    if (other.kind_ == wkSubFile) {
        setSubFile(other.subFile_);
        return;
    }
    if (!privateFile_)
        privateFile_ = std::make_unique<TLDFile>(TString("dummy"), dkModel);
    TLDSubFile* main = privateFile_->mainSubFile();
    while (main && main->lineCount() > 0) {
        // The first line was the old template; drop it before making the new one.
        privateFile_->removeLines(main, 0, 0);
    }
    // Null for a kind that can't be made without text; the fallback below then parses the other
    // line's text.
    std::unique_ptr<TLDLineBase> fresh =
        main ? newLDLine(TLDLineKind(other.kind_), main) : std::unique_ptr<TLDLineBase>();
    if (!fresh && main) {
        // Kinds made only from text: a copy of the other's text.
        TString rest;
        fresh = parseLDLine(privateFile_.get(), main, other.line_->text(false), rest);
    }
    kind_ = other.kind_;
    subFile_ = nullptr;
    line_ = nullptr;
    spareFlag_ = 0;
    // clear also drops the private document, so a failed copy leaves an empty record and not a
    // kind without its line.
    if (!fresh) {
        clear();
        return;
    }
    // The pointer is taken before the move, after which fresh is null and the private document
    // owns the line.
    line_ = fresh.get();
    privateFile_->insertLineAt(main, 0, std::move(fresh));
}

void TWorkPart::forgetFiles(const std::vector<TLDFile*>& files, const std::function<TLDLineBase*(int)>& templates) {
    auto closing = [&](const TLDFile* f) { return f && std::find(files.begin(), files.end(), f) != files.end(); };
    // kind_ is left alone for now, since the template lookup below still needs it and the last
    // check decides whether it survives.
    if (subFile_ && closing(subFile_->file())) {
        subFile_ = nullptr;
        spareFlag_ = 0;
    }
    if (line_ && closing(line_->getFile())) {
        // A remaining subfile makes a template unnecessary. Otherwise the lookup gets the
        // unchanged kind, so a closing line of kind 3 is replaced by templates(3), which may be
        // null.
        if (subFile_ || !templates)
            line_ = nullptr;
        else
            line_ = templates(kind_);
        spareFlag_ = 0;
    }
    if (!subFile_ && !line_) {
        kind_ = wkNone;
        dropCache();
    }
}

bool TWorkPart::equals(const TWorkPart* other) const {
    if (kind_ == wkNone)
        return !other || other->kind_ == wkNone;
    if (!other || other->kind_ != kind_)
        return false;
    // Template lines are compared by kind alone: two records with different lines of the same kind
    // are equal.
    if (kind_ != wkSubFile)
        return true;
    return subFile_ && subFile_ == other->subFile_;
}

bool TWorkPart::matchesLine(const TLDLineBase* line) const {
    if (!line)
        return kind_ == wkNone;
    // A reference whose subfile is null matches nothing, as subFile_ must be set.
    if (line->isSubFileRef())
        return kind_ == wkSubFile && subFile_ && subFile_ == line->getRefSubFile();
    return kind_ == int(line->getLineKind());
}

bool TWorkPart::isSubFile(const TLDSubFile* subFile) const {
    // An empty working part matches a null subfile, just as it matches a null line in matchesLine.
    if (kind_ == wkNone)
        return !subFile;
    return subFile && subFile_ == subFile;
}

bool TWorkPart::isVisible() const {
    if (kind_ == wkSubFile)
        return true;
    return line_ && !isInvisibleItem(*line_);
}

TLDLineBase* TWorkPart::getMetaLine() const {
    if (!line_)
        return nullptr;
    const TLDLineCategory c = line_->getCategory();
    return c == lcMeta ? line_ : nullptr;
}

bool TWorkPart::getInvisibleHint(TString& hint, bool dragging) const {
    // hint is left untouched whenever the answer is false.
    if (!line_ || isVisible())
        return false;
    hint = TString(dragging ? "invisible part selected, release it anywhere to add it."
                            : "invisible part selected, click anywhere to add it.");
    return true;
}

bool TWorkPart::getBounds(TBoundBox& out) const {
    out.clear();
    if (subFile_) {
        subFile_->refreshBounds();
        const TBoundBox& box = subFile_->boundVolume();
        // An invalid box leaves out cleared while the answer is still true, so a caller has to
        // check out itself.
        if (box.valid)
            out.setTransformedBox(&box, TMatrix());
        return true;
    }
    if (line_)
        return line_->getTransformedBounds(out, nullptr), true;
    return false;
}

bool TWorkPart::checkInsertInto(TLDSubFile* target, bool inserting) const {
    if (kind_ == wkNone || !target)
        return false;
    TString error;
    bool ok = true;
    if (subFile_)
        ok = target->canReference(subFile_, inserting, &error);
    else if (line_)
        ok = line_->isAllowedInSubFile(target, &error);
    // Tests the text and not ok, so an insertion that is allowed with a warning shows its message
    // and still returns true.
    if (!error.isEmpty()) {
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(error, TString());
        else
            logMessage(nullptr, logLevelInfo, "%s", error.toUtf8().c_str());
    }
    return ok;
}

void TWorkPart::dropCache() {
    if (!privateFile_)
        return;
    // The line belongs to the document destroyed below, so it is forgotten first; the kind goes
    // with it unless a subfile remains.
    if (line_ && line_->getFile() == privateFile_.get()) {
        line_ = nullptr;
        if (!subFile_)
            kind_ = wkNone;
    }
    privateFile_.reset();
}

bool TWorkPart::place(TLDSubFile* target, TLDInsertPos& pos, bool atStepEnd, int& step, const TLDrawColor* color,
                      std::vector<TLDLineBase*>& added) const {
    added.clear();
    if (isEmpty() || !target || !target->file())
        return false;
    if (subFile_ && target->generator() && target->generator()->getContentType() != ckNone) {
        // A part placed into a path or spring part becomes what its generator makes of it (a cap).
        TLDChangeGroupScope scope(*target->file());
        TLDLibraryLink* lib = ldservices::library();
        // Passes on the library's own colour object for the same code, or null without a colour or
        // a library.
        TLDrawColor* use = color && lib ? lib->getColor(lib->colorCode(color)) : nullptr;
        bool cancelled = false, refMade = false;
        target->addSubFileUse(subFile_, nullptr, use, pos, atStepEnd, step, added, cancelled, refMade);
        return !added.empty();
    }
    // Everything else is inserted by way of text: the part is written out as lines and the target
    // makes new lines from them, so the template itself never moves into the target.
    TStringList texts;
    editclip::splitText(editplace::workPartText(*this, color, target), texts);
    TLDChangeGroupScope scope(*target->file());
    target->addNewLinesOf(texts, pos, atStepEnd, step, TMatrix(), added, nullptr, nullptr, nullptr);
    return !added.empty();
}
