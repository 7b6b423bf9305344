// The renderer in its slot of the start-up: its configuration and resources folders, its links
// to the windows, the hub and the fonts, and its share of "main.cfg".
#pragma once

#include <memory>

class TAppLifecycle;
class TFontGLLink;
class TGLRenderer;
class TRenderWindowHost;
class TRendererHubClient;
class TRendererHubPoster;
class TRendererHotTrackOptions;
class TRendererSettingsParty;
struct TFontParts;

struct TRendererParts {
    TRendererParts();
    ~TRendererParts();

    std::unique_ptr<TGLRenderer> renderer;
    std::unique_ptr<TFontGLLink> fontLink;
    std::unique_ptr<TRendererHubPoster> poster;
    std::unique_ptr<TRendererHotTrackOptions> hotTrack;
    std::unique_ptr<TRendererSettingsParty> party;
    std::unique_ptr<TRendererHubClient> client;
};

// The fonts are installed before: the renderer's font link goes before the font manager.
void installRenderer(TAppLifecycle& life, TRendererParts& render, TFontParts& fonts, TRenderWindowHost& windows);
