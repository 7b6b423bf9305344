/*
 * Passes each message to the global hub, dropping it without one.
 */
#include "app/TLDHubPoster.h"

#include "app/TNotifyHub.h"

void TLDHubPoster::post(TLDFileNotification& msg) {
    if (TNotifyHub* hub = notifyHub())
        hub->post(msg);
}
