#include "app/TScriptHubNotifier.h"

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"

void TScriptHubNotifier::scriptSourceChanged(TScriptMetaLine* line, bool wasEmpty) {
    TNotifyHub* hub = notifyHub();
    if (!hub)
        return;
    TScriptNotice notice;
    notice.metaLine = line;
    notice.sourceWasEmpty = wasEmpty;
    TScriptNotification msg(nkScriptMetaLine, notice);
    hub->post(msg);
}
