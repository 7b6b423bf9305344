// The dialogs of this layer as the start-up installs them: runners that the window manager, the
// library, the editing manager and the menu-bar manager call. Each opens its dialog over the
// window the parent function gives at that moment (null: none) and, where the caller does not
// bracket it already, inside the window manager's modal bracket.
#pragma once

#include <functional>

#include "app/TEnvQuestionAdapters.h"
#include "dialogs/common/THotkeyDlg.h"
#include "dialogs/common/TMissingFilesDlg.h"

class wxWindow;
class TCommonDialogs;
class TLDrawManager;
class TMenuBarCfgSource;

using TDialogParent = std::function<wxWindow*()>;

// The question and choice dialogs of the window manager.
std::unique_ptr<TCommonDialogs> makeCommonDialogs(TDialogParent parent);

// The library's settings dialogs: the search paths, the "LDConfig" files and the template
// locations (their first pick starts at the library root, else at appDir); the structure
// dialogs add the copy and paste defaults.
TLibraryDialogRunners libraryDialogRunners(TDialogParent parent, std::function<TLDrawManager*()> library,
                                           std::function<TString()> appDir);

// The missing files overview of the editing manager; hasSession tells whether a subfile has an
// edit session the user may switch to.
std::function<bool(const TMissingDependencyList&, TLDSubFile*&, TLDSubFile*&)> missingFilesRunner(
    TDialogParent parent, std::function<bool(TLDSubFile*)> hasSession);

// The hot-key dialog over the window manager's registry; the main hot-key file in the
// configuration folder takes every change. sampler turns a toolkit key into a hot-key code;
// refreshMenus runs after an accepted change.
std::function<bool()> hotKeyDialogRunner(TDialogParent parent, THotkeyDlg::TKeySampler sampler,
                                         std::function<void()> refreshMenus);

// The menu-bar configuration dialog over what source gives (null: the dialog does not open).
std::function<bool()> menuBarCfgDialogRunner(TDialogParent parent, std::function<TMenuBarCfgSource*()> source);
