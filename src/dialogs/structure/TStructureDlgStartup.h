// Installs the structure dialogs at start-up: the mirror, move-to-submodel, detach and file
// clean-up runners of the restructuring commands and the group properties dialog.
#pragma once

#include <functional>

class TAppLifecycle;
class wxWindow;

void installStructureDialogs(TAppLifecycle& life, std::function<wxWindow*()> mainWindow);
