// The renderer's notification: one of its rendering settings changed.
#pragma once

#include "foundation/TAppNotification.h"

class TGLRenderer;

// Which setting changed.
enum TRenderSettingCode : int {
    rsNone = -1,          // the renderer itself is named instead
    rsBufferObjects = 0,  // the buffer-object setting
    rsFrameMethod = 1,    // the frame render method
    rsSampleCount = 2     // the multisampling sample count
};

// Kind 16: the setting's code, or the renderer concerned.
struct TRenderNotice {
    int code = rsNone;
    const TGLRenderer* renderer = nullptr;
};
using TRenderNotification = TPayloadNotification<TNotifyMessage::render, TRenderNotice>;
