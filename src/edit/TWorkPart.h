// The working part: what the next insertion adds, a subfile (inserted as a reference line) or
// a template line of another line kind (inserted as a copy). One for all sessions.
#pragma once

#include <vector>

class TLDFile;
class TLDLineBase;
class TLDSubFile;

class TWorkPart {
public:
    enum : int { wkNone = 0, wkSubFile = 1 };

    int kind() const { return kind_; }
    TLDSubFile* subFile() const { return subFile_; }
    TLDLineBase* line() const { return line_; }
    bool isEmpty() const { return kind_ == wkNone; }

    void setSubFile(TLDSubFile* subFile);
    // A reference line stands for the subfile it references; other lines for themselves.
    void setLine(TLDLineBase* line);
    void clear();
    void assign(const TWorkPart* other);
    // Drops what lies in files about to close.
    void forgetFiles(const std::vector<TLDFile*>& files);
    bool equals(const TWorkPart* other) const;
    bool matchesLine(const TLDLineBase* line) const;
    bool isSubFile(const TLDSubFile* subFile) const;

private:
    int kind_ = wkNone;
    TLDSubFile* subFile_ = nullptr;  // not owned
    TLDLineBase* line_ = nullptr;    // not owned
};
