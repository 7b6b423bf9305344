// The global commands of the window manager (about, exit, GUI colours, window and rendering
// switches, the log level) and of the library manager (its dialogs, the recent files and the
// LDraw options). The window manager reaches the program window and the renderer only through
// the links below, which the shell fills.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/TActionRow.h"
#include "app/THotKeyGroup.h"

class TActionRegistry;
class TEnvironmentManager;
class TLDrawManager;

// The renderer's switches as the rendering commands see them.
class TEnvRenderControl {
public:
    virtual ~TEnvRenderControl() = default;
    virtual bool allowHotTracking() const = 0;
    virtual void setAllowHotTracking(bool on) = 0;
    virtual bool vboAvailable() const = 0;
    virtual bool useVBO() const = 0;
    // Stores the flag and posts kind 16 without payload.
    virtual void setUseVBO(bool on) = 0;
    // 0 basic, 1 reUseFront, 2 FBO.
    virtual int frameRenderMethod() const = 0;
    // Both frame-buffer capabilities that the FBO method needs.
    virtual bool fboUsable() const = 0;
    virtual bool setFrameRenderMethod(int method) = 0;
    // Multisampled frame buffers with a maximum of at least one sample.
    virtual bool msaaSupported() const = 0;
    virtual int maxSamples() const = 0;
    virtual int msaaSampleCnt() const = 0;
    // 2^exponent, normalised by the renderer; stores a changed count (releasing the frame buffer
    // of the FBO method), posts kind 16 with payload 2 and answers true; false when unchanged.
    virtual bool setMsaaSampleExponent(int exponent) = 0;
};

struct TEnvActionLinks {
    std::function<bool()> aboutDialog;
    std::function<bool()> reloadColors;
    std::function<void()> closeMainWindow;
    TEnvRenderControl* renderer = nullptr;
};

// The commands of the window manager (ids 10000 + kind; there is no kind 1), in kind order.
std::vector<TActionRow> environmentRows(const TEnvActionLinks* links);
// The library manager's 21 commands (ids 20000 + row of ldrawActions).
std::vector<TActionRow> libraryRows(TLDrawManager& manager);

// The MSAA step: the exponent that a step (>= 1 up, else down) from the current sample count
// gives; a count below 2 counts as 1. Exponents wrap between 1 and the top of max.
int nextMsaaExponent(int current, int maxSamples, int step);
// The next frame method from the current one in the step's direction, skipping FBO when it is
// unusable; the current method when no other one is usable.
int nextFrameRenderMethod(int current, int step, bool fboUsable);

// Opens the file with the desktop's application for its type: the launcher program is started
// with the path as its one argument (never through a shell). Only a regular file is handed
// over; false (nothing started) for a folder, a missing file or a launcher that cannot start.
// The path is in the internal form.
bool openWithDefaultApp(const TString& path, const char* launcher = "xdg-open");

// The registered groups of the window manager and the library manager, in their contexts
// and places of the global key chain. Made after the library manager and the window
// manager, deleted before them.
class TEnvActionGroups {
public:
    // manager may be null (no library commands).
    TEnvActionGroups(TActionRegistry& registry, TLDrawManager* manager, const TEnvActionLinks& links);
    ~TEnvActionGroups();
    TEnvActionGroups(const TEnvActionGroups&) = delete;
    TEnvActionGroups& operator=(const TEnvActionGroups&) = delete;

    const std::vector<std::unique_ptr<THotKeyGroup>>& groups() const { return groups_; }

private:
    THotKeyGroup* addGroup(TActionRegistry& registry, int kind);

    TEnvActionLinks links_;
    std::vector<std::unique_ptr<THotKeyGroup>> groups_;
};
