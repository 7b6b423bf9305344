// Installs the meta line property dialogs at start-up: each line kind's dialog registered under
// the runner name the line asks for; categories fills the category dialog's list.
#pragma once

#include <functional>

class TAppLifecycle;
class TStringList;
class wxWindow;

void installMetaDialogs(TAppLifecycle& life, std::function<wxWindow*()> mainWindow,
                        std::function<void(TStringList&)> categories);
