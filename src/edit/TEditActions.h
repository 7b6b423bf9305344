// The editing manager's command tables: the file and option commands of the global context, the
// commands on the current edit session, the interaction-mode switches and the stepping presets
// (both in the edit-session context). Each action forwards to one operation of the manager or of
// the current session; those operations show their own messages.
#pragma once

#include <functional>
#include <vector>

#include "app/TActionRow.h"

class TEditManager;
class TEditManagerSession;
class TPendingGenerators;

// The number of rows each command table gives.
inline constexpr int editManActionCount = 31;
inline constexpr int editSesActionCount = 131;
inline constexpr int editSesModeActionCount = 4;
inline constexpr int steppingPresetActionCount = 9;

// The session view options the session commands switch (TEditManagerSession::viewOption).
enum TSesViewOption : int {
    svoDocInfo = 0,
    svoPartInfo,
    svoGrid,
    svoBufExchange,
    svoAniCompass,
    svoAniCtrlAutoHide,
    svoAniCams,
    svoDynPartTransparency,
    svoEditPin,
    svoEditRect,
    svoGridSnapMode,
    svoCount
};

// File, configuration and option commands (ids 60000 + row), for the global context.
std::vector<TActionRow> editManagerRows();
// Commands on the current session (ids 61000 + row); the session is read when they run.
std::vector<TActionRow> editSessionRows();
// Whether the session command of that row exists in this program (others stay disabled).
bool editSessionCommandBuilt(int kind);
// Enter an interaction mode of the current session (ids 62500 + mode).
std::vector<TActionRow> editModeRows();
// Selects a position or rotation stepping preset of the current session (ids 62000 + preset
// + 10 for position); caption and detailed hint follow the presets.
TActionRow steppingRow(int preset, bool isPosition);

// Fills the manager's global and edit-session contexts with the rows above, in kind order.
void addEditActions(TEditManager& manager);

// The reload command: the current file is closed (asking about unsaved changes when ask) and
// opened again from its path. Only for a file that has a path and while nothing loads.
bool canReloadCurrentFile(const TEditManager& manager);
bool reloadCurrentFile(TEditManager& manager, bool ask);

// The animation commands of the editing actions ("edit_animationDefFPS", "editSes_setAniFPS");
// the animation subsystem installs them, unset ones leave their actions disabled.
struct TAnimationCommands {
    std::function<bool()> askDefaultFps;
    // The current animation's frame-rate question when it belongs to the session; else false.
    std::function<bool(TEditManagerSession& session)> askSessionFps;
    // The play mode of the animation manager (0 stopped, 1 paused, 2-4 playing).
    std::function<int()> playMode;
    // Stops playback (the end event runs, the lines and views come back).
    std::function<void()> stopPlayback;
    // The list of the animation whose event runs, where the generators a script flags wait for
    // their regeneration; null when no event runs.
    std::function<TPendingGenerators*()> pendingGenerators;
};
void setAnimationCommands(TAnimationCommands commands);
const TAnimationCommands& animationCommands();
