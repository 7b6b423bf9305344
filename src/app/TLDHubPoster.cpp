#include "app/TLDHubPoster.h"

#include "app/TNotifyHub.h"

void TLDHubPoster::post(const TLDManagerNotice& notice) {
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    TLDFileNotification msg(notice.kind, nullptr, nullptr);
    msg.files = notice.files;
    if (notice.kind == mnOptionChanged)
        msg.secondCode = notice.option;  // first code stays 9
    hub->post(msg);
}
