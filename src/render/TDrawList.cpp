/*
 * Records drawing as vertices, indices and commands, without drawing anything itself. setViewport
 * and setScissor set the origin and clip that the window calls then nest and restore. Each
 * primitive asks primitiveCommand for a command to extend or open, appends its vertices and
 * indices, and raises that command's indexCount. Viewport, scissor, clear and 3D commands hold
 * canvas rectangles measured from the bottom, while primitives hold the clip in viewport pixels
 * measured from the top.
 */
#include "render/TDrawList.h"

#include <algorithm>
#include <utility>

#include "render/font/TFontTexture.h"
#include "render/font/TGLText.h"
#include "render/font/TGuiQuadBuilder.h"

namespace {
constexpr int maxVertices16 = 65536;  // a 16-bit index reaches this many vertices of a command
}

// Rectangles that only touch, or do not meet, give zero width and height, which callers test for.
// (0, 0, 10, 10) and (5, 5, 10, 10) give (5, 5, 5, 5).
TRect intersectRect(const TRect& a, const TRect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top)
        return TRect(left, top, 0, 0);
    return TRect(left, top, right - left, bottom - top);
}

void TDrawList::reset() {
    vertices_.clear();
    indices16_.clear();
    indices32_.clear();
    commands_.clear();
    viewport_ = TRect();
    scissor_ = TRect();
    // Large enough to clip nothing in practice until a viewport is set, yet below int's maximum,
    // so x + w in intersectRect does not overflow. The index width is left as it was.
    clip_ = TRect(0, 0, 1 << 30, 1 << 30);
    originX_ = originY_ = 0;
    stack_.clear();
}

void TDrawList::beginRegion(TDrawOp op, const TRect& canvasRect) {
    TDrawCommand c;
    c.op = op;
    c.rect = canvasRect;
    commands_.push_back(c);
    scissor_ = canvasRect;
    // Saved frames hold origins and clips of the former region, so they are dropped; a popWindow
    // left over from before then does nothing.
    stack_.clear();
}

void TDrawList::setViewport(const TRect& canvasRect) {
    beginRegion(TDrawOp::viewport, canvasRect);
    viewport_ = canvasRect;
    clip_ = TRect(0, 0, canvasRect.w, canvasRect.h);
    originX_ = originY_ = 0;
}

void TDrawList::setScissor(const TRect& canvasRect) {
    beginRegion(TDrawOp::scissor, canvasRect);
    // To viewport pixels with the origin top-left: y flips inside the viewport.
    const TRect r(canvasRect.x - viewport_.x, viewport_.y + viewport_.h - (canvasRect.y + canvasRect.h), canvasRect.w,
                  canvasRect.h);
    // For a viewport (0, 0, 800, 600) and a scissor (100, 50, 200, 100), r is (100, 450, 200,
    // 100). The origin below comes from r, not from the clip, so content keeps its place when the
    // scissor reaches outside the viewport.
    clip_ = intersectRect(r, TRect(0, 0, viewport_.w, viewport_.h));
    originX_ = r.x;
    originY_ = r.y;
}

void TDrawList::clear(TDrawColor color, bool colorBuffer, bool depthBuffer) {
    if (!colorBuffer && !depthBuffer)
        return;
    TDrawCommand c;
    c.op = TDrawOp::clear;
    // Uses the whole current scissor or viewport region; pushed windows and clips do not narrow
    // it.
    c.rect = scissor_;
    c.clearColor = color;
    c.clearColorBuffer = colorBuffer;
    c.clearDepthBuffer = depthBuffer;
    commands_.push_back(c);
}

void TDrawList::copyFromFront(const TRect& canvasRect) {
    TDrawCommand c;
    c.op = TDrawOp::copyFront;
    c.rect = canvasRect;
    commands_.push_back(c);
}

// Takes the rectangle in window coordinates and records only its visible part, or nothing if that
// is empty. The painter is kept by address, so it must outlive the recorded command.
void TDrawList::paint3D(const TRect& rect, TDrawPainter3D& painter, int viewId) {
    const TRect r = intersectRect(TRect(rect.x + originX_, rect.y + originY_, rect.w, rect.h), clip_);
    if (r.w <= 0 || r.h <= 0)
        return;
    TDrawCommand c;
    c.op = TDrawOp::paint3D;
    // To canvas pixels: y flips inside the viewport.
    c.rect = TRect(viewport_.x + r.x, viewport_.y + viewport_.h - (r.y + r.h), r.w, r.h);
    c.painter = &painter;
    c.viewId = viewId;
    commands_.push_back(c);
}

void TDrawList::pushWindow(const TRect& rect) {
    stack_.push_back(Frame{clip_, originX_, originY_});
    const TRect r(rect.x + originX_, rect.y + originY_, rect.w, rect.h);
    clip_ = intersectRect(r, clip_);
    // Taken from the unclipped rectangle, so a partly hidden window keeps its own coordinates: at
    // origin 100, a window at x -20 has its origin at 80 even if the clip starts at 100.
    originX_ = r.x;
    originY_ = r.y;
}

// Narrows the clip but leaves the origin alone, so coordinates mean the same inside. popWindow
// undoes this as well as pushWindow.
void TDrawList::pushClip(const TRect& rect) {
    stack_.push_back(Frame{clip_, originX_, originY_});
    clip_ = intersectRect(TRect(rect.x + originX_, rect.y + originY_, rect.w, rect.h), clip_);
}

void TDrawList::popWindow() {
    // A pop without a matching push is ignored and leaves the clip and origin as they are.
    if (stack_.empty())
        return;
    clip_ = stack_.back().clip;
    originX_ = stack_.back().originX;
    originY_ = stack_.back().originY;
    stack_.pop_back();
}

int TDrawList::indexCount() const {
    // Counts only the array of the current width, the one addIndex fills. A change of width
    // between primitives would put firstIndex out of step with the indices already recorded.
    return width_ == TDrawIndexWidth::bits16 ? int(indices16_.size()) : int(indices32_.size());
}

uint32_t TDrawList::index(int i) const {
    return width_ == TDrawIndexWidth::bits16 ? indices16_[size_t(i)] : indices32_[size_t(i)];
}

// Returns null when the clip is empty, so callers add nothing. Only the last command can be
// extended, which keeps the painting order. The pointer is into commands_ and holds only until
// another command is added.
TDrawCommand* TDrawList::primitiveCommand(TDrawOp op, const TDrawTexture& texture, int vertexCount, float lineWidth) {
    if (clip_.w <= 0 || clip_.h <= 0)
        return nullptr;
    const int vertexTotal = int(vertices_.size());
    if (!commands_.empty()) {
        TDrawCommand& last = commands_.back();
        // Indices count from the command's baseVertex, so only its own vertices matter. From base
        // 0 with 65532 vertices a quad still fits, its last index being 65535; the next quad opens
        // a new command at base 65536.
        const bool fits =
            width_ == TDrawIndexWidth::bits32 || vertexTotal + vertexCount - last.baseVertex <= maxVertices16;
        if (last.op == op && last.rect == clip_ && last.texture == texture && last.lineWidth == lineWidth && fits)
            return &last;
    }
    TDrawCommand c;
    c.op = op;
    c.rect = clip_;
    c.texture = texture;
    c.baseVertex = vertexTotal;
    c.firstIndex = indexCount();
    c.lineWidth = lineWidth;
    commands_.push_back(c);
    return &commands_.back();
}

// Moves the point from window to viewport coordinates and answers its index within the command:
// with baseVertex 400, the vertex that makes the total 403 gets index 2.
uint32_t TDrawList::addVertex(const TDrawCommand& command, float x, float y, float u, float v, TDrawColor color) {
    TDrawVertex vx;
    vx.x = x + float(originX_);
    vx.y = y + float(originY_);
    vx.u = u;
    vx.v = v;
    vx.color = color;
    vertices_.push_back(vx);
    return uint32_t(int(vertices_.size()) - 1 - command.baseVertex);
}

void TDrawList::addIndex(uint32_t i) {
    if (width_ == TDrawIndexWidth::bits16)
        indices16_.push_back(uint16_t(i));
    else
        indices32_.push_back(i);
}

void TDrawList::addQuad(const TRect& rect, float u0, float v0, float u1, float v1, const TDrawTexture& texture,
                        TDrawColor color) {
    if (rect.w <= 0 || rect.h <= 0)
        return;
    TDrawCommand* c = primitiveCommand(TDrawOp::triangles, texture, 4);
    if (!c)
        return;
    const float l = float(rect.x), t = float(rect.y), r = float(rect.x + rect.w), b = float(rect.y + rect.h);
    // Corners run top-left, bottom-left, bottom-right, top-right, and the two triangles share the
    // diagonal from i0 to i2. addTriangle matches this winding.
    const uint32_t i0 = addVertex(*c, l, t, u0, v0, color);
    const uint32_t i1 = addVertex(*c, l, b, u0, v1, color);
    const uint32_t i2 = addVertex(*c, r, b, u1, v1, color);
    const uint32_t i3 = addVertex(*c, r, t, u1, v0, color);
    for (uint32_t i : {i0, i1, i2, i0, i2, i3})
        addIndex(i);
    c->indexCount += 6;
}

void TDrawList::addRect(const TRect& rect, TDrawColor color) { addQuad(rect, 0, 0, 0, 0, TDrawTexture(), color); }

void TDrawList::addFrame(const TRect& rect, TDrawColor color, int thickness) {
    // Caps the thickness at half the size, rounded up so that odd sizes fill completely. A frame 5
    // high gets at most 3: top and bottom cover all five rows, and the sides, with height 5 - 6 =
    // -1, are skipped by addQuad.
    const int t = std::min({thickness, rect.w / 2 + rect.w % 2, rect.h / 2 + rect.h % 2});
    if (t <= 0)
        return;
    addRect(TRect(rect.x, rect.y, rect.w, t), color);                           // top
    addRect(TRect(rect.x, rect.y + rect.h - t, rect.w, t), color);              // bottom
    addRect(TRect(rect.x, rect.y + t, t, rect.h - 2 * t), color);               // left
    addRect(TRect(rect.x + rect.w - t, rect.y + t, t, rect.h - 2 * t), color);  // right
}

void TDrawList::addLine(float x0, float y0, float x1, float y1, TDrawColor color, float width) {
    // The width belongs to the command, so lines of different widths never share one.
    TDrawCommand* c = primitiveCommand(TDrawOp::lines, TDrawTexture(), 2, width);
    if (!c)
        return;
    addIndex(addVertex(*c, x0, y0, 0, 0, color));
    addIndex(addVertex(*c, x1, y1, 0, 0, color));
    c->indexCount += 2;
}

void TDrawList::addTriangle(float x0, float y0, float x1, float y1, float x2, float y2, TDrawColor color) {
    TDrawCommand* c = primitiveCommand(TDrawOp::triangles, TDrawTexture(), 3);
    if (!c)
        return;
    // Wound as the quads are (front-facing for a backend that culls), whatever order it came in.
    if ((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0) > 0) {
        // The quads' corners give a negative cross product with y pointing down. (0, 0), (1, 0),
        // (0, 1) gives +1, so its last two corners change places.
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    addIndex(addVertex(*c, x0, y0, 0, 0, color));
    addIndex(addVertex(*c, x1, y1, 0, 0, color));
    addIndex(addVertex(*c, x2, y2, 0, 0, color));
    c->indexCount += 3;
}

void TDrawList::addTexturedQuad(const TRect& rect, float u0, float v0, float u1, float v1, TDrawTexture texture,
                                TDrawColor color) {
    addQuad(rect, u0, v0, u1, v1, texture, color);
}

template <class ColorAt>
void TDrawList::addGlyphQuadsWith(const TGuiQuadBuilder& builder, ColorAt colorAt, const float* turn) {
    for (const TGuiQuadBuilder::Batch& b : builder.batches()) {
        // A batch without a page has no texture to draw from. Its quads still count in b.first of
        // later batches, so colours stay matched to their quads.
        if (!b.page)
            continue;
        TDrawTexture texture;
        texture.glyphPage = b.page;
        const TGlyphVertex* v = builder.vertices().data() + size_t(b.first) * 4;
        for (int q = 0; q < b.written; ++q, v += 4) {
            // Asked for again for each quad, because with 16-bit indices a long batch may have to
            // go on in a new command.
            TDrawCommand* c = primitiveCommand(TDrawOp::triangles, texture, 4);
            if (!c)
                return;
            const TDrawColor color = colorAt(b.first + q);
            uint32_t i[4];
            // The turn maps (x, y) to (turn[0] + y, turn[1] - x): with turn (100, 200), the vertex
            // (10, -5) lands at (95, 190), so text runs upward. This is a rotation, not a
            // mirroring, so the same index order keeps the winding.
            for (int k = 0; k < 4; ++k)
                i[k] = turn ? addVertex(*c, turn[0] + v[k].y, turn[1] - v[k].x, v[k].u, v[k].v, color)
                            : addVertex(*c, v[k].x, v[k].y, v[k].u, v[k].v, color);
            for (uint32_t n : {i[0], i[1], i[2], i[0], i[2], i[3]})
                addIndex(n);
            c->indexCount += 6;
        }
    }
}

void TDrawList::addGlyphQuads(const TGuiQuadBuilder& builder, TDrawColor color) {
    addGlyphQuadsWith(builder, [color](int) { return color; });
}

void TDrawList::addGlyphQuads(const TGuiQuadBuilder& builder, const TDrawColor* quadColors, int count) {
    // The index runs over all the builder's quads, not one batch. Quads beyond count take a
    // default TDrawColor instead of reading past the array.
    addGlyphQuadsWith(builder, [quadColors, count](int at) { return at < count ? quadColors[at] : TDrawColor(); });
}

// y is the top of the text; the font's baseline is added to it, so y 10 with a baseline of 12 puts
// the pen at 22. Without a font nothing is drawn.
void TDrawList::addText(TGLText& text, int x, int y, TDrawColor color) {
    if (TFontTexture* face = text.font())
        addText(*face, text.currentGlyphs(), float(x), float(y + face->baseline()), color);
}

int TDrawList::addText(TFontTexture& face, const TDynArray<int32_t>& slots, float x, float baselineY,
                       TDrawColor color) {
    TGuiQuadBuilder builder;
    builder.reset();
    builder.setPen(x, baselineY);
    // The first pass counts and the second places the quads. Both start from the same pen and
    // slots, so the second matches what was counted; its result is the one returned.
    face.layoutQuads(true, slots, builder);
    builder.finishCounting();
    builder.setPen(x, baselineY);
    const int placed = face.layoutQuads(false, slots, builder);
    addGlyphQuads(builder, color);
    return placed;
}

int TDrawList::addTextTurned(TFontTexture& face, const TDynArray<int32_t>& slots, float baselineX, float y,
                             TDrawColor color) {
    // Laid out upright along the baseline y = 0 from x = 0, then turned about that pen start.
    TGuiQuadBuilder builder;
    builder.reset();
    builder.setPen(0, 0);
    face.layoutQuads(true, slots, builder);
    builder.finishCounting();
    builder.setPen(0, 0);
    const int placed = face.layoutQuads(false, slots, builder);
    // The pen start in window coordinates; addVertex adds the window's origin after the turn, so
    // the origin itself is not rotated.
    const float turn[2] = {baselineX, y};
    addGlyphQuadsWith(builder, [color](int) { return color; }, turn);
    return placed;
}
