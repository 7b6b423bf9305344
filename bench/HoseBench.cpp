/*
 * Writes a ribbed hose, a deformed hose and a spring as LDraw text files, loads them through one
 * manager and times how long their generators take to build meshes. Each shape is first timed as
 * loaded; the ribbed hose and the spring are then dragged in 100 small steps. The generators are
 * installed before the first load and removed after the manager is gone. The cases run in
 * sequence, and the first failure skips the rest and becomes the result.
 */
#include "HoseBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "generated/path/TGeneratorStartup.h"
#include "generated/path/TPathGenerator.h"
#include "generated/spring/TSpringGenerator.h"
#include "edit/TEditManagerSession.h"
#include "edit/TFlexChangeItems.h"
#include "render/TRenderLists.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// An S-shaped curve of about 1250 LDU: 200 segments of 6.25 LDU.
const char* kCurve =
    "0 !ZARVO CONTENT [type=path] [addFallBack=always]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=300] [nextCPDist=300]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=400 -500 0 0 -1 0 1 0 0 0 0 1] [prevCPDist=300] [nextCPDist=300]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=700 -900 200 1 0 0 0 1 0 0 0 1] [prevCPDist=200] [nextCPDist=200]\n";

// Completes the shared curve with a length target, a repeated donor part and a cap at each end.
// The end cap's position, 700 -900 200, repeats the last point of the curve, so the two have to be
// changed together.
std::string ribbed(double length) {
    return std::string("0 Ribbed hose\n0 Name: ribbed.ldr\n") + kCurve +
           "0 !ZARVO PATH_LENGTH [lenTarget=" + std::to_string(length) + "] [lenMargin=5%]\n" +
           "0 !ZARVO PATH_SKIN [donOri=0 0 0 0 1 0 1 0 0 0 0 1] [donPart=71944k02.dat] [donFinScale=none] "
           "[segSize=6.25] "
           "[segSizeTol=50%]\n"
           "0 !ZARVO PATH_CAP [group=start] [posOri=0 0 0 0 -1 0 1 0 0 0 0 1] [part=71944k01.dat]\n"
           "0 !ZARVO PATH_CAP [group=end] [posOri=700 -900 200 0 1 0 1 0 0 0 0 1] [part=71944k01.dat]\n";
}

// Uses the same curve and length as the ribbed hose but asks for a deformed donor and has no caps,
// so the two timings differ by skin and not by path.
std::string deformed(double length) {
    return std::string("0 Deformed hose\n0 Name: deformed.ldr\n") + kCurve +
           "0 !ZARVO PATH_LENGTH [lenTarget=" + std::to_string(length) + "] [lenMargin=5%]\n" +
           "0 !ZARVO PATH_SKIN [donPart=14301k02.dat] [donPlace=deform] [segSize=6.25] [segSizeTol=50%] "
           "[segsMaxMerge=1]\n";
}

// Reports the mean of ten preparations, after an untimed one has warmed up the meshes.
int runCase(TLDrawManager& manager, const char* name, const std::string& path) {
    TLDSubFile* hose = manager.loadFileByPath(internalPath(path, false), true, nullptr);
    if (!hose) {
        std::fprintf(stderr, "zarvo_edit_bench: %s could not be opened\n", path.c_str());
        return 1;
    }
    manager.waitLoadsIdle();
    // The cast gives null both for a subfile without a generator and for one of another kind, so a
    // single check covers both.
    auto* generator = dynamic_cast<TPathGenerator*>(hose->generator());
    if (!generator) {
        std::fprintf(stderr, "zarvo_edit_bench: %s got no path generator\n", path.c_str());
        return 1;
    }
    const TRenderMeshSettings settings;
    prepSubFileData(hose, settings);  // the donor and cap meshes are made once
    const int rounds = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        prepSubFileData(hose, settings);
    const double ms = msSince(start) / rounds;
    const TRenderMesh* mesh = renderMeshOf(hose);
    // Counts what the skins would come to as plain triangles, a quad counting as two. A donor of
    // 10 triangles and 20 quads makes 50 per segment, or 10,000 over 200 segments. Skins without a
    // donor mesh add nothing.
    long long triangles = 0;
    for (const auto& skin : generator->skins)
        if (skin->donorMesh)
            triangles +=
                (long long)skin->segmentCount * (skin->donorMesh->triangleCount() + 2 * skin->donorMesh->quadCount());
    std::printf("%s ms %.2f\n", name, ms);
    std::printf("%s segments %zu skin-triangles %lld mesh-triangles %d\n", name, generator->path.segments.size(),
                triangles, mesh ? mesh->triangleCount() : 0);
    return 0;
}

// The next control handle of the hose's middle point dragged in 100 steps of 0.5 LDU, as the
// handle's hot object does it: the point change re-applied, the hose prepared again and the
// editing view's lists refreshed.
int runDragCase(TLDrawManager& manager, const std::string& path) {
    TLDSubFile* hose = manager.loadFileByPath(internalPath(path, false), true, nullptr);
    manager.waitLoadsIdle();
    // A failed load also ends up as a null generator here, so it shares the message below.
    auto* generator = hose ? dynamic_cast<TPathGenerator*>(hose->generator()) : nullptr;
    if (!generator) {
        std::fprintf(stderr, "zarvo_edit_bench: %s got no path generator\n", path.c_str());
        return 1;
    }
    const TRenderMeshSettings settings;
    prepSubFileData(hose, settings);
    TPathPointMetaLine* point = nullptr;
    // The && raises n for path point lines only, so other lines between them do not matter. The
    // loop ends once the second one is found.
    for (int i = 0, n = 0; i < hose->lineCount() && !point; ++i)
        if (hose->lineAt(i)->getMetaID() == metaPathPoint && ++n == 2)
            point = dynamic_cast<TPathPointMetaLine*>(hose->lineAt(i));
    if (!point) {
        std::fprintf(stderr, "zarvo_edit_bench: %s has no second path point\n", path.c_str());
        return 1;
    }
    TEditManagerSession session(hose);
    TLDSubFileRenderHelper lists(hose, TLDSubFileRenderHelper::Flags{true, false, false});
    // Builds the lists before timing starts, so the first step does not carry the cost of the
    // initial build.
    lists.refresh();
    TPathPointProps props = pathPointPropsOf(*point);
    const double start = props.nextCPDist;
    const double lengthBefore = generator->path.length;
    TPathPointPropsMutation* item = nullptr;
    std::vector<double> times;
    for (int step = 1; step <= 100; ++step) {
        const auto t0 = std::chrono::steady_clock::now();
        // Computed from the starting distance, not from the previous step: a start of 300 gives
        // 300.5 at step 1 and 350 at step 100.
        props.nextCPDist = start + 0.5 * step;
        // The first step creates the change through the session; later steps give that same change
        // new values and apply it again. The whole drag therefore remains one history entry, which
        // the single undo at the end takes back.
        if (!item) {
            item = session.applyAnimationChange(point, props, true);
        } else {
            item->setNewProps(props);
            item->reapply();
        }
        prepSubFileData(hose, settings);
        // The lists are marked stale after the hose is prepared, so that the refresh picks up the
        // new mesh.
        lists.invalidate();
        lists.refresh();
        times.push_back(msSince(t0));
    }
    // Sorting puts the median at index 50 of the 100 times and the largest at the back.
    std::sort(times.begin(), times.end());
    std::printf("hose-drag-step ms %.2f max %.2f\n", times[times.size() / 2], times.back());
    std::printf("hose-drag-step segments %zu curve %.1f to %.1f\n", generator->path.segments.size(), lengthBefore,
                generator->path.length);
    session.undo();
    return 0;
}

// A spring of 50 windings at the drawing resolutions of the goal.
std::string springText() {
    // The three sections have 5, 40 and 5 windings, which add up to the 50. The end points lie 200
    // units apart along y.
    return "0 Bench spring\n0 Name: spring.ldr\n"
           "0 !ZARVO CONTENT [type=spring] [addFallBack=default] [cRes=32] [wRes=12]\n"
           "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
           "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -200 0 1 0 0 0 1 0 0 0 1]\n"
           "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=0]\n"
           "0 !ZARVO SPRING_SECTION [windingCnt=40] [proportion=1]\n"
           "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=0]\n";
}

// Runs two measurements on one loaded spring: 20 preparations of the unchanged part, then a drag
// of its end point.
int runSpringCase(TLDrawManager& manager, const std::string& path) {
    TLDSubFile* part = manager.loadFileByPath(internalPath(path, false), true, nullptr);
    manager.waitLoadsIdle();
    if (!part || !dynamic_cast<TSpringGenerator*>(part->generator())) {
        std::fprintf(stderr, "zarvo_edit_bench: %s got no spring generator\n", path.c_str());
        return 1;
    }
    const TRenderMeshSettings settings;
    std::vector<double> times;
    for (int r = 0; r < 20; ++r) {
        const auto start = std::chrono::steady_clock::now();
        prepSubFileData(part, settings);
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    const TRenderMesh* mesh = renderMeshOf(part);
    std::printf("spring-generate ms %.2f max %.2f\n", times[times.size() / 2], times.back());
    std::printf("spring-generate quads %d conlines %d\n", mesh ? mesh->quadCount() : 0,
                mesh ? mesh->conLineCount() : 0);

    // The end point dragged in 100 steps: the point moved, the spring prepared again.
    auto* generator = dynamic_cast<TSpringGenerator*>(part->generator());
    // Brings the generator's list of points up to date, since index 1 is read from it next; fewer
    // than two points end the case with 1.
    generator->recollect();
    if (generator->points.size() < 2)
        return 1;
    TSpringPointMetaLine* end = generator->points[1];
    // A copy, because the line's own matrix is overwritten in each step. It is the base for every
    // step and restores the point afterwards.
    const TMatrix start = end->posOri;
    times.clear();
    for (int step = 1; step <= 100; ++step) {
        const auto t0 = std::chrono::steady_clock::now();
        TMatrix m = start;
        // With the end point at y = -200, step 100 puts it at x = 30 and y = -250, so the spring
        // leans and stretches at once.
        m.setPos(TPoint3(0.3 * step, start.pos().y - 0.5 * step, 0));
        end->setMatrix(m);
        // The matrix is set directly on the line, so the generator is told by hand that its output
        // is out of date before the part is prepared again.
        part->generator()->markForRegeneration();
        prepSubFileData(part, settings);
        times.push_back(msSince(t0));
    }
    end->setMatrix(start);
    std::sort(times.begin(), times.end());
    std::printf("spring-drag-step ms %.2f max %.2f\n", times[times.size() / 2], times.back());
    return 0;
}

}  // namespace

int runHoseCases(const std::string& library) {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "zarvo_hose_bench";
    std::filesystem::create_directories(dir, ec);
    const std::string ribbedPath = (dir / "ribbed.ldr").string(), deformedPath = (dir / "deformed.ldr").string();
    const std::string springPath = (dir / "spring.ldr").string();
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the manager opens them.
    std::ofstream(springPath) << springText();
    std::ofstream(ribbedPath) << ribbed(1250);
    std::ofstream(deformedPath) << deformed(1250);
    installGenerators();
    int result = 0;
    {
        // The block ends the manager's life before removeGenerators runs, so no loaded subfile
        // outlasts the generator registration.
        TLDrawEnvDefaults env;
        TLDrawManager manager(env);
        TLibraryInstall installed(manager);
        addOfficialLibrary(manager, library);
        manager.init();
        result = runCase(manager, "hose-generate", ribbedPath);
        if (result == 0)
            result = runCase(manager, "hose-deform-generate", deformedPath);
        // Uses the ribbed hose again, whose second path point is the one dragged.
        if (result == 0)
            result = runDragCase(manager, ribbedPath);
        if (result == 0)
            result = runSpringCase(manager, springPath);
    }
    removeGenerators();
    std::filesystem::remove_all(dir, ec);
    return result;
}
