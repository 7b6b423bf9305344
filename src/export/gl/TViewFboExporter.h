// The picture export of an editing view over the model painter: the view's lists and camera
// drawn off screen at the options' size (big pictures in tiles on threads sharing the window's
// context) and saved as a PNG file.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "export/TViewImageExport.h"
#include "render/TSceneLight.h"
#include "render/gl/TGLOffscreenContext.h"

class TFboFrameExporter;
class TGLRenderer;
class TLDrawManager;
class TModelPainter;

struct TViewFboExporterLinks {
    std::function<TGLRenderer*()> renderer;
    std::function<TLDrawManager*()> library;
    // The lights of the view's scene (an animation's; none: the renderer's own).
    std::function<void(TEditorView&, std::vector<TSceneLight>&)> lights;
};

class TViewFboExporter : public TViewFrameExporter {
public:
    TViewFboExporter(TViewFboExporterLinks links, const TImageExportOptions& options);
    ~TViewFboExporter() override;

    bool begin(TEditorView& view) override;
    void renderFrame() override;
    bool savePng(const TString& fileName) override;
    void end() override;

private:
    TViewFboExporterLinks links_;
    const TImageExportOptions& options_;
    TEditorView* view_ = nullptr;
    std::unique_ptr<TFboFrameExporter> fbo_;
    std::unique_ptr<TModelPainter> painter_;
    TGLOffscreenContext shared_;  // the window's context, adopted for the tiles' threads
};
