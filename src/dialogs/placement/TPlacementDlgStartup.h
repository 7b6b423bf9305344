// Installs the placement dialogs at start-up: the placement panel every property dialog embeds,
// the editing view's and the editing manager's placement and grid stepping runners, and the
// reference line's property dialog.
#pragma once

#include <functional>

#include "dialogs/common/TDialogLinks.h"

class TAppLifecycle;
class wxWindow;

void installPlacementDialogs(TAppLifecycle& life, const TDialogLinks& links);
