/*
 * Plays a recorded list of draw commands into the current OpenGL context, in the order they were
 * recorded. The state for 2D drawing is set up lazily: triangles and lines prepare it when
 * ready2D_ says it no longer holds, and viewport changes, front copies and 3D painters take that
 * mark away. Vertices and indices are read straight from the list's memory, so the list must stay
 * unchanged until the playback returns.
 */
#include "render/gl/TDrawListGL.h"

#include <GL/glew.h>

#include "foundation/TStopRequest.h"
#include "render/TDrawList.h"
#include "render/font/TGlyphAtlas.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TGLTexture.h"
#include "render/gl/TGlyphDraw.h"
#include "render/texture/TTexture.h"

namespace {

class Player {
public:
    Player(TGLRenderer& renderer, const TDrawList& list) : r_(renderer), list_(list) {}

    void run() {
        r_.forgetColor();
        r_.forgetTextureBinding();
        // A list may draw before its first viewport command, so the viewport current in OpenGL is
        // the starting value for the projection and the scissor sums.
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        viewport_ = TRect(vp[0], vp[1], vp[2], vp[3]);
        // With a buffer object bound, the addresses given to glVertexPointer and glDrawElements
        // would be taken as offsets into that buffer.
        r_.unbindBuffers();
        // prepare2D overwrites both matrices, so the caller's are pushed here. Leaving the loop
        // early still reaches the pops below; a 3D painter must leave both stacks as deep as it
        // found them.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        for (const TDrawCommand& c : list_.commands()) {
            // The program is ending: the driver's first-use work for the rest is not waited for.
            if (zstop::requested())
                break;
            switch (c.op) {
            case TDrawOp::viewport:
                viewport_ = c.rect;
                // The 2D projection is made from the viewport's size and has to be built again.
                ready2D_ = false;
                setViewport(c.rect);
                break;
            // Taken as it is, origin bottom-left, unlike the rectangle of triangles and lines,
            // which drawPrimitives turns over.
            case TDrawOp::scissor: glScissor(c.rect.x, c.rect.y, c.rect.w, c.rect.h); break;
            case TDrawOp::clear: clear(c); break;
            case TDrawOp::copyFront:
                r_.copyFromFrontBuffer(c.rect);
                ready2D_ = false;
                break;
            case TDrawOp::paint3D:
                if (c.painter) {
                    // viewport_ keeps the GUI's rectangle; as ready2D_ ends up false, prepare2D
                    // puts that viewport back before the next primitives.
                    setViewport(c.rect);
                    leave2D();
                    c.painter->paint3D(c.rect, c.viewId);
                    r_.forgetColor();
                    r_.forgetTextureBinding();
                    ready2D_ = false;
                }
                break;
            case TDrawOp::triangles:
            case TDrawOp::lines: drawPrimitives(c); break;
            }
        }
        leave2D();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }

private:
    static void setViewport(const TRect& rect) {
        glViewport(rect.x, rect.y, rect.w, rect.h);
        glScissor(rect.x, rect.y, rect.w, rect.h);
    }

    void clear(const TDrawCommand& c) {
        // glClear heeds the scissor box and not the viewport, so the box is what limits it to the
        // rectangle.
        glScissor(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        GLbitfield bits = 0;
        if (c.clearColorBuffer) {
            glClearColor(c.clearColor.r / 255.0f, c.clearColor.g / 255.0f, c.clearColor.b / 255.0f,
                         c.clearColor.a / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (c.clearDepthBuffer)
            bits |= GL_DEPTH_BUFFER_BIT;
        glClear(bits);
    }

    // Pixels of the viewport with the origin top-left, no depth, no lighting, blended colours.
    void prepare2D() {
        if (ready2D_)
            return;
        glViewport(viewport_.x, viewport_.y, viewport_.w, viewport_.h);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom and top are swapped to make y grow downwards: in a viewport 600 high, y 0 lands
        // on the upper edge (+1) and y 600 on the lower one (-1).
        glOrtho(0, viewport_.w, viewport_.h, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        r_.setCap(TGLCap::depthTest, false);
        r_.setCap(TGLCap::lighting, false);
        r_.setCap(TGLCap::polygonStipple, false);
        r_.setTwoSideLighting(false);
        r_.setWireframe(false);
        r_.setCap(TGLCap::blend, true);
        r_.setClientArray(TGLClientArray::normal, false);
        r_.setClientArray(TGLClientArray::vertex, true);
        r_.setClientArray(TGLClientArray::color, true);
        r_.setTexEnvMode(GL_MODULATE);
        ready2D_ = true;
    }

    // Back to the renderer's base state: a 3D painter expects no texture, no blending and no
    // client arrays from the 2D pass (they would texture and blend its faces).
    void leave2D() {
        r_.setClientArray(TGLClientArray::color, false);
        r_.setClientArray(TGLClientArray::texCoord, false);
        r_.setClientArray(TGLClientArray::vertex, false);
        r_.setCap(TGLCap::texture2D, false);
        r_.setCap(TGLCap::blend, false);
        r_.setCap(TGLCap::depthTest, true);
        ready2D_ = false;
    }

    // An uploaded texture with nothing new goes through the cache; otherwise the upload binds.
    bool bindTextureOf(const TDrawTexture& t) {
        if (t.glyphPage) {
            const unsigned name = t.glyphPage->texture().glName();
            // Glyphs added since the last upload show as a dirty area; such a page is uploaded
            // before anything is drawn from it.
            if (name != 0 && t.glyphPage->dirtyArea().isEmpty()) {
                r_.bindTexture2D(name);
                return true;
            }
            if (!bindGlyphPage(*t.glyphPage))
                return false;
            // The name is read again, since a first upload may only now have made it.
            r_.noteTextureBound(t.glyphPage->texture().glName());
            return true;
        }
        if (t.picture->glName() != 0) {
            r_.bindTexture2D(t.picture->glName());
            return true;
        }
        if (!bindTexture(*t.picture, true))
            return false;
        r_.noteTextureBound(t.picture->glName());
        return true;
    }

    void drawPrimitives(const TDrawCommand& c) {
        if (c.indexCount <= 0 || c.rect.w <= 0 || c.rect.h <= 0)
            return;
        prepare2D();
        const bool textured = !c.texture.isNone();
        // When the texture can not be bound the command is dropped, not drawn as plain coloured
        // faces.
        if (textured && !bindTextureOf(c.texture))
            return;
        r_.setCap(TGLCap::texture2D, textured);
        r_.setClientArray(TGLClientArray::texCoord, textured);
        // The rectangle counts from the top of the viewport, glScissor from the bottom of the
        // window. With viewport y 0 and height 600, a rectangle at y 10 of height 20 gives 0 + 600
        // - 30 = 570.
        glScissor(viewport_.x + c.rect.x, viewport_.y + viewport_.h - (c.rect.y + c.rect.h), c.rect.w, c.rect.h);
        // The indices count from baseVertex, so the array pointers start there; 16-bit indices can
        // thus reach vertices far into a long list.
        const TDrawVertex* v = list_.vertices().data() + c.baseVertex;
        const GLsizei stride = sizeof(TDrawVertex);
        glVertexPointer(2, GL_FLOAT, stride, &v->x);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, &v->color);
        if (textured)
            glTexCoordPointer(2, GL_FLOAT, stride, &v->u);
        const GLenum mode = c.op == TDrawOp::lines ? GL_LINES : GL_TRIANGLES;
        const bool wide = c.op == TDrawOp::lines && c.lineWidth != 1;
        if (wide)
            glLineWidth(c.lineWidth);
        if (list_.indexWidth() == TDrawIndexWidth::bits16)
            glDrawElements(mode, c.indexCount, GL_UNSIGNED_SHORT, list_.indices16().data() + c.firstIndex);
        else
            glDrawElements(mode, c.indexCount, GL_UNSIGNED_INT, list_.indices32().data() + c.firstIndex);
        // Line width 1 is what the other commands rely on, as they do not set it.
        if (wide)
            glLineWidth(1);
    }

    TGLRenderer& r_;
    const TDrawList& list_;
    TRect viewport_;
    // True while the state made by prepare2D still holds; code that disturbs that state must set
    // it to false.
    bool ready2D_ = false;
};

}  // namespace

void drawDrawList(TGLRenderer& renderer, const TDrawList& list) { Player(renderer, list).run(); }
