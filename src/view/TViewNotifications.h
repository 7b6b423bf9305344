// The notifications the editing views post.
//
// Payload pointers are never owned.
#pragma once

#include "foundation/TAppNotification.h"

class TEditorView;

// Kinds 77 to 85.
struct TViewNotice {
    TEditorView* view = nullptr;
};
using TViewNotification = TPayloadNotification<TNotifyMessage::view, TViewNotice>;
