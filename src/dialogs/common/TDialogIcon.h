// The application icon that every dialog and the main window put on themselves.
#pragma once

#include "foundation/TString.h"

class wxIcon;
class wxDialog;
class wxTopLevelWindow;

// With a path the image file is loaded (any picture type the toolkit reads); without one the
// icon file the environment names. False, icon untouched, when there is none to load.
bool loadAppIcon(wxIcon& icon, const TString& path);

// An empty name means the program's own icon; a dialog keeps its icon when none can be loaded.
void setDialogIcon(wxDialog* dialog, const TString& name);
void setFrameIcon(wxTopLevelWindow* window, const TString& name);
