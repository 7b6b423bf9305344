#include "render/gl/TTiledPicture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TRenderListPainter.h"

namespace {

struct TTileRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Which tiles each item's box meets on the screen: bit t for tile t; items left out meet all.
using TTileMasks = std::unordered_map<const TRenderListItem*, uint32_t>;

// The items of one tile.
class TTileFilter : public TRenderItemFilter {
public:
    TTileFilter(const TTileMasks& masks, uint32_t tileBit) : masks_(masks), tileBit_(tileBit) {}

    bool accepts(const TRenderListItem& item) const override {
        const auto found = masks_.find(&item);
        return found == masks_.end() || (found->second & tileBit_) != 0;
    }

private:
    const TTileMasks& masks_;
    const uint32_t tileBit_;
};

// The window rectangle the item's box covers, widened by margin pixels for line widths and
// rounding; false when a corner lies at or behind the eye (the item may cover any tile).
bool screenRect(const TRenderListItem& item, const TMatrix& projection, const TPictureView& view, double margin,
                double out[4]) {
    const TBoundBox& box = item.mesh->bounds();
    const TMatrix& mv = item.finalMatrix;
    const TMatrix& p = projection;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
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
        x1 = std::max(x1, wx);
        y1 = std::max(y1, wy);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    out[0] = x0 - margin;
    out[1] = y0 - margin;
    out[2] = x1 + margin;
    out[3] = y1 + margin;
    return true;
}

std::vector<TTileRect> tileRects(int width, int height, int tiles) {
    const int columns = tiles >= 4 ? (tiles + 1) / 2 : tiles;
    const int rows = (tiles + columns - 1) / columns;
    std::vector<TTileRect> rects;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns && int(rects.size()) < tiles; ++c) {
            TTileRect t;
            t.x = width * c / columns;
            t.width = width * (c + 1) / columns - t.x;
            t.y = height * r / rows;
            t.height = height * (r + 1) / rows - t.y;
            rects.push_back(t);
        }
    }
    return rects;
}

void fillMasks(const TLDSubFileRenderHelper& lists, const TPictureView& view, const std::vector<TTileRect>& rects,
               TTileMasks& out) {
    out.reserve(size_t(lists.itemCount()));
    const uint32_t all = (1u << rects.size()) - 1;
    for (int i = 0; i < lists.itemCount(); ++i) {
        const TRenderListItem& item = lists.item(i);
        if (!item.mesh || !item.mesh->bounds().valid)
            continue;  // drawn in every tile
        double r[4];
        uint32_t mask = all;
        if (screenRect(item, view.projection, view, 4.0, r)) {
            mask = 0;
            for (size_t t = 0; t < rects.size(); ++t) {
                const TTileRect& tile = rects[t];
                if (r[2] >= tile.x && r[0] <= tile.x + tile.width && r[3] >= tile.y && r[1] <= tile.y + tile.height)
                    mask |= 1u << t;
            }
        }
        out.emplace(&item, mask);
    }
}

// Reads the tile's pixels into its place in the picture.
void readTile(const TPictureView& view, const TTileRect& tile, unsigned char* rgb) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, view.width);
    glReadPixels(tile.x, tile.y, tile.width, tile.height, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb + (size_t(tile.y) * size_t(view.width) + size_t(tile.x)) * 3);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

struct TTileJob {
    TTileRect rect;
    std::unique_ptr<TTileFilter> filter;
    std::unique_ptr<TGLOffscreenContext> context;
    std::string error;
    bool ok = false;
};

// One tile on its own thread and context.
void drawTileThread(TTileJob& job, const TGLRenderSettings& settings, TLDSubFileRenderHelper& lists,
                    const TRenderPassOptions& options, const TPictureView& view, std::mutex& textureLock,
                    unsigned char* rgb) {
    if (!job.context->makeCurrent()) {
        job.error = "a tile's context could not be made current";
        return;
    }
    {
        TGLRenderer renderer;
        renderer.editSettings() = settings;  // materials and polygon offset as the caller's
        setGlRenderer(&renderer);
        TFrameBuffer fbo;
        if (!renderer.initPlatform()) {
            job.error = "a tile's renderer could not be set up";
        } else if (!renderer.conLineMethodAvailable(options.conLineMethod)) {
            // Drawing without it would lay out the shared meshes' lines again.
            job.error = "a tile's context lacks the conditional line method";
        } else if (!fbo.init(view.width, view.height, 0)) {
            job.error = "a tile's frame buffer could not be made";
        } else {
            beginPictureFrame(fbo.framebuffer(), view, job.rect.x, job.rect.y, job.rect.width, job.rect.height);
            TRenderListPainter painter(renderer);
            painter.setItemFilter(job.filter.get());
            painter.setTextureLock(&textureLock);
            painter.setThrottled(true);
            painter.renderPrepared(lists, options);
            glFinish();
            readTile(view, job.rect, rgb);
            painter.releaseGL();
            job.ok = glGetError() == GL_NO_ERROR;
            if (!job.ok)
                job.error = "a tile's drawing failed";
        }
        fbo.release();
        renderer.deinitPlatform();
        setGlRenderer(nullptr);
    }
    job.context->doneCurrent();
}

}  // namespace

void beginPictureFrame(unsigned framebuffer, const TPictureView& view, int x, int y, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(view.clearColor[0], view.clearColor[1], view.clearColor[2], view.clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&view.projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, view.lightPosition);
}

int pictureTilesFor(const TLDSubFileRenderHelper& lists) {
    // Indices one frame sends. Each further context costs some 12 MB. Measured on llvmpipe:
    // the Falcon's 21 million take 0.75 s in one piece, 0.55 s in two; a 30,000-part town's 220
    // million 6 s in one piece, 2.7 s in four.
    long long indices = 0;
    for (int i = 0; i < lists.itemCount(); ++i)
        if (const TRenderMesh* m = lists.item(i).mesh)
            indices += 3LL * m->triangleCount() + 4LL * m->quadCount() + 2LL * (m->lineCount() + m->conLineCount());
    const int wanted = indices >= 50000000 ? 4 : indices >= 10000000 ? 2 : 1;
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(std::min(wanted, processors / 2), 1, 4);
}

bool drawPictureInTiles(TGLOffscreenContext& context, TGLRenderer& renderer, TFrameBuffer& fbo,
                        TLDSubFileRenderHelper& lists, const TRenderPassOptions& options, const TPictureView& view,
                        int tiles, unsigned char* rgb, std::string& error) {
    if (tiles < 2 || tiles > 8 || view.width <= 0 || view.height <= 0 || !rgb) {
        error = "2 to 8 tiles of a picture of some size";
        return false;
    }
    const std::vector<TTileRect> rects = tileRects(view.width, view.height, tiles);
    TTileMasks masks;
    std::vector<TTileJob> jobs(rects.size());
    for (size_t t = 1; t < jobs.size(); ++t) {
        jobs[t].context = std::make_unique<TGLOffscreenContext>();
        if (!jobs[t].context->createShared(context, error))
            return false;
    }
    TRenderListPainter painter(renderer);
    painter.prepareFrame(lists, options);
    glFinish();  // the uploads are complete before other contexts read them
    fillMasks(lists, view, rects, masks);
    for (size_t t = 0; t < jobs.size(); ++t) {
        jobs[t].rect = rects[t];
        jobs[t].filter = std::make_unique<TTileFilter>(masks, 1u << t);
    }
    std::mutex textureLock;
    // Joined on every way out: the threads use this frame's locals.
    struct TJoiner {
        std::vector<std::thread> threads;
        ~TJoiner() {
            for (std::thread& thread : threads)
                if (thread.joinable())
                    thread.join();
        }
    } joiner;
    std::vector<std::thread>& threads = joiner.threads;
    for (size_t t = 1; t < jobs.size(); ++t)
        threads.emplace_back(drawTileThread, std::ref(jobs[t]), std::cref(renderer.settings()), std::ref(lists),
                             std::cref(options), std::cref(view), std::ref(textureLock), rgb);
    // The first tile here, on the caller's context.
    beginPictureFrame(fbo.framebuffer(), view, rects[0].x, rects[0].y, rects[0].width, rects[0].height);
    painter.setItemFilter(jobs[0].filter.get());
    painter.setTextureLock(&textureLock);
    painter.setThrottled(true);
    painter.renderPrepared(lists, options);
    glFinish();
    readTile(view, rects[0], rgb);
    painter.releaseGL();
    for (std::thread& thread : threads)
        thread.join();
    glScissor(0, 0, view.width, view.height);
    for (size_t t = 1; t < jobs.size(); ++t) {
        if (!jobs[t].ok) {
            error = jobs[t].error;
            return false;
        }
    }
    return true;
}
