// The model painter: a model's render lists drawn with a camera, the one place that loads a
// view's matrices and head light for them. Editing views paint with it; bin thumbnails and
// picture export draw the same way.
//
//   TModelPainter painter(renderer);          // per context; releaseGL before it goes
//   TViewMatrices view{projection, modelView};
//   painter.paint(lists, view, passOptionsFrom(settings, true, renderer));
//   loadWorldMatrix(view);                    // then overlays in world coordinates
#pragma once

#include "foundation/TMatrix.h"
#include "render/TSceneLight.h"
#include "render/gl/TRenderListPainter.h"

class TGLRenderer;
class TLDSubFileRenderHelper;

struct TViewMatrices {
    TMatrix projection;                            // eye to clip space
    TMatrix modelView;                             // world to eye space
    float light[4] = {0.5f, 0.5f, 1.0f, 0.0f};     // the head light's direction, in eye space
};

// Loads the projection, an identity model view and the lights: the head light (fixed to the
// eye), or the renderer's scene lights (TGLRenderer::setSceneLights) carried by the view's
// model view, as OpenGL lights 0, 1, ... up to the driver's count (light 0 off when none could
// be set); turns the depth test on. clearDepth first empties the depth
// buffer (an overlay's own depth).
void loadProjection(TGLRenderer& renderer, const TViewMatrices& view, bool clearDepth = false);
// Light n as the scene light, its position (and target) carried by m into eye space; false,
// touching nothing, for a disabled light. The model view must be the identity.
bool setupGLLight(int n, const TSceneLight& light, const TMatrix& m);
// Light 0 as the head light's source (white, faint ambient, no spot).
void setDefaultLight();
// Loads the view's model view: what is drawn next is in world coordinates.
void loadWorldMatrix(const TViewMatrices& view);

class TModelPainter {
public:
    explicit TModelPainter(TGLRenderer& renderer);
    TModelPainter(const TModelPainter&) = delete;
    TModelPainter& operator=(const TModelPainter&) = delete;

    // loadProjection, then the lists with the view's matrices in every pass of the options;
    // preview (an editing view's working part) is drawn inside the same frame. Answers whether
    // the lists are complete (false while parts load: paint again later).
    bool paint(TLDSubFileRenderHelper& lists, const TViewMatrices& view, const TRenderPassOptions& options,
               TLDSubFileRenderHelper* preview = nullptr);
    // The layer the next paints draw (TKeptPicture); whole by default.
    void setFrameLayer(TFrameLayer layer) { painter_.setFrameLayer(layer); }
    // Deletes what the painter keeps on the context (the context is going).
    void releaseGL() { painter_.releaseGL(); }
    TGLRenderer& renderer() const { return renderer_; }

private:
    TGLRenderer& renderer_;
    TRenderListPainter painter_;
};
