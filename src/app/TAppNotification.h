// The messages that travel through the notification hub: a base with the kind code and the
// handled flag, and one class per family of kinds carrying its payload. A subscriber compares
// getClassId with the class it expects for a kind before it reads the payload.
//
// Payload pointers are never owned; the texts and the reaction list's storage are.
#pragma once

#include <cstdint>

#include "foundation/TString.h"
#include "ldraw/library/TFileChangeList.h"

class TLDFile;
class TLDSubFile;
class TEditSelection;
class TEditManagerSession;
class TEditorView;
class TGeneratorBase;
class TLuaEnv;
class TAnimation;

// Kind codes named where the shell itself posts or reads them.
enum TNotifyKind : int {
    nkIdleTick = 2,           // once per idle pass, before the queued notifications
    nkAppStarted = 3,         // first idle tick
    nkEnvSettingChanged = 4,  // log level or next GUI template changed
    nkGuiTemplateLoaded = 5,
    nkFileChanged = 6,        // outside change of a watched file; reactions attach to it
    nkFileChangeScheduled = 7,
    nkSubFileFlags = 8,
    nkAppActivated = 11,
    nkRecentFiles = 24,
    nkFilesClosing = 25,
    nkLDrawOption = 27,
    nkHiddenLines = 40,
    nkSessionBusy = 58,
    nkSessionIdle = 59,
    nkChangeFirst = 86,  // change-group kinds 86 to 108
    nkChangeLast = 108,
    nkAnimationTick = 122,
    nkMacroAdded = 129,
    nkMacroRemoved = 130,
    nkKindCount = 131  // kinds 0 to 130
};

// Message class ids (what getClassId answers).
enum TNotifyClass : int {
    ncPlain = 2,
    ncFileChange = 3,
    ncLDFile = 5,
    ncGenerator = 6,
    ncSelection = 7,
    ncSelectionChange = 8,
    ncColorBin = 10,
    ncPartBin = 11,
    ncPartBinWindow = 12,
    ncPartBinGroup = 13,
    ncGuiInput = 14,
    ncEditOption = 15,
    ncSession = 16,
    ncView = 17,
    ncChange = 19,
    ncWorkPart = 20,
    ncScript = 21,
    ncAnimation = 22,
    ncSrcWinSwitch = 23,
    ncHotTracking = 24,
    ncOptionToggle = 25,
    ncEnv = 26,
    ncRender = 27,
    ncMacro = 28
};

class TAppNotification {
public:
    explicit TAppNotification(int kind) : kind(kind) {}
    virtual ~TAppNotification() = default;
    TAppNotification(const TAppNotification&) = delete;
    TAppNotification& operator=(const TAppNotification&) = delete;

    virtual int getClassId() const { return ncPlain; }
    // Whether a queued notification is still worth delivering when its turn comes.
    virtual bool isValid() { return true; }

    bool handled = false;
    int kind;
};

// Kind 8: the subfile whose line flags changed (class id 2, like the plain notification).
class TSubFileNotification : public TAppNotification {
public:
    TSubFileNotification(int kind, TLDSubFile* subFile) : TAppNotification(kind), subFile(subFile) {}
    TLDSubFile* subFile;
};

// Kinds 6 and 7: an outside change to a watched file or folder.
class TFileChangeNotification : public TAppNotification {
public:
    // Change kinds of the file watcher, logged by name; 4 marks a scheduled reaction (kind 7).
    enum : int { fcCreate = 0, fcChange = 1, fcRename = 2, fcAttrib = 3, fcScheduled = 4 };
    static const char* changeKindName(int changeKind);

    // isFolder is asked once, here.
    TFileChangeNotification(int kind, int changeKind, const TString& path);
    int getClassId() const override { return ncFileChange; }

    // Appends the reaction (it now records this notification's list); claim stops later
    // subscribers of kind 6 from seeing the change.
    void addReaction(TFileChangeReaction* reaction, bool claim);

    int changeKind;
    TString path;
    TFileChangeList reactions;               // reactions are not owned
    TFileChangeReaction* scheduled = nullptr;  // kind 7: the reaction that rides along
    bool isFolder;
};

// Kinds 17 to 27: LDraw files and subfiles.
class TLDFileNotification : public TAppNotification {
public:
    TLDFileNotification(int kind, TLDFile* file, TLDSubFile* subFile) : TAppNotification(kind), file(file), subFile(subFile) {}
    int getClassId() const override { return ncLDFile; }

    TLDFile* file;
    const void* files = nullptr;  // kind 25: the list of files being closed
    TLDSubFile* subFile;
    TLDSubFile* secondSubFile = nullptr;  // kind 17
    int firstCode = 9;
    int secondCode = 16;
};

// Kind 28.
class TGeneratorNotification : public TAppNotification {
public:
    TGeneratorNotification(int kind, TGeneratorBase* generator) : TAppNotification(kind), generator(generator) {}
    int getClassId() const override { return ncGenerator; }
    TGeneratorBase* generator;
};

// Kinds 31 to 37.
class TSelectionNotification : public TAppNotification {
public:
    TSelectionNotification(int kind, TEditSelection* selection, int code = 1)
        : TAppNotification(kind), selection(selection), code(code) {}
    int getClassId() const override { return ncSelection; }
    TEditSelection* selection;
    void* first = nullptr;
    void* second = nullptr;
    TString text;
    int code;
};

// Kinds 38 and 39. The poster names the session that owns the selection.
class TSelectionChangeNotification : public TAppNotification {
public:
    TSelectionChangeNotification(int kind, TEditSelection* selection, TEditManagerSession* owner, int reason,
                                 void* item = nullptr)
        : TAppNotification(kind), selection(selection), reason(reason), item(item), owner_(owner) {}
    int getClassId() const override { return ncSelectionChange; }
    TEditManagerSession* getSession() const { return owner_; }
    TEditSelection* selection;
    int reason;
    void* item;

private:
    TEditManagerSession* owner_;
};

// Kinds 41 to 44.
class TColorBinNotification : public TAppNotification {
public:
    enum : int { opNone = 0, opCleared = 1, opAdded = 2, opRemoved = 3 };
    TColorBinNotification(int kind, int operation) : TAppNotification(kind), operation(operation) {}
    int getClassId() const override { return ncColorBin; }
    int operation;
    void* entry = nullptr;
    int colorCode = 16;
    void* group = nullptr;  // kind 43
};

// Kinds 45 to 49.
class TPartBinNotification : public TAppNotification {
public:
    TPartBinNotification(int kind, int operation) : TAppNotification(kind), operation(operation) {}
    int getClassId() const override { return ncPartBin; }
    int operation;  // as TColorBinNotification
    void* entry = nullptr;
    TLDSubFile* subFile = nullptr;
    void* group = nullptr;
};

// Kind 50.
class TPartBinWindowNotification : public TAppNotification {
public:
    TPartBinWindowNotification(int kind, void* window) : TAppNotification(kind), window(window) {}
    int getClassId() const override { return ncPartBinWindow; }
    void* window;
};

// Kind 51.
class TPartBinGroupNotification : public TAppNotification {
public:
    TPartBinGroupNotification(int kind, void* group) : TAppNotification(kind), group(group) {}
    int getClassId() const override { return ncPartBinGroup; }
    void* group;
};

// Kinds 13 to 15; second is the widget concerned.
class TGuiInputNotification : public TAppNotification {
public:
    TGuiInputNotification(int kind, void* first, void* second) : TAppNotification(kind), first(first), second(second) {}
    int getClassId() const override { return ncGuiInput; }
    void* first;
    void* second;
};

// Kind 57: which editing option changed.
class TEditOptionNotification : public TAppNotification {
public:
    TEditOptionNotification(int kind, int option) : TAppNotification(kind), option(option) {}
    int getClassId() const override { return ncEditOption; }
    int option;
};

// The editing manager's list of open sessions, asked when a queued session notification is
// delivered. With none installed no session is open.
class TOpenSessions {
public:
    virtual ~TOpenSessions() = default;
    virtual bool isOpenSession(const TEditManagerSession* session) const = 0;
};
TOpenSessions* openSessions();
void setOpenSessions(TOpenSessions* sessions);

// Kinds 58 to 76.
class TSessionNotification : public TAppNotification {
public:
    static constexpr int valueCount = 9;
    TSessionNotification(int kind, TEditManagerSession* session, TEditManagerSession* other = nullptr)
        : TAppNotification(kind), session(session), other(other) {}
    int getClassId() const override { return ncSession; }
    // Clears references to sessions that were closed meanwhile; always delivered.
    bool isValid() override;

    TEditManagerSession* session;
    TEditManagerSession* other;
    int values[valueCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int infoState = 12;
    bool flag = false;
};

// Kinds 77 to 85.
class TViewNotification : public TAppNotification {
public:
    TViewNotification(int kind, TEditorView* view) : TAppNotification(kind), view(view) {}
    int getClassId() const override { return ncView; }
    TEditorView* view;
};

// What a change notification asks of its change group; the editing layer's change list
// implements it.
class TChangeGroupBase {
public:
    virtual ~TChangeGroupBase() = default;
    virtual TEditManagerSession* changeSession() const = 0;
    virtual bool refersTo(const void* object) const = 0;
};

// Kinds 86 to 108: a change group was applied or redone (forward) or undone.
class TChangeNotification : public TAppNotification {
public:
    TChangeNotification(int kind, TChangeGroupBase* group, bool forward)
        : TAppNotification(kind), group(group), forward(forward) {}
    int getClassId() const override { return ncChange; }
    TEditManagerSession* getSession() const { return group ? group->changeSession() : nullptr; }
    bool refersTo(const void* object) const { return group && group->refersTo(object); }
    TChangeGroupBase* group;
    bool forward;
};

// Kinds 52 to 55.
class TWorkPartNotification : public TAppNotification {
public:
    TWorkPartNotification(int kind, void* part, void* colorOrObject, bool flag = false)
        : TAppNotification(kind), part(part), colorOrObject(colorOrObject), flag(flag) {}
    int getClassId() const override { return ncWorkPart; }
    void* part;
    void* colorOrObject;
    bool flag;
};

// Kinds 111 to 118.
class TScriptNotification : public TAppNotification {
public:
    TScriptNotification(int kind, void* metaLine, TLuaEnv* env) : TAppNotification(kind), metaLine(metaLine), env(env) {}
    int getClassId() const override { return ncScript; }
    void* metaLine;
    TLuaEnv* env;
    void* spare = nullptr;
};

// Kinds 119 to 128.
class TAnimationNotification : public TAppNotification {
public:
    TAnimationNotification(int kind, TAnimation* animation, intptr_t value = 0)
        : TAppNotification(kind), animation(animation), value(value) {}
    int getClassId() const override { return ncAnimation; }
    TAnimation* animation;
    intptr_t value;  // a pointer or a code, by kind
};

// Kinds 109 and 110.
class TSrcWinSwitchNotification : public TAppNotification {
public:
    TSrcWinSwitchNotification(int kind, void* oldWindow, void* newWindow, int code)
        : TAppNotification(kind), oldWindow(oldWindow), newWindow(newWindow), code(code) {}
    int getClassId() const override { return ncSrcWinSwitch; }
    void* oldWindow;
    void* newWindow;
    int code;
};

// Kind 29: which owner's hot-tracking option changed.
class THotTrackingNotification : public TAppNotification {
public:
    enum : int { htColorBin = 0, htPartBin = 1, htEditManager = 2, htEnvManager = 3, htMenuBar = 4, htRenderer = 5 };
    THotTrackingNotification(int kind, int owner) : TAppNotification(kind), owner(owner) {}
    int getClassId() const override { return ncHotTracking; }
    int owner;
};

// Kind 30.
class TOptionToggleNotification : public TAppNotification {
public:
    TOptionToggleNotification(int kind, int option) : TAppNotification(kind), option(option) {}
    int getClassId() const override { return ncOptionToggle; }
    int option;
};

// Kinds 9 to 12.
class TEnvNotification : public TAppNotification {
public:
    TEnvNotification(int kind, int code = 4) : TAppNotification(kind), code(code) {}
    int getClassId() const override { return ncEnv; }
    int code;
};

// Kind 16.
class TRenderNotification : public TAppNotification {
public:
    TRenderNotification(int kind, intptr_t codeOrObject) : TAppNotification(kind), codeOrObject(codeOrObject) {}
    int getClassId() const override { return ncRender; }
    intptr_t codeOrObject;
};

// Kinds 129 and 130.
class TMacroNotification : public TAppNotification {
public:
    TMacroNotification(int kind, void* macro) : TAppNotification(kind), macro(macro) {}
    int getClassId() const override { return ncMacro; }
    void* macro;
};
