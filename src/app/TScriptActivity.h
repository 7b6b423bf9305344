// Whether a script or an animation runs right now: the file monitor waits while one does. The
// scripting subsystem installs the probe; without one nothing runs.
#pragma once

#include <functional>

void setScriptActivityProbe(std::function<bool()> probe);
bool scriptsOrAnimationsRunning();
