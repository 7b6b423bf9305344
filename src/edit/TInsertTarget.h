// Where new lines go when the user picked a place: the end of the editable lines of a subfile
// that a reference leads to, or right before or after a given line.
#pragma once

#include <memory>
#include <vector>

class TLDLineBase;
class TLDSubFile;

class TInsertTarget {
public:
    TInsertTarget() = default;
    TInsertTarget(const TInsertTarget& other);
    TInsertTarget& operator=(const TInsertTarget& other);

    // Takes the path (reference lines from the session's subfile down to a line, the last
    // being the line concerned). where 0: append inside the subfile the last line references;
    // positive: after the last line; negative: at its place.
    void setFromPath(std::unique_ptr<std::vector<TLDLineBase*>> path, int where);

    TLDSubFile* subFile() const { return subFile_; }
    const std::vector<TLDLineBase*>* path() const { return path_.get(); }
    int index() const { return index_; }

private:
    TLDSubFile* subFile_ = nullptr;  // not owned; null for a place next to a line
    std::unique_ptr<std::vector<TLDLineBase*>> path_;
    int index_ = -1;
};
