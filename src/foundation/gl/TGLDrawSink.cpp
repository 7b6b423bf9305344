/*
 * Forwards each drawing call straight to OpenGL, so a context must be current, and vertices belong
 * between beginQuads and end.
 */
#include "foundation/gl/TGLDrawSink.h"

#include <GL/gl.h>

static_assert(sizeof(TVec3) == 3 * sizeof(float), "TVec3 arrays are GL vertex arrays");

void TGLDrawSink::beginQuads() {
    glBegin(GL_QUADS);
}

void TGLDrawSink::end() {
    glEnd();
}

void TGLDrawSink::vertex2(float x, float y) {
    glVertex2f(x, y);
}

void TGLDrawSink::vertex3(const TVec3& v) {
    glVertex3f(v.x, v.y, v.z);
}

void TGLDrawSink::normal(const TVec3& n) {
    glNormal3f(n.x, n.y, n.z);
}

void TGLDrawSink::texCoord(float u, float v) {
    glTexCoord2f(u, v);
}

void TGLDrawSink::color(const TVec4& c) {
    glColor4f(c.x, c.y, c.z, c.w);
}

void TGLDrawSink::bindTexture(unsigned name) {
    glBindTexture(GL_TEXTURE_2D, name);
}

// Stride 0 means tightly packed, which the size check on TVec3 guarantees. Indices are single
// bytes, so a call reaches at most 256 vertices, and four indices make one quad.
void TGLDrawSink::drawIndexedQuads(const TVec3* vertices, const unsigned char* indices, int indexCount) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawElements(GL_QUADS, indexCount, GL_UNSIGNED_BYTE, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
}

TGLDrawSink& glDrawSink() {
    static TGLDrawSink sink;
    return sink;
}
