// A view's render lists (TLDSubFileRenderHelper) subscribed to the hub: the kinds the lists
// want are handed to their onNotify with the message's value, subfile and session read from
// its payload; when the lists say so, the owner is invalidated.
//
// GUI thread only.
#pragma once

#include <functional>

#include "app/TNotifyHub.h"

class TLDSubFile;
class TLDSubFileRenderHelper;

class TRenderHelperClient : public TNotifyClient {
public:
    // Invalidates the widget that shows the lists.
    using InvalidateOwner = std::function<void()>;
    // The current step of the session that edits the subfile; without it the step stays.
    using CurrentStep = std::function<int(const TLDSubFile* subFile)>;

    // Subscribes the kinds the helper asks for (its flags decide them).
    TRenderHelperClient(TLDSubFileRenderHelper& helper, InvalidateOwner invalidateOwner,
                        CurrentStep currentStep = CurrentStep());
    void onNotify(TAppNotification* msg) override;

private:
    TLDSubFileRenderHelper& helper_;
    InvalidateOwner invalidateOwner_;
    CurrentStep currentStep_;
};
