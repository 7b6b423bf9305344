// Announces a changed script source of a model (kind 111) through the notification hub, at once.
// GUI thread only.
#pragma once

#include "ldraw/meta/TScriptMetaLine.h"

class TScriptHubNotifier : public TScriptSourceNotifier {
public:
    void scriptSourceChanged(TScriptMetaLine* line, bool wasEmpty) override;
};
