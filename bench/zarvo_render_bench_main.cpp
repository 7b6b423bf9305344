// zarvo_render_bench --library <folder or .zip> --size 800x600 --out <file.png> [--frames 100] [--tiles 0]
//                    [--export-view] <model file>
// Loads the model with its parts (the loading workers start before the OpenGL set-up and run
// beside it), prepares their meshes, draws one frame off screen with the
// camera looking at the whole model from the default three-quarter angle (a big frame in tiles
// on parallel contexts; --tiles N forces N, 1 one piece), writes it as a PNG
// and prints the time of each phase, the page faults of each phase (those of the gl phase also
// split into the GL set-up's and the loading workers' beside it), the memory peak after each
// phase, the number of tiles the picture was drawn in, "steady-allocs <n>",
// "peak-rss-mb <n>" and "minor-faults <n>", "png ms <t>" (its own PNG written); the last line is
// "total ms <t>" from start to written PNG. --export-view then draws the same view through the
// picture exporter with the default export options (multisampling, edges always) into
// <out>-export.png and prints "export ms <t>" (begin to written file) before the last line.
// Needs an X display (run it under xvfb-run on a machine without one).
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "render/TViewFit.h"
#include "render/gl/TFboFrameExporter.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TTiledPicture.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TRenderListPainter.h"
#include "render/gl/TShader.h"

#include "ResourceUsage.h"

// Heap allocations of this program's code, counted to show that steady frames make none.
namespace {
std::atomic<long long> heapAllocations{0};
}
void* operator new(std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int usage() {
    std::fprintf(stderr,
                 "usage: zarvo_render_bench --library <folder or .zip> --size <width>x<height> --out <file.png> "
                 "[--frames N] [--tiles N] <model file>\n");
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zarvo_render_bench: %s\n", message.c_str());
    return 1;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x)
        return false;
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end || w < 1 || h < 1 || w > 8192 || h > 8192)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// A whole number from 0 to most, nothing else.
bool parseCount(const char* text, long most, int& out) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end || n < 0 || n > most)
        return false;
    out = int(n);
    return true;
}

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// The whole frame: white, a light at the eye shining along the view.
TPictureView pictureView(int width, int height, const TViewFit& fit) {
    TPictureView view;
    view.width = width;
    view.height = height;
    view.projection = fit.projection;
    return view;
}

// Each mesh the lists draw, once.
std::vector<const TRenderMesh*> distinctMeshes(const TLDSubFileRenderHelper& lists) {
    std::vector<const TRenderMesh*> meshes;
    for (int i = 0; i < lists.itemCount(); ++i)
        if (const TRenderMesh* m = lists.item(i).mesh)
            meshes.push_back(m);
    std::sort(meshes.begin(), meshes.end());
    meshes.erase(std::unique(meshes.begin(), meshes.end()), meshes.end());
    return meshes;
}

}  // namespace

int main(int argc, char** argv) {
    std::string library, model, out;
    int width = 0, height = 0, frames = 100, tilesWanted = 0;
    bool exportView = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], width, height))
                return fail("--size takes <width>x<height>, each from 1 to 8192");
        } else if (arg == "--export-view") {
            exportView = true;
        } else if (arg == "--tiles" && i + 1 < argc) {
            if (!parseCount(argv[++i], 8, tilesWanted))
                return fail("--tiles takes a number from 0 (by the frame's size) to 8");
        } else if (arg == "--frames" && i + 1 < argc) {
            if (!parseCount(argv[++i], 100000, frames))
                return fail("--frames takes a number from 0 to 100000");
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (model.empty()) {
            model = arg;
        } else {
            return usage();
        }
    }
    if (library.empty() || model.empty() || out.empty() || width == 0)
        return usage();
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(library, ec);
    if (!folder && !std::filesystem::is_regular_file(library, ec))
        return fail("no library at " + library);
    if (!std::filesystem::is_regular_file(model, ec))
        return fail("no model file at " + model);

    // The shader files of the source tree unless the environment names a folder.
    if (!std::getenv("ZARVO_RESOURCES_DIR"))
        setResourcesFolder(TString(ZARVO_SOURCE_RESOURCES, true));

    const Clock::time_point start = Clock::now();
    const long faultsAtStart = TResourceUsage::now().minorFaults;
    const long ownFaultsAtStart = TResourceUsage::threadMinorFaults();

    // The loading workers open the library and read the model while this thread sets up GL.
    TLDManagerLinks links;
    TRenderPrepLink preparer;
    links.preparer = &preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.setLinks(links);
    TString location = internal(std::filesystem::absolute(library, ec).string());
    if (folder && location.last() != u'\\')
        location += u'\\';
    manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, location, TString()));
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(internal(std::filesystem::absolute(model, ec).string()), true, nullptr);
    if (!top)
        return fail("the model could not be opened");

    TGLOffscreenContext context;
    std::string error;
    if (!context.create(error))
        return fail(error);
    TGLRenderer renderer;
    setGlRenderer(&renderer);
    if (!renderer.initPlatform())
        return fail("the OpenGL driver offers too little for the renderer");
    TFrameBuffer fbo;
    if (!renderer.caps().fboSupported || !fbo.init(width, height, 0))
        return fail("no frame buffer object of that size");
    const double glMs = msSince(start);
    const long faultsAfterGl = TResourceUsage::now().minorFaults;
    const long peakAfterGl = TResourceUsage::now().peakRssKb;
    const long ownGlFaults = TResourceUsage::threadMinorFaults() - ownFaultsAtStart;

    // The rest of the load, after the GL set-up.
    Clock::time_point phase = Clock::now();
    manager.waitLoadsIdle();
    const double loadMs = msSince(phase);
    const long faultsAfterLoad = TResourceUsage::now().minorFaults;
    const long peakAfterLoad = TResourceUsage::now().peakRssKb;

    // Prepare the meshes on the loading workers.
    phase = Clock::now();
    const int parts = prepareModelMeshes(manager, top);
    const double meshMs = msSince(phase);
    TLDSubFileRenderHelper lists(top, TLDSubFileRenderHelper::Flags());
    lists.setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
    lists.setFixedColor(manager.getCurMainColor());
    lists.setRendererHasVbo(renderer.vboInUse());
    const bool complete = lists.refresh();
    const double prepMs = msSince(phase);
    const long faultsAfterPrep = TResourceUsage::now().minorFaults;
    const long peakAfterPrep = TResourceUsage::now().peakRssKb;

    // First frame: buffers uploaded on first use; a big frame drawn in tiles on parallel contexts.
    phase = Clock::now();
    TBoundBox box;
    renderListBounds(lists, box);
    const TViewFit fit = fitView(box, double(width) / height);
    const TPictureView view = pictureView(width, height, fit);
    const TRenderPassOptions options = passOptionsFrom(manager.settings(), false, renderer);
    TRenderListPainter painter(renderer);
    lists.setBaseMatrix(fit.view);
    lists.setView(fit.projection, fit.nearPlane);
    std::vector<unsigned char> rows(size_t(width) * size_t(height) * 3);
    int tiles = tilesWanted > 0 ? tilesWanted : pictureTilesFor(lists);
    if (tiles > 1 && !drawPictureInTiles(context, renderer, fbo, lists, options, view, tiles, rows.data(), error)) {
        std::fprintf(stderr, "drawn in one piece: %s\n", error.c_str());
        tiles = 1;
    }
    if (tiles == 1) {
        beginPictureFrame(fbo.framebuffer(), view, 0, 0, width, height);
        painter.render(lists, options);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    }
    const double firstMs = msSince(phase);
    const long faultsAfterFirst = TResourceUsage::now().minorFaults;
    const long peakAfterFirst = TResourceUsage::now().peakRssKb;

    // The picture.
    const Clock::time_point pngStart = Clock::now();
    TImageData image;
    if (!image.create(width, height, false))
        return fail("out of memory for the picture");
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + size_t(height - 1 - y) * size_t(width) * 3, size_t(width) * 3,
                    image.pixels() + size_t(y) * image.rowBytes());
    if (!writePngFile(image, out, error))
        return fail("the picture could not be written to " + out + ": " + error);
    const double pngMs = msSince(pngStart);
    const double totalMs = msSince(start);

    // The same view through the picture exporter, with the default export options.
    double exportMs = -1;
    if (exportView) {
        const Clock::time_point t = Clock::now();
        TFboExportStyle style;
        style.width = width;
        style.height = height;
        style.renEdges = 2;
        style.aaKind = 1;
        style.msaaSamples = renderer.caps().maxSamples > 0 ? renderer.settings().msaaSampleCnt : 0;
        style.bgColor = 0xFFFFFF;
        TFboFrameExporter exporter(style);
        TModelPainter modelPainter(renderer);
        TFboExportCamera camera;
        const double halfHeight = fit.nearPlane * std::tan(15.0 * M_PI / 180.0);
        const double halfWidth = halfHeight * width / height;
        camera.frustum = TFrustum(float(-halfWidth), float(halfWidth), float(-halfHeight), float(halfHeight),
                                  float(fit.nearPlane),
                                  float(fit.farPlane));
        camera.modelView = fit.view;
        camera.viewWidth = width;
        camera.viewHeight = height;
        if (!exporter.begin(top, std::make_shared<TLDrawSettings>(manager.settings()), manager.getCurMainColor(),
                            TRenderSessionState()))
            return fail("the picture exporter could not begin");
        exporter.renderFrame(modelPainter, camera);
        std::string exportOut = out;
        if (exportOut.size() > 4 && exportOut.compare(exportOut.size() - 4, 4, ".png") == 0)
            exportOut.resize(exportOut.size() - 4);
        exportOut += "-export.png";
        const bool saved = exporter.savePng(internal(std::filesystem::absolute(exportOut, ec).string()));
        exporter.end();
        modelPainter.releaseGL();
        if (!saved)
            return fail("the exported picture could not be written to " + exportOut);
        exportMs = msSince(t);
        // The context's own frame buffer again for the steady frames.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebuffer());
    }

    // Steady frames: the same lists drawn again. After a picture in tiles this context has drawn
    // only its own tile: one whole frame first, for the driver's shader variants of the states
    // the other tiles used (compiling them allocates).
    if (tiles > 1 && frames > 0) {
        beginPictureFrame(fbo.framebuffer(), view, 0, 0, width, height);
        painter.render(lists, options);
        glFinish();
    }
    std::vector<double> times;
    times.reserve(size_t(frames));
    const long long allocationsBefore = heapAllocations.load();
    for (int f = 0; f < frames; ++f) {
        const Clock::time_point t = Clock::now();
        beginPictureFrame(fbo.framebuffer(), view, 0, 0, width, height);
        painter.render(lists, options);
        glFinish();
        times.push_back(msSince(t));
    }
    const long long steadyAllocations = heapAllocations.load() - allocationsBefore;
    double median = 0;
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        median = times[times.size() / 2];
    }
    painter.releaseGL();
    renderer.deinitPlatform();
    setGlRenderer(nullptr);

    std::printf("model %s\nlibrary %s\n", model.c_str(), library.c_str());
    // What one frame sends: every instance's geometry.
    long long vertices = 0, triangles = 0, quads = 0, lines = 0, conLines = 0;
    for (int i = 0; i < lists.itemCount(); ++i) {
        if (const TRenderMesh* m = lists.item(i).mesh) {
            vertices += m->vertexCount();
            triangles += m->triangleCount();
            quads += m->quadCount();
            lines += m->lineCount();
            conLines += m->conLineCount();
        }
    }
    std::printf("per frame: vertices %lld triangles %lld quads %lld lines %lld conditional lines %lld\n", vertices,
                triangles, quads, lines, conLines);
    int kinds[5] = {0, 0, 0, 0, 0};
    for (const TRenderListItem* p : lists.placeholderItems())
        ++kinds[std::clamp(p->placeholder ? int(p->placeholder->kind) : 0, 0, 4)];
    std::printf("instances %d parts %d%s; placeholders: loading %d, preparing %d, missing %d, load failed %d, "
                "preparation failed %d\n",
                lists.itemCount(), parts, complete ? "" : " (incomplete)", kinds[0], kinds[1], kinds[2], kinds[3],
                kinds[4]);
    static const char* const methods[3] = {"always", "vertexShader", "geometryShader"};
    std::printf("conditional lines %s, buffer objects %s\n", methods[options.conLineMethod], options.useVbo ? "on" : "off");
    // What preparation made: the vertices of the distinct meshes.
    long long preparedVertices = 0, preparedLineVertices = 0;
    for (const TRenderMesh* m : distinctMeshes(lists)) {
        preparedVertices += m->vertexCount();
        preparedLineVertices += m->lineVertexCount();
    }
    std::printf("prepared meshes %zu: vertices %lld line vertices %lld\n", distinctMeshes(lists).size(),
                preparedVertices, preparedLineVertices);
    std::printf("picture tiles %d\n", tiles);
    std::printf("gl ms %.1f\nload ms %.1f\nprepare ms %.1f\nprepare: meshes ms %.1f lists ms %.1f\nfirst frame ms %.1f\n",
                glMs, loadMs, prepMs, meshMs, prepMs - meshMs, firstMs);
    std::printf("minor faults: gl %ld load %ld prepare %ld first frame %ld\n", faultsAfterGl - faultsAtStart,
                faultsAfterLoad - faultsAfterGl, faultsAfterPrep - faultsAfterLoad, faultsAfterFirst - faultsAfterPrep);
    // The gl phase's faults split: this thread (library opened, GL set up), the loading workers.
    std::printf("minor faults during gl: this thread %ld, loading workers %ld\n", ownGlFaults,
                faultsAfterGl - faultsAtStart - ownGlFaults);
    // Where the memory peak is reached: the peak after each phase.
    std::printf("peak rss mb after: gl %.1f load %.1f prepare %.1f first frame %.1f\n", peakAfterGl / 1024.0,
                peakAfterLoad / 1024.0, peakAfterPrep / 1024.0, peakAfterFirst / 1024.0);
    std::printf("steady frames %d median ms %.2f\nsteady-allocs %lld\n", frames, median, steadyAllocations);
    printResourceLines(TResourceUsage::now());
    std::printf("png ms %.1f\n", pngMs);
    if (exportMs >= 0)
        std::printf("export ms %.1f\n", exportMs);
    std::printf("total ms %.1f\n", totalMs);
    return 0;
}
