/*
 * Reloads the template colours on request while the manager lives.
 */
#include "gui/TGuiTemplateReaction.h"

#include "gui/TGuiTemplateManager.h"

TGuiTemplateReaction::TGuiTemplateReaction(TGuiTemplateManager& manager, std::weak_ptr<void> alive,
                                           const TString& path)
    : TFileChangeReaction(path), manager_(manager), alive_(std::move(alive)) {}

// The token is tested first because manager_ dangles once it expires.
bool TGuiTemplateReaction::execute(TLogSink*) { return !alive_.expired() && manager_.reloadColors(); }
