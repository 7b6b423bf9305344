// The library manager's notification link, delivered through the global hub (kinds 24, 25
// and 27).
#pragma once

#include "ldraw/library/TLDManagerLinks.h"

class TLDHubPoster : public TLDNotifyPoster {
public:
    void post(TLDFileNotification& msg) override;
};
