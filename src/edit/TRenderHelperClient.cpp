/*
 * Turns hub messages into plain values for a view's render lists: the constructor subscribes, then
 * each message is unpacked by payload type and the helper's answer decides whether the owner is
 * invalidated.
 */
#include "edit/TRenderHelperClient.h"

#include "app/TAppNotification.h"
#include "edit/TEditNotifications.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"

TRenderHelperClient::TRenderHelperClient(TLDSubFileRenderHelper& helper, InvalidateOwner invalidateOwner,
                                         CurrentStep currentStep)
    : helper_(helper), invalidateOwner_(std::move(invalidateOwner)), currentStep_(std::move(currentStep)) {
    // The kinds are read once, at construction.
    for (TNotifyKind kind : helper_.subscribedKinds())
        subscribe(kind);
}

void TRenderHelperClient::onNotify(TAppNotification* msg) {
    const int kind = msg->kind();
    int value = 0;
    const TLDSubFile* subFile = nullptr;
    bool ownSession = false;
    int step = helper_.stepLimit();
    if (auto* file = notificationCast<TLDFileNotification>(msg)) {
        subFile = file->payload().subFile;
    } else if (auto* option = notificationCast<TEditOptionNotification>(msg)) {
        value = option->payload().option;
    } else if (auto* selection = notificationCast<TSelectionChangeNotification>(msg)) {
        value = selection->payload().reason;
        const TLDSubFile* own = helper_.subFile();
        // Without the null test, two missing sessions would compare equal and count as a match.
        ownSession = own && own->session() && own->session() == selection->getSession();
    }
    // For other kinds the helper gets its own current limit back.
    if (kind == nkCurStep && currentStep_)
        step = currentStep_(helper_.subFile());
    // The helper comes first in the condition, so it sees the message even without an invalidate
    // callback.
    if (helper_.onNotify(kind, value, subFile, step, ownSession) && invalidateOwner_)
        invalidateOwner_();
}
