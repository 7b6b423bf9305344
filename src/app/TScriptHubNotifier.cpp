/*
 * Wraps a script source change in a notice and posts it; without a global hub the change goes
 * unannounced.
 */
#include "app/TScriptHubNotifier.h"

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "foundation/TNotifyKinds.h"

void TScriptHubNotifier::scriptSourceChanged(TScriptMetaLine* line, bool wasEmpty) {
    TScriptNotice notice;
    notice.metaLine = line;
    notice.sourceWasEmpty = wasEmpty;
    postOnHub<TScriptNotification>(nkScriptMetaLine, notice);
}
