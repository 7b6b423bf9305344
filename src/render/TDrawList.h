// What the OpenGL-drawn GUI draws in one frame, recorded without calling OpenGL: vertices
// (position, colour, texture coordinate), 16- or 32-bit indices and a command list. One GL
// backend (render/gl/TDrawListGL) plays it back.
//
// Coordinates: per-window commands (viewport, copy from the front buffer) take canvas pixels
// with the origin at the bottom-left corner, as OpenGL does. Everything drawn inside a
// viewport, clip rectangles included, is in pixels of that viewport with the origin at its
// top-left corner and y down, as the widgets measure. Windows nested inside a viewport move
// that origin and clip to their rectangle (pushWindow / popWindow).
//
// Consecutive primitives of the same kind, clip rectangle and texture share one command.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TRect.h"

class TFontTexture;
class TGLText;
class TGlyphAtlas;
class TGuiQuadBuilder;
class TTexture;

struct TDrawColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const TDrawColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const TDrawColor& o) const { return !(*this == o); }
};

struct TDrawVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    TDrawColor color;
};

// The texture a command samples: a glyph page of a font, or a picture texture; neither for
// plain colour.
struct TDrawTexture {
    TGlyphAtlas* glyphPage = nullptr;
    TTexture* picture = nullptr;
    bool isNone() const { return !glyphPage && !picture; }
    bool operator==(const TDrawTexture& o) const { return glyphPage == o.glyphPage && picture == o.picture; }
    bool operator!=(const TDrawTexture& o) const { return !(*this == o); }
};

// Draws 3D content (an editing view, a thumbnail) into a rectangle of the canvas. The backend
// sets viewport and scissor to the rectangle, calls paint3D with the GL context current and the
// renderer's base state (depth test on; no texture, blending or client arrays) and restores its
// own state afterwards; the painter sets its projection and may change any state through the
// renderer's state cache.
class TDrawPainter3D {
public:
    virtual ~TDrawPainter3D() = default;
    // rect: canvas pixels, origin bottom-left; viewId: what the command was recorded with.
    virtual void paint3D(const TRect& rect, int viewId) = 0;
};

enum class TDrawOp : uint8_t {
    triangles,  // indexed triangles
    lines,      // indexed line segments
    viewport,   // viewport and scissor to rect; later drawing is relative to it
    scissor,    // scissor to rect; the viewport stays
    clear,      // clears colour and/or depth inside rect (the current scissor box)
    copyFront,  // rect copied from the front buffer
    paint3D,    // rect handed to a 3D painter
};

struct TDrawCommand {
    TDrawOp op = TDrawOp::triangles;
    // triangles, lines: the clip rectangle (viewport pixels, top-left origin);
    // viewport, scissor, clear, copyFront, paint3D: canvas pixels, bottom-left origin.
    TRect rect;
    TDrawTexture texture;
    int baseVertex = 0;  // indices count from this vertex
    int firstIndex = 0;
    int indexCount = 0;
    TDrawColor clearColor;
    bool clearColorBuffer = false;
    bool clearDepthBuffer = false;
    TDrawPainter3D* painter = nullptr;
    int viewId = 0;
    float lineWidth = 1;  // lines: width in pixels
};

enum class TDrawIndexWidth : uint8_t { bits16, bits32 };

class TDrawList {
public:
    explicit TDrawList(TDrawIndexWidth width = TDrawIndexWidth::bits16) : width_(width) {}

    // Forgets everything recorded; the index width stays.
    void reset();

    // ---- per window
    // Viewport and scissor; drops the window stack.
    void setViewport(const TRect& canvasRect);
    // Scissor only: the viewport stays, drawing moves its origin to the rectangle's top-left
    // corner and clips to it; drops the window stack.
    void setScissor(const TRect& canvasRect);
    // Clears inside the current scissor box.
    void clear(TDrawColor color, bool colorBuffer, bool depthBuffer);
    void copyFromFront(const TRect& canvasRect);
    // A rectangle of the current window (its pixels, top-left origin) for a 3D painter; clipped
    // to the current clip rectangle, nothing when that leaves nothing.
    void paint3D(const TRect& rect, TDrawPainter3D& painter, int viewId);

    // ---- nested windows and clipping
    // Moves the origin to the rectangle's top-left corner and clips to it (within the clip of
    // the window around it).
    void pushWindow(const TRect& rect);
    void popWindow();
    // Clips further to the rectangle (current coordinates); the origin stays.
    void pushClip(const TRect& rect);
    void popClip() { popWindow(); }
    // The current clip rectangle in viewport pixels.
    const TRect& clipRect() const { return clip_; }

    // ---- primitives (current coordinates)
    void addRect(const TRect& rect, TDrawColor color);
    // A frame of the given thickness inside the rectangle.
    void addFrame(const TRect& rect, TDrawColor color, int thickness = 1);
    // A line of that width in pixels.
    void addLine(float x0, float y0, float x1, float y1, TDrawColor color, float width = 1);
    // A filled triangle, its corners in any order.
    void addTriangle(float x0, float y0, float x1, float y1, float x2, float y2, TDrawColor color);
    // A quad of rect with the texture coordinates (u0, v0) at its top-left and (u1, v1) at its
    // bottom-right corner, modulated by color.
    void addTexturedQuad(const TRect& rect, float u0, float v0, float u1, float v1, TDrawTexture texture,
                         TDrawColor color = TDrawColor());
    // The glyph quads of a builder's writing pass, one command per page.
    void addGlyphQuads(const TGuiQuadBuilder& builder, TDrawColor color);
    // The same with a colour per quad (indexed as the builder's quads; white past count).
    void addGlyphQuads(const TGuiQuadBuilder& builder, const TDrawColor* quadColors, int count);
    // A run of glyph slots of the face with the pen starting at x on the baseline y; answers the
    // number of glyphs placed.
    int addText(TFontTexture& face, const TDynArray<int32_t>& slots, float x, float baselineY, TDrawColor color);
    // The current glyphs of text with the top of its line at (x, y); nothing without a face.
    void addText(TGLText& text, int x, int y, TDrawColor color);
    // The same run turned a quarter turn counter-clockwise, read from bottom to top: the pen
    // starts at baselineX, y and moves up; the glyphs' tops face left.
    int addTextTurned(TFontTexture& face, const TDynArray<int32_t>& slots, float baselineX, float y,
                      TDrawColor color);

    // ---- reading
    TDrawIndexWidth indexWidth() const { return width_; }
    const std::vector<TDrawVertex>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& indices16() const { return indices16_; }
    const std::vector<uint32_t>& indices32() const { return indices32_; }
    int indexCount() const;
    // The index at position i, whatever the width.
    uint32_t index(int i) const;
    const std::vector<TDrawCommand>& commands() const { return commands_; }

private:
    // A viewport or scissor command over canvasRect, which becomes the scissor; the clip stack
    // empties.
    void beginRegion(TDrawOp op, const TRect& canvasRect);
    struct Frame {
        TRect clip;
        int originX, originY;
    };
    // The command the next primitive of that kind goes into, started when needed; null when the
    // clip leaves nothing. vertexCount: vertices the primitive adds.
    TDrawCommand* primitiveCommand(TDrawOp op, const TDrawTexture& texture, int vertexCount, float lineWidth = 1);
    // The glyph quads of the builder, quad n coloured colorAt(n); turned: each corner (x, y)
    // goes to (turnX + y, turnY - x).
    template <class ColorAt>
    void addGlyphQuadsWith(const TGuiQuadBuilder& builder, ColorAt colorAt, const float* turn = nullptr);
    // Appends a vertex at current coordinates; answers its index relative to the command.
    uint32_t addVertex(const TDrawCommand& command, float x, float y, float u, float v, TDrawColor color);
    void addIndex(uint32_t i);
    void addQuad(const TRect& rect, float u0, float v0, float u1, float v1, const TDrawTexture& texture,
                 TDrawColor color);

    TDrawIndexWidth width_;
    std::vector<TDrawVertex> vertices_;
    std::vector<uint16_t> indices16_;
    std::vector<uint32_t> indices32_;
    std::vector<TDrawCommand> commands_;
    TRect viewport_;
    TRect scissor_;
    TRect clip_ = TRect(0, 0, 1 << 30, 1 << 30);
    int originX_ = 0, originY_ = 0;
    std::vector<Frame> stack_;
};

// The overlap of two rectangles; w and h 0 when they do not overlap.
TRect intersectRect(const TRect& a, const TRect& b);
