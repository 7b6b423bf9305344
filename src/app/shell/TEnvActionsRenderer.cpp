/*
 * Answers the rendering commands straight from the renderer and keeps no copy: current values come
 * from its settings, abilities from its caps, and changes go back through the renderer.
 */
#include "app/shell/TEnvActionsRenderer.h"

#include "render/gl/TGLRenderer.h"

bool TEnvActionsRenderer::allowHotTracking() const { return renderer_.settings().allowHotTracking; }
void TEnvActionsRenderer::setAllowHotTracking(bool on) { renderer_.setAllowHotTracking(on); }
bool TEnvActionsRenderer::vboAvailable() const { return renderer_.caps().vboAvailable; }
bool TEnvActionsRenderer::useVBO() const { return renderer_.settings().useVBO; }

void TEnvActionsRenderer::setUseVBO(bool on) {
    // The field is written directly, so the change has to be announced by the post that follows.
    renderer_.editSettings().useVBO = on;
    renderer_.postSettingsChanged(0);
}

int TEnvActionsRenderer::frameRenderMethod() const { return renderer_.settings().frameRenderMethod; }
// Needs blitting as well, so this can be false while msaaSupported() is true.
bool TEnvActionsRenderer::fboUsable() const { return renderer_.caps().fboSupported && renderer_.caps().blitAvailable; }
bool TEnvActionsRenderer::setFrameRenderMethod(int method) { return renderer_.setFrameRenderMethod(method); }
bool TEnvActionsRenderer::msaaSupported() const { return renderer_.caps().fboSupported; }
int TEnvActionsRenderer::maxSamples() const { return renderer_.caps().maxSamples; }
int TEnvActionsRenderer::msaaSampleCnt() const { return renderer_.settings().msaaSampleCnt; }
bool TEnvActionsRenderer::setMsaaSampleExponent(int exponent) { return renderer_.setMsaaSampleExponent(exponent); }
