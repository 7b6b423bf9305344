// The resource manager (the picture cache) in its slot of the start-up, and the renderer's view
// of it.
#pragma once

#include <memory>

#include "render/gl/TGLRendererLinks.h"

class TAppLifecycle;
class TResourceManager;

struct TResourceParts {
    TResourceParts();
    ~TResourceParts();

    std::unique_ptr<TResourceManager> manager;
};

// The renderer's pictures, taken from the program's resource manager while there is one.
class TResourceImageSource : public TRenderImageSource {
public:
    const TImageData* loadImage(const TString& name, bool makeTransparent) override;
    const TImageData* getBlankImage(int width, int height, bool alpha, int fillKind, TString& key) override;
};

void installResources(TAppLifecycle& life, TResourceParts& resources);
