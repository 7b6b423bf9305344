// What the panels over the editing area read of the current edit session and the window
// manager, as plain values. The editing manager's source is the program's; tests give fakes.
#pragma once

#include "foundation/TString.h"

struct TPanelSessionInfo {
    bool current = false;         // a session is current
    bool hasSubFile = false;
    bool contentLoading = false;  // still loading or being prepared for rendering
    bool partLevel = false;
    // 1 and 1 without a subfile or while the content loads.
    int curStep = 1;
    int stepCount = 1;
    TString toolHint;  // the session's tool-mode hint
};

class TPanelSessionSource {
public:
    virtual ~TPanelSessionSource() = default;
    // The current session's state; a session whose current step is not set yet takes its last.
    virtual TPanelSessionInfo currentSession() = 0;
    // The window manager's hint text (empty when none).
    virtual TString envHint() const = 0;
};

// The global editing manager's current session and the global window manager's hint.
TPanelSessionSource& editManagerPanelSource();

class TLDSubFile;
// Whether a session's subfile is still loading or being prepared for rendering.
bool subFileContentLoading(const TLDSubFile& subFile);
