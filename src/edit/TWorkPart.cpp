#include "edit/TWorkPart.h"

#include <algorithm>

#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

void TWorkPart::setSubFile(TLDSubFile* subFile) {
    kind_ = subFile ? wkSubFile : wkNone;
    subFile_ = subFile;
    line_ = nullptr;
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
    kind_ = int(line->getLineKind());
    subFile_ = nullptr;
    line_ = line;
}

void TWorkPart::clear() {
    kind_ = wkNone;
    subFile_ = nullptr;
    line_ = nullptr;
}

void TWorkPart::assign(const TWorkPart* other) {
    if (!other)
        clear();
    else
        *this = *other;
}

void TWorkPart::forgetFiles(const std::vector<TLDFile*>& files) {
    auto closing = [&](const TLDFile* f) { return f && std::find(files.begin(), files.end(), f) != files.end(); };
    if (subFile_ && closing(subFile_->file()))
        subFile_ = nullptr;
    if (line_ && closing(line_->getFile()))
        line_ = nullptr;
    if (!subFile_ && !line_)
        kind_ = wkNone;
}

bool TWorkPart::equals(const TWorkPart* other) const {
    if (kind_ == wkNone)
        return !other || other->kind_ == wkNone;
    if (!other || other->kind_ != kind_)
        return false;
    if (kind_ != wkSubFile)
        return true;
    return subFile_ && subFile_ == other->subFile_;
}

bool TWorkPart::matchesLine(const TLDLineBase* line) const {
    if (!line)
        return kind_ == wkNone;
    if (line->isSubFileRef())
        return kind_ == wkSubFile && subFile_ && subFile_ == line->getRefSubFile();
    return kind_ == int(line->getLineKind());
}

bool TWorkPart::isSubFile(const TLDSubFile* subFile) const {
    if (kind_ == wkNone)
        return !subFile;
    return subFile && subFile_ == subFile;
}
