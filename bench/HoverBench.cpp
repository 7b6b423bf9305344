/*
 * Times pointer work on an editing view of a loaded model: hovering, selecting with a box, and
 * drawing the boxes of a nested selection. runHoverCases installs a notify hub of its own and
 * hands over to runCases, which loads the model, draws until nothing is missing and then runs the
 * three cases in turn. They share one session and its selection, so the later cases clear what was
 * selected before. Their samples go through one vector, which report turns into a printed line.
 */
#include "HoverBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "foundation/TDrawSink.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/TSubFileBounds.h"
#include "render/TSubFileMeasure.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditorView.h"
#include "view/THotObjects.h"

namespace {

using Clock = std::chrono::steady_clock;

// extra is appended as it stands, so callers start it with a space. Without samples the mean is 0
// instead of a division by zero; samples of 1, 2 and 6 ms give a mean of 3.000 and a max of 6.000.
void report(const char* name, const std::vector<double>& samples, const char* extra) {
    double total = 0, worst = 0;
    for (double s : samples) {
        total += s;
        worst = std::max(worst, s);
    }
    std::printf("%s ms %.3f median %.3f max %.3f%s\n", name, samples.empty() ? 0 : total / double(samples.size()),
                median(samples), worst, extra);
}

int runCases(const std::string& library, const std::string& model) {
    // Parts measured by their meshes, as the program's renderer installs it.
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    // Declared after measure and before manager: on every return the manager ends first, then this
    // guard clears the installed pointer, and only then does measure end.
    struct MeasureOff {
        ~MeasureOff() { ldservices::setPartMeasure(nullptr); }
    } measureOff;
    TLDrawEnvDefaults env;
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    TRenderPrepLink preparer;
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    addOfficialLibrary(manager, library);
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(internalPath(model, false), true, nullptr);
    if (!top) {
        std::fprintf(stderr, "zarvo_edit_bench: the model could not be opened\n");
        return 1;
    }
    manager.waitLoadsIdle();
    TViewHotObjFactory::installed();
    TEditManagerSession session(top);
    const int w = 800, h = 600;
    TEditorView view(nullptr, &session);
    bool incomplete = true;
    // Waiting and processing the results lets the next draw use what this one lacked. After 20
    // rounds a view that stays incomplete becomes an error instead of an endless loop.
    for (int round = 0; incomplete && round < 20; ++round) {
        TDrawList list;
        view.draw(list, w, h, incomplete);
        manager.waitIdle();
        manager.processResults();
    }
    if (incomplete) {
        std::fprintf(stderr, "zarvo_edit_bench: the view's lists did not complete\n");
        return 1;
    }
    {
        // The loop also processes results after its last draw, so one more draw comes before any
        // pointer event is timed.
        TDrawList list;
        view.draw(list, w, h, incomplete);
    }

    // hover: the pointer crosses the view diagonally and back, one event per 4 pixels.
    std::vector<double> samples;
    int hot = 0, changes = 0;
    const THotIntObj* last = nullptr;
    const TLDLineBase* lastLine = nullptr;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i <= 200; ++i) {
            // t runs from 0 to 200 and back, 402 events in all. At t = 100, x is 100 * 799 / 200 =
            // 399 and y is 150 + 100 * 300 / 200 = 300.
            const int t = round == 0 ? i : 200 - i;
            TGuiMouseEvent e;
            e.kind = mouseMove;
            e.topX = t * (w - 1) / 200;
            e.topY = h / 4 + t * (h / 2) / 200;
            const auto start = Clock::now();
            view.onPointerEvent(e);
            samples.push_back(msSince(start));
            const THotIntObj* now = session.activeHotObject();
            const TLDLineBase* line = now ? now->targetLine() : nullptr;
            hot += now ? 1 : 0;
            // The target line is compared too, so a change of line counts even when the hot
            // object's pointer stays the same.
            changes += now != last || line != lastLine ? 1 : 0;
            last = now;
            lastLine = line;
        }
    char extra[96];
    std::snprintf(extra, sizeof extra, " moves %zu over-parts %d hot-changes %d", samples.size(), hot, changes);
    report("hover", samples, extra);

    // box-select: the left half of the view, the full depth.
    samples.clear();
    size_t caught = 0;
    for (int i = 0; i < 20; ++i) {
        // Emptied before the clock starts, so each round adds to an empty selection and the
        // clearing is not timed.
        session.selection()->clear(0);
        TBoxSelectTool box(view);
        const auto start = Clock::now();
        box.begin(0, 0);
        box.move(w / 2, h - 1);
        box.finish();
        samples.push_back(msSince(start));
        caught = box.found().size();
    }
    std::snprintf(extra, sizeof extra, " caught %zu of %d items selected %d", caught, view.renderHelper().itemCount(),
                  session.selection()->count());
    report("box-select", samples, extra);

    // frame-selection-bounds: the boxes of 1,000 selected parts, as a frame draws them (the
    // vertices go to a sink that only counts them).
    struct CountingSink : TDrawSink {
        void beginQuads() override {}
        void end() override {}
        void vertex2(float, float) override {}
        void vertex3(const TVec3&) override { ++vertices; }
        void normal(const TVec3&) override {}
        void texCoord(float, float) override {}
        void color(const TVec4&) override {}
        void bindTexture(unsigned) override {}
        void drawIndexedQuads(const TVec3*, const unsigned char*, int indexCount) override { vertices += indexCount; }
        // Adds up over all 50 timed rounds; the printed figure is divided by 50, so that divisor
        // must follow the loop count.
        long vertices = 0;
    };
    // The selection shown by bounding boxes (the library's default shows it by edges, which
    // draws no box). In nested mode the parts inside the submodels are selected, each by its
    // chain: the first 1,000 in the model's line order.
    TEditViewLinks outerLinks = editViewLinks();
    TEditViewLinks boxLinks = outerLinks;
    // A copy, so the manager's own settings stay unchanged; the lambda shares ownership and keeps
    // it alive.
    auto boxSettings = std::make_shared<TLDrawSettings>(manager.settings());
    boxSettings->selectionIndicationMethod = 0;
    boxLinks.settings = [boxSettings] { return std::shared_ptr<const TLDrawSettings>(boxSettings); };
    setEditViewLinks(boxLinks);
    TEditorView boxView(nullptr, &session);
    session.setIntMode(imNested);
    session.selection()->clear(0);
    std::vector<TLDRefChain> parts;
    {
        TLDRefChain chain;
        // Walks depth first with chain as a stack: a reference is added before its target is
        // examined and taken off afterwards. A part P in submodel A gives {A}, then {A, P}, which
        // is stored, then {A}, then {}. Lines without a target leave before the add, which keeps
        // the stack balanced.
        std::function<void(TLDSubFile*)> walk = [&](TLDSubFile* sub) {
            for (int i = 0; i < sub->lineCount() && parts.size() < 1000; ++i) {
                TLDLineBase* line = sub->lineAt(i);
                TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
                if (!target)
                    continue;
                chain.add(line);
                if (target->isPart())
                    parts.push_back(chain);
                else if (!target->isPartLevel())
                    walk(target);
                chain.lines.count -= 1;
            }
        };
        walk(top);
    }
    session.selection()->addLinePaths(parts);
    incomplete = true;
    for (int round = 0; incomplete && round < 20; ++round) {
        TDrawList list;
        boxView.draw(list, w, h, incomplete);
        manager.waitIdle();
        manager.processResults();
    }
    samples.clear();
    int boxes = 0;
    CountingSink sink;
    for (int i = 0; i < 50; ++i) {
        boxes = 0;
        const auto start = Clock::now();
        forEachSelectionBox(boxView.renderHelper(), [&](const TSelectionBox& b) {
            ++boxes;
            if (b.subFile)
                drawSubFileBounds(*b.subFile, 0, renderColors(), sink);
            else
                b.box->draw(sink);
        });
        samples.push_back(msSince(start));
    }
    std::snprintf(extra, sizeof extra, " selected %d boxes %d vertices %ld", session.selection()->count(), boxes,
                  sink.vertices / 50);
    report("frame-selection-bounds", samples, extra);
    setEditViewLinks(outerLinks);
    // A case that found nothing makes the run fail, although its line has been printed.
    return hot > 0 && caught > 0 && boxes > 0 ? 0 : 1;
}

}  // namespace

// hub is a local, so the outer pointer must be back before it ends. With the work in runCases, the
// manager, session and views are destroyed while hub is still installed.
int runHoverCases(const std::string& library, const std::string& model) {
    TNotifyHub* outer = notifyHub();
    TNotifyHub hub;
    setNotifyHub(&hub);
    const int result = runCases(library, model);
    setNotifyHub(outer);
    return result;
}
