// Installs the meta line property dialogs at start-up: each line kind's dialog registered under
// the runner name the line asks for; the inventories fill the category dialog's list and the
// header dialog's suggestions.
#pragma once

#include <functional>

class TAppLifecycle;
class TLDInventories;
class wxWindow;

struct TMetaDialogLinks {
    std::function<wxWindow*()> mainWindow;
    // The inventories whose categories and keywords the category and header dialogs offer.
    std::function<TLDInventories*()> inventories;
};

void installMetaDialogs(TAppLifecycle& life, const TMetaDialogLinks& links);
