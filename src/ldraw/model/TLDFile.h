// One LDraw file: a plain model or part, a multi-part document or a file made in
// memory. It owns every line object in one flat array in file order and the
// subfiles that are windows into it; every insertion, removal or move of a line
// goes through the file, which keeps all windows consistent. Lines come in as
// std::unique_ptr (insertLine and its forms) and leave only through detachLines,
// which hands them back; every write (insertion, detach, a line's matrix, colour, points,
// reference, text or content) is told to the change hooks before and after (TLDChangeHook.h).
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
// - Shared by every thread: the settings snapshot
//   (immutable, see takeDocSettings); the string pools and the log (locked); the keyword
//   tables (constant); the library link, whose implementation answers workers' calls
//   thread-safely. Dialogs and the document UI belong to the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/TOwnedView.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDDocKind.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDNameIndex.h"

class TLDChangeHook;
struct TLDChange;
class TLDSubFile;
class TLogSink;
enum TLDLoadState : int32_t;  // see TLDSubFile.h
class TLDLineBase;
class TDirListCache;
class TLogContext;
class TStringList;
struct TLDDocNotice;
struct TLDDocSettings;
struct TLDSubFileRanges;
class TTemplateUse;
struct TEmbedOptions;

// What TLDFile::withdrawSubFile took away, for reinstateSubFile to put back.
struct TLDSubFileWithdrawal {
    int listIndex = -1;
    // The lines it suppressed, each with the text state it had.
    std::vector<std::pair<TLDLineBase*, int>> hidden;
    // The main subfile's "FILE" line while the file is a single file again.
    std::unique_ptr<TLDLineBase> mainFileLine;
    bool madeSingle = false;  // the file stopped being a multi-part document
};

// A file's name and unsaved-change marks, taken before a save as renames it and put back
// when the write fails.
struct TLDFileNameState {
    TString fullName;
    bool mainChanged = false, shadowChanged = false;
    int64_t mainFileTime = 0, shadowFileTime = 0;
};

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
    TLDFile(const TString& fullName, const TString& sourceName, TLDLocationKind locationKind, TLDDocKind docKind,
            bool ready,
            bool headerOnly, const TTemplateUse* templateUse = nullptr, TDirListCache* location = nullptr);
    // A placeholder made from a name only (a missing file or a scratch document).
    TLDFile(const TString& name, TLDDocKind docKind);
    ~TLDFile();
    TLDFile(const TLDFile&) = delete;
    TLDFile& operator=(const TLDFile&) = delete;

    TLDSubFile* mainSubFile() const { return subFiles_.empty() ? nullptr : subFiles_[0].get(); }
    int lineCount() const { return int(lines_.size()); }
    TLDLineBase* lineAt(int flatIndex) const {
        return flatIndex >= 0 && flatIndex < lineCount() ? lines_[size_t(flatIndex)].get() : nullptr;
    }
    // Appends a further subfile (multi-part split, new MPD subfile).
    TLDSubFile* appendSubFile(bool isNew, TLDLoadState loadState, TLDDocKind docKind, int level,
                              const TTemplateUse* templateUse = nullptr);

    // ---- line placement ----
    // The file takes the line over; a line it can not place (-1) is deleted.
    void insertAt(int index, std::unique_ptr<TLDLineBase> line, bool raw);
    int insertLine(std::unique_ptr<TLDLineBase> line, int pos, bool discardText);
    // insertLine for many lines placed one after the other from pos on, moving the line array
    // once: the hooks hear every line before the block goes in and every line after. Takes
    // the lines (null entries skipped); answers the window index of the first, -1 for none.
    int insertLines(TLDSubFile* subFile, int pos, std::vector<std::unique_ptr<TLDLineBase>>& lines,
                    bool discardText);
    int addLineAfter(std::unique_ptr<TLDLineBase> line, TLDLineBase* anchor, bool discardText,
                     bool frontWithoutAnchor);
    int addLineBefore(std::unique_ptr<TLDLineBase> line, TLDLineBase* anchor, bool discardText);
    void insertLineAt(TLDSubFile* subFile, int pos, std::unique_ptr<TLDLineBase> line);
    // Takes the lines from .. to of the subfile's window (clamped to it; none when to < from)
    // out of the file and hands them to the caller in file order: the one way lines leave a
    // file, so that whoever takes them out may keep them (an undo record) or drop them. They
    // keep their file and lose their subfile and index; a shadow marker or FILE line taken
    // out stops being one.
    std::vector<std::unique_ptr<TLDLineBase>> detachLines(TLDSubFile* subFile, int from, int to);
    // detachLines, the lines deleted.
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
    // The same for a text the line takes over, with a remainder buffer kept by the caller
    // across many lines.
    bool parseAndAddLine(TLogContext* log, TString&& text, bool shadow, TString& rest);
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
    // Before writing: the shadow content's description follows the part's (syncDescr) and it
    // gets the default author and licence when it has none (TLDSubFile::ensureShadowHeader).
    void prepareSave(bool syncDescr, bool addAuthor, bool addLicense);
    // The main subfile's shadow header: info line, author and licence, each replaced only when
    // forced (author and licence together).
    void updateMainHeader(bool info, bool author, bool licence, bool force);
    // Has the content generators of the subfiles rewrite their generated blocks (done by save).
    void regenerateContent(TLogSink* log);
    // Every generated subfile is prepared again and its block written anew at the next save;
    // recursive: also those of every file the file uses, at any depth. Answers how many.
    int regenerateDynamic(bool recursive);
    // No loading worker prepares the subfile until the matching release (they nest).
    void holdGeneratedPrep(TLDSubFile* subFile);
    void releaseGeneratedPrep();
    // The texts to write: every line before the shadow marker, or every line after it.
    void getLines(TStringList& list, bool shadowPart) const;

    // ---- change tracking ----
    // Every content change passes here: a line (or, with null, the file) changed. Both report
    // to the change hook, as do insertAt and detachLines.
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
    // A colour definition of this file added or changed a colour: the library link is told.
    void colorsChanged();
    // Hands a notification to every line (TLDLineBase::onNotify) of a ready file.
    void notifyLines(const TLDDocNotice& notice);
    void relinkRefs(TLDSubFile* target);
    void retryMissingRefs();
    void collectRefsTo(const std::vector<TLDSubFile*>& targets, std::vector<TLDLineBase*>& out) const;
    void markSubFilesChanged(bool countGlobally);
    // Every subfile lets go of its render data and is prepared again when next drawn
    // (TLDSubFile::resetRenderState).
    void resetSubFiles();
    // Every subfile's render resources are released (the meshes' buffer objects, the metas'
    // textures, the generators' data; those who hold GL data of the meshes are told with
    // nkRenderDataReset); the prepared meshes stay and are uploaded again when next drawn.
    void dropMeshes();
    // Asks the library to take a changed colour table in (once until done, only while its
    // workers run): used when a colour definition line changes.
    static void requestLibraryTask();
    bool suggestNamePrefix(TString& text, int minCount, int minLength) const;

    // ---- subfile structure (TLDFileMpd.cpp); GUI thread, on a ready file ----
    // A single file becomes a multi-part document; its main subfile gets "FILE main.ldr".
    void ensureMPD();
    // A new MPD subfile named base + ".dat" (part, docKind 1) or ".ldr", made unique; a part
    // gets a file type line; the header values, when given, are applied. Null unless ready.
    TLDSubFile* addNewMPDSubFileCore(TLDDocKind docKind, const TString& baseName, bool tryPlainFirst,
                                     const TTemplateUse* templateUse, bool noRefresh);
    // base + ext when tryPlainFirst and free, else base ["-"] n ext for n = 1, 2, ...: the
    // first name no subfile has (ignoring case).
    TString makeUniqueName(const TString& base, const TString& ext, bool tryPlainFirst, bool withDash) const;
    // Takes a subfile out of the list (its lines stay in the array, suppressed). False for a
    // subfile of another file or the last one.
    bool removeSubFile(TLDSubFile* subFile);
    // Undoes addNewMPDSubFileCore for the edit history: the subfile leaves the list (kept, as a
    // removed one is) with its present lines suppressed, and the present references to it let
    // go. With single, when no other subfile is left beside the main one, the file is a single
    // file again, and with dropFileLine the main subfile's "FILE" line (the add gave it) is taken
    // out, its name following the file's again. No dnSubFileRemoved is posted: the history
    // that holds the step keeps it. False for the main subfile or one not in the list.
    bool withdrawSubFile(TLDSubFile* subFile, bool single, bool dropFileLine, TLDSubFileWithdrawal& out);
    // Puts a withdrawn subfile back as withdrawSubFile left it; the references written with its
    // name bind to it again.
    bool reinstateSubFile(TLDSubFile* subFile, TLDSubFileWithdrawal& from);
    // The subfile's lines move to the front of the array and it becomes the first subfile.
    bool makeMainSubFile(TLDSubFile* subFile);
    // Writes each subfile as a loose file into folder: named from its subfile name without
    // any folder part, so nothing is written outside folder; an existing file is replaced only
    // when the user confirms. References between the written files follow the new names. The
    // subfiles stay here (detached lists them, the caller removes them). False when nothing
    // could be tried (no subfiles, not ready, inside an archive, a subfile not loaded or of
    // another file). A prefix goes in front of every file name (its folder separators and
    // invalid characters replaced by "_").
    bool detachSubFiles(const std::vector<TLDSubFile*>& subFiles, const TString& folder,
                        std::vector<TLDSubFile*>& detached, std::vector<TString>* writtenNames = nullptr,
                        const TString& prefix = TString());
    // Moves one subfile out into a loose file in folder, named as detachSubFiles names it: the
    // file is written (an existing one replaced only when the user confirms), taken over by the
    // library, the other subfiles reference it there and the subfile is removed from here.
    // Answers the new file's subfile; null when nothing changed (no library, not ready, inside
    // an archive, the last subfile, not loaded, kept or not written).
    TLDSubFile* detachSubFile(TLDSubFile* subFile, const TString& folder);
    // The loose file name detachSubFiles gives a subfile name (no folder part, no invalid
    // characters, an LDraw extension).
    static TString detachFileName(const TString& subFileName, bool isPart);
    // Copies the subfiles of other files in as new MPD subfiles named prefix + their reference
    // names (made unique); references among the copies follow the new names.
    bool embedSubFiles(const std::vector<TLDSubFile*>& sources, std::vector<TLDSubFile*>& added,
                       const TString& prefix);
    // Removes subfiles nothing uses: mode 1 those the main subfile does not use, 2 embedded
    // parts no model subfile uses, 3 every embedded part. Answers how many went.
    int purgeUnusedSubFiles(int mode);
    // A new folder and name; with notify the file is classified and its references rebound.
    void rename(const TString& newFullName, bool notify);
    TLDFileNameState nameState() const;
    // Renames the file back (with notify) and restores its change marks.
    void restoreNameState(const TLDFileNameState& state);
    void relocate();
    // Applies the clean-up options to every subfile (TLDFileCleanUp.cpp); false unless ready.
    bool cleanUp(const TEmbedOptions& options);

    // ---- settings ----
    // The settings snapshot the file reads while it is read, regenerated, written or edited.
    const TLDDocSettings& docSettings() const { return *settings_; }
    // Takes the published snapshot: when the file is made, when its load starts, and when its
    // owner hands it newer settings.
    void takeDocSettings();

    // ---- what the file is and holds (read only; the file keeps them) ----
    // Folder with a trailing backslash (empty for a placeholder) and file name without folder
    // (a placeholder's full given name).
    const TString& path() const { return path_; }
    const TString& name() const { return name_; }
    const TString& shadowPath() const { return shadowPath_; }  // empty without a shadow library
    TLDLocationKind locationKind() const { return locationKind_; }  // library location found in
    TDirListCache* location() const { return location_; }
    bool locationIsArchive() const { return locationIsArchive_; }  // a folder inside a zip library
    bool shadowIsFolder() const { return shadowIsFolder_; }        // its shadow library is a plain folder
    const TString& sourceName() const { return sourceName_; }      // name inside its location (kinds 1 to 8, archives)
    bool ready() const { return ready_; }
    bool placeholder() const { return placeholder_; }
    bool loadOk() const { return loadOk_; }
    bool headerOnly() const { return headerOnly_; }
    // The line end a save writes: the one the file was read with (its first), else CR LF.
    const char* lineEnd() const { return lfLineEnds_ ? "\n" : "\r\n"; }
    // Unsaved changes of the main content and of the shadow content; only a successful save
    // clears them.
    bool mainChanged() const { return mainChanged_; }
    bool shadowChanged() const { return shadowChanged_; }
    bool isMPD() const { return isMPD_; }
    bool noSessionOnLoad() const { return noSessionOnLoad_; }
    int64_t mainFileTime() const { return mainFileTime_; }
    int64_t shadowFileTime() const { return shadowFileTime_; }
    // Every line in file order.
    TOwnedView<TLDLineBase> lines() const { return TOwnedView<TLDLineBase>(lines_); }
    // The subfiles; the first is the main subfile.
    TOwnedView<TLDSubFile> subFiles() const { return TOwnedView<TLDSubFile>(subFiles_); }
    // Subfiles taken out of the file and kept alive; their lines stay in the array.
    TOwnedView<TLDSubFile> removedSubFiles() const { return TOwnedView<TLDSubFile>(removedSubFiles_); }
    // The line in front of the shadow content, an element of lines; null without one.
    TLDLineBase* shadowMarker() const { return shadowMarker_; }

    // ---- the few writes from outside ----
    // Gives the file a new folder and name (a full name, split at its last backslash) and its
    // subfiles their new paths: where the next save writes. Nothing else changes.
    void setFileName(const TString& fullName);
    // Set by the library manager for a file it opens by path on request: no edit sessions then.
    void setNoSessionOnLoad(bool noSession) { noSessionOnLoad_ = noSession; }
    // Appends a shadow marker behind every line read so far (reading, before the split).
    TLDLineBase* appendShadowMarker();
    // Installs the hook told before and after every write (null: none, the default); not owned.
    void setChangeHook(TLDChangeHook* hook) { changeHook_ = hook; }
    TLDChangeHook* changeHook() const { return changeHook_; }

    // ---- the hooks (TLDChangeHook.h) ----
    // Tell the file's hook (unless a change group applies) and, for a ready file, the render
    // hook. tellBefore also runs the change-group check.
    void tellBefore(const TLDChange& change);
    void tellAfter(const TLDChange& change);
    bool changeGroupOpen() const { return groupDepth_ > 0; }
    bool applyingChanges() const { return applyDepth_ > 0; }

private:
    friend class TLDLineWrite;
    friend class TLDChangeGroupScope;
    friend class TLDChangeApplyScope;

    // A new path or spring part s gets its CONTENT meta and its generator.
    void startGeneratedContent(TLDSubFile* s, TLDDocKind docKind);
    void createMainSubFile(TLDDocKind docKind, const TTemplateUse* templateUse);
    void clearSubFiles();
    int clampEmptyWindowStart(TLDSubFile* owner, int flat) const;
    // Where the subfile's lines start: the file's end while it has no window yet.
    int windowStart(TLDSubFile* s) const;
    // Lets the windows follow a line put at flat index index.
    void placeInWindow(int index, TLDLineBase* line);
    void placeBlockInWindow(int index, TLDSubFile* owner, int count);
    // Moves the line at flat index from to flat index to; the lines between shift by one.
    void moveFlat(int from, int to);
    int indexOfLine(const TLDLineBase* line) const;  // flat index, -1 when not in the file
    void resolveGeneratedMasters(TLogContext* log, TLDSubFileRanges& ranges);

    void splitPath(const TString& fullName);
    // The generator of s refreshes (forced) now, or when the open change groups end.
    void refreshGenerator(TLDSubFile* s);
    void runPendingRefresh();

    TString path_;
    TString name_;
    TString shadowPath_;
    TLDLocationKind locationKind_ = lkPlain;
    TDirListCache* location_ = nullptr;  // not owned
    bool locationIsArchive_ = false;
    bool shadowIsFolder_ = false;
    TString sourceName_;
    bool ready_ = false;
    int prepHeld_ = 0;                   // holdGeneratedPrep depth
    TLDSubFile* heldSubFile_ = nullptr;  // the subfile held
    bool placeholder_ = false;
    bool loadOk_ = true;
    bool lfLineEnds_ = false;
    bool headerOnly_ = false;
    bool mainChanged_ = false;
    bool shadowChanged_ = false;
    bool isMPD_ = false;
    bool noSessionOnLoad_ = false;
    int64_t mainFileTime_ = 0;
    int64_t shadowFileTime_ = 0;
    // The file owns its lines and subfiles; they are deleted only through these lists.
    std::vector<std::unique_ptr<TLDLineBase>> lines_;
    std::vector<std::unique_ptr<TLDSubFile>> subFiles_;         // grows through the file only
    std::vector<std::unique_ptr<TLDSubFile>> removedSubFiles_;
    TLDLineBase* shadowMarker_ = nullptr;  // also an element of lines_
    TLDChangeHook* changeHook_ = nullptr;  // not owned
    int32_t groupDepth_ = 0;   // open change groups (TLDChangeGroupScope, TLDChangeApplyScope)
    int32_t applyDepth_ = 0;   // change groups applying or reverting: the file's hook hears nothing
    int32_t openWrites_ = 0;   // TLDLineWrite scopes open on this file
    // Subfiles whose content generator refreshes when the open change groups end.
    std::vector<TLDSubFile*> refreshPending_;
    TLDNameIndex nameIndex_;  // the subfiles of the list by name
    std::shared_ptr<const TLDDocSettings> settings_;  // never null
};
