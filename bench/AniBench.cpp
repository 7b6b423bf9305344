/*
 * Runs a small Lua script against a loaded model and times 125 frames that a plain loop drives.
 * The stages build on each other: library and model, edit session, script and animation, render
 * lists, then camera and timing. The measure, edit, script and animation services are reached
 * through global setters, so each stage pairs its setter with a guard struct that withdraws the
 * pointer when the function returns, early or not. Timings and counts go to stdout, failures to
 * stderr with a result of 1.
 */
#include "AniBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "ViewBench.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TBoundVolume.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFileRenderPrep.h"
#include "script/TAnimationManager.h"
#include "script/TScriptManager.h"
#include "view/TViewCamera.h"

namespace {

using Clock = std::chrono::steady_clock;

// The start event stores each reference's placement in base and averages their positions into
// centre. The frame event works from those stored matrices, not from the current ones, so rounding
// errors do not pile up and a frame depends on its number alone: frame 45 gives 90 degrees
// whichever frame came before it. Each matrix is moved by minus centre, turned about the y axis
// and moved back.
const char* const spinScript =
    "ani = zrv.animation('spin')\n"
    "ani:setEvent('start')\n"
    "ani:setEvent('frame')\n"
    "local sf, base, centre\n"
    "function start()\n"
    "  sf = zrv.subfile()\n"
    "  base = {}\n"
    "  local x, y, z, n = 0, 0, 0, sf:getRefCount()\n"
    "  for i = 1, n do\n"
    "    local m = sf:getRef(i):getPosOri()\n"
    "    base[i] = m\n"
    "    local p = m:getPos()\n"
    "    x, y, z = x + p:getX(), y + p:getY(), z + p:getZ()\n"
    "  end\n"
    "  centre = zrv.vector(x / n, y / n, z / n)\n"
    "  ani:addCamera(zrv.camera(3, centre, 1500, 0, 20, 0))\n"
    "end\n"
    "function frame()\n"
    "  local a = ani:getFrameNr() * 2\n"
    "  local neg = zrv.vector(-centre:getX(), -centre:getY(), -centre:getZ())\n"
    "  for i = 1, #base do\n"
    "    local m = base[i]:clone()\n"
    "    m:mulTranslateAB(neg)\n"
    "    m:mulRotateAB(a, zrv.vector(0, 1, 0))\n"
    "    m:mulTranslateAB(centre)\n"
    "    sf:getRef(i):setPosOri(m)\n"
    "  end\n"
    "  ani:getOutputCamera():setYaw(a)\n"
    "end\n";

// A playback clock whose overrides do nothing, so it sets no pace of its own; the timing loop
// advances the animation through seek.
class NoWaitClock : public TPlaybackClock {
public:
    void start(int) override {}
    void stop() override {}
    void taken() override {}
};

// Expects the notification hub to be set already. Locals die in reverse order of declaration, so
// each guard must stay below the object whose pointer it clears.
int aniBenchRunCases(const std::string& library, const std::string& model) {
    TLDrawEnvDefaults env;
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    TRenderPrepLink preparer;
    TLDManagerLinks links;
    links.preparer = &preparer;
    manager.setLinks(links);
    TSubFileMeasure measure;
    ldservices::setPartMeasure(&measure);
    // Declared after measure, so the service pointer is cleared while the object it points to
    // still exists.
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

    TEditManager edit;
    setEditManager(&edit);
    struct EditOff {
        ~EditOff() { setEditManager(nullptr); }
    } editOff;
    TEditManagerSession* session = edit.addSession(top, false);
    edit.setCurrentSession(session, false);

    // The script beside the model, agreed to as the user would.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) / "zarvo_ani_bench";
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path script = folder / "spin.lua";
    {
        // The inner block closes the stream, which puts the whole script on disk before addEnv is
        // given its path.
        std::ofstream out(script, std::ios::binary);
        out << spinScript;
    }
    TScriptManager scripts;
    setScriptManager(&scripts);
    TAnimationManager animations(nullptr, std::make_unique<NoWaitClock>());
    setAnimationManager(&animations);
    // Clears the script environments while both managers are still registered and alive, then
    // withdraws the pointers. Without it, animations would be destroyed first, with the
    // environments still in place.
    struct ScriptsOff {
        TScriptManager& s;
        ~ScriptsOff() {
            s.clear();
            setAnimationManager(nullptr);
            setScriptManager(nullptr);
        }
    } scriptsOff{scripts};
    const TString scriptPath = internalPath(script.string());
    scripts.agree(scriptPath);
    TLuaEnv* luaEnv = scripts.addEnv(scriptPath, session);
    TAnimation* spin = animations.findOrAddAnimation(TString("spin"), luaEnv, false);
    if (!spin) {
        std::fprintf(stderr, "zarvo_edit_bench: the animation script did not declare its animation\n");
        return 1;
    }
    session->toggleAnimationMode(false);
    animations.setCurrentAnimation(spin, false);

    TLDSubFileRenderHelper helper(top, TLDSubFileRenderHelper::Flags{true, false, false});
    // A false refresh means that the lists still lack something, so loads are waited for and their
    // results processed before the next try. The limit ends the loop after 20 waits, which makes
    // at most 21 refreshes.
    for (int round = 0; !helper.refresh() && round < 20; ++round) {
        manager.waitIdle();
        manager.processResults();
    }
    if (!helper.complete()) {
        std::fprintf(stderr, "zarvo_edit_bench: the model's render lists did not complete\n");
        return 1;
    }
    // The bounds are taken once, before the animation moves anything, and the same box serves
    // every timed frame.
    TBoundBox box;
    calcSubFileBounds(*top, box, nullptr, 0, -1, top);
    TViewCamera camera;
    camera.setViewport(800, 600);
    camera.fitToModel(box, false);
    camera.prepare(box);

    // The start event and the first frame (paused at the range start).
    if (!animations.setPlayMode(pmPause, false) || !spin->active() || spin->cameraCount() != 1) {
        std::fprintf(stderr, "zarvo_edit_bench: the animation did not start\n");
        return 1;
    }
    CountingGL gl;
    const int frames = 125;
    std::vector<double> samples;
    double total = 0, worst = 0;
    // Counting starts at 1 because pausing has already produced the first frame. The modulo wraps
    // the seek: in an animation of 100 frames, f = 100 seeks frame 0 and f = 125 seeks frame 25.
    for (int f = 1; f <= frames; ++f) {
        const auto start = Clock::now();
        // A frame as a playback tick makes it: the frame event, the output camera on the view,
        // then the lists brought up to date and submitted.
        spin->seek(f % spin->totalFrames(), 0);
        camera.applyCamera(*spin->camera(spin->outputCamera()), true, true);
        camera.prepare(box);
        helper.setBaseMatrix(camera.modelView());
        helper.setView(camera.projectionMatrix(), camera.nearCache());
        helper.refresh();
        if (helper.needTransform())
            helper.updateInstances();
        if (helper.needSort())
            helper.sortTransparent(nullptr);
        // The counter starts again each frame, so the draw-calls figure printed at the end is that
        // of the last frame, not a sum.
        gl.reset();
        submitLists(helper, gl);
        const double ms = msSince(start);
        samples.push_back(ms);
        total += ms;
        worst = std::max(worst, ms);
    }
    // Read before playback stops, so the figure shows the history as the timed frames left it.
    const int undo = session->historyCount();
    animations.setPlayMode(pmStop, false);
    std::printf("ani-falcon-frame ms %.3f median %.3f max %.3f\n", total / frames, median(samples), worst);
    std::printf("ani-falcon-frame frames %d references %d draw-calls %lld history %d\n", frames,
                int(helper.itemCount()), gl.drawCalls, undo);
    std::filesystem::remove_all(folder, ec);
    return 0;
}

}  // namespace

// The hub is installed before the managers are built and replaced after they are gone, since they
// are locals of the called function. Putting back the outer hub, not null, lets a caller keep its
// own.
int runAniCases(const std::string& library, const std::string& model) {
    TNotifyHub* outer = notifyHub();
    TNotifyHub hub;
    setNotifyHub(&hub);
    const int result = aniBenchRunCases(library, model);
    setNotifyHub(outer);
    return result;
}
