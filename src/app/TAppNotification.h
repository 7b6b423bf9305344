// The messages that travel through the notification hub. The base and the payload classes of
// the document, the library and the renderer live with those; here are the ones the shell and
// the subsystems above it post. A subscriber reads a payload through notificationCast, which
// answers null when the notification is not of that class.
//
// Payload pointers are never owned.
#pragma once

#include <cstdint>

#include "foundation/TAppNotification.h"
#include "foundation/TString.h"
#include "ldraw/library/TFileChangeNotification.h"
#include "ldraw/model/TLDNotifications.h"
#include "render/TRenderNotification.h"

class TAnimation;
class TBinGroupList;
struct TColorUsage;
class TEditManagerSession;
class TEditSelection;
class TEditorView;
class TGuiWidget;
class TLDLineBase;
class TLuaEnv;
class TMacro;
class TPartBinGroup;
class TPartBinItem;
class TPartBinWindow;
class TScriptMetaLine;
class TWorkPart;
class TSourceWindow;

// Kinds 31 to 37.
struct TSelectionNotice {
    TEditSelection* selection = nullptr;
    TString text;
    int code = 1;
};
using TSelectionNotification = TPayloadNotification<TNotifyMessage::selection, TSelectionNotice>;

// Kinds 38 and 39. The poster names the session that owns the selection.
struct TSelectionChangeNotice {
    TEditSelection* selection = nullptr;
    int reason = 0;
    TLDLineBase* item = nullptr;  // the line concerned
    TEditManagerSession* owner = nullptr;
};
class TSelectionChangeNotification
    : public TPayloadNotification<TNotifyMessage::selectionChange, TSelectionChangeNotice> {
public:
    using TPayloadNotification::TPayloadNotification;
    TEditManagerSession* getSession() const { return payload().owner; }
};

// Operation codes of the bin notifications.
enum TBinOperation : int { boNone = 0, boCleared = 1, boAdded = 2, boRemoved = 3 };

// Kinds 41 to 44.
struct TColorBinNotice {
    int operation = boNone;
    TColorUsage* record = nullptr;   // kind 41: the added record; kind 42: the stamped one
    int colorCode = 16;              // the removed colour
    TBinGroupList* group = nullptr;  // kind 43
};
using TColorBinNotification = TPayloadNotification<TNotifyMessage::colorBin, TColorBinNotice>;

// Kinds 45 to 49.
struct TPartBinNotice {
    int operation = boNone;
    TPartBinItem* entry = nullptr;   // the added entry
    TLDSubFile* subFile = nullptr;   // the removed part
    TPartBinGroup* group = nullptr;
};
using TPartBinNotification = TPayloadNotification<TNotifyMessage::partBin, TPartBinNotice>;

// Kind 50.
struct TPartBinWindowNotice {
    TPartBinWindow* window = nullptr;
};
using TPartBinWindowNotification = TPayloadNotification<TNotifyMessage::partBinWindow, TPartBinWindowNotice>;

// Kind 51.
struct TPartBinGroupNotice {
    TPartBinGroup* group = nullptr;
};
using TPartBinGroupNotification = TPayloadNotification<TNotifyMessage::partBinGroup, TPartBinGroupNotice>;

// Kinds 13 to 15: the window left and the window entered (13), or the window under the mouse.
struct TGuiInputNotice {
    TGuiWidget* first = nullptr;
    TGuiWidget* second = nullptr;
};
using TGuiInputNotification = TPayloadNotification<TNotifyMessage::guiInput, TGuiInputNotice>;

// Kind 57: which editing option changed.
struct TEditOptionNotice {
    int option = 0;
};
using TEditOptionNotification = TPayloadNotification<TNotifyMessage::editOption, TEditOptionNotice>;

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
struct TSessionNotice {
    static constexpr int valueCount = 9;
    TEditManagerSession* session = nullptr;
    TEditManagerSession* other = nullptr;  // the previous or next current session
    int values[valueCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int infoState = 12;
    bool flag = false;
};
class TSessionNotification : public TPayloadNotification<TNotifyMessage::session, TSessionNotice> {
public:
    using TPayloadNotification::TPayloadNotification;
    // Clears references to sessions that were closed meanwhile; always delivered.
    bool isValid() override;
};

// Kinds 77 to 85.
struct TViewNotice {
    TEditorView* view = nullptr;
};
using TViewNotification = TPayloadNotification<TNotifyMessage::view, TViewNotice>;

// What a change notification asks of its change group; the editing layer's change list
// implements it.
class TChangeGroupBase {
public:
    virtual ~TChangeGroupBase() = default;
    virtual TEditManagerSession* changeSession() const = 0;
    virtual bool refersTo(const TLDLineBase* line) const = 0;
    virtual bool refersTo(const TLDSubFile* subFile) const = 0;
};

// Kinds 86 to 108: a change group was applied or redone (forward) or undone.
struct TChangeNotice {
    TChangeGroupBase* group = nullptr;
    bool forward = true;
};
class TChangeNotification : public TPayloadNotification<TNotifyMessage::change, TChangeNotice> {
public:
    using TPayloadNotification::TPayloadNotification;
    TEditManagerSession* getSession() const { return group() ? group()->changeSession() : nullptr; }
    bool refersTo(const TLDLineBase* line) const { return group() && group()->refersTo(line); }
    bool refersTo(const TLDSubFile* subFile) const { return group() && group()->refersTo(subFile); }

private:
    TChangeGroupBase* group() const { return payload().group; }
};

// Kinds 52 to 55: the working or used part and colour, or the inserted line.
struct TWorkPartNotice {
    TWorkPart* part = nullptr;
    int colorCode = -1;            // -1: none
    TLDLineBase* object = nullptr;  // the inserted line
    bool flag = false;             // kind 52
};
using TWorkPartNotification = TPayloadNotification<TNotifyMessage::workPart, TWorkPartNotice>;

// Kinds 111 to 118.
struct TScriptNotice {
    TScriptMetaLine* metaLine = nullptr;  // kind 111
    TLuaEnv* env = nullptr;
    bool sourceWasEmpty = false;          // kind 111: the line's source before the change
};
using TScriptNotification = TPayloadNotification<TNotifyMessage::script, TScriptNotice>;

// Kinds 119 to 128: the animation, and the previously current one (kind 121) or a code (the
// play mode for kind 123, 1 for kind 128).
struct TAnimationNotice {
    TAnimation* animation = nullptr;
    TAnimation* previous = nullptr;
    int code = 0;
};
using TAnimationNotification = TPayloadNotification<TNotifyMessage::animation, TAnimationNotice>;

// Kinds 109 and 110.
struct TSrcWinSwitchNotice {
    TSourceWindow* oldWindow = nullptr;
    TSourceWindow* newWindow = nullptr;
    int code = 6;
};
using TSrcWinSwitchNotification = TPayloadNotification<TNotifyMessage::srcWinSwitch, TSrcWinSwitchNotice>;

// Kind 29: the owner whose hot-tracking option changed.
enum THotTrackingOwner : int {
    htColorBin = 0,
    htPartBin = 1,
    htEditManager = 2,
    htEnvManager = 3,
    htMenuBar = 4,
    htRenderer = 5
};
struct THotTrackingNotice {
    int owner = htColorBin;
};
using THotTrackingNotification = TPayloadNotification<TNotifyMessage::hotTracking, THotTrackingNotice>;

// Kind 30.
struct TOptionToggleNotice {
    int option = 0;
};
using TOptionToggleNotification = TPayloadNotification<TNotifyMessage::optionToggle, TOptionToggleNotice>;

// Kinds 9 to 12: 4 for kinds 9 to 11; for kind 12 the option that changed.
enum TEnvOptionCode : int {
    eoAbsFileNameInTitle = 0,
    eoLockDocking = 1,
    eoEditAreaZoomed = 2,
    eoHideMainTitleBar = 3,
    eoNone = 4
};
struct TEnvNotice {
    int code = eoNone;
};
using TEnvNotification = TPayloadNotification<TNotifyMessage::env, TEnvNotice>;

// Kinds 129 and 130.
struct TMacroNotice {
    TMacro* macro = nullptr;
};
using TMacroNotification = TPayloadNotification<TNotifyMessage::macro, TMacroNotice>;
