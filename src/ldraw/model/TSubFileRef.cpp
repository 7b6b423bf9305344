/*
 * Keeps a line's written name and its bound subfile in step. setName goes from name to binding by
 * a library lookup, while updateName goes the other way and takes the name from nameToWrite. Both
 * store the name through setWritten, and relink announces a new binding to subclasses and the
 * owner's subfile. Removals and renames arrive through onNotify and take these same two routes.
 */
#include "ldraw/model/TSubFileRef.h"

#include "foundation/TLogManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

bool isPlaceholder(const TLDSubFile* s) { return s->file() && s->file()->placeholder(); }

}  // namespace

void TSubFileRef::setWritten(const TString& name) {
    const TString* pooled = &TNamePool::intern(name);
    // The pool holds one copy of each distinct name, so equal addresses mean equal text.
    if (pooled == writtenName_)
        return;
    owner_->keepTextAsRead();
    writtenName_ = pooled;
}

void TSubFileRef::setName(const TString& name, TLogSink* log, bool reading) {
    TLDLibraryLink* lib = ldservices::library();
    TLDSubFile* referencing = owner_->getSubFile();
    const TString folder = referencing && referencing->file() ? referencing->file()->path() : TString();
    TString found;
    TLDSubFile* bound = lib ? lib->getSubFile(name, folder, referencing, found, true, false) : nullptr;
    found.replaceChar(u'/', u'\\');  // written names use backslashes
    // Resolving the name again to the part it is bound to writes nothing.
    if (reading && lib && bound && bound == bound_ && &TNamePool::intern(name) == writtenName_ &&
        (isPlaceholder(bound) || found.isEmpty() || found == name))
        return;
    TLDLineWrite write(*owner_, ckRefName);
    setWritten(name);
    if (!lib)
        return;
    bound_ = bound;
    // A placeholder stays one for good (a file still loading elsewhere may change its state).
    if (bound_ && !isPlaceholder(bound_) && !found.isEmpty() && found != writtenName()) {
        owner_->touch(false);
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Case mismatch detected, should be \"%s\".", found.toUtf8().c_str());
        if (!reading)
            owner_->markChanged();
        // With "3001.DAT" asked for and "3001.dat" found, the first setWritten stored the asked
        // spelling and this one replaces it with the found one.
        setWritten(found);
    }
    if (!reading) {
        onRefChanged();
        if (owner_->getSubFile())
            owner_->getSubFile()->changed(true, true);
    }
}

TString TSubFileRef::nameToWrite() const {
    if (!bound_)
        return writtenName();
    if (isPlaceholder(bound_)) {
        // Every spelling of a missing name shares one placeholder: each keeps its own.
        const TString placeholderName = bound_->file() ? bound_->file()->name() : TString();
        // A placeholder named "foo.dat" leaves a written "FOO.dat" alone, while a written
        // "bar.dat" becomes "foo.dat".
        return writtenName().equals(placeholderName, true) ? writtenName() : placeholderName;
    }
    TString name = TLDSubFile::getRefNameFrom(bound_, owner_->getSubFile());
    return name.isEmpty() ? writtenName() : name;
}

void TSubFileRef::updateName() {
    if (!bound_)
        return;
    TString name = nameToWrite();
    // Stopping here keeps the owner unmarked when a rename does not alter the name as seen from
    // its subfile.
    if (name == writtenName())
        return;
    TLDLineWrite write(*owner_, ckRefName);
    setWritten(name);
    owner_->markChanged();
}

void TSubFileRef::setNameOnly(const TString* name) {
    TLDLineWrite write(*owner_, ckRefName);
    bound_ = nullptr;
    if (name)
        setWritten(*name);
}

void TSubFileRef::setSubFile(TLDSubFile* subFile, bool quiet) {
    TLDLineWrite write(*owner_, ckRefName);
    // Bound first, because nameToWrite derives the name from bound_; a null subFile leaves the
    // written name as it is.
    bound_ = subFile;
    updateName();
    if (!quiet)
        relink();
}

void TSubFileRef::relink() {
    owner_->markChanged();
    onRefChanged();
    if (owner_->getSubFile())
        owner_->getSubFile()->changed(true, true);
}

void TSubFileRef::onNotify(const TLDDocNotice& notice) {
    switch (notice.kind) {
    case dnSubFileRemoved:
        if (bound_ && bound_ == notice.subFile)
            setName(TString(writtenName()), nullLogSink(), false);
        break;
    case dnSubFileRenamed:
    case dnFileRenamed:
        if (!bound_)
            break;
        // A notice without a subfile is matched by file, so it reaches references to any subfile
        // in that file.
        if (notice.subFile ? notice.subFile == bound_ : bound_->file() == notice.file)
            updateName();
        break;
    default:
        break;
    }
}
