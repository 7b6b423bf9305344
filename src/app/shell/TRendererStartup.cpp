/*
 * Hands the lifecycle two lambdas under amGLRenderer, one that builds the renderer with its
 * helpers and one that takes them down. Both capture by reference, so render, fonts and windows
 * must outlive the registration. The helpers are owned by render, while the renderer, the settings
 * and the global slot get raw pointers, which is what dictates the order of teardown.
 */
#include "app/shell/TRendererStartup.h"

#include "app/TAppEnv.h"
#include "app/TAppLifecycle.h"
#include "app/shell/TFontStartup.h"
#include "app/shell/TGlobalSlots.h"
#include "app/shell/TRendererLinks.h"
#include "render/font/TFontManager.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGlyphDraw.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TSubFileMeasure.h"

namespace {

TSubFileMeasure partMeasure;  // the bounds of meshes and placeholders for the document

}  // namespace

TRendererParts::TRendererParts() = default;
// Defaulted here, where the owned classes are complete, as unique_ptr needs for deleting them.
TRendererParts::~TRendererParts() = default;

void installRenderer(TAppLifecycle& life, TRendererParts& render, TFontParts& fonts, TRenderWindowHost& windows) {
    life.setManager(
        amGLRenderer,
        [&render, &fonts, &windows] {
            render.renderer = std::make_unique<TGLRenderer>();
            globalslots::renderer(render.renderer.get());
            render.renderer->setConfigFolder(appEnv()->folders().cfgDir);
            globalslots::resourcesFolder(appEnv()->folders().resourcesDir);
            render.poster = std::make_unique<TRendererHubPoster>();
            // Dereferences the font manager, which must therefore exist before this runs.
            render.fontLink = std::make_unique<TFontGLLink>(*fonts.manager);
            TGLRendererLinks links;
            links.windows = &windows;
            links.hub = render.poster.get();
            links.fonts = render.fontLink.get();
            render.hotTrack = std::make_unique<TRendererHotTrackOptions>();
            links.hotTrack = render.hotTrack.get();
            render.renderer->setLinks(links);
            render.party = std::make_unique<TRendererSettingsParty>(*render.renderer);
            appEnv()->setSettingsParty(ssRenderer, render.party.get());
            render.client = std::make_unique<TRendererHubClient>(*render.renderer);
            ldservices::setPartMeasure(&partMeasure);
        },
        [&render] {
            ldservices::setPartMeasure(nullptr);
            // The client and the party hold references to the renderer, so both go before it.
            render.client.reset();
            if (TAppEnv* env = appEnv())
                env->setSettingsParty(ssRenderer, nullptr);
            render.party.reset();
            // Cleared first, so the slot does not point at a deleted renderer.
            globalslots::renderer(nullptr);
            render.renderer.reset();
            render.fontLink.reset();  // before the font manager
            render.poster.reset();
            render.hotTrack.reset();
        });
}
