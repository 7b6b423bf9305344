// The notifications the macro manager posts (the script and animation payloads are in
// app/TAppNotification.h, beside the shell's posters of kinds 111 and 122). A subscriber reads a
// payload through notificationCast (foundation/TAppNotification.h). Header only.
//
// Payload pointers are never owned.
#pragma once

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"

class TMacro;

// Kinds 129 and 130.
struct TMacroNotice {
    TMacro* macro = nullptr;
};
using TMacroNotification = TPayloadNotification<TNotifyMessage::macro, TMacroNotice>;
