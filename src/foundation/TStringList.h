// TStringList: an ordered list of owned TString items, each optionally paired with an untyped
// object pointer, with an optional sorted mode; also the program's line-based text file reader
// and writer (UTF-8, lines split at LF with CR dropped, written with a given line ending).
//
// The list owns its strings, not its objects: an object that leaves the list is handed to the
// virtual deleteObject, which does nothing here. Operations that take another list (addAll,
// addUniqueAll, assignFrom, removeAll) may be given the list itself.
#pragma once

#include "foundation/TDynArray.h"
#include "foundation/TString.h"

#include <cstdint>
#include <string>

// What reading a text file found besides its lines.
struct TTextFileShape {
    enum LineEnd { noLineEnd, lf, crLf };
    LineEnd lineEnd = noLineEnd;  // the file's first line end
    // A NUL or another control byte that text never holds (TAB, LF, VT, FF, CR, the old end of
    // file mark 0x1A and ESC are text): the file is not a text file.
    bool binary = false;
};

class TStringList {
public:
    explicit TStringList(bool sorted = false, bool hasObjects = false, bool ignoreCase = false);
    virtual ~TStringList();
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // Flags: change sorted and hasObjects through the operations only.
    bool sorted;
    bool hasObjects;
    bool ignoreCase;
    // The items (owned) and, while hasObjects is set, one object per item.
    TDynList<TString*> strings;
    TDynList<void*> objects;

    // Read access; indices must lie in 0 .. count()-1.
    int count() const { return strings.count; }
    bool isEmpty() const { return strings.count == 0; }
    const TString& operator[](int i) const { return *strings[i]; }
    TString& operator[](int i) { return *strings[i]; }
    const TString& at(int i) const { return *strings[i]; }
    void* objectAt(int i) const { return hasObjects ? objects[i] : nullptr; }

    // Line read from a file; false stops the reading.
    virtual bool addLoadedLine(const TString& line);
    // The same, with the line handed over: a list may take its text, leaving line empty. The
    // file reader calls this one; by default it calls addLoadedLine.
    virtual bool takeLoadedLine(TString& line) { return addLoadedLine(line); }
    // Negative, 0 or positive; 0 for the same object.
    virtual int compareItems(const TString& a, const TString& b) const;
    // Called for each object that leaves the list.
    virtual void deleteObject(void* object);

    // Adding and removing (caseMode: 0 none, > 0 ASCII upper case, < 0 lower case).
    int add(const TString& text, int caseMode = 0, void* object = nullptr);
    void insert(int index, const TString& text, int caseMode = 0, void* object = nullptr);
    void addUnique(const TString& text, int caseMode = 0, void* object = nullptr);
    void addUniqueAll(const TStringList& other, int caseMode = 0);
    void addAll(const TStringList& other, int caseMode = 0);
    void assignFrom(const TStringList& other, int n = -1, const TString& prefix = TString());
    bool setCount(int n, const TString& fill = TString(), void* object = nullptr);
    void removeAt(int index);  // out-of-range indices do nothing
    void remove(int index);
    void removeObject(void* object, bool all = false);
    void removeAll(const TStringList& other);
    void clear();
    void clearObjects();
    void setObject(int index, void* object);
    void setHasObjects(bool on);

    // Order and lookup.
    bool findSorted(const TString& text, int& index) const;
    int indexOf(const TString& text, bool ignoreCase = false) const;
    int indexOfObject(const void* object) const;
    bool equals(const TStringList& other, bool ignoreCase = false, bool withObjects = false) const;
    void sort(int lo, int hi);
    void sort() { sort(0, count() - 1); }
    void move(int from, int to);
    void swap(int i, int j);
    void setCase(int mode);
    TString next(int& index) const;

    // Files. loadFromFile is false when the file cannot be opened or reading it failed;
    // saveToFile writes through a temporary file renamed over the target, so a failure leaves
    // the old file as it was.
    bool loadFromFile(const TString& path);
    // The same, also telling the line end the file uses (decided by its first line end) and
    // whether it holds bytes no text file holds.
    bool loadFromFile(const TString& path, TTextFileShape& shape);
    // Reads a file only to tell its shape; false when it cannot be read. Stops at the first
    // byte that is not text.
    static bool probeTextFile(const TString& path, TTextFileShape& shape);
    // The bytes loadFromFile reads at a time (a sequence or a CR LF may straddle two blocks).
    static constexpr size_t kReadBlockSize = 64 * 1024;
    void loadFromBuffer(const char* bytes, int length);
    void loadFromBuffer(const std::string& bytes) { loadFromBuffer(bytes.data(), static_cast<int>(bytes.size())); }
    // why, when given, gets the reason of a failure (a read-only target, a full disk).
    bool saveToFile(const TString& path, const std::string& lineEnd = "\r\n", std::string* why = nullptr) const;

    // Text operations: cut a text into items and join items into a text.
    void setText(const TString& text, bool trim = false, int caseMode = 0, bool keepEmpty = true, bool append = false);
    void split(const TString& text, const TString& separator, bool trim = false, int caseMode = 0,
               bool keepEmpty = false, bool append = false);
    void getText(TString& out, bool trim = false, int caseMode = 0, bool keepEmpty = true, bool append = false) const;
    void join(TString& out, const TString& separator, bool trim = false, int caseMode = 0) const;
    bool findCommonPrefix(TString& out, int minCount, int minLength) const;

private:
    class LineReader;
    friend class LineReader;
};
