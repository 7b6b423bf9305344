// The reaction to an outside change of the GUI template's "main.gui": one row of the reload
// list, and when it is wanted the colours are read again (the fonts stay until the next start).
//
// GUI thread only.
#pragma once

#include <memory>

#include "ldraw/library/TFileChangeList.h"

class TGuiTemplateManager;

class TGuiTemplateReaction : public TFileChangeReaction {
public:
    // alive: the manager's token; a reaction that outlives its manager does nothing.
    TGuiTemplateReaction(TGuiTemplateManager& manager, std::weak_ptr<void> alive, const TString& path);
    // Reloads the colours; true when "main.gui" could be read.
    bool execute(TLogSink* log) override;

private:
    TGuiTemplateManager& manager_;
    std::weak_ptr<void> alive_;
};
