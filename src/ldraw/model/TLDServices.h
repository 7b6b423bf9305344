// What the document model asks of subsystems that sit above it (library manager,
// notification hub, shell dialogs, source window). Each is a small interface with
// a global slot; the owning subsystem installs its implementation at start-up and
// tests install fakes. With nothing installed the document model works on its own:
// references stay unbound, colours stay unresolved, no dialog is shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "ldraw/model/TLDDocKind.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDNotifications.h"

class TDirListCache;
class TLDFile;
class TLDSubFile;
class TLDLineBase;
class TLDrawColor;
class TColorDefMetaLine;
class TLDTexture;  // a texture of the library manager's texture list (opaque here)
class TLogSink;
class TStringList;
class TEditManagerSession;
class TTemplateUse;
class TClipboardOptions;
struct TLDDocNotice;
class TGeneratorBase;

// Styled runs of one source window line. Styles are keys of the GUI colour table
// ("LDrawHL_default", "LDrawHL_lineType", ...). Both calls answer whether more fits.
class TTextRunWriter {
public:
    virtual ~TTextRunWriter() = default;
    virtual bool addRun(const TString& text, const char* style) = 0;
    virtual bool advance(int n) = 0;

    int textFormat = 0;  // 0 official, 1 short (a reference leaves out its placement)
};

// Which of a display filter's two cases a line is tested against.
enum TLDFilterCase : bool { fcSecond = false, fcFirst = true };

// The two switches and masks of a display filter that lines are tested against.
struct TLDLineFilter {
    bool firstOn = false;
    uint32_t firstMask = 0;
    bool secondOn = false;
    uint32_t secondMask = 0;
    // The same pair for step lines, which use it in place of the general one.
    bool firstStepOn = false;
    uint32_t firstStepMask = 0;
    bool secondStepOn = false;
    uint32_t secondStepMask = 0;
};

// A mirror request: the axis (1 X, 2 Y, 3 Z) and four switches.
struct TLDMirrorParams {
    int axis = 0;
    bool switches[4] = {false, false, false, false};
};

// What a file needs to know of the library location it was found through.
struct TLDLocationInfo {
    bool isArchive = false;       // a folder inside a zip library
    bool hasShadow = false;       // the location has a shadow library
    bool shadowIsFolder = false;  // that shadow library is a plain folder
    TString shadowPrefix;         // shadow root (+ inner root and "\\" in an archive) + the location's sub-folder
};

// Reference resolution, colours and change bookkeeping of the library manager.
class TLDLibraryLink {
public:
    virtual TLDLocationInfo locationInfo(TDirListCache* location) = 0;
    virtual ~TLDLibraryLink() = default;
    // Resolves a reference name for a referencing subfile; null when nothing was found
    // and allowMissing is false, else a missing placeholder. foundName gets the on-disk form.
    virtual TLDSubFile* getSubFile(const TString& name, const TString& folder, TLDSubFile* referencing,
                                   TString& foundName, bool allowMissing, bool noNewFile) = 0;
    // The colour object of a code, made on demand; never null for codes other than 16 and 24
    // once a colour table answers. Without one colours stay unresolved (null, code 16).
    virtual TLDrawColor* getColor(int code) { (void)code; return nullptr; }
    // The current main colour (code 16).
    virtual TLDrawColor* getCurMainColor() { return nullptr; }
    // The code of a colour object; 16 for null.
    virtual int colorCode(const TLDrawColor* color) { (void)color; return 16; }
    // Enters the colour a colour definition line defines into the colour table (from any
    // thread); registered tells whether a colour was added or filled. Messages go to log.
    virtual TLDrawColor* registerMaterial(const TColorDefMetaLine& line, bool& registered, TLogSink* log) {
        (void)line; (void)log; registered = false; return nullptr; }
    // A file's colour definitions added or changed colours (TLDFile::colorsChanged).
    virtual void colorsChanged(TLDFile* file) { (void)file; }
    // Queues the colour table's update, unless the workers are not running or it is queued.
    virtual void requestLibraryTask() {}
    // The texture file a TEXMAP line of a file in folder names: its full path, empty when it
    // is not found. Called while render data are prepared (a worker thread).
    virtual TString locateTexture(const TString& name, const TString& folder) {
        (void)name; (void)folder; return TString(); }
    // The texture of a located file with its wrap modes, shared by every user that asks the
    // same; null when there is none.
    virtual TLDTexture* getTexture(const TString& path, bool repeatU, bool repeatV) {
        (void)path; (void)repeatU; (void)repeatV; return nullptr; }
    // A subfile whose content changed in a way other subfiles depend on (buffer exchange).
    virtual void markSubFileChanged(TLDSubFile* subFile) = 0;
    // Refreshes the marked subfiles (the step view of their sessions) and forgets them.
    virtual void flushChangedSubFiles() {}
    // Every subfile whose content references the given one.
    virtual void collectDependents(TLDSubFile* subFile, std::vector<TLDSubFile*>& dependents) = 0;
    // Start or stop watching a file for outside changes.
    virtual void updateFileWatch(TLDFile* file, bool watch) = 0;

    // Reading through a library location (its folder or zip library), for files found there.
    // The lines go through the list's addLoadedLine; false when the file can not be read.
    virtual bool readFileLines(TDirListCache* location, const TString& sourceName, TStringList& lines,
                               TLogSink* log) {
        (void)location; (void)sourceName; (void)lines; (void)log; return false; }
    // The lines of the shadow file of a file found through the location; false when there is
    // none. shadowFile gets the name of the file read, for the log.
    virtual bool readShadow(TDirListCache* location, const TString& sourceName, TStringList& lines,
                            TString& shadowFile, TLogSink* log) {
        (void)location; (void)sourceName; (void)lines; (void)shadowFile; (void)log; return false; }
    // The option that appends shadow content to files of locations with a shadow library.
    virtual bool useShadowFiles() { return false; }
    // A saved file goes to the front of the recent files.
    virtual void addRecentFile(const TString& fullPath) { (void)fullPath; }
    // Asks for (new) render data of a subfile at mesh level; prepared in the background.
    virtual void requestPrep(TLDSubFile* subFile) { (void)subFile; }
    // Blocks until no background work is queued or running, taking finished work in meanwhile.
    virtual void waitIdle() {}
    // Holds render preparation back for the subfile (waiting until no worker prepares it) until
    // resumePrep: a save rewrites a generated block meanwhile.
    virtual void pausePrep(TLDSubFile* subFile) { (void)subFile; }
    virtual void resumePrep() {}
    // While an export holds them, no preparation replaces render data in the background (the
    // exporter reads meshes between event loops); a request waits until the hold ends.
    virtual void holdPreparations(bool hold) { (void)hold; }
    // Render data of a subfile at mesh level now, on this thread: prepared here when it waits
    // for preparation, waited for when a worker has it. False when it has none afterwards.
    virtual bool prepareNow(TLDSubFile* subFile) {
        (void)subFile;
        return false;
    }
    // A document notification (TLDDocNoticeKind) for the rest of the program, delivered at
    // once; by default only the lines of the file concerned hear of it.
    virtual void postDocNotice(const TLDDocNotice& notice);
    // The library location a path lies in: its kind (lkPlain for none) and its name inside it.
    virtual void classifyPath(const TString& fullPath, TLDLocationKind& locationKind, TString& sourceName) {
        (void)fullPath; locationKind = lkPlain; sourceName.clear(); }
    // A new in-memory file of the document kind, registered with the library, made from the
    // header values (may be null); answers its main subfile, null when none can be made.
    virtual TLDSubFile* newFile(TLDDocKind docKind, const TTemplateUse* templateUse) {
        (void)docKind; (void)templateUse; return nullptr; }
    // Takes a finished in-memory file over (registered, no load queued); answers its main
    // subfile, null when it was not taken (the file is then deleted).
    virtual TLDSubFile* adoptFile(std::unique_ptr<TLDFile> file);
};

// Document notifications forwarded to every line of every ready file.
enum TLDDocNoticeKind : int {
    dnSubFileMadeMain = 17,  // a subfile became the main subfile of its file
    dnSubFileRemoved = 18,   // a subfile was removed from its file
    dnSubFileRenamed = 19,   // a subfile got another name
    dnFileRenamed = 20,      // a file got another name or folder
    dnHeaderChanged = 21     // the header lines of a subfile were rewritten as a whole
};

struct TLDDocNotice {
    int kind = 0;
    TLDFile* file = nullptr;        // the file concerned
    TLDSubFile* subFile = nullptr;  // the subfile concerned; null when the notice names none
    TLDSubFile* other = nullptr;    // the former main subfile of dnSubFileMadeMain
    int detail = 0;                 // the location kind before a dnFileRenamed
};

// Modal questions and property dialogs of the shell.
class TLDDocUi {
public:
    virtual ~TLDDocUi() = default;
    virtual void showMessage(const TString& text, const TString& caption) = 0;
    // Runs the named property dialog (e.g. "runLineColorDlg", "runMainLineMetaDlg") for a
    // line; answers true when the user confirmed.
    virtual bool runLineDialog(const std::string& dialog, TLDLineBase* line, TEditManagerSession* session,
                               const TString& caption) = 0;
    // A yes/no question; false (no) unless the user agrees.
    virtual bool confirm(const TString& text, const TString& caption) { (void)text; (void)caption; return false; }
    // A choice among the items; the index picked, -1 when cancelled.
    virtual int choose(const TString& text, const std::vector<TString>& items) {
        (void)text; (void)items; return -1; }
    // The copy and paste options dialog for the entries that need an answer; false when
    // cancelled. The answers go into the record.
    virtual bool runPasteOptionsDlg(TClipboardOptions& options) { (void)options; return true; }
    // One of the program's notices (TLDNoticeId) that the user may have switched off; with no UI
    // nothing is shown.
    virtual void showNotice(int notice) { (void)notice; }
};

// The notices of files loaded from zipped library locations.
enum TLDNoticeId : int {
    ntZippedLibraryFile = 8,  // changes can not be saved, shadow changes can
    ntZippedShadowFile = 9,   // shadow changes can not be saved, library changes can
    ntZippedBoth = 10         // nothing can be saved
};

// The document's notifications to the shell's notification hub (TLDNotifications.h), delivered
// before post returns; the poster keeps the notification.
class TLDNotifier {
public:
    virtual ~TLDNotifier() = default;
    virtual void post(TAppNotification& msg) = 0;
};

// The content generator the analysis wants for a subfile with managed geometry.
enum TLDGeneratorKind : int {
    gkNone = 0,    // plain content
    gkStatic = 1,  // a generated block that nothing regenerates
    gkPath = 2,
    gkSpring = 3
};

// Makes the generators of path and spring content; installed by the subsystem that has them.
// The analysis of a file being loaded calls it from a loading thread.
class TLDGeneratorFactory {
public:
    virtual ~TLDGeneratorFactory() = default;
    // A generator of the kind for the subfile, bound to its GENERATED line (null: none); null
    // when this factory makes none of that kind.
    virtual std::unique_ptr<TGeneratorBase> newGenerator(TLDGeneratorKind kind, TLDSubFile* owner,
                                                         TLDLineBase* generatedLine) = 0;
};

// Decimal counts of regenerated numbers (the library manager's "LDraw" settings).
struct TLDNumberSettings {
    int modelFileDecCnt = 3;
    int partFileDecCnt = 6;
    int snapMetaDecCnt = 8;
    int clipBoardDecCnt = 8;
};

// Settings of the editing manager that the document reads.
struct TLDEditSettings {
    TLDEditSettings();
    TMatrix defStepRotOri;       // the view orientation step rotations start from
    bool allowPartEdit = false;  // library parts and shadow content may be edited
    bool defAddNameTag = false;  // a subfile's "Name:" line follows its name unless it differs
};

// The settings a document reads while it is read, regenerated, written or edited, as one
// immutable snapshot. A file keeps the snapshot it took (TLDFile::takeDocSettings); publishing
// new settings never changes a snapshot already taken.
struct TLDDocSettings {
    TLDNumberSettings numbers;
    TLDEditSettings edit;
};

class TLDChangeHook;
struct TLDChange;

namespace ldservices {

TLDLibraryLink* library();            // null until installed
void setLibrary(TLDLibraryLink* link);
TLDDocUi* ui();                       // null until installed
void setUi(TLDDocUi* ui);
// The gateway's questions with the answers of a program without a UI: no, cancel, and the
// paste options as they stand.
bool confirm(const TString& text, const TString& caption);
int choose(const TString& text, const std::vector<TString>& items);
bool runPasteOptionsDlg(TClipboardOptions& options);
// Runs the named property dialog for a line through the UI; false without one.
bool runLineDialog(const char* dialog, TLDLineBase* line, TEditManagerSession* session,
                   const TString& caption = TString());
void showNotice(int notice);
void postDocNotice(const TLDDocNotice& notice);
TLDNotifier* notifier();              // null until installed
void setNotifier(TLDNotifier* notifier);
TLDGeneratorFactory* generators();    // null until installed
void setGenerators(TLDGeneratorFactory* factory);
// The published settings snapshot (the defaults until one is published), and publishing a
// new one (null: the defaults again). Both are safe from any thread.
std::shared_ptr<const TLDDocSettings> docSettings();
void setDocSettings(std::shared_ptr<const TLDDocSettings> settings);

// The render hook (TLDChangeHook.h): told of every write to a ready file and of the library's
// events, on the thread that installed it only (the GUI thread); null: none. Not owned.
void setRenderHook(TLDChangeHook* hook);
TLDChangeHook* renderHook();
// Tells the render hook of an event (after only) when one is installed and this is its thread.
void tellRender(const TLDChange& change);
// Whether a write to a file with an edit session outside an open change group is reported as
// "Should not happen" (on when built with ZARVO_CHANGE_CHECKS, as the test builds are).
void setChangeGroupCheck(bool on);
bool changeGroupCheck();
// The settings of a generated subfile changed: the edit session of the subfile is told
// (notification 86). The editing layer installs the hook; without one nothing is told.
using TPendingChangesHook = void (*)(TLDSubFile* subFile);
void setPendingChangesHook(TPendingChangesHook hook);
TPendingChangesHook pendingChangesHook();
void collectPendingChanges(TLDSubFile* subFile);
// A licence text a header got from its props: the editing layer adds it to the known licences.
using TLicenseUsedHook = void (*)(const TString& license);
void setLicenseUsedHook(TLicenseUsedHook hook);
void licenseUsed(const TString& license);

}  // namespace ldservices
