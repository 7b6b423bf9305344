/*
 * Turns a picked path into either an index beside its last line or an append position in the
 * subfile that line references; copies duplicate the path vector while sharing the lines it points
 * to.
 */
#include "edit/TInsertTarget.h"

#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

TInsertTarget::TInsertTarget(const TInsertTarget& other)
    : subFile_(other.subFile_),
      path_(other.path_ ? std::make_unique<std::vector<TLDLineBase*>>(*other.path_) : nullptr),
      index_(other.index_) {}

TInsertTarget& TInsertTarget::operator=(const TInsertTarget& other) {
    if (this != &other) {
        subFile_ = other.subFile_;
        path_ = other.path_ ? std::make_unique<std::vector<TLDLineBase*>>(*other.path_) : nullptr;
        index_ = other.index_;
    }
    return *this;
}

void TInsertTarget::setFromPath(std::unique_ptr<std::vector<TLDLineBase*>> path, int where) {
    path_ = std::move(path);
    subFile_ = nullptr;
    index_ = -1;
    TLDLineBase* line = path_ && !path_->empty() ? path_->back() : nullptr;
    if (!line)
        return;
    if (where != 0) {
        // For a line at index 4, a positive where gives 5 and a negative one gives 4; subFile_
        // stays null.
        index_ = line->getIndex() + (where > 0 ? 1 : 0);
        return;
    }
    subFile_ = line->getRefSubFile();
    // Generated content (paths, springs) follows the editable lines.
    index_ = subFile_ ? subFile_->getEditableCount() : -1;
}
