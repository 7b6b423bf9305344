// The working part: what the next insertion adds, a subfile (inserted as a reference line) or
// a template line of another line kind (inserted as a copy). One for all sessions.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class TBoundBox;
class TLDFile;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;
struct TLDInsertPos;
class TString;

class TWorkPart {
public:
    enum : int { wkNone = 0, wkSubFile = 1 };

    TWorkPart();
    ~TWorkPart();
    // A record with its own template line copies it (copyFrom); others share their line.
    TWorkPart(const TWorkPart& other);
    TWorkPart& operator=(const TWorkPart& other);

    int kind() const { return kind_; }
    TLDSubFile* subFile() const { return subFile_; }
    TLDLineBase* line() const { return line_; }
    bool isEmpty() const { return kind_ == wkNone; }
    // The private document ("dummy") holding the record's own template line; null when none.
    TLDFile* privateFile() const { return privateFile_.get(); }
    // A byte for the record's users: every change of the record clears it, a plain assignment
    // copies it; the record never reads it.
    unsigned char spareFlag() const { return spareFlag_; }
    void setSpareFlag(unsigned char value) { spareFlag_ = value; }

    void setSubFile(TLDSubFile* subFile);
    // A reference line stands for the subfile it references; other lines for themselves.
    void setLine(TLDLineBase* line);
    void clear();
    void assign(const TWorkPart* other);
    // The other's kind with a template line of this record's own (a new default line of that
    // kind in the private document), so that it outlives the other's document.
    void copyFrom(const TWorkPart& other);
    // Drops what lies in files about to close; a template line in them is replaced by the
    // template of its kind (templates: the manager's cache, null: none).
    void forgetFiles(const std::vector<TLDFile*>& files, const std::function<TLDLineBase*(int kind)>& templates = {});
    bool equals(const TWorkPart* other) const;
    bool matchesLine(const TLDLineBase* line) const;
    bool isSubFile(const TLDSubFile* subFile) const;
    // A subfile always; a template line when it draws something.
    bool isVisible() const;
    // The template line when it is a type 0 line (a meta or a comment).
    TLDLineBase* getMetaLine() const;
    // With an invisible template line: the hint of dragging or clicking it in.
    bool getInvisibleHint(TString& hint, bool dragging) const;
    // The subfile's bounds (measured again when stale) or the line's own; false for neither.
    bool getBounds(TBoundBox& out) const;
    // May the working part be inserted into target? A refusal or warning is shown as a message.
    bool checkInsertInto(TLDSubFile* target, bool inserting) const;
    void dropCache();
    // Adds the working part to target at pos (a subfile as a reference line in the colour, or
    // in a path or spring part as its generator places it, a cap; a template line as a copy);
    // the new lines go into added, step receives the step they
    // landed in. False without a working part or when nothing was added.
    bool place(TLDSubFile* target, TLDInsertPos& pos, bool atStepEnd, int& step, const TLDrawColor* color,
               std::vector<TLDLineBase*>& added) const;

private:
    int kind_ = wkNone;
    TLDSubFile* subFile_ = nullptr;  // not owned
    TLDLineBase* line_ = nullptr;    // not owned, unless in privateFile_
    std::unique_ptr<TLDFile> privateFile_;
    unsigned char spareFlag_ = 0;
};
