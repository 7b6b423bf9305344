// Installs the path and spring property dialogs at start-up: each runner under the name the
// metas ask for, and the "Path" and "Spring" pages the generators offer the header dialog.
#pragma once

#include <functional>

#include "dialogs/common/TDialogLinks.h"

class TAppLifecycle;
class TEnvDocUi;
class wxWindow;

void installGeneratedDialogs(TAppLifecycle& life, const TDialogLinks& links);
// The runners under the names the metas ask for.
void registerGeneratedDialogs(TEnvDocUi& docUi, std::function<wxWindow*()> mainWindow);
// The page makers alone (tests of the header dialog's pages).
void installGeneratorPages();
void removeGeneratorPages();
