/*
 * Times two things on the render lists of one loaded model: picking at the middle of the pane, and
 * moving the picked line and submitting the frame that follows. The setup has a fixed order: links
 * and part measure, library, load, refreshes until the lists are complete, then the camera whose
 * matrices go to the helper. The move case depends on the pick case, as it moves the first line of
 * the path the last pick left behind. Submission goes into a counter, so the draw figures are
 * counts and the times cover CPU work alone.
 */
#include "ViewBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TBoundVolume.h"
#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFilePickWalk.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TViewCamera.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives a printable text in every case: a null line and a line with an empty reference name get
// different placeholders.
std::string refNameOf(const TLDLineBase* line) {
    if (!line)
        return "(none)";
    TString name;
    line->getRefName(name);
    return name.isEmpty() ? "(no reference)" : name.toUtf8();
}

}  // namespace

void CountingGL::draw(const TRenderMeshGroup& g) {
    ++drawCalls;
    indices += g.count;
}

// Reads the lists as they stand and neither refreshes nor sorts them, so the caller has to bring
// the helper up to date first.
void submitLists(TLDSubFileRenderHelper& helper, CountingGL& gl) {
    // Maps a list kind to its range within mesh.groups(). Plain faces start at 0, the others at an
    // offset the mesh supplies; the default branch serves conditional edges, the last kind of the
    // loop below.
    const auto groupsOf = [](const TRenderMesh& mesh, int kind, int& first, int& count) {
        switch (kind) {
        case rlFaces: first = 0, count = mesh.untexturedPolyGroups(); break;
        case rlTexturedFaces: first = mesh.texturedStart(), count = mesh.texturedPolyGroups(); break;
        case rlEdges: first = mesh.lineStart(), count = mesh.lineGroups(); break;
        default: first = mesh.conLineStart(), count = mesh.conLineGroups(); break;
        }
    };
    for (int kind = rlFaces; kind <= rlConEdges; ++kind) {
        for (int g = 0; g < helper.groupCount(TRenderListKind(kind)); ++g) {
            const auto& items = helper.group(TRenderListKind(kind), g).items;
            if (items.empty() || !items.front()->mesh)
                continue;
            // The first item's mesh supplies the ranges for the whole group, so the items of a
            // group have to share one mesh.
            const TRenderMesh& mesh = *items.front()->mesh;
            bool bound = false;
            for (const TRenderListItem* item : items) {
                if (!item->visible || (kind >= rlEdges && !item->edgesVisible))
                    continue;
                ++gl.matrixLoads;
                // Three visible items of a group cost three matrix loads but one bind; as textured
                // faces they cost three binds, because that pass binds again for each item.
                if (!bound || kind == rlTexturedFaces) {
                    ++gl.arrayBinds;
                    bound = true;
                }
                int first = 0, count = 0;
                groupsOf(mesh, kind, first, count);
                for (int i = first; i < first + count && size_t(i) < mesh.groups().size(); ++i)
                    gl.draw(*mesh.groups()[size_t(i)]);
            }
        }
    }
    for (int i = 0; i < helper.sortedCount(); ++i) {
        const TRenderListItem* item = helper.sortedItem(i);
        if (!item || !item->mesh || !item->visible)
            continue;
        ++gl.matrixLoads;
        ++gl.arrayBinds;
        // Sorted items each pay a matrix load and a bind, even when neighbours share a mesh. Just
        // the first group is drawn, so the mesh must have one.
        gl.draw(*item->mesh->groups().front());
    }
}

namespace {

int viewBenchRunCases(const std::string& library, const std::string& model) {
    TLDrawEnvDefaults env;
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    TRenderPrepLink preparer;
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    // The bounds of meshes, as the program has them (the pick walk's box tests read them).
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    // Declared after measure and so destroyed before it: on every return the global pointer is
    // cleared while the object still exists.
    struct MeasureOff {
        ~MeasureOff() { ldservices::setPartMeasure(nullptr); }
    } measureOff;
    addOfficialLibrary(manager, library);
    manager.init();
    TLDSubFile* top = manager.loadFileByPath(internalPath(model, false), true, nullptr);
    if (!top) {
        std::fprintf(stderr, "zarvo_edit_bench: the model could not be opened\n");
        return 1;
    }
    manager.waitLoadsIdle();
    TEditManagerSession session(top);
    TLDSubFileRenderHelper helper(top, TLDSubFileRenderHelper::Flags{true, false, false});
    // The refresh runs before the round test, so the results of the 20th wait still get a refresh,
    // the 21st at most. Whether that was enough is decided by complete() below.
    for (int round = 0; !helper.refresh() && round < 20; ++round) {
        manager.waitIdle();
        manager.processResults();
    }
    if (!helper.complete()) {
        std::fprintf(stderr, "zarvo_edit_bench: the model's render lists did not complete\n");
        return 1;
    }

    // The default view: the model fitted in an 800 x 600 pane.
    TBoundBox box;
    calcSubFileBounds(*top, box, nullptr, 0, -1, top);
    TViewCamera camera;
    // The picks below aim at 400, 300, the middle of this viewport; change both together.
    camera.setViewport(800, 600);
    camera.fitToModel(box, false);
    camera.prepare(box);
    helper.setBaseMatrix(camera.modelView());
    helper.setView(camera.projectionMatrix(), camera.nearCache());

    // pick: the centre pixel, through the subfile's pick walk. The first pick measures the
    // placed boxes of the reference lines (cached for the next ones): timed on its own.
    {
        const auto start = Clock::now();
        THitTester tester(400, 300, camera.projection());
        std::vector<TLDLineBase*> firstPath;
        helper.pick(tester, firstPath);
        std::printf("pick first ms %.3f\n", msSince(start));
    }
    const int picks = 50;
    double total = 0, worst = 0;
    std::vector<double> samples;
    std::vector<TLDLineBase*> path;
    TLDLineBase* part = nullptr;
    bool hit = false;
    TPickWalkStats walked;
    for (int i = 0; i < picks; ++i) {
        const auto start = Clock::now();
        // The tester holds the hit, so each pick needs a new one, and its construction is part of
        // the time. The statistics are reset too: the counts printed later are those of the last
        // pick, not a sum over 50.
        THitTester tester(400, 300, camera.projection());
        walked = TPickWalkStats();
        hit = helper.pick(tester, path, &walked);
        const double ms = msSince(start);
        samples.push_back(ms);
        total += ms;
        worst = std::max(worst, ms);
        part = tester.hitObject();
    }
    std::printf("pick ms %.3f median %.3f max %.3f\n", total / picks, median(samples), worst);
    std::printf("pick hit %s part %s via %s (path %zu) references %d entered %d\n", hit ? "yes" : "no",
                refNameOf(part).c_str(), refNameOf(path.empty() ? nullptr : path.front()).c_str(), path.size(),
                walked.references, walked.entered);
    {
        // The same picks walking into every placement, for comparison.
        std::vector<double> full;
        std::vector<TLDLineBase*> fullPath;
        for (int i = 0; i < picks; ++i) {
            const auto start = Clock::now();
            THitTester tester(400, 300, camera.projection());
            TPickWalkStats all;
            all.cullByBounds = false;
            // Fills a path of its own, so the path of the culled picks stays intact for the move
            // case.
            helper.pick(tester, fullPath, &all);
            full.push_back(msSince(start));
        }
        std::printf("pick without box tests median ms %.3f\n", median(full));
    }
    // The move case takes path.front(), which needs a hit.
    if (!hit) {
        std::fprintf(stderr, "zarvo_edit_bench: nothing under the centre of the default view\n");
        return 1;
    }

    // frame-after-move: the picked top-level line moved by one committed change, then the lists
    // refreshed, instances and transparent order updated and every pass submitted.
    TLDLineBase* moved = path.front();
    session.selection()->selectLine(moved, false, 0);
    CountingGL gl;
    submitLists(helper, gl);  // a frame before, so only the move's work is timed
    const int moves = 100;
    total = worst = 0;
    samples.clear();
    int rebuilt = 0;
    for (int i = 0; i < moves; ++i) {
        TMatrix m;
        // Even rounds move by +10 and odd ones by -10, so the line swings between two places and
        // is back at its start after 100 rounds instead of drifting 1,000 units away.
        m.translate(i % 2 ? -10 : 10, 0, 0);
        const auto start = Clock::now();
        session.transformSelection(m, false);
        helper.refresh();
        // Asked after the refresh, and the sort comes last because the depth order depends on
        // where the instances are.
        if (helper.needTransform())
            helper.updateInstances();
        if (helper.needSort())
            helper.sortTransparent(nullptr);
        // Reset each round, so the printed counts describe the last frame alone; rebuilt likewise
        // keeps the last round's value.
        gl.reset();
        submitLists(helper, gl);
        const double ms = msSince(start);
        samples.push_back(ms);
        total += ms;
        worst = std::max(worst, ms);
        rebuilt = helper.groupsRebuilt();
    }
    std::printf("frame-after-move ms %.3f median %.3f max %.3f\n", total / moves, median(samples), worst);
    std::printf(
        "frame-after-move moved %s items %d groups-rebuilt %d matrix-loads %lld binds %lld draw-calls %lld "
        "indices %lld\n",
        refNameOf(moved).c_str(), helper.itemCount(), rebuilt, gl.matrixLoads, gl.arrayBinds, gl.drawCalls, gl.indices);
    return 0;
}

}  // namespace

// The hub lives here, outside the function that owns the session and the manager, so both are
// destroyed while it is still installed. Only then is the previous hub put back.
int runViewCases(const std::string& library, const std::string& model) {
    TNotifyHub* outer = notifyHub();
    TNotifyHub hub;
    setNotifyHub(&hub);
    const int result = viewBenchRunCases(library, model);
    setNotifyHub(outer);
    return result;
}
