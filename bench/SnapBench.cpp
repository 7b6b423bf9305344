/*
 * Measures the snapping code on a loaded model without a window. The model's parts are loaded and
 * prepared, and a render helper lists the placed meshes; this helper feeds all three measurements.
 * The snap lists of the distinct parts are collected first, then the line drawing is built, and
 * last a part snapper searches along a sweep of pointer positions. For the sweep, TopView plays
 * the editor view: the snapper asks it for the pointer ray, the candidates and the dragged brick,
 * and the loop aims it anew before each search.
 */
#include "SnapBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TPartSnapper.h"
#include "foundation/TBoundVolume.h"
#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSnapInfoDrawing.h"
#include "render/TSubFileRenderPrep.h"
#include "render/TViewFit.h"

namespace {

using Clock = std::chrono::steady_clock;

// A view from above the model: model +Y (down in LDraw) runs into the screen.
struct TopView : TSnapViewLink {
    TMatrix view;
    // The ends of the pointer ray in view coordinates, as aim() leaves them.
    TPoint3 nearView, farView;
    // These three pointers are not owned. They must be set before the snapper asks for anything,
    // and what they point to has to live as long as the sweep.
    const TLDSubFileRenderHelper* helper = nullptr;
    TLDSubFile* brick = nullptr;
    const TSnapInfoList* brickPoints = nullptr;

    bool pointerRay(TPoint3& n, TPoint3& f) const override {
        n = nearView;
        f = farView;
        return true;
    }
    TMatrix viewMatrix() const override { return view; }
    int snapMode() const override { return 1; }
    double slideStep() const override { return 1; }
    // The counters stay the same because neither the model nor the selection changes during the
    // sweep.
    int contentCounter() const override { return 1; }
    int selectionCounter() const override { return 1; }
    void candidates(std::vector<TSnapCandidate>& out, bool forSelection) const override {
        snapCandidatesOf(*helper, forSelection, out);
    }
    void draggedParts(bool, std::vector<TSnapDraggedPart>& out, TLDSubFile*& subFile) const override {
        // Exactly one part is dragged, placed with a default matrix.
        out.assign(1, {brick, TMatrix()});
        subFile = brick;
    }
    const TSnapInfoList* snapPointsOf(const TLDSubFile* s) const override {
        // The brick's points were collected once before the sweep, so they are handed out from
        // there. Any other subfile takes the base class's way.
        return s == brick ? brickPoints : TSnapViewLink::snapPointsOf(s);
    }
    // Takes a vertical line through x, z in model coordinates and stores it in view coordinates.
    // The view matrix must be set before the call. Y grows downwards in LDraw, so yTop is the
    // smaller value and becomes the near end.
    void aim(double x, double z, double yTop, double yBottom) {
        TPoint3 n(x, yTop, z), f(x, yBottom, z);
        n.transform(view);
        f.transform(view);
        nearView = n;
        farView = f;
    }
};

}  // namespace

int runSnapCases(const std::string& library, const std::string& model, const std::string& shadowFolder, bool listBare) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    int result = 0;
    {
        TLDrawEnvDefaults env;
        // The shadow folder is part of the defaults the manager is constructed with, so it is set
        // before that.
        env.setup.shadowDir = internalPath(shadowFolder, true);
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
            setNotifyHub(nullptr);
            return 1;
        }
        manager.waitLoadsIdle();
        TLDSubFileRenderHelper helper(top, {});
        // refresh() returns false until the meshes are there; each round finishes the pending work
        // and takes it in. At most 20 rounds are made, and items still without a mesh are skipped
        // below.
        for (int round = 0; !helper.refresh() && round < 20; ++round) {
            manager.waitIdle();
            manager.processResults();
        }

        // snap-prep: the snap lists of the model's distinct parts, collected again.
        std::set<TLDSubFile*> parts;
        for (int i = 0; i < helper.itemCount(); ++i)
            if (helper.item(i).mesh && helper.item(i).mesh->owner())
                parts.insert(helper.item(i).mesh->owner());
        int withPoints = 0;
        long long points = 0;
        const auto prepStart = Clock::now();
        // A null list means that the part has no snap points. Parts are counted once however often
        // the model uses them: 50 equal bricks add a single list to the time and to the points.
        for (TLDSubFile* part : parts) {
            auto list = collectSnapInfos(part, nullptr);
            if (list) {
                ++withPoints;
                points += list->count();
            }
        }
        std::printf("snap-prep ms %.2f\n", msSince(prepStart));
        std::printf("snap-prep parts %zu with-snap-points %d points %lld\n", parts.size(), withPoints, points);
        // Collects the lists a second time, after the time has been printed, so asking for the
        // names does not alter the measurement. A part without a file name is shown by its subfile
        // name.
        if (listBare)
            for (TLDSubFile* part : parts)
                if (!collectSnapInfos(part, nullptr))
                    std::printf("snap-prep without points: %s\n", (part->fileName().isEmpty() ? part->subFileName() : part->fileName()).toUtf8().c_str());

        // snap-draw: the lines of every shown part's snap points, as one frame with showSnapInfo on.
        {
            // The drawing is built from the placed items, so pending transforms are brought up to
            // date before the first build.
            if (helper.needTransform())
                helper.updateInstances();
            TSnapInfoDrawing drawing;
            buildSnapInfoDrawing(helper, true, drawing);  // the arrays reach their size once
            const int rounds = 5;
            const auto drawStart = Clock::now();
            for (int r = 0; r < rounds; ++r)
                buildSnapInfoDrawing(helper, true, drawing);
            // The mean of the 5 timed builds; the first build above is not part of it.
            std::printf("snap-draw ms %.2f lines %d placed-lines %d\n", msSince(drawStart) / rounds, drawing.lineCount(),
                        drawing.placedLineCount());
        }

        // snap: a 2 x 4 brick dragged across the model from above, one search per pointer move.
        TString found;
        TLDSubFile* brick = manager.getSubFile(TString("3001.dat"), TString(), nullptr, found, false, false);
        // The brick may not be used by the model, so its file can still be loading here; its
        // points are collected after that has finished.
        manager.waitLoadsIdle();
        auto brickPoints = collectSnapInfos(brick, nullptr);
        TBoundBox box;
        // The box encloses all placed meshes in model coordinates. It sets both the height of the
        // viewpoint and the area of the sweep.
        for (int i = 0; i < helper.itemCount(); ++i)
            if (helper.item(i).mesh)
                box.addTransformedBox(&helper.item(i).mesh->bounds(), helper.item(i).matrix);
        TopView view;
        view.helper = &helper;
        view.brick = brick;
        view.brickPoints = brickPoints.get();
        view.view.setAxes(TPoint3(1, 0, 0), TPoint3(0, 0, -1), TPoint3(0, 1, 0));
        // Moves the model away from the eye by its height plus 1000. For a model reaching from y
        // -100 to 0 the shift is -1100, and the ray, 100 longer at each end, runs from y -200 to
        // 100.
        view.view.setPos(TPoint3(0, 0, -(box.extMax().y - box.extMin().y) - 1000));
        TPartSnapper snapper(view);
        const int moves = 400;
        int matches = 0;
        double total = 0, worst = 0, frameSum = 0;
        const double yTop = box.extMin().y - 100, yBottom = box.extMax().y + 100;
        for (int i = 0; i < moves; ++i) {
            // A diagonal sweep over the model, 20 rows back and forth.
            const double fx = double(i % 20) / 19, fz = double(i / 20) / 19;
            // Odd rows run backwards, so the pointer never jumps across the model. Move 19 ends
            // row 0 at the largest x; move 20 starts row 1 at that same x, with z one nineteenth
            // of the depth further on.
            const double x = box.extMin().x + (box.extMax().x - box.extMin().x) * (i / 20 % 2 ? 1 - fx : fx);
            const double z = box.extMin().z + (box.extMax().z - box.extMin().z) * fz;
            view.aim(x, z, yTop, yBottom);
            TMatrix frame;
            const auto start = Clock::now();
            // Each search starts from a default matrix and a new frame, so a placement found
            // earlier does not carry over into the next one.
            const bool matched = snapper.findSnap(TMatrix(), frame, false);
            const double ms = msSince(start);
            if (matched) {
                ++matches;
                const TPoint3 p = frame.pos();
                // The different weights make swapped coordinates visible: (1, 2, 3) adds 28 and
                // (2, 1, 3) adds 26. Different placements can still give equal sums, as (3, 0, 0)
                // and (0, 1, 0) do.
                frameSum += p.x + 3 * p.y + 7 * p.z;
            }
            // Moves without a match count too, so the mean is over all 400 searches.
            total += ms;
            worst = std::max(worst, ms);
        }
        std::printf("snap ms %.3f max %.3f\n", total / moves, worst);
        std::printf("snap candidates %d candidate-points %d dragged-points %d matches %d of %d\n",
                    snapper.candidateCount(), snapper.candidatePointCount(), snapper.draggedCount(), matches, moves);
        // A fingerprint of the placements found, to compare two builds of the search.
        std::printf("snap placements-sum %.6f\n", frameSum);
        if (snapper.candidateCount() == 0) {
            std::fprintf(stderr, "zarvo_edit_bench: no snap candidates (is the shadow library at %s?)\n",
                         shadowFolder.c_str());
            result = 1;
        }
    }
    setNotifyHub(nullptr);
    return result;
}
