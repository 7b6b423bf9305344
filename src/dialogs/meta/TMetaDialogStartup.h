// Installs the meta line property dialogs at start-up: each line kind's dialog registered under
// the runner name the line asks for.
#pragma once

#include <functional>

class TAppLifecycle;
class wxWindow;

void installMetaDialogs(TAppLifecycle& life, std::function<wxWindow*()> mainWindow);
