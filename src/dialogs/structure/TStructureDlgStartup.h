// Installs the structure dialogs at start-up: the mirror, move-to-submodel, detach and file
// clean-up runners of the restructuring commands and the group properties dialog.
#pragma once

#include <functional>

#include "dialogs/common/TDialogLinks.h"
#include <memory>

class TAppLifecycle;
class TCommonDialogs;
class TLDrawManager;
struct TLibraryDialogRunners;
class wxWindow;

void installStructureDialogs(TAppLifecycle& life, const TDialogLinks& links);
// The window manager's question and choice dialogs with the copy and paste options dialog.
std::unique_ptr<TCommonDialogs> makeStructureCommonDialogs(std::function<wxWindow*()> mainWindow);
// The library's copy and paste defaults: the remembered answers with every question shown.
void addCopyPasteDefaultsRunner(TLibraryDialogRunners& runners, std::function<wxWindow*()> mainWindow,
                                std::function<TLDrawManager*()> library);
