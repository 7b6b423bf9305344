/*
 * Sets aside a describing meta whose end group is unknown, with a warning; known groups pass
 * unchanged.
 */
#include "ldraw/meta/TGenContentMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TGenKeywords.h"

void TGenContentMetaLine::refuseUnknownGroup(int group, TLogSink* log) {
    if (group != gegUnknown)
        return;
    logIf(log, logLevelWarning, "%s", "Group unknown or not supported, meta will be ignored.");
    textState = tsUnsupported;
}
