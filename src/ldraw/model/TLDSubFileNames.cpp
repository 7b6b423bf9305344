// Names of the subfiles of a multi-part document: the "FILE" line, the "Name:" line kept in
// step with it, and the check of a proposed name.
#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

TLDNameMetaLine* nameLineOf(const TLDSubFile& s) {
    return dynamic_cast<TLDNameMetaLine*>(s.headerInfo().getLine(hsName));
}

}  // namespace

// Switching on only sets the flag; the name line follows at the next updateNameLine. Switching off
// fills an empty name line with the current name, since updateNameLine no longer will.
void TLDSubFile::setAutoName(bool on) {
    if (autoName_ == on)
        return;
    autoName_ = on;
    if (on)
        return;
    TLDNameMetaLine* name = nameLineOf(*this);
    if (name && name->getMetaText().isEmpty())
        name->setName(subFileName_, false);
}

void TLDSubFile::updateNameLine() {
    if (!autoName_)
        return;
    TLDNameMetaLine* name = nameLineOf(*this);
    if (name && name->getMetaText() != subFileName_)
        name->setName(subFileName_, true);
}

void TLDSubFile::setMPDSubModelFileName(const TString& name) {
    auto* line = dynamic_cast<TLDMPDMetaLine*>(fileLine_);
    if (!line) {
        logShouldNotHappen("TLDSubFile::setMPDSubModelFileName");
        return;
    }
    // An unchanged name stops here, so no rename notice goes out for it.
    if (line->getMetaText() == name)
        return;
    line->setFileName(name, true);
    updatePathDepsCore();
    // Copies subFileName_ into the name line, so it must follow the renaming and
    // updatePathDepsCore.
    updateNameLine();
    ldservices::postDocNotice(TLDDocNotice{dnSubFileRenamed, file_, this});
}

bool TLDSubFile::ensureFileLine(bool silent) {
    if (fileLine_)
        return false;
    auto owned = std::make_unique<TLDMPDMetaLine>(file_, TString(), this, false);
    TLDMPDMetaLine* line = owned.get();
    line->subFile = this;
    line->file = file_;
    file_->insertLine(std::move(owned), 0, true);
    // Must be set before the naming below: setMPDSubModelFileName works through fileLine_ and
    // gives up without it. The silent branch takes the same steps minus the notice.
    fileLine_ = line;
    const TString mainName("main.ldr");
    if (silent) {
        line->setFileName(mainName, true);
        updatePathDepsCore();
        updateNameLine();
    } else {
        setMPDSubModelFileName(mainName);
    }
    changed(true, true);
    return true;
}

// Corrects name in place and returns whether it was fine already. A clash with another subfile is
// reported through unique alone, and is tested with the corrected name.
bool TLDSubFile::checkSubFileName(TString& name, bool& unique) const {
    const TString before = name;
    name.fixFileName(u'_');
    name.ensureExt(TString(isPart_ ? "dat" : "ldr"), -1);
    unique = true;
    if (file_->isMPD()) {
        for (const TLDSubFile* other : file_->subFiles())
            if (other != this && other->subFileName().equals(name, true))
                unique = false;
    }
    return name == before;
}
