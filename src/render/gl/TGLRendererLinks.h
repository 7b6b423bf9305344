// What the renderer asks of the subsystems above it: the window manager that draws the GUI,
// the notification hub, the library manager, the font manager and the animation player. Each
// is a small interface the upper layer implements and installs (TGLRenderer::setLinks); tests
// fake them. With a link absent the renderer does without.
#pragma once

#include "foundation/TString.h"

// The window manager of the OpenGL-drawn GUI.
class TRenderWindowHost {
public:
    virtual ~TRenderWindowHost() = default;
    // Draws every window (method 0) or those whose redraw is pending (methods 1 and 2).
    virtual void drawWindows() = 0;
    // Flags a window for redraw; -1 flags all.
    virtual void requestRedraw(int window) = 0;
    // A message box with the default caption; never called while a frame is painted.
    virtual void showMessage(const TString& text) = 0;
    // Every window drops its display lists.
    virtual void resetAllDisplayLists() = 0;
};

// Notifications the renderer posts, delivered before the call returns.
class TRenderNotifyPoster {
public:
    virtual ~TRenderNotifyPoster() = default;
    // Kind 16 with its code: 0 buffer-object use, 1 frame render method, 2 sample count.
    virtual void renderSettingsChanged(int what) = 0;
    // Kind 29 with the owner code (5: the renderer).
    virtual void hotTrackingChanged(int owner) = 0;
};

// The library manager.
class TRenderLibraryLink {
public:
    virtual ~TRenderLibraryLink() = default;
    // The sample count of the configured anti-aliasing mode (0: no multisampling).
    virtual int frameSampleCount() const = 0;
    // Falls back to conditional-line method 0 when the renderer lacks the configured one.
    virtual void dropUnavailableConLineMethod() = 0;
    // Releases the OpenGL data of every loaded file.
    virtual void releaseGL() = 0;
};

// The font manager.
class TRenderFontLink {
public:
    virtual ~TRenderFontLink() = default;
    virtual void dropGlyphTextures() = 0;
};

// The animation player.
class TRenderAnimationLink {
public:
    virtual ~TRenderAnimationLink() = default;
    virtual bool isPlaying() const = 0;
    virtual void checkPlaybackSpeed() = 0;
};

class TImageData;

// The resource manager's images of the GUI.
class TRenderImageSource {
public:
    virtual ~TRenderImageSource() = default;
    // The named image, loaded once and cached; null when there is none.
    virtual const TImageData* loadImage(const TString& name, bool flag) = 0;
    // A cached plain image of that size; key receives its cache key.
    virtual const TImageData* getBlankImage(int width, int height, bool alpha, int value, TString& key) = 0;
};

// Window kinds with a hot-tracking option of their own.
enum class THotTrackWindows : int { menus, editors, partBin, colorBin, sourceWindows };

// The hot-tracking options of the window kinds, each kept by its owner (the menu-bar manager,
// the editing manager, the bins, the source windows).
class TRenderHotTrackOptions {
public:
    virtual ~TRenderHotTrackOptions() = default;
    virtual bool hotTrackingOption(THotTrackWindows kind) const = 0;
};

struct TGLRendererLinks {
    TRenderWindowHost* windows = nullptr;
    TRenderNotifyPoster* hub = nullptr;
    TRenderLibraryLink* library = nullptr;
    TRenderFontLink* fonts = nullptr;
    TRenderAnimationLink* animation = nullptr;
    TRenderImageSource* images = nullptr;
    TRenderHotTrackOptions* hotTrack = nullptr;
};
