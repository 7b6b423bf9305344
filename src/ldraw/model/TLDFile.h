// One LDraw file: a plain model or part, a multi-part document or a file made in
// memory. It owns every line object in one flat array in file order and the
// subfiles that are windows into it; every insertion, removal or move of a line
// goes through the file, which keeps all windows consistent.
//
// Threads. A file belongs to one thread at a time:
// - One thread makes and reads it (load): a worker of the library manager's loading pool or
//   the GUI thread. A worker hands the read file over through the manager's result list,
//   under that list's lock; from then on the GUI thread owns it: it edits, saves and deletes it.
// - No two threads touch one file at the same time. Lines, subfiles and their caches (header
//   info, step list) have no locks of their own: the owning thread brings a cache up to date
//   right after each change (TLDSubFile::refreshHeader), and const methods only read.
// - Of other files a worker reads only those that are ready and that nobody edits meanwhile
//   (library parts already read, missing-file placeholders), such as the target a reference
//   binds to. A change also marks the subfiles that use the changed one: those count as edited.
// - Shared by every thread: the global change counter (atomic); the settings snapshot
//   (immutable, see takeDocSettings); the string pools and the log (locked); the keyword
//   tables (constant); the library link, whose implementation answers workers' calls
//   thread-safely. Dialogs and the document UI belong to the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDNameIndex.h"

class TLDSubFile;
enum TLDLoadState : int32_t;  // see TLDSubFile.h
class TLDLineBase;
class TDirListCache;
class TLogContext;
class TStringList;
struct TLDDocNotice;
struct TLDDocSettings;
struct TLDSubFileRanges;
class TTemplateUse;

// What a save had to leave out because it lies inside a zip library.
enum TLDSaveOutcome : int {
    soMainSkipped = 11,    // changed main content
    soShadowSkipped = 12,  // changed shadow content
    soBothSkipped = 13,
    soNoneSkipped = 16
};

class TLDFile {
public:
    // A file found through a library location (or by path), to be read, or made in memory (ready).
    TLDFile(const TString& fullName, const TString& sourceName, int locationKind, int docKind, bool ready,
            bool headerOnly, const TTemplateUse* templateUse = nullptr, TDirListCache* location = nullptr);
    // A placeholder made from a name only (a missing file or a scratch document).
    TLDFile(const TString& name, int docKind);
    ~TLDFile();
    TLDFile(const TLDFile&) = delete;
    TLDFile& operator=(const TLDFile&) = delete;

    TLDSubFile* mainSubFile() const { return subFiles.count > 0 ? subFiles[0] : nullptr; }
    int lineCount() const { return lines.count; }
    TLDLineBase* lineAt(int flatIndex) const {
        return flatIndex >= 0 && flatIndex < lines.count ? lines[flatIndex] : nullptr;
    }
    // Appends a further subfile (multi-part split, new MPD subfile).
    TLDSubFile* appendSubFile(bool isNew, TLDLoadState loadState, int docKind, int level,
                              const TTemplateUse* templateUse = nullptr);

    // ---- line placement ----
    void insertAt(int index, TLDLineBase* line, bool raw);
    int insertLine(TLDLineBase* line, int pos, bool discardText);
    int addLineAfter(TLDLineBase* line, TLDLineBase* anchor, bool discardText, bool frontWithoutAnchor);
    int addLineBefore(TLDLineBase* line, TLDLineBase* anchor, bool discardText);
    void insertLineAt(TLDSubFile* subFile, int pos, TLDLineBase* line);
    void removeLines(TLDSubFile* subFile, int from, int to);
    void moveLine(TLDSubFile* subFile, int from, int to);
    void moveLineForward(TLDSubFile* subFile, int from, int to);

    // ---- reading, multi-part split, writing ----
    // Reads the file (only its leading header when headerOnly) into a file without lines,
    // appends the shadow content, splits the lines into subfiles and resolves references.
    // Answers whether the source could be read.
    bool load();
    // Parses one text line and appends its line object; false for a shadow line of a kind
    // not allowed there (kept, text state refused).
    bool parseAndAddLine(TLogContext* log, const TString& text, bool shadow);
    // Cuts the line array into subfiles at the FILE and NOFILE metas (once, after reading).
    void splitMPD(TLogContext* log);
    // Once the subfiles are analysed, and so the decimals each line is saved with known: lets
    // every line corrected while reading check its correction against them.
    void settleReadCorrections(TLogContext* log);
    // Binds the lines first .. first+count-1 to the main subfile (while useMain is set, which
    // it then clears) or to a new subfile; null for a negative first.
    TLDSubFile* makeSubFile(int first, int count, bool& useMain);
    // Writes the changed main content to the file and the changed shadow content to the shadow
    // file. False when writing failed: the old files and every change flag stay as they were,
    // errorText says which file. outcome gets a TLDSaveOutcome.
    bool save(bool addToRecent, TString* errorText = nullptr, int* outcome = nullptr);
    // The texts to write: every line before the shadow marker, or every line after it.
    void getLines(TStringList& list, bool shadowPart) const;

    // ---- change tracking ----
    void lineChanged(TLDLineBase* line);
    bool lineChangedCore(TLDLineBase* line);
    void markChanged();
    void recordFileTimes();
    bool changedOnDisk(bool checkMain, bool checkShadow) const;
    bool hasShadowContent() const;
    bool isShadowLine(const TLDLineBase* line) const;

    // ---- queries and forwarding ----
    // The first subfile of that name, ignoring case; name takes its spelling. Null when none.
    TLDSubFile* findSubFile(TString& name) const;
    bool isNameUnique(const TString& name, const TLDSubFile* except) const;
    // Called by a subfile of the list whose name changed.
    void subFileRenamed(TLDSubFile* subFile, const TString& oldName);
    void getSubFiles(std::vector<TLDSubFile*>& out) const;
    bool hasSession() const;
    bool isBusy() const;
    bool isOwnMPDSubFile(const TLDSubFile* subFile) const;
    // Hands a notification to every line (TLDLineBase::onNotify) of a ready file.
    void notifyLines(const TLDDocNotice& notice);
    void relinkRefs(TLDSubFile* target);
    void retryMissingRefs();
    void collectRefsTo(const std::vector<TLDSubFile*>& targets, std::vector<TLDLineBase*>& out) const;
    void markSubFilesChanged(bool countGlobally);
    bool suggestNamePrefix(TString& text, int minCount, int minLength) const;

    // ---- settings ----
    // The settings snapshot the file reads while it is read, regenerated, written or edited.
    const TLDDocSettings& docSettings() const { return *settings_; }
    // Takes the published snapshot: when the file is made, when its load starts, and when its
    // owner hands it newer settings.
    void takeDocSettings();

    // ---- fields ----
    TString path;          // folder with a trailing backslash; empty for a placeholder
    TString name;          // file name without folder; a placeholder's full given name
    TString shadowPath;    // full path of the shadow file, empty without a shadow library
    int locationKind = 0;  // library location kind the file was found in, 0 outside
    TDirListCache* location = nullptr;  // not owned
    bool locationIsArchive = false;     // the location is a folder inside a zip library
    bool shadowIsFolder = false;        // the location's shadow library is a plain folder
    TString sourceName;    // name inside its location (library kinds 1 to 8 or archives)
    bool ready = false;
    bool placeholder = false;
    bool loadOk = true;
    bool headerOnly = false;
    bool mainChanged = false;
    bool shadowChanged = false;
    bool isMPD = false;
    bool noSessionOnLoad = false;
    int64_t mainFileTime = 0;
    int64_t shadowFileTime = 0;
    TDynArray<TLDLineBase*> lines;            // owned
    TDynArray<TLDSubFile*> subFiles;          // owned; index 0 is the main subfile; grows through the file only
    TDynArray<TLDSubFile*> removedSubFiles;   // owned
    TLDLineBase* shadowMarker = nullptr;      // also an element of lines

private:
    void createMainSubFile(int docKind, const TTemplateUse* templateUse);
    void clearSubFiles();
    int clampEmptyWindowStart(TLDSubFile* owner, int flat) const;
    void resolveGeneratedMasters(TLogContext* log, TLDSubFileRanges& ranges);

    TLDNameIndex nameIndex_;  // the subfiles of the list by name
    std::shared_ptr<const TLDDocSettings> settings_;  // never null
};
