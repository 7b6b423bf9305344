#include "gui/TGuiTemplateReaction.h"

#include "gui/TGuiTemplateManager.h"

TGuiTemplateReaction::TGuiTemplateReaction(TGuiTemplateManager& manager, const TString& path)
    : TFileChangeReaction(path), manager_(manager) {}

bool TGuiTemplateReaction::execute(TLogSink*) { return manager_.reloadColors(); }
