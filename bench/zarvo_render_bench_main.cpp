// zarvo_render_bench --library <folder or .zip> --size 800x600 --out <file.png> [--frames 100] [--tiles 0]
//                    [--export-view] [--orbit] [--orbit-pictures] [--samples N] [--drag] <model file>
// Loads the model with its parts and prepares their meshes beside the OpenGL set-up (the
// loading workers start before it; a helper thread takes their results and has the meshes
// prepared as soon as the load is done; "load ms" and "prepare: meshes ms" are what is left
// of each after the set-up), draws one frame off screen with the
// camera looking at the whole model from the default three-quarter angle (a big frame in tiles
// on parallel contexts; --tiles N forces N, 1 one piece), writes it as a PNG
// and prints the time of each phase, the page faults of each phase (those of the gl phase also
// split into the GL set-up's and the loading workers' beside it), the memory peak after each
// phase, the number of tiles the picture was drawn in, "steady-allocs <n>",
// "peak-rss-mb <n>" and "minor-faults <n>", "png ms <t>" (its own PNG written); the last line is
// "total ms <t>" from start to written PNG. --export-view then draws the same view through the
// picture exporter with the default export options (multisampling, edges always) into
// <out>-export.png (a big picture in tiles) and prints "export ms <t>" (begin to written file)
// before the last line; drawn in tiles, it is drawn again in one piece into
// <out>-export-one-piece.png, and the two files must be equal.
// --orbit turns the camera around the model in 8 steps, each frame drawn whole as a view draws
// it (in tiles from one kept pool when the frame's size pays), and prints "orbit frame ms <t>"
// (median), "orbit cpu ms <t>" (the processor time of all threads a frame, median: the
// work, which a loaded machine's waits leave out) and "orbit draws <n>" (the draw calls of the
// model's geometry a frame on one context, median); --samples N draws the orbit multisampled as
// an editing view with multisampling on draws it (its frames resolved before they are read,
// "orbit samples <n>"), "orbit conditional lines <n>" (those submitted a frame on one context,
// median), "orbit hidden items <n>" (items the tiles left out as hidden behind their faces,
// counted in each tile, median); --orbit-pictures also writes each orbit frame to
// <out>-orbit-<step>.png, to compare two builds' frames; --drag drags one part 20 steps with its pin
// and hot highlight, then moves an insertion preview 20 steps, each frame over the kept
// picture, and prints "drag frame ms <t>" (median). Both compare every frame with a whole
// one-context redraw of the same state byte for byte and fail when one differs.
// --no-hiding draws the tiles without leaving out the items hidden behind their faces.
// Needs an X display (run it under xvfb-run on a machine without one).
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TManipDrawing.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "render/TViewFit.h"
#include "render/gl/TFboFrameExporter.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gl/TGLOffscreenContext.h"
#include "render/gl/TGLRenderer.h"
#include "render/gl/TKeptPicture.h"
#include "render/gl/TManipDrawingGL.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TRenderListPainter.h"
#include "render/gl/TShader.h"
#include "render/gl/TTiledPicture.h"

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

// The output file's name without its ".png".
std::string pictureStem(const std::string& out) {
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0)
        return out.substr(0, out.size() - 4);
    return out;
}

// Bottom-up RGB rows to a PNG file, turned in place as the program's picture export does.
bool writeRows(std::vector<unsigned char> rows, int width, int height, const std::string& path, std::string& error) {
    flipPictureRows(rows.data(), size_t(width) * 3, height);
    TImageData image;
    if (!image.adopt(width, height, false, std::move(rows))) {
        error = "the picture has not the size given";
        return false;
    }
    return writePngFile(image, path, error);
}

int zarvoRenderMainUsage() {
    std::fprintf(stderr,
                 "usage: zarvo_render_bench --library <folder or .zip> --size <width>x<height> --out <file.png> "
                 "[--frames N] [--tiles N] [--export-view] [--orbit] [--orbit-pictures] [--samples N] [--drag] "
                 "[--no-hiding] <model file>\n");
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

TString zarvoRenderMainInternal(const std::string& nativePath) {
    return TString(zplat::fromNativePath(nativePath), true);
}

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

double medianOf(std::vector<double> times) {
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The bound frame buffer's pixels, rows from the bottom.
void readFrame(int width, int height, std::vector<unsigned char>& rgb) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

// Pixels that differ, with the first one's place.
long long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width,
                          std::string& first) {
    long long n = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
            if (n++ == 0)
                first = std::to_string(i / 3 % size_t(width)) + "," + std::to_string(i / 3 / size_t(width));
        }
    }
    return n;
}

// A pin over the dragged part: three axes and a head, at its moved origin.
void drawPin(TGLRenderer& renderer, const TViewMatrices& view, const TMatrix& at) {
    TManipDrawing pin;
    pin.matrix = at;
    pin.begin(TManipDrawing::lines, TVec4(1, 0, 0, 1), 2);
    pin.add(TVec3(0, 0, 0));
    pin.add(TVec3(40, 0, 0));
    pin.begin(TManipDrawing::lines, TVec4(0, 0.8f, 0, 1), 2);
    pin.add(TVec3(0, 0, 0));
    pin.add(TVec3(0, -40, 0));
    pin.begin(TManipDrawing::lines, TVec4(0, 0, 1, 1), 2);
    pin.add(TVec3(0, 0, 0));
    pin.add(TVec3(0, 0, 40));
    pin.begin(TManipDrawing::triangles, TVec4(1, 1, 0, 1), 1, true);
    pin.add(TVec3(-6, -40, 0));
    pin.add(TVec3(6, -40, 0));
    pin.add(TVec3(0, -52, 0));
    loadWorldMatrix(view);
    drawManipDrawing(renderer, pin);
}

}  // namespace

int main(int argc, char** argv) {
    std::string library, model, out;
    int width = 0, height = 0, frames = 100, tilesWanted = 0, orbitSamples = 0;
    bool exportView = false, orbit = false, drag = false, orbitPictures = false, hiding = true;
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
        } else if (arg == "--orbit") {
            orbit = true;
        } else if (arg == "--samples" && i + 1 < argc) {
            if (!parseCount(argv[++i], 16, orbitSamples))
                return fail("--samples takes a number from 0 (none) to 16");
        } else if (arg == "--drag") {
            drag = true;
        } else if (arg == "--no-hiding") {
            hiding = false;
        } else if (arg == "--orbit-pictures") {
            orbit = orbitPictures = true;
        } else if (arg == "--tiles" && i + 1 < argc) {
            if (!parseCount(argv[++i], 8, tilesWanted))
                return fail("--tiles takes a number from 0 (by the frame's size) to 8");
        } else if (arg == "--frames" && i + 1 < argc) {
            if (!parseCount(argv[++i], 100000, frames))
                return fail("--frames takes a number from 0 to 100000");
        } else if (!arg.empty() && arg[0] == '-') {
            return zarvoRenderMainUsage();
        } else if (model.empty()) {
            model = arg;
        } else {
            return zarvoRenderMainUsage();
        }
    }
    if (library.empty() || model.empty() || out.empty() || width == 0)
        return zarvoRenderMainUsage();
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
    TString location = zarvoRenderMainInternal(std::filesystem::absolute(library, ec).string());
    if (folder && location.last() != u'\\')
        location += u'\\';
    manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, location, TString()));
    const TString modelPath = zarvoRenderMainInternal(std::filesystem::absolute(model, ec).string());

    // A helper thread opens the library, has the model read and its meshes prepared, beside
    // the GL set-up on this one.
    TLDSubFile* top = nullptr;
    int parts = 0;
    Clock::time_point loadEnd = start, prepEnd = start;
    long faultsAfterLoad = 0, peakAfterLoad = 0;
    std::thread prepare([&] {
        manager.init();
        top = manager.loadFileByPath(modelPath, true, nullptr);
        if (!top)
            return;
        manager.waitLoadsIdle();
        loadEnd = Clock::now();
        faultsAfterLoad = TResourceUsage::now().minorFaults;
        peakAfterLoad = TResourceUsage::now().peakRssKb;
        parts = prepareModelMeshes(manager, top);
        prepEnd = Clock::now();
    });
    struct TJoin {
        std::thread& t;
        ~TJoin() {
            if (t.joinable())
                t.join();
        }
    } joinPrepare{prepare};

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

    // The rest of the load and of the meshes' preparation, after the GL set-up.
    const Clock::time_point glEnd = Clock::now();
    prepare.join();
    if (!top)
        return fail("the model could not be opened");
    auto after = [](Clock::time_point from, Clock::time_point to) {
        return to > from ? std::chrono::duration<double, std::milli>(to - from).count() : 0.0;
    };
    const double loadMs = after(glEnd, loadEnd);
    if (loadEnd <= glEnd) {
        // Loaded within the set-up: the load phase adds nothing after it.
        faultsAfterLoad = faultsAfterGl;
        peakAfterLoad = std::max(peakAfterLoad, peakAfterGl);
    }
    const double meshMs = after(std::max(glEnd, loadEnd), prepEnd);
    Clock::time_point phase = Clock::now();
    TLDSubFileRenderHelper lists(top, TLDSubFileRenderHelper::Flags());
    lists.setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
    lists.setFixedColor(manager.getCurMainColor());
    lists.setRendererHasVbo(renderer.vboInUse());
    const bool complete = lists.refresh();
    const double prepMs = meshMs + msSince(phase);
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
    TTilePool firstPool;
    firstPool.setHideBehindFaces(hiding);
    if (tiles > 1 && !firstPool.draw(context, renderer, fbo, lists, options, view, tiles, rows.data(), error)) {
        std::fprintf(stderr, "drawn in one piece: %s\n", error.c_str());
        tiles = 1;
    }
    firstPool.stop();  // its threads end with the frame, as drawPictureInTiles's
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
    if (!writeRows(std::move(rows), width, height, out, error))
        return fail("the picture could not be written to " + out + ": " + error);
    const double pngMs = msSince(pngStart);
    const double totalMs = msSince(start);
    rows.assign(size_t(width) * size_t(height) * 3, 0);  // later frames read into it

    // The same view through the picture exporter, with the default export options: a big
    // picture in tiles on parallel contexts, then in one piece for the comparison.
    double exportMs = -1;
    int exportTiles = 1;
    bool exportsDiffer = false;
    if (exportView) {
        TFboExportStyle style;
        style.width = width;
        style.height = height;
        style.renEdges = 2;
        style.aaKind = 1;
        style.msaaSamples = renderer.caps().maxSamples > 0 ? renderer.settings().msaaSampleCnt : 0;
        style.bgColor = 0xFFFFFF;
        TFboExportCamera camera;
        const double halfHeight = fit.nearPlane * std::tan(15.0 * M_PI / 180.0);
        const double halfWidth = halfHeight * width / height;
        camera.frustum = TFrustum(float(-halfWidth), float(halfWidth), float(-halfHeight), float(halfHeight),
                                  float(fit.nearPlane), float(fit.farPlane));
        camera.modelView = fit.view;
        camera.viewWidth = width;
        camera.viewHeight = height;
        const std::string stem = pictureStem(out);
        const std::string tiledOut = stem + "-export.png", onePieceOut = stem + "-export-one-piece.png";
        auto exportPicture = [&](bool tiled, const std::string& file, int& drawnTiles) {
            TFboFrameExporter exporter(style);
            TModelPainter modelPainter(renderer);
            if (tiled)
                exporter.setTiling(&context, tilesWanted);
            if (!exporter.begin(top, std::make_shared<TLDrawSettings>(manager.settings()), manager.getCurMainColor(),
                                TRenderSessionState()))
                return false;
            exporter.renderFrame(modelPainter, camera);
            drawnTiles = exporter.lastTiles();
            const bool saved = exporter.savePng(zarvoRenderMainInternal(std::filesystem::absolute(file, ec).string()));
            exporter.end();
            modelPainter.releaseGL();
            return saved;
        };
        const Clock::time_point t = Clock::now();
        if (!exportPicture(true, tiledOut, exportTiles))
            return fail("the exported picture could not be written to " + tiledOut);
        exportMs = msSince(t);
        if (exportTiles > 1) {
            int onePiece = 1;
            if (!exportPicture(false, onePieceOut, onePiece))
                return fail("the exported picture could not be written to " + onePieceOut);
            std::ifstream a(tiledOut, std::ios::binary), b(onePieceOut, std::ios::binary);
            const std::string bytesA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
            const std::string bytesB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
            exportsDiffer = bytesA != bytesB;
        }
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
    const double median = medianOf(times);

    long long mismatches = 0;
    std::string mismatch;
    std::vector<unsigned char> reference(rows.size());
    // Orbit: the camera turned around the model, each frame whole, from one kept pool of tiles.
    double orbitMs = -1, orbitCpuMs = -1;
    long long orbitDrawCalls = 0, orbitConLineCount = 0, orbitHiddenItems = 0;
    int orbitTiles = 1;
    if (orbit) {
        TTilePool pool;
        pool.setHideBehindFaces(hiding);
        orbitTiles = tilesWanted > 0 ? tilesWanted : viewTilesFor(lists);
        // Multisampled: drawn into a buffer of that kind, resolved into the plain one to be read.
        TFrameBuffer multi;
        if (orbitSamples > 0 && !multi.init(width, height, orbitSamples))
            return fail("no multisampled frame buffer object of that size");
        TFrameBuffer& target = orbitSamples > 0 ? multi : fbo;
        auto resolveFrame = [&] {
            if (orbitSamples <= 0)
                return;
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, multi.framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo.framebuffer());
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebuffer());
            glEnable(GL_SCISSOR_TEST);
        };
        std::vector<double> orbitTimes, orbitCpu, orbitDraws, orbitConLines, orbitHidden;
        for (int step = 0; step < 8; ++step) {
            const TViewFit turned = fitView(box, double(width) / height, 30, 45 + 45.0 * step);
            TPictureView turnedView = pictureView(width, height, turned);
            turnedView.samples = orbitSamples;
            lists.setBaseMatrix(turned.view);
            lists.setView(turned.projection, turned.nearPlane);
            const Clock::time_point t = Clock::now();
            const double cpuAtStart = TResourceUsage::cpuMs();
            bool tiled = orbitTiles > 1 && pool.draw(context, renderer, target, lists, options, turnedView, orbitTiles,
                                                     rows.data(), error);
            if (orbitTiles > 1 && !tiled) {
                std::fprintf(stderr, "orbit frame drawn in one piece: %s\n", error.c_str());
                orbitTiles = 1;
            }
            if (!tiled) {
                beginPictureFrame(target.framebuffer(), turnedView, 0, 0, width, height);
                painter.render(lists, options);
                resolveFrame();
                glFinish();
                readFrame(width, height, rows);
            }
            orbitTimes.push_back(msSince(t));
            orbitCpu.push_back(TResourceUsage::cpuMs() - cpuAtStart);
            orbitHidden.push_back(tiled ? double(pool.hiddenItems()) : 0.0);
            // The same frame on one context.
            beginPictureFrame(target.framebuffer(), turnedView, 0, 0, width, height);
            painter.resetDrawCalls();
            painter.render(lists, options);
            orbitDraws.push_back(double(painter.drawCalls()));
            orbitConLines.push_back(double(painter.conLinesDrawn()));
            resolveFrame();
            glFinish();
            readFrame(width, height, reference);
            if (orbitPictures) {
                const std::string path = pictureStem(out) + "-orbit-" + std::to_string(step) + ".png";
                if (!writeRows(rows, width, height, path, error))
                    return fail("the picture could not be written to " + path + ": " + error);
            }
            std::string first;
            if (const long long n = differingPixels(rows, reference, width, first)) {
                ++mismatches;
                mismatch += "orbit step " + std::to_string(step) + ": " + std::to_string(n) +
                            " pixels differ, the first at " + first + "\n";
            }
        }
        pool.stop();
        multi.release();
        orbitMs = medianOf(orbitTimes);
        orbitCpuMs = medianOf(orbitCpu);
        orbitDrawCalls = (long long)medianOf(orbitDraws);
        orbitConLineCount = (long long)medianOf(orbitConLines);
        orbitHiddenItems = (long long)medianOf(orbitHidden);
    }

    // Drag: one part moved with its pin and hot highlight, then an insertion preview, each frame
    // over the kept picture and compared with a whole redraw.
    double dragMs = -1;
    int dragKept = 0, dragRestored = 0;
    if (drag) {
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = true;
        TLDSubFileRenderHelper editLists(top, flags);
        editLists.setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
        editLists.setFixedColor(manager.getCurMainColor());
        // The reference of one part near the middle of the model.
        TLDLineBase* dragged = nullptr;
        TLDSubFile* previewPart = nullptr;
        {
            std::vector<std::pair<TLDLineBase*, int>> counts;
            for (int i = 0; i < lists.itemCount(); ++i) {
                TLDLineBase* line = lists.item(i).topLine;
                if (!line)
                    continue;
                auto found =
                    std::find_if(counts.begin(), counts.end(), [line](const auto& c) { return c.first == line; });
                if (found == counts.end())
                    counts.emplace_back(line, 1);
                else
                    ++found->second;
            }
            for (size_t i = counts.size() / 2; i < counts.size() && !dragged; ++i)
                if (counts[i].second == 1)
                    dragged = counts[i].first;
            if (auto* ref = dynamic_cast<TLDRefLine*>(dragged))
                previewPart = ref->boundSubFile();
        }
        if (!dragged || !previewPart)
            return fail("no single part to drag in the model");
        const int selection = 4711;
        dragged->selectStamp = selection;
        TRenderSessionState session;
        session.hasSession = true;
        session.interactionMode = imNormal;
        session.selectionStamp = selection;
        session.hotLine = dragged;
        editLists.setSessionState(session);
        const TRenderPassOptions editOptions = passOptionsFrom(manager.settings(), true, renderer);
        TModelPainter modelPainter(renderer);
        TKeptPicture kept;
        TViewMatrices matrices{fit.projection, fit.view};
        TMatrix partMatrix;
        for (int i = 0; i < lists.itemCount(); ++i)
            if (lists.item(i).topLine == dragged)
                partMatrix = lists.item(i).matrix;
        TLDSubFileRenderHelper preview(TRenderWorkPart{previewPart, nullptr}, flags);
        preview.setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
        preview.setSessionState(session);
        preview.setFixedColor(manager.getCurMainColor());
        std::vector<double> dragTimes;
        for (int step = 0; step < 40; ++step) {
            const bool previewing = step >= 20;
            TMatrix move;
            move.translate(8.0 * (step % 20 + 1), -4.0 * (step % 20 + 1), 0);
            TMatrix pinAt = partMatrix * move;
            if (previewing) {
                editLists.setPreviewSelMove(false, TMatrix());
                TMatrix place = partMatrix;
                place.translate(0, -120.0 - 6.0 * (step - 20), 10.0 * (step - 20));
                preview.setBaseMatrix(place * fit.view);
                preview.setView(fit.projection, 0);
                pinAt = place;
            } else {
                editLists.setPreviewSelMove(true, move);
            }
            TLDSubFileRenderHelper* shown = previewing ? &preview : nullptr;
            const Clock::time_point t = Clock::now();
            beginPictureFrame(fbo.framebuffer(), view, 0, 0, width, height);
            kept.paint(modelPainter, editLists, matrices, editOptions, shown);
            drawPin(renderer, matrices, pinAt);
            glFinish();
            dragTimes.push_back(msSince(t));
            if (kept.lastFrame() == TKeptPicture::fkKept)
                ++dragKept;
            else if (kept.lastFrame() == TKeptPicture::fkRestored)
                ++dragRestored;
            readFrame(width, height, rows);
            // The same state redrawn whole.
            beginPictureFrame(fbo.framebuffer(), view, 0, 0, width, height);
            modelPainter.paint(editLists, matrices, editOptions, shown);
            drawPin(renderer, matrices, pinAt);
            glFinish();
            readFrame(width, height, reference);
            std::string first;
            if (const long long n = differingPixels(rows, reference, width, first)) {
                ++mismatches;
                mismatch += std::string(previewing ? "preview" : "drag") + " step " + std::to_string(step % 20) + ": " +
                            std::to_string(n) + " pixels differ, the first at " + first + "\n";
            }
        }
        dragged->selectStamp = -1;
        kept.releaseGL();
        modelPainter.releaseGL();
        dragMs = medianOf(dragTimes);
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
    std::printf(
        "instances %d parts %d%s; placeholders: loading %d, preparing %d, missing %d, load failed %d, "
        "preparation failed %d\n",
        lists.itemCount(), parts, complete ? "" : " (incomplete)", kinds[0], kinds[1], kinds[2], kinds[3], kinds[4]);
    static const char* const methods[3] = {"always", "vertexShader", "geometryShader"};
    std::printf("conditional lines %s, buffer objects %s\n", methods[options.conLineMethod],
                options.useVbo ? "on" : "off");
    // What preparation made: the vertices of the distinct meshes.
    long long preparedVertices = 0, preparedLineVertices = 0;
    for (const TRenderMesh* m : distinctMeshes(lists)) {
        preparedVertices += m->vertexCount();
        preparedLineVertices += m->lineVertexCount();
    }
    std::printf("prepared meshes %zu: vertices %lld line vertices %lld\n", distinctMeshes(lists).size(),
                preparedVertices, preparedLineVertices);
    std::printf("picture tiles %d\n", tiles);
    std::printf(
        "gl ms %.1f\nload ms %.1f\nprepare ms %.1f\nprepare: meshes ms %.1f lists ms %.1f\nfirst frame ms %.1f\n", glMs,
        loadMs, prepMs, meshMs, prepMs - meshMs, firstMs);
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
        std::printf("export tiles %d\nexport ms %.1f\n", exportTiles, exportMs);
    if (orbitMs >= 0)
        std::printf(
            "orbit tiles %d\norbit samples %d\norbit frame ms %.1f\norbit cpu ms %.1f\norbit draws %lld\n"
            "orbit conditional lines %lld\norbit hidden items %lld\n",
            orbitTiles, orbitSamples, orbitMs, orbitCpuMs, orbitDrawCalls, orbitConLineCount, orbitHiddenItems);
    if (dragMs >= 0)
        std::printf("drag frames kept %d restored %d\ndrag frame ms %.1f\n", dragKept, dragRestored, dragMs);
    std::printf("total ms %.1f\n", totalMs);
    if (exportsDiffer)
        return fail("the picture exported in tiles differs from the one in one piece");
    if (mismatches > 0) {
        std::fprintf(stderr, "%s", mismatch.c_str());
        return fail(std::to_string(mismatches) + " frames differ from their whole one-context redraw");
    }
    return 0;
}
