#include "render/gl/TTiledPicture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/platform/Processors.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TRenderListPainter.h"

namespace {

// The indices a tile's painter flushes after. Four tiles or more wait on each other's batches
// less with bigger ones: the Falcon's orbit frame in four tiles 660-780 -> 450-470 ms at a
// load of 7-8 for some 40 MB more at the peak; in two tiles they gained nothing and cost 30 MB.
int tileFlushIndices(int tiles) { return tiles >= 4 ? 200000 : 50000; }

// Which tiles each item's box meets on the screen: bit t for tile t; items left out meet all.
using TTileMasks = std::unordered_map<const TRenderListItem*, uint32_t>;

// The items of one tile.
class TTileFilter : public TRenderItemFilter {
public:
    TTileFilter(const TTileMasks& masks, uint32_t tileBit) : masks_(masks), tileBit_(tileBit) {}

    bool accepts(const TRenderListItem& item) const override {
        const auto found = masks_.find(&item);
        return found == masks_.end() || ((found->second & tileBit_) != 0 && hidden_.count(&item) == 0);
    }
    bool meets(const TRenderListItem& item) const {
        const auto found = masks_.find(&item);
        return found != masks_.end() && (found->second & tileBit_) != 0;
    }

    // Left out as hidden behind the faces drawn (by the tile's thread, from its edges on).
    void hide(const TRenderListItem& item) { hidden_.insert(&item); }
    void clearHidden() { hidden_.clear(); }
    int hiddenCount() const { return int(hidden_.size()); }

private:
    std::unordered_set<const TRenderListItem*> hidden_;
    const TTileMasks& masks_;
    const uint32_t tileBit_;
};

// The window rectangle the item's box covers, widened by margin pixels for line widths and
// rounding; false when a corner lies at or behind the eye (the item may cover any tile).
bool screenRect(const TRenderListItem& item, const TMatrix& projection, const TPictureView& view, double margin,
                double out[5]) {
    const TBoundBox& box = item.mesh->bounds();
    const TMatrix& mv = item.finalMatrix;
    const TMatrix& p = projection;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, z0 = 1e300;
    for (int c = 0; c < 8; ++c) {
        const double v[3] = {(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                             (c & 4) ? box.max.z : box.min.z};
        double eye[4];
        for (int j = 0; j < 4; ++j)
            eye[j] = v[0] * mv.m[0][j] + v[1] * mv.m[1][j] + v[2] * mv.m[2][j] + mv.m[3][j];
        double clip[4];
        for (int j = 0; j < 4; ++j)
            clip[j] = eye[0] * p.m[0][j] + eye[1] * p.m[1][j] + eye[2] * p.m[2][j] + eye[3] * p.m[3][j];
        if (!(clip[3] > 1e-9))
            return false;
        const double wx = (clip[0] / clip[3] + 1) * 0.5 * view.width;
        const double wy = (clip[1] / clip[3] + 1) * 0.5 * view.height;
        x0 = std::min(x0, wx);
        y0 = std::min(y0, wy);
        z0 = std::min(z0, (clip[2] / clip[3] + 1) * 0.5);
        x1 = std::max(x1, wx);
        y1 = std::max(y1, wy);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(z0))
        return false;
    out[0] = x0 - margin;
    out[1] = y0 - margin;
    out[2] = x1 + margin;
    out[3] = y1 + margin;
    out[4] = z0;
    return true;
}

// Each item's box on the screen and its work, in frame order; items whose box is unknown are
// drawn in every tile and left out.
struct TItemBoxes {
    std::vector<const TRenderListItem*> items;
    std::vector<TScreenBox> boxes;
};

TItemBoxes itemBoxes(const TLDSubFileRenderHelper& lists, const TPictureView& view) {
    TItemBoxes out;
    out.items.reserve(size_t(lists.itemCount()));
    out.boxes.reserve(size_t(lists.itemCount()));
    for (int i = 0; i < lists.itemCount(); ++i) {
        const TRenderListItem& item = lists.item(i);
        const TRenderMesh* m = item.mesh;
        double r[5];
        if (!m || !m->bounds().valid || !screenRect(item, view.projection, view, 4.0, r))
            continue;
        TScreenBox box;
        box.x0 = r[0];
        box.y0 = r[1];
        box.x1 = r[2];
        box.y1 = r[3];
        box.depth = r[4];
        // Vertex work in indices (most conditional lines are culled before they are sent) and
        // a few draw calls' worth.
        box.work =
            3.0 * m->triangleCount() + 4.0 * m->quadCount() + 2.0 * m->lineCount() + 0.3 * m->conLineCount() + 600;
        out.items.push_back(&item);
        out.boxes.push_back(box);
    }
    return out;
}

bool meets(const TScreenBox& b, const TTileRect& tile) {
    return b.x1 >= tile.x && b.x0 <= tile.x + tile.width && b.y1 >= tile.y && b.y0 <= tile.y + tile.height;
}

void fillMasks(const TItemBoxes& boxes, const std::vector<TTileRect>& rects, TTileMasks& out) {
    out.reserve(boxes.items.size());
    for (size_t i = 0; i < boxes.items.size(); ++i) {
        uint32_t mask = 0;
        for (size_t t = 0; t < rects.size(); ++t)
            if (meets(boxes.boxes[i], rects[t]))
                mask |= 1u << t;
        out.emplace(boxes.items[i], mask);
    }
}

// Items hidden behind a tile's faces: once a single-sampled tile's opaque faces are drawn, its
// depth is read back, and the items whose nearest depth, and every line's, lies behind it at
// every pixel their box takes in the tile are left out of the edges, the conditional lines and
// the transparent faces. Exact: the depth there only comes nearer, so they would draw nothing.
constexpr double hiddenDepthMargin = 2e-6;  // window depth, well above its rounding here and in GL

int hideBehindDepth(const TItemBoxes& boxes, const TPictureView& view, const TTileRect& tile, TTileFilter& filter) {
    filter.clearHidden();
    // Unread (a failed read) the depth stays far: nothing is hidden.
    std::vector<float> depth(size_t(tile.width) * size_t(tile.height), 1.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // In bands: the driver's copy for the conversion stays small.
    constexpr int band = 64;
    for (int row = 0; row < tile.height; row += band)
        glReadPixels(view.x + tile.x, view.y + tile.y + row, tile.width, std::min(band, tile.height - row),
                     GL_DEPTH_COMPONENT, GL_FLOAT, depth.data() + size_t(row) * size_t(tile.width));
    TDepthMaxGrid grid;
    grid.build(std::move(depth), tile.width, tile.height);
    std::vector<double> scratch;
    for (size_t i = 0; i < boxes.items.size(); ++i) {
        const TScreenBox& b = boxes.boxes[i];
        if (!filter.meets(*boxes.items[i]))
            continue;
        // The box's margin less 2 pixels: a line's pixels lie within one of it.
        const double x0 = std::max(0.0, std::floor(b.x0 + 2) - tile.x);
        const double y0 = std::max(0.0, std::floor(b.y0 + 2) - tile.y);
        const double x1 = std::min(double(tile.width - 1), std::ceil(b.x1 - 2) - tile.x);
        const double y1 = std::min(double(tile.height - 1), std::ceil(b.y1 - 2) - tile.y);
        if (x0 > x1 || y0 > y1)
            continue;
        const double behind = grid.maxIn(int(x0), int(y0), int(x1), int(y1));
        if (b.depth > behind + hiddenDepthMargin && linesBehindDepth(*boxes.items[i], view, behind, scratch))
            filter.hide(*boxes.items[i]);
    }
    return filter.hiddenCount();
}

// The best cut of area along one axis for tiles tiles (tiles / 2 before it, the rest after): the
// position where the heavier part's work a tile is least. False when the area is too narrow.
bool bestCut(const TTileRect& area, bool alongX, int tiles, const std::vector<const TScreenBox*>& boxes, int& at,
             double& score) {
    constexpr int minTile = 16;
    const int lo = alongX ? area.x : area.y;
    const int length = alongX ? area.width : area.height;
    if (length < 2 * minTile)
        return false;
    const int first = tiles / 2, second = tiles - first;
    std::vector<std::pair<double, double>> starts, ends;  // (edge, work)
    starts.reserve(boxes.size());
    ends.reserve(boxes.size());
    double total = 0;
    for (const TScreenBox* b : boxes) {
        starts.emplace_back(alongX ? b->x0 : b->y0, b->work);
        ends.emplace_back(alongX ? b->x1 : b->y1, b->work);
        total += b->work;
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    // A box meets the part before the cut at c when it starts at or before c, the part after
    // when it ends at or after c.
    const int even = lo + int((long long)length * first / tiles);
    size_t s = 0, e = 0;
    double before = 0, endedBefore = 0;
    bool found = false;
    for (int c = lo + minTile; c <= lo + length - minTile; ++c) {
        while (s < starts.size() && starts[s].first <= c)
            before += starts[s++].second;
        while (e < ends.size() && ends[e].first < c)
            endedBefore += ends[e++].second;
        const double worst = std::max(before / first, (total - endedBefore) / second);
        if (!found || worst < score || (worst == score && std::abs(c - even) < std::abs(at - even))) {
            found = true;
            score = worst;
            at = c;
        }
    }
    return found;
}

void splitBalanced(const TTileRect& area, int tiles, const std::vector<const TScreenBox*>& boxes,
                   std::vector<TTileRect>& out) {
    if (tiles <= 1) {
        out.push_back(area);
        return;
    }
    const int first = tiles / 2;
    // Without work to weigh, or too small to weigh it: even parts across the longer side.
    bool alongX = area.width >= area.height;
    int at = (alongX ? area.x : area.y) + int((long long)(alongX ? area.width : area.height) * first / tiles);
    int atX = 0, atY = 0;
    double scoreX = 0, scoreY = 0;
    const bool x = !boxes.empty() && bestCut(area, true, tiles, boxes, atX, scoreX);
    const bool y = !boxes.empty() && bestCut(area, false, tiles, boxes, atY, scoreY);
    if (x && (!y || scoreX <= scoreY)) {
        alongX = true;
        at = atX;
    } else if (y) {
        alongX = false;
        at = atY;
    }
    TTileRect a = area, b = area;
    if (alongX) {
        a.width = at - area.x;
        b.x = at;
        b.width = area.x + area.width - at;
    } else {
        a.height = at - area.y;
        b.y = at;
        b.height = area.y + area.height - at;
    }
    std::vector<const TScreenBox*> inA, inB;
    for (const TScreenBox* box : boxes) {
        if (meets(*box, a))
            inA.push_back(box);
        if (meets(*box, b))
            inB.push_back(box);
    }
    splitBalanced(a, first, inA, out);
    splitBalanced(b, tiles - first, inB, out);
}

// Reads the tile's pixels into its place in the picture.
void readTile(const TPictureView& view, const TTileRect& tile, unsigned char* rgb) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, view.width);
    glReadPixels(tile.x, tile.y, tile.width, tile.height, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb + (size_t(tile.y) * size_t(view.width) + size_t(tile.x)) * 3);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// The tile of a multisampled frame buffer resolved into a single-sampled one, which is left
// bound for reading.
void resolveTile(const TFrameBuffer& from, const TFrameBuffer& to, const TTileRect& tile) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer());
    const int x1 = tile.x + tile.width, y1 = tile.y + tile.height;
    glBlitFramebuffer(tile.x, tile.y, x1, y1, tile.x, tile.y, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, to.framebuffer());
    glEnable(GL_SCISSOR_TEST);
}

// The rectangle a tile draws: a multisampled one a pixel wider on each side (the rasterizer's
// samples at a scissor edge are not always those of the whole frame); only the tile is read.
TTileRect drawnRect(const TPictureView& view, const TTileRect& tile) {
    if (view.samples <= 0)
        return tile;
    TTileRect r;
    r.x = std::max(0, tile.x - 1);
    r.y = std::max(0, tile.y - 1);
    r.width = std::min(view.width, tile.x + tile.width + 1) - r.x;
    r.height = std::min(view.height, tile.y + tile.height + 1) - r.y;
    return r;
}

// The renderer settings a tile's renderer was set up with differ from the caller's.
bool settingsDiffer(const TGLRenderSettings& a, const TGLRenderSettings& b) {
    return a.shadingEnabled != b.shadingEnabled || a.useVBO != b.useVBO ||
           a.polygonOffsetFactor != b.polygonOffsetFactor || a.polygonOffsetUnits != b.polygonOffsetUnits ||
           std::memcmp(a.materials, b.materials, sizeof a.materials) != 0;
}

}  // namespace

bool linesBehindDepth(const TRenderListItem& item, const TPictureView& view, double depth,
                      std::vector<double>& scratch) {
    const TMatrix& projection = view.projection;
    const TRenderMesh& mesh = *item.mesh;
    if (mesh.lineCount() + mesh.conLineCount() <= 0)
        return true;
    const std::vector<float>& points = mesh.linePositions();
    const std::vector<int32_t>& indices = mesh.lineIndices();
    if (points.empty() || indices.empty())
        return false;
    double m[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = item.finalMatrix.m[i][0] * projection.m[0][j] + item.finalMatrix.m[i][1] * projection.m[1][j] +
                      item.finalMatrix.m[i][2] * projection.m[2][j] + item.finalMatrix.m[i][3] * projection.m[3][j];
    const size_t count = points.size() / 3;
    scratch.resize(count * 3);
    for (size_t v = 0; v < count; ++v) {
        const double x = points[v * 3], y = points[v * 3 + 1], z = points[v * 3 + 2];
        double c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
        if (!(c[3] > 1e-9))
            return false;
        scratch[v * 3] = (c[0] / c[3] + 1) * 0.5 * view.width;
        scratch[v * 3 + 1] = (c[1] / c[3] + 1) * 0.5 * view.height;
        scratch[v * 3 + 2] = (c[2] / c[3] + 1) * 0.5;
    }
    auto behind = [&](int32_t a, int32_t b) {
        if (a < 0 || b < 0 || size_t(a) >= count || size_t(b) >= count)
            return false;
        const double* p = &scratch[size_t(a) * 3];
        const double* q = &scratch[size_t(b) * 3];
        const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
        const double span = std::fabs(q[2] - p[2]);
        const double nearest = std::min(p[2], q[2]) - (span > 0 ? span / std::max(length, 1e-12) : 0);
        return nearest > depth + hiddenDepthMargin;
    };
    for (const auto& group : mesh.groups()) {
        const TRenderMeshGroup& g = *group;
        if (g.kind != rgLines && g.kind != rgConLines)
            continue;
        const int step = g.kind == rgLines ? 2 : 4;
        const int first = g.kind == rgLines ? 0 : 1;  // a conditional line's ends
        if (g.first < 0 || size_t(g.first) + size_t(g.count) > indices.size())
            return false;
        for (int32_t i = g.first; i + step <= g.first + g.count; i += step)
            if (!behind(indices[size_t(i + first)], indices[size_t(i + first + 1)]))
                return false;
    }
    return true;
}

void TDepthMaxGrid::build(const float* depth, int width, int height) {
    build(std::vector<float>(depth, depth + size_t(width) * size_t(height)), width, height);
}

void TDepthMaxGrid::build(std::vector<float>&& depth, int width, int height) {
    levels_.clear();
    widths_.clear();
    heights_.clear();
    levels_.push_back(std::move(depth));
    widths_.push_back(width);
    heights_.push_back(height);
    while (widths_.back() > 1 || heights_.back() > 1) {
        const std::vector<float>& below = levels_.back();
        const int bw = widths_.back(), bh = heights_.back();
        const int w = (bw + 1) / 2, h = (bh + 1) / 2;
        std::vector<float> level(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float m = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = std::min(2 * x + dx, bw - 1), sy = std::min(2 * y + dy, bh - 1);
                        m = std::max(m, below[size_t(sy) * size_t(bw) + size_t(sx)]);
                    }
                level[size_t(y) * size_t(w) + size_t(x)] = m;
            }
        levels_.push_back(std::move(level));
        widths_.push_back(w);
        heights_.push_back(h);
    }
}

float TDepthMaxGrid::maxIn(int x0, int y0, int x1, int y1) const {
    // The finest level where the rectangle takes at most 8 cells a side.
    size_t k = 0;
    while (k + 1 < levels_.size() && (((x1 >> k) - (x0 >> k)) >= 8 || ((y1 >> k) - (y0 >> k)) >= 8))
        ++k;
    const std::vector<float>& level = levels_[k];
    const int w = widths_[k];
    float m = 0;
    for (int y = y0 >> k; y <= (y1 >> k); ++y)
        for (int x = x0 >> k; x <= (x1 >> k); ++x)
            m = std::max(m, level[size_t(y) * size_t(w) + size_t(x)]);
    return m;
}

void beginPictureFrame(unsigned framebuffer, const TPictureView& view, int x, int y, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x + x, view.y + y, width, height);
    glClearColor(view.clearColor[0], view.clearColor[1], view.clearColor[2], view.clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&view.projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The scene's lights, or the head light alone (as the model painter loads them).
    GLint count = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    count = std::clamp(count, 1, 8);
    int used = 0;
    if (view.lights.empty()) {
        setDefaultLight();
        glLightfv(GL_LIGHT0, GL_POSITION, view.lightPosition);
        used = 1;
    } else {
        for (const TSceneLight& light : view.lights)
            if (used < count && setupGLLight(used, light, view.modelView))
                ++used;
    }
    for (int n = used; n < count; ++n)
        glDisable(GLenum(GL_LIGHT0 + n));
}

std::vector<TTileRect> balancedTiles(int width, int height, int tiles, const std::vector<TScreenBox>& boxes) {
    std::vector<const TScreenBox*> all;
    all.reserve(boxes.size());
    TTileRect whole;
    whole.width = width;
    whole.height = height;
    for (const TScreenBox& b : boxes)
        if (meets(b, whole))
            all.push_back(&b);
    std::vector<TTileRect> rects, even;
    splitBalanced(whole, std::max(tiles, 1), all, rects);
    splitBalanced(whole, std::max(tiles, 1), {}, even);
    // Cut by cut the split can miss a better whole: even tiles where they weigh less.
    const auto heaviest = [&all](const std::vector<TTileRect>& tiles) {
        double most = 0;
        for (const TTileRect& t : tiles) {
            double work = 0;
            for (const TScreenBox* b : all)
                if (meets(*b, t))
                    work += b->work;
            most = std::max(most, work);
        }
        return most;
    };
    return heaviest(even) < heaviest(rects) ? even : rects;
}

namespace {

struct TFrameWork {
    long long indices = 0;  // indices one frame sends
    long long items = 0;    // items with a mesh
};

TFrameWork frameWork(const TLDSubFileRenderHelper& lists) {
    TFrameWork w;
    for (int i = 0; i < lists.itemCount(); ++i)
        if (const TRenderMesh* m = lists.item(i).mesh) {
            w.indices += 3LL * m->triangleCount() + 4LL * m->quadCount() + 2LL * (m->lineCount() + m->conLineCount());
            ++w.items;
        }
    return w;
}

// Each further context costs some 12 MB and compiles its own shaders. Measured on llvmpipe:
// the Falcon's 21 million indices take 0.75 s in one piece, 0.55 s in two; its first frame at
// 800x600 0.68 s in two, 0.59 s in three (15 MB more), 0.62 s in four (80 MB more); the Star
// Destroyer's 16 million 0.57 s in two, 0.51 s in three; a 30,000-part town's 220 million 6 s in
// one piece, 2.7 s in four.
int tilesByIndices(long long indices) {
    const int wanted = indices >= 50000000 ? 4 : indices >= 10000000 ? 3 : 1;
    return std::clamp(std::min(wanted, zplat::usableProcessors() / 2), 1, 4);
}

}  // namespace

int pictureTilesFor(const TLDSubFileRenderHelper& lists) {
    // A one-off picture of many small items gains nothing from a second context: a real town
    // of 31,000 references (460 indices an item) took 0.94 s in one piece against 1.01 s in two
    // at 800x600, and 48 MB less. The Falcon (4,000 an item) and the Star Destroyer pay.
    const TFrameWork w = frameWork(lists);
    if (w.items > 0 && w.indices / w.items < 1500)
        return 1;
    return tilesByIndices(w.indices);
}

int viewTilesFor(const TLDSubFileRenderHelper& lists) {
    // Frames drawn again and again keep their contexts and shaders, so four pay from 10
    // million indices where 6 processors allow: a Falcon orbit frame at 1600x1000 on llvmpipe
    // 0.33-0.37 s in four against 0.58-0.62 s in two on 8 (1.2 s against 1.95 s at load 16),
    // 0.41-0.48 s against 0.58-0.66 s on 6, for some 35 MB more a context. Cut where the work
    // balances, six or eight tiles were no faster than four on 8 processors. The real town's
    // orbit takes 0.38 s in four against 0.68 s in one.
    const int tiles = tilesByIndices(frameWork(lists).indices);
    return tiles >= 2 && zplat::usableProcessors() >= 6 ? 4 : tiles;
}

bool drawPictureInTiles(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer& fbo,
                        TLDSubFileRenderHelper& lists, const TRenderPassOptions& options, const TPictureView& view,
                        int tiles, unsigned char* rgb, std::string& error) {
    TTilePool pool;
    return pool.draw(context, renderer, fbo, lists, options, view, tiles, rgb, error);
}

// One tile thread: its context, renderer, frame buffer and painter live as long as it does.
struct TTilePool::TWorker {
    TGLOffscreenContext context;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake, done;
    bool stopping = false;
    bool busy = false;
    // The job, set by the caller while the worker waits.
    TTileRect rect;
    TTileFilter* filter = nullptr;
    const TItemBoxes* boxes = nullptr;  // set: items hidden behind the faces are left out
    int hidden = 0;
    const TGLRenderSettings* settings = nullptr;
    TLDSubFileRenderHelper* lists = nullptr;
    const TRenderPassOptions* options = nullptr;
    const TPictureView* view = nullptr;
    const TTileTarget* target = nullptr;  // set: the tile stays in fbo for the caller to copy
    int tiles = 2;                        // of the whole frame
    std::mutex* textureLock = nullptr;
    unsigned char* rgb = nullptr;
    bool ok = false;
    std::string error;
    unsigned colorBuffer = 0, depthBuffer = 0;  // of the drawn tile, for a target

    void run();
    bool drawJob(std::unique_ptr<TGLRenderer>& renderer, TGLRenderSettings& setUpWith, TFrameBuffer& fbo,
                 std::unique_ptr<TRenderListPainter>& painter);
    TFrameBuffer resolve;  // of a multisampled tile
    int fboSamples = -1;
    bool fboForTarget = false;
};

bool TTilePool::TWorker::drawJob(std::unique_ptr<TGLRenderer>& renderer, TGLRenderSettings& setUpWith,
                                 TFrameBuffer& fbo, std::unique_ptr<TRenderListPainter>& painter) {
    if (renderer && settingsDiffer(setUpWith, *settings)) {
        if (painter)
            painter->releaseGL();
        painter.reset();
        fbo.release();
        renderer->deinitPlatform();
        renderer.reset();
        setGlRenderer(nullptr);
    }
    if (!renderer) {
        renderer = std::make_unique<TGLRenderer>();
        renderer->editSettings() = *settings;  // materials and polygon offset as the caller's
        setUpWith = *settings;
        setGlRenderer(renderer.get());
        if (!renderer->initPlatform()) {
            renderer.reset();
            setGlRenderer(nullptr);
            error = "a tile's renderer could not be set up";
            return false;
        }
        painter = std::make_unique<TRenderListPainter>(*renderer);
    }
    if (!renderer->conLineMethodAvailable(options->conLineMethod)) {
        // Drawing without it would lay out the shared meshes' lines again.
        error = "a tile's context lacks the conditional line method";
        return false;
    }
    // A target's tile is drawn in a buffer of the target's size and kind, at the target's place.
    const int width = target ? target->width : view->width;
    const int height = target ? target->height : view->height;
    if (!fbo.exists() || fbo.width() != width || fbo.height() != height || fboSamples != view->samples ||
        fboForTarget != (target != nullptr)) {
        fboSamples = view->samples;
        fboForTarget = target != nullptr;
        resolve.release();
        if (!fbo.init(width, height, view->samples) ||
            (!target && view->samples > 0 && !resolve.init(width, height, 0))) {
            fbo.release();
            error = "a tile's frame buffer could not be made";
            return false;
        }
    }
    const TTileRect drawn = drawnRect(*view, rect);
    beginPictureFrame(fbo.framebuffer(), *view, drawn.x, drawn.y, drawn.width, drawn.height);
    painter->setItemFilter(filter);
    painter->setTextureLock(textureLock);
    painter->setThrottled(true, tileFlushIndices(tiles));
    hidden = 0;
    if (boxes)
        painter->setAfterFaces([&] { hidden = hideBehindDepth(*boxes, *view, rect, *filter); });
    painter->renderPrepared(*lists, *options);
    painter->setAfterFaces(nullptr);
    painter->setItemFilter(nullptr);
    if (target) {
        glFinish();  // complete before the caller's context reads it
        colorBuffer = fbo.colorBuffer();
        depthBuffer = fbo.depthBuffer();
        if (glGetError() != GL_NO_ERROR) {
            error = "a tile's drawing failed";
            return false;
        }
        return true;
    }
    if (view->samples > 0)
        resolveTile(fbo, resolve, rect);
    glFinish();
    readTile(*view, rect, rgb);
    if (glGetError() != GL_NO_ERROR) {
        error = "a tile's drawing failed";
        return false;
    }
    return true;
}

void TTilePool::TWorker::run() {
    if (!context.makeCurrent()) {
        std::unique_lock<std::mutex> guard(lock);
        while (!stopping) {
            wake.wait(guard, [this] { return busy || stopping; });
            if (busy) {
                ok = false;
                error = "a tile's context could not be made current";
                busy = false;
                done.notify_all();
            }
        }
        return;
    }
    std::unique_ptr<TGLRenderer> renderer;
    TGLRenderSettings setUpWith;
    TFrameBuffer fbo;
    std::unique_ptr<TRenderListPainter> painter;
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            wake.wait(guard, [this] { return busy || stopping; });
            if (stopping)
                break;
        }
        error.clear();
        const bool drawn = drawJob(renderer, setUpWith, fbo, painter);
        {
            std::lock_guard<std::mutex> guard(lock);
            ok = drawn;
            busy = false;
        }
        done.notify_all();
    }
    if (painter)
        painter->releaseGL();
    painter.reset();
    fbo.release();
    resolve.release();
    if (renderer)
        renderer->deinitPlatform();
    renderer.reset();
    setGlRenderer(nullptr);
    context.doneCurrent();
}

TTilePool::TTilePool() = default;

TTilePool::~TTilePool() { stop(); }

void TTilePool::stop() {
    if (reader_ != 0)
        glDeleteFramebuffers(1, &reader_);
    reader_ = 0;
    if (resolve_)
        resolve_->release();
    resolve_.reset();
    painter_.reset();  // released after each frame
    painterRenderer_ = nullptr;
    for (auto& worker : workers_) {
        {
            std::lock_guard<std::mutex> guard(worker->lock);
            worker->stopping = true;
        }
        worker->wake.notify_all();
    }
    for (auto& worker : workers_)
        if (worker->thread.joinable())
            worker->thread.join();
    workers_.clear();
}

bool TTilePool::draw(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer& fbo,
                     TLDSubFileRenderHelper& lists, const TRenderPassOptions& options, const TPictureView& view,
                     int tiles, unsigned char* rgb, std::string& error) {
    if (!rgb || view.x != 0 || view.y != 0) {
        error = "a picture's pixels at the frame buffer's corner";
        return false;
    }
    return run(context, renderer, &fbo, lists, options, view, nullptr, tiles, rgb, error);
}

bool TTilePool::drawInto(TGLOffscreenContext& context, TGLRenderer& renderer, TLDSubFileRenderHelper& lists,
                         const TRenderPassOptions& options, const TPictureView& view, const TTileTarget& target,
                         int tiles, std::string& error) {
    if (target.framebuffer == 0 || view.x < 0 || view.y < 0 || view.x + view.width > target.width ||
        view.y + view.height > target.height) {
        error = "a view inside a frame buffer object";
        return false;
    }
    TPictureView inTarget = view;
    inTarget.samples = target.samples;
    return run(context, renderer, nullptr, lists, options, inTarget, &target, tiles, nullptr, error);
}

bool TTilePool::run(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer* fbo,
                    TLDSubFileRenderHelper& lists, const TRenderPassOptions& options, const TPictureView& view,
                    const TTileTarget* target, int tiles, unsigned char* rgb, std::string& error) {
    if (tiles < 2 || tiles > 8 || view.width <= 0 || view.height <= 0) {
        error = "2 to 8 tiles of a picture of some size";
        return false;
    }
    while (int(workers_.size()) < tiles - 1) {
        auto worker = std::make_unique<TWorker>();
        if (!worker->context.createShared(context, error))
            return false;
        TWorker* w = worker.get();
        w->thread = std::thread([w] { w->run(); });
        workers_.push_back(std::move(worker));
    }
    if (!target && view.samples > 0 &&
        (!resolve_ || resolve_->width() != view.width || resolve_->height() != view.height)) {
        resolve_ = std::make_unique<TFrameBuffer>();
        if (!resolve_->init(view.width, view.height, 0)) {
            resolve_.reset();
            error = "the picture's resolve buffer could not be made";
            return false;
        }
    }
    if (!painter_ || painterRenderer_ != &renderer) {
        painter_ = std::make_unique<TRenderListPainter>(renderer);
        painterRenderer_ = &renderer;
    }
    TRenderListPainter& painter = *painter_;
    painter.prepareFrame(lists, options);
    glFinish();  // the uploads are complete before other contexts read them
    // Boxes of the items as prepared for this frame.
    const TItemBoxes boxes = itemBoxes(lists, view);
    const std::vector<TTileRect> rects = balancedTiles(view.width, view.height, tiles, boxes.boxes);
    TTileMasks masks;
    fillMasks(boxes, rects, masks);
    std::vector<std::unique_ptr<TTileFilter>> filters;
    for (size_t t = 0; t < rects.size(); ++t)
        filters.push_back(std::make_unique<TTileFilter>(masks, 1u << t));
    // Multisampled depth cannot be read back as it is tested.
    const TItemBoxes* hiding = hideBehindFaces_ && view.samples <= 0 ? &boxes : nullptr;
    std::mutex textureLock;
    for (size_t t = 1; t < rects.size(); ++t) {
        TWorker& w = *workers_[t - 1];
        {
            std::lock_guard<std::mutex> guard(w.lock);
            w.rect = rects[t];
            w.filter = filters[t].get();
            w.boxes = hiding;
            w.settings = &renderer.settings();
            w.lists = &lists;
            w.options = &options;
            w.view = &view;
            w.target = target;
            w.tiles = int(rects.size());
            w.textureLock = &textureLock;
            w.rgb = rgb;
            w.ok = false;
            w.busy = true;
        }
        w.wake.notify_all();
    }
    // The first tile here, on the caller's context (a target's in place).
    const TTileRect drawn = drawnRect(view, rects[0]);
    beginPictureFrame(target ? target->framebuffer : fbo->framebuffer(), view, drawn.x, drawn.y, drawn.width,
                      drawn.height);
    painter.setItemFilter(filters[0].get());
    painter.setTextureLock(&textureLock);
    painter.setThrottled(true, tileFlushIndices(int(rects.size())));
    hiddenItems_ = 0;
    if (hiding)
        painter.setAfterFaces([&] { hiddenItems_ = hideBehindDepth(boxes, view, rects[0], *filters[0]); });
    painter.renderPrepared(lists, options);
    painter.setAfterFaces(nullptr);
    if (!target) {
        if (view.samples > 0)
            resolveTile(*fbo, *resolve_, rects[0]);
        glFinish();
        readTile(view, rects[0], rgb);
    }
    painter.releaseGL();
    painter.setItemFilter(nullptr);  // both are this frame's
    painter.setTextureLock(nullptr);
    bool ok = true;
    for (size_t t = 1; t < rects.size(); ++t) {
        TWorker& w = *workers_[t - 1];
        std::unique_lock<std::mutex> guard(w.lock);
        w.done.wait(guard, [&w] { return !w.busy; });
        hiddenItems_ += w.hidden;
        if (!w.ok && ok) {
            error = w.error;
            ok = false;
        }
    }
    if (target && ok) {
        // The threads' tiles copied in, colour and depth, each at its own place.
        while (glGetError() != GL_NO_ERROR) {
        }
        if (reader_ == 0)
            glGenFramebuffers(1, &reader_);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, reader_);
        for (size_t t = 1; t < rects.size() && ok; ++t) {
            const TWorker& w = *workers_[t - 1];
            glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, w.colorBuffer);
            glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, w.depthBuffer);
            const int x0 = view.x + rects[t].x, y0 = view.y + rects[t].y;
            const int x1 = x0 + rects[t].width, y1 = y0 + rects[t].height;
            glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            ok = glGetError() == GL_NO_ERROR;
        }
        // Unattached, a thread's buffers go when it makes new ones.
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
        glEnable(GL_SCISSOR_TEST);
        // Read before the threads draw their next tiles.
        glFinish();
        if (!ok)
            error = "the tiles could not be copied into the view's buffer";
    }
    glScissor(view.x, view.y, view.width, view.height);
    return ok;
}
