// The messages that travel through the notification hub. The base and the payload classes of
// the document, the library, the renderer, the edit sessions (edit/TEditNotifications.h), the
// views (view/TViewNotifications.h), the bins (bins/TBinNotifications.h) and the macros
// (script/TScriptNotifications.h) live with those; here are the ones the shell posts, and the
// script and animation payloads, whose kinds 111 (a script line's source) and 122 (the
// animation clock's tick) the shell posts as well. A subscriber reads a payload through notificationCast, which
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
class TEditManagerSession;
class TGuiWidget;
class TLDLineBase;
class TLuaEnv;
class TScriptMetaLine;
class TWorkPart;

// The editing manager's list of open sessions, asked when a queued session notification is
// delivered. With none installed no session is open.
class TOpenSessions {
public:
    virtual ~TOpenSessions() = default;
    virtual bool isOpenSession(const TEditManagerSession* session) const = 0;
};
TOpenSessions* openSessions();
void setOpenSessions(TOpenSessions* sessions);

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
using TAnimNotification = TPayloadNotification<TNotifyMessage::animation, TAnimationNotice>;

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
