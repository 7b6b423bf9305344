// Receiver of the vertices that the geometry types emit when they draw themselves.
//
// The core library never calls OpenGL: rectangles and bounding volumes send their vertices
// to a sink. foundation/gl/TGLDrawSink.h sends them to OpenGL; tests record them.
#pragma once

#include "foundation/TVector.h"

class TDrawSink {
public:
    virtual ~TDrawSink() = default;

    // A list of quadrilaterals (four vertices each) between beginQuads and end.
    virtual void beginQuads() = 0;
    virtual void end() = 0;
    virtual void vertex2(float x, float y) = 0;
    virtual void vertex3(const TVec3& v) = 0;
    virtual void normal(const TVec3& n) = 0;
    virtual void texCoord(float u, float v) = 0;
    virtual void color(const TVec4& rgba) = 0;
    virtual void bindTexture(unsigned glName) = 0;
    // Quadrilaterals from a vertex array and unsigned byte indices (four per quad).
    virtual void drawIndexedQuads(const TVec3* vertices, const unsigned char* indices, int indexCount) = 0;
};
