/*
 * Thin adapters that turn a call from the renderer, the library manager or the settings exchange
 * into a call on the other side or a post on the hub. They keep no results: sample counts and
 * method checks are worked out anew from the current settings and caps. A changed library option
 * comes back in through onNotify.
 */
#include "app/shell/TRendererLinks.h"

#include "app/TEnvironmentManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/gl/TGLRenderer.h"

void TRendererHubPoster::renderSettingsChanged(int what) {
    postOnHub<TRenderNotification>(nkRenderSettings, TRenderNotice{what, nullptr});
}

bool TRendererHotTrackOptions::hotTrackingOption(THotTrackWindows kind) const {
    if (kind == THotTrackWindows::sourceWindows) {
        // Without an environment manager the option counts as on, so the renderer can ask at any
        // time.
        const TEnvironmentManager* env = environmentManager();
        return !env || env->srcWinHotTracking();
    }
    return true;
}

void TRendererHubPoster::hotTrackingChanged(int owner) {
    postOnHub<THotTrackingNotification>(nkHotTracking, THotTrackingNotice{owner});
}

int TRendererLibraryLink::frameSampleCount() const { return manager_.getMsaaSampleCnt(manager_.settings().aaKind); }

void TRendererLibraryLink::dropUnavailableConLineMethod() { manager_.validateConEdgesMethod(); }

void TRendererLibraryLink::releaseGL() { manager_.releaseGLData(); }

bool TLibraryRendererLink::conEdgeMethodAvailable(int method) const {
    return renderer_.caps().platformReady && renderer_.conLineMethodAvailable(method);
}

int TLibraryRendererLink::msaaSampleCnt() const {
    // Leaves early so that normalisedSampleCount gets a positive limit; a maxSamples of 0 gives 0
    // whatever is configured.
    if (!renderer_.caps().platformReady || !renderer_.caps().fboSupported || renderer_.caps().maxSamples <= 0)
        return 0;
    return normalisedSampleCount(renderer_.settings().msaaSampleCnt, renderer_.caps().maxSamples);
}

void TRendererSettingsParty::exchangeSettings(TIniFile& cfg, bool load, bool firstRun) {
    (void)firstRun;
    renderer_.configIO(cfg, load);
}

TRendererHubClient::TRendererHubClient(TGLRenderer& renderer) : renderer_(renderer) { subscribe(nkLDrawOption); }

void TRendererHubClient::onNotify(TAppNotification* msg) {
    // The payload type alone does not decide; the kind must match too.
    if (auto* option = notificationCast<TLDFileNotification>(msg); option && msg->kind() == nkLDrawOption)
        renderer_.libraryOptionChanged(option->payload().secondCode);
}
