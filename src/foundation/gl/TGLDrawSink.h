// Sends what rectangles and bounding volumes draw to the current OpenGL context
// (immediate mode and client vertex arrays of the compatibility profile).
#pragma once

#include "foundation/TDrawSink.h"

class TGLDrawSink : public TDrawSink {
public:
    void beginQuads() override;
    void end() override;
    void vertex2(float x, float y) override;
    void vertex3(const TVec3& v) override;
    void normal(const TVec3& n) override;
    void texCoord(float u, float v) override;
    void color(const TVec4& rgba) override;
    void bindTexture(unsigned glName) override;
    void drawIndexedQuads(const TVec3* vertices, const unsigned char* indices, int indexCount) override;
};

// A shared instance; the sink holds no state.
TGLDrawSink& glDrawSink();
