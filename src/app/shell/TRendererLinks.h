// The renderer and the library manager joined to each other and to the hub: what each asks of
// the other, the renderer's notifications posted through the hub, its share of "main.cfg",
// and the kind-27 subscription through which it hears of changed library options.
//
// GUI thread only.
#pragma once

#include "app/TAppEnv.h"
#include "app/TNotifyHub.h"
#include "ldraw/library/TLDManagerLinks.h"
#include "render/gl/TGLRendererLinks.h"

class TGLRenderer;
class TLDrawManager;

// Kind 16 with the setting's code and kind 29 with the owner code.
class TRendererHubPoster : public TRenderNotifyPoster {
public:
    void renderSettingsChanged(int what) override;
    void hotTrackingChanged(int owner) override;
};

// The window kinds' hot-tracking options as the renderer reads them: the source windows' option
// of the window manager; a kind whose owner keeps no option answers its default, on.
class TRendererHotTrackOptions : public TRenderHotTrackOptions {
public:
    bool hotTrackingOption(THotTrackWindows kind) const override;
};

// The library manager as the renderer sees it.
class TRendererLibraryLink : public TRenderLibraryLink {
public:
    explicit TRendererLibraryLink(TLDrawManager& manager) : manager_(manager) {}
    int frameSampleCount() const override;
    void dropUnavailableConLineMethod() override;
    void releaseGL() override;

private:
    TLDrawManager& manager_;
};

// The renderer as the library manager sees it. Render data is built by the installed
// preparer (TRenderPrepLink), so the renderer's own preparation has nothing to do.
class TLibraryRendererLink : public TLDRenderLink {
public:
    explicit TLibraryRendererLink(const TGLRenderer& renderer) : renderer_(renderer) {}
    bool prepData(TLDSubFile*) override { return true; }
    bool conEdgeMethodAvailable(int method) const override;
    // The configured sample count within the driver's limit; 0 without multisampling.
    int msaaSampleCnt() const override;

private:
    const TGLRenderer& renderer_;
};

// The "rendering" group of "main.cfg".
class TRendererSettingsParty : public TSettingsParty {
public:
    explicit TRendererSettingsParty(TGLRenderer& renderer) : renderer_(renderer) {}
    void exchangeSettings(TIniFile& cfg, bool load, bool firstRun) override;

private:
    TGLRenderer& renderer_;
};

// Kind 27: a library option changed (its number in the second code).
class TRendererHubClient : public TNotifyClient {
public:
    explicit TRendererHubClient(TGLRenderer& renderer);
    void onNotify(TAppNotification* msg) override;

private:
    TGLRenderer& renderer_;
};
