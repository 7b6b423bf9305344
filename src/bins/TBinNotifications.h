// The notifications the colour bin and the part bin post. A subscriber reads a payload through
// notificationCast (foundation/TAppNotification.h). Header only.
//
// Payload pointers are never owned.
#pragma once

#include "app/TAppNotification.h"

class TBinGroupList;
struct TColorUsage;
class TLDSubFile;
class TPartBinGroup;
struct TPartBinListEntry;
class TPartBinWindow;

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
    TPartBinListEntry* entry = nullptr;  // the added or renewed list entry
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
