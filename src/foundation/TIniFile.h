// The settings-file format: an ordered list of groups. A key group ("[name]") holds key=value
// lines, a text group ("<name>") holds trimmed text lines, a raw group ("<<name>>") holds lines
// unchanged. No comments, no escaping, no nesting. Written UTF-8 with the caller's line ending,
// read with CR dropped.
#pragma once

#include "foundation/TIniValueIO.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"

#include <memory>
#include <string>
#include <vector>

class TIniFile;

enum TIniGroupKind : int {
    iniAnyGroup = 0,  // for lookups only
    iniKeyGroup = 1,
    iniTextGroup = 2,
    iniRawGroup = 3,
};

class TIniGroup {
public:
    const int kind;
    TIniFile* const owner;
    const TString name;

    TIniGroup(const TIniGroup&) = delete;
    TIniGroup& operator=(const TIniGroup&) = delete;
    virtual ~TIniGroup();

    virtual void clear() = 0;
    // Appends the header line and the body.
    virtual void writeTo(TStringList& out) const = 0;
    // Takes one body line read from a file.
    virtual void addLine(const TString& line) = 0;

protected:
    TIniGroup(int kind, TIniFile* owner, const TString& name) : kind(kind), owner(owner), name(name) {}
};

class TIniKeyGroup : public TIniGroup {
public:
    TIniValueIO store;  // omitDefaults false, insertPos -1

    TIniKeyGroup(TIniFile* owner, const TString& name);
    void clear() override;
    void writeTo(TStringList& out) const override;
    void addLine(const TString& line) override;
};

// The groups that hold plain lines: text groups and raw groups.
class TIniLinesGroup : public TIniGroup {
public:
    TStringList lines;

    void clear() override;
    void writeTo(TStringList& out) const override;

protected:
    TIniLinesGroup(int kind, TIniFile* owner, const TString& name) : TIniGroup(kind, owner, name) {}
};

class TIniTextGroup : public TIniLinesGroup {
public:
    TIniTextGroup(TIniFile* owner, const TString& name);
    void addLine(const TString& line) override;

    // toCaller: list becomes a copy of the lines. Otherwise the lines become a copy of list,
    // trimmed, with empty lines dropped.
    void exchangeLines(bool toCaller, TStringList& list);
};

class TIniRawGroup : public TIniLinesGroup {
public:
    TIniRawGroup(TIniFile* owner, const TString& name);
    void addLine(const TString& line) override;
};

class TIniFile {
public:
    TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    virtual ~TIniFile();

    // The first group of that name and kind, made at the end when there is none. Null only for
    // a kind that is no group kind (logged as an error).
    TIniGroup* getGroup(const TString& name, int kind);
    // The same, already as the matching class (kind 1 and 2).
    TIniKeyGroup* getKeyGroup(const TString& name);
    TIniTextGroup* getTextGroup(const TString& name);

    // The first group whose name equals name exactly and whose kind is kind (0: any kind).
    TIniGroup* findGroup(const TString& name, int kind) const;
    // Always a new empty group at the end; null (and an error logged) for an unknown kind.
    TIniGroup* newGroup(const TString& name, int kind);

    int groupCount() const { return static_cast<int>(groups_.size()); }
    TIniGroup* groupAt(int i) const { return groups_[static_cast<size_t>(i)].get(); }

    void clear();
    // Deletes the group at the index; nothing for an index outside the list.
    void removeGroup(int index);

    // Appends the file's groups; false when the file cannot be read (nothing is added then).
    bool loadFromFile(const TString& fileName);
    // Writes every group, two empty lines between groups, through a temporary file renamed
    // over the target. Line breaks inside keys, values, names and text lines are written as
    // spaces (with a warning), so a value can never start a key or group of its own.
    bool saveToFile(const TString& fileName, const std::string& lineEnd = "\r\n") const;

    // Called at the end of every loadFromFile with its result.
    virtual void loaded(bool success);

    // Lines before the first group header of the last load (they belong to no group and are dropped).
    int droppedLineCount() const { return droppedLines_; }

private:
    std::vector<std::unique_ptr<TIniGroup>> groups_;
    int droppedLines_ = 0;
};
