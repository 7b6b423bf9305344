// Paints the editing views over the model painter: each view's lists with its camera drawn
// through its kept picture (big frames in tiles), then its grid, the back face of a box
// selection and the editing pin; the compass in its own square.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "render/TSceneLight.h"
#include "render/gl/TViewTiles.h"
#include "view/TEditorView.h"

class TGLRenderer;
class TKeptPicture;
class TLDrawManager;
class TModelPainter;
class TTexture;

struct TEditorViewPainterLinks {
    std::function<TGLRenderer*()> renderer;
    std::function<TLDrawManager*()> library;
    // The lights of the view's scene (an animation's; none: the renderer's own).
    std::function<void(TEditorView&, std::vector<TSceneLight>&)> lights;
};

class TEditorViewPainter : public TViewRenderer, public TNotifyClient {
public:
    explicit TEditorViewPainter(TEditorViewPainterLinks links);
    ~TEditorViewPainter() override;

    void paintView(TEditorView& view, const TRect& rect) override;
    void paintCompass(TEditorView& view, const TRect& rect) override;
    void releaseGL();
    // A new GUI template: its pictures are looked up again.
    void onNotify(TAppNotification* msg) override;

private:
    void releaseKept();
    // The template's pin and compass pictures as the renderer's textures, looked up once.
    void resolveTextures(TGLRenderer& renderer);

    TEditorViewPainterLinks links_;
    std::unique_ptr<TModelPainter> painter_;
    TViewTiles tiles_;  // the threads drawing big frames in tiles, for all views
    // Each view's kept picture (by the view; a closed view's goes with the next clean-up).
    std::map<const TEditorView*, std::unique_ptr<TKeptPicture>> kept_;
    TTexture* pinTextures_[3] = {};       // by keyboard edit mode (rotate, move, centre)
    TTexture* compassTextures_[10] = {};  // the six cube faces, then the four move buttons
    const TGLRenderer* texturesOf_ = nullptr;  // the renderer they were looked up in; null: not yet
    unsigned texturesFreed_ = 0;               // its freeing count then
};
