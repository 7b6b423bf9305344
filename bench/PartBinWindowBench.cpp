// pbin-fill: a part bin window of 275 x 600 pixels at 3 cells across (about its docked size in
// the default layout) shows the shipped "Bricks" filter group with none of its parts loaded;
// frames are drawn (the thumbnails submitted to the counting stand-in for OpenGL) while the
// parts load and prepare on the workers, until every visible cell is complete. pbin-frame: a
// steady frame of the filled window.
#include "PartBinWindowBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "ViewBench.h"
#include "app/TNotifyHub.h"
#include "bins/TPartBin.h"
#include "bins/TPartBinLibrary.h"
#include "bins/TPartBinCells.h"
#include "bins/TPartBinItem.h"
#include "bins/TPartBinWindow.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TPartInventory.h"
#include "render/TDrawList.h"
#include "render/TRenderLists.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFileRenderPrep.h"
#include "ldraw/model/TLDPartMeasure.h"

namespace {

using Clock = std::chrono::steady_clock;

// Creates the parent folders first, so a nested path such as partBin/basic/root.pbg can be written
// into an empty bench folder. The "wb" mode keeps the \r\n of the texts as they are. Nothing is
// reported to the caller when the file cannot be opened.
void writeText(const std::string& path, const char* text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// One frame: the window records its draw list, then the 3D rectangles are painted.
double frame(TPartBinWindow& window, TDrawList& list) {
    // The time covers both halves: recording the commands and running their painters. The reset
    // comes first so that the loop below does not paint the commands of the frame before again.
    const auto start = Clock::now();
    list.reset();
    window.drawContent(list);
    for (const TDrawCommand& c : list.commands())
        if (c.op == TDrawOp::paint3D && c.painter)
            c.painter->paint3D(c.rect, c.viewId);
    return msSince(start);
}

int partBinWindowBenchRunCases(const std::string& library) {
    BenchFolder folder;
    const std::string cacheDir = (std::filesystem::temp_directory_path() / "zarvo-pbin-bench-cache").string();
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    // Three groups form the bin: the system root, the "basic" group whose items list names bricks,
    // and the filter group bricks itself. The path "basic:bricks" given to the window further down
    // depends on these folder and file names.
    writeText(folder.file("partBin/sysRoot.pbg"), "[options]\r\nkind=sysRoot\r\ncaption=Bin selection\r\n");
    writeText(folder.file("partBin/basic/root.pbg"),
              "[options]\r\nkind=basic\r\ncaption=Basic bricks\r\n\r\n<items>\r\nbricks\r\n");
    writeText(folder.file("partBin/basic/bricks.pbg"),
              "[options]\r\nkind=filter\r\ncaption=Bricks\r\nsortOn=name\r\nsourceInv=parts\r\n\r\n<rules>\r\n"
              "include category brick\r\n");
    std::filesystem::create_directories(folder.file("templates"), ec);

    TLDrawEnvDefaults env;
    env.templatesDir = internalPath(folder.file("templates"), true);
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    addOfficialLibrary(manager, library);
    TLDInventories inventories(manager, internalPath(cacheDir, true));
    TRenderPrepLink preparer;
    TPartBinManagerLibrary binLibrary(manager, &inventories);
    TPartBin bin(internalPath(folder.file("partBin"), true), internalPath(folder.file("partBin"), true), &binLibrary);
    TPartBinLink binLink(bin, nullptr);
    TLDManagerLinks links;
    links.inventories = &inventories;
    links.preparer = &preparer;
    links.bins = &binLink;
    // The links are set before init(). They hold plain addresses of the locals above, so those
    // objects must stay alive while the manager uses them.
    manager.setLinks(links);
    manager.init();
    inventories.validateInventories(true);
    // Results of the workers arrive in two steps: waitIdle() lets the work finish,
    // processResults() takes it in on this thread. A result may start new work, hence the loop;
    // the 200 rounds keep a load that never ends from hanging the bench. The parts inventory goes
    // first because the filter group names it as its source.
    for (int i = 0; i < 200 && inventories.getInventory(0)->loading(); ++i) {
        manager.waitIdle();
        manager.processResults();
    }
    bin.init();
    bin.syncAll();
    for (int i = 0; i < 200 && !bin.ready(); ++i) {
        manager.waitIdle();
        manager.processResults();
    }
    if (!bin.ready()) {
        std::fprintf(stderr, "zarvo_edit_bench: the part bin did not finish its sync\n");
        return 1;
    }

    // The bounds of meshes, as the program has them (the thumbnails' camera fit reads them).
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    // Clears the global measure pointer on each way out of the function, the early returns
    // included. Being declared after measure, it is destroyed before it, so the pointer does not
    // outlive the object.
    struct MeasureOff {
        ~MeasureOff() { ldservices::setPartMeasure(nullptr); }
    } measureOff;
    CountingGL gl;
    long long paints = 0;
    TPartBinLinks binLinks;
    // Stands in for the program's thumbnail painter. The matrices are set before refresh(), and
    // the instances are updated and sorted before the lists are submitted. The result is true when
    // both refresh() and the lists report completeness; a thumbnail with a mesh still missing is
    // submitted as far as it goes and counted as a paint all the same.
    binLinks.paintThumb = [&gl, &paints](TLDSubFileRenderHelper& lists, const TMatrix& projection,
                                         const TMatrix& modelView) {
        lists.setBaseMatrix(modelView);
        lists.setView(projection, 0);
        const bool complete = lists.refresh();
        if (lists.needTransform())
            lists.updateInstances();
        if (lists.needSort())
            lists.sortTransparent(nullptr);
        submitLists(lists, gl);
        ++paints;
        return complete && lists.complete();
    };
    bin.setLinks(binLinks);

    TPartBinWindow window(bin, true);
    window.setBounds(TRect(0, 0, 275, 600), true);
    window.setZoom(3);
    window.view(0).setPathText(TString("basic:bricks"));
    // An empty group would have no thumbnails to load and would give a meaningless fill time, so
    // it ends the case as a failure.
    if (!window.view(0).top() || window.view(0).top()->group().count() == 0) {
        std::fprintf(stderr, "zarvo_edit_bench: the \"Bricks\" group is empty\n");
        return 1;
    }
    TDrawList list(TDrawIndexWidth::bits32);
    std::vector<double> samples;
    const auto start = Clock::now();
    double worst = 0;
    // The loop ends with the first frame after which the window asks for no other, and that frame
    // is in the samples too. The limit of 2000 frames stops a fill that never completes; the check
    // of wantsFrame() after the printing tells the two endings apart.
    for (int i = 0; i < 2000; ++i) {
        const double ms = frame(window, list);
        samples.push_back(ms);
        worst = std::max(worst, ms);
        if (!window.wantsFrame())
            break;
        // The idle pass between frames takes the workers' results in.
        manager.processResults();
        // The pause is outside the frame samples but inside the time to completion. A fill that
        // takes 101 frames has slept 100 times, so at least 100 ms of its "complete ms" are
        // pauses.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double toComplete = msSince(start);
    const int visible = window.cellColumns() * window.cellRows();
    std::printf("pbin-fill frames %zu median %.3f max %.3f complete ms %.1f\n", samples.size(), median(samples), worst,
                toComplete);
    // Index into the samples, counted from 0; on a tie the earliest frame is taken. A value of 0
    // means that the first frame was the slowest.
    const size_t worstAt = size_t(std::max_element(samples.begin(), samples.end()) - samples.begin());
    std::printf("pbin-fill cells %d group %d paints %lld draw-calls %lld worst-frame %zu first ms %.3f\n", visible,
                window.view(0).top()->group().count(), paints, gl.drawCalls, worstAt, samples.front());
    if (window.wantsFrame()) {
        TPartBinGroupGrid* g = window.view(0).top();
        // Lists the state of the first cells to show which thumbnails held the window up. The cast
        // gives null for a cell that is absent or of another type, and such a cell is passed over.
        for (int i = 0; i < 17; ++i)
            if (auto* c = dynamic_cast<TPartBinItemCell*>(g->shownCell(i)))
                std::fprintf(stderr, "cell %d %s fitted %d complete %d\n", i, c->item()->getName().toUtf8().c_str(),
                             int(c->thumb().fitted()), int(c->thumb().complete()));
        std::fprintf(stderr, "zarvo_edit_bench: the part bin window did not complete\n");
        return 1;
    }

    std::vector<double> steady;
    for (int i = 0; i < 200; ++i) {
        // Resetting before each frame makes the printed draw calls and indices those of the last
        // frame alone, not a sum over 200 frames.
        gl.reset();
        steady.push_back(frame(window, list));
    }
    std::printf("pbin-frame ms median %.3f max %.3f draw-calls %lld indices %lld\n", median(steady),
                *std::max_element(steady.begin(), steady.end()), gl.drawCalls, gl.indices);
    manager.waitIdle();
    return 0;
}

}  // namespace

// The cases run in a function of their own so that the manager, the bin and the window are
// destroyed while this hub is still installed. The caller's hub is put back afterwards, whatever
// the result.
int runPartBinWindowCases(const std::string& library) {
    TNotifyHub* outer = notifyHub();
    TNotifyHub hub;
    setNotifyHub(&hub);
    const int result = partBinWindowBenchRunCases(library);
    setNotifyHub(outer);
    return result;
}
