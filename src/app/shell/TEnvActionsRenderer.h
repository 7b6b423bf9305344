// The renderer's switches for the window manager's rendering commands.
#pragma once

#include "app/TEnvActions.h"

class TGLRenderer;

// Lets the rendering commands work through TEnvRenderControl without knowing the renderer's type.
class TEnvActionsRenderer : public TEnvRenderControl {
public:
    explicit TEnvActionsRenderer(TGLRenderer& renderer) : renderer_(renderer) {}
    bool allowHotTracking() const override;
    void setAllowHotTracking(bool on) override;
    bool vboAvailable() const override;
    bool useVBO() const override;
    void setUseVBO(bool on) override;
    int frameRenderMethod() const override;
    bool fboUsable() const override;
    bool setFrameRenderMethod(int method) override;
    bool msaaSupported() const override;
    int maxSamples() const override;
    int msaaSampleCnt() const override;
    bool setMsaaSampleExponent(int exponent) override;

private:
    // Not owned, and a reference cannot be cleared: the renderer has to outlive this object, which
    // TEnvActionParts holds until the editing manager's release.
    TGLRenderer& renderer_;
};
