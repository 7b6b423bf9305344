// The notifications the edit sessions, their selections and change groups, and the editing
// manager's active source window post. A
// subscriber reads a payload through notificationCast (foundation/TAppNotification.h). Header
// only: the layers below edit react to these kinds too.
//
// Payload pointers are never owned.
#pragma once

#include "app/TAppNotification.h"
#include "foundation/TString.h"

class TChangeList;
class TEditManagerSession;
class TEditSelection;
class TLDLineBase;
class TLDSubFile;
class TSourceWindow;

// Kinds 31 to 37.
struct TSelectionNotice {
    TEditSelection* selection = nullptr;
    TString text;
    int code = 1;
    // Kinds 32 and 33: the change group the other sets record what they do in reply into, or null.
    TChangeList* change = nullptr;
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

// Kinds 58 to 76.
struct TSessionNotice {
    static constexpr int valueCount = 9;
    TEditManagerSession* session = nullptr;
    TEditManagerSession* other = nullptr;  // the previous or next current session
    // Of a closed-session notice (kind 62, which carries the new current session first): the
    // session that closed.
    TEditManagerSession* closedSession() const { return other ? other : session; }
    int values[valueCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int infoState = 12;
    bool flag = false;
};
class TSessionNotification : public TPayloadNotification<TNotifyMessage::session, TSessionNotice> {
public:
    using TPayloadNotification::TPayloadNotification;
    // Clears references to sessions that were closed meanwhile; always delivered.
    bool isValid() override {
        const TOpenSessions* open = openSessions();
        TSessionNotice& p = payload();
        if (p.session && !(open && open->isOpenSession(p.session)))
            p.session = nullptr;
        if (p.other && !(open && open->isOpenSession(p.other)))
            p.other = nullptr;
        return true;
    }
};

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

// Kinds 109 (the editing manager: the active source window changed) and 110 (a source window).
struct TSrcWinSwitchNotice {
    TSourceWindow* oldWindow = nullptr;
    TSourceWindow* newWindow = nullptr;
    int code = 6;
};
using TSrcWinSwitchNotification = TPayloadNotification<TNotifyMessage::srcWinSwitch, TSrcWinSwitchNotice>;
