// The reaction to an outside change of the GUI template's "main.gui": one row of the reload
// list, and when it is wanted the colours are read again (the fonts stay until the next start).
//
// GUI thread only.
#pragma once

#include "ldraw/library/TFileChangeList.h"

class TGuiTemplateManager;

class TGuiTemplateReaction : public TFileChangeReaction {
public:
    TGuiTemplateReaction(TGuiTemplateManager& manager, const TString& path);
    // Reloads the colours; true when "main.gui" could be read.
    bool execute(TLogSink* log) override;

private:
    TGuiTemplateManager& manager_;
};
