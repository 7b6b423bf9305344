// Installs the placement dialogs at start-up: the placement panel every property dialog embeds,
// the editing view's and the editing manager's placement and grid stepping runners, and the
// reference line's property dialog.
#pragma once

#include <functional>

#include "app/TEnvQuestionAdapters.h"
#include "dialogs/common/TDialogLinks.h"

class TAppLifecycle;
class TSelItem;
class wxWindow;

void installPlacementDialogs(TAppLifecycle& life, const TDialogLinks& links);

// The line dialog of a placed line: run goes over the main selection item when that item leads
// to the line, else over an item of the line alone. No line or no session: false.
using TSelItemDlgRunner = bool (*)(wxWindow* parent, const TSelItem& item, TEditManagerSession* session);
TLineDialogRunner selItemLineDialog(std::function<wxWindow*()> mainWindow, TSelItemDlgRunner run);
