/*
 * Times the POV-Ray export at two levels. The model is loaded and its meshes prepared on the
 * workers; the distinct meshes and their colours then go through an exporter that keeps its lines
 * in memory. The same manager and model are passed on to the still and the 100-frame export, which
 * write real files into a temporary folder and delete it at the end. The frames case moves parts
 * of the loaded model, so it has to come last. A notify hub is installed before the manager is
 * made, and a failing case makes the result 1 without stopping the others.
 */
#include "PovBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <vector>

#include <filesystem>

#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "export/TPovExportAnimation.h"
#include "export/TPovRayExporter.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDRefLine.h"
#include "render/TSubFileMeasure.h"
#include "view/TEditorView.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// An animation without cameras or lights that shows every line.
struct BenchAnimation : TPovExportAnimation {
    // Both counts are 0, so no index is valid for camera() or light() and their null results stand
    // for "none".
    int cameraCount() const override { return 0; }
    TCameraDef* camera(int) const override { return nullptr; }
    int lightCount() const override { return 0; }
    TLightDef* light(int) const override { return nullptr; }
    int outputCameraIndex() const override { return 0; }
    bool lineVisible(const TLDLineBase&) const override { return true; }
};

// Bytes of the files in the folder.
size_t folderBytes(const std::string& folder) {
    // Adds up the folder's direct entries without entering subfolders. With the error code passed
    // in, a folder that does not exist gives an empty iteration and a size of 0 instead of an
    // exception.
    size_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        bytes += size_t(entry.file_size(ec));
    return bytes;
}

// "pov-export": a still export of the model's default view with the default options, files
// written; "pov-frames": 100 frames, one part moved per frame, then the script.
int runExportCases(TLDrawManager& manager, TLDSubFile* top, const std::string& povCfgRoot) {
    TSubFileMeasure measure;
    // The measure is a global pointer to a local object; it is set back to null before the
    // function returns.
    ldservices::setPartMeasure(&measure);
    TEditManagerSession session(top);
    TEditorView view(nullptr, &session);
    view.camera().setViewport(1024, 768);
    // The camera fit works from the bound volume, so the bounds are marked stale and computed
    // again while the measure is in place. The viewport is set before the fit as well.
    top->markBoundsStale();
    top->refreshBounds();
    view.camera().fitToModel(top->boundVolume(), false);
    const std::string root = (std::filesystem::temp_directory_path() / "zarvo-pov-bench").string();
    // The folder name is the same on each run. Files left by an interrupted run would be counted
    // in the megabytes, so they are removed first.
    std::filesystem::remove_all(root);
    TPovExportLinks povLinks;
    povLinks.povCfgDir = internalPath(povCfgRoot, true);
    povLinks.mainColor = [&manager] { return manager.getCurMainColor(); };
    // Answers yes to each question of the exporter, so the bench runs without a user.
    povLinks.confirm = [](const TString&, const TString&) { return true; };
    povLinks.clock = [] { return std::time(nullptr); };
    // The exporter can wait for the model's meshes through this link; that waiting falls within
    // the measured time if it happens during the export.
    povLinks.prepareMeshes = [&manager](TLDSubFile* t) { waitForModelMeshes(manager, t); };
    int result = 0;
    {
        TPovExportOptions options;
        options.dstDir = internalPath(root + "/still/", true);
        TPovRayExporter exporter(&options, nullptr, povLinks);
        TString error;
        bool cancelled = false;
        const auto start = std::chrono::steady_clock::now();
        // A still export is a single frame with no animation object. The order is fixed:
        // exportModel() first, then the frame is gathered, then the main script is written. A
        // failed exportModel() skips the other two.
        bool ok = exporter.exportModel(&view, error, 1, 1);
        if (ok) {
            exporter.writeFrames(cancelled);
            ok = exporter.writeMainScript(error, cancelled);
        }
        const double ms = msSince(start);
        std::printf("pov-export ms %.2f\n", ms);
        std::printf("pov-export megabytes %.2f subfiles %d objects %d\n",
                    double(folderBytes(root + "/still")) / (1024.0 * 1024.0), exporter.subfileNames().count(),
                    exporter.objects().count);
        if (!ok) {
            std::fprintf(stderr, "zarvo_edit_bench: pov-export failed: %s\n", error.toUtf8().c_str());
            result = 1;
        }
    }
    {
        // Collects the references that are direct lines of the model; other kinds of line fail the
        // cast and are left out. References inside submodels are not looked for.
        std::vector<TLDRefLine*> refs;
        for (int i = 0; i < top->lineCount(); ++i)
            if (auto* ref = dynamic_cast<TLDRefLine*>(top->lineAt(i)))
                refs.push_back(ref);
        TPovExportOptions options;
        options.setDefaults(true);
        options.dstDir = internalPath(root + "/frames/", true);
        BenchAnimation animation;
        TPovRayExporter exporter(&options, &animation, povLinks);
        TString error;
        bool cancelled = false;
        const int frames = 100;
        const auto start = std::chrono::steady_clock::now();
        bool ok = exporter.exportModel(&view, error, frames, 24);
        // Each frame moves one reference by a unit and gathers the scene again, taking the
        // references in turn. With 3 references, frames 0, 3, 6 and so on move the first one, 34
        // times in all. The moves add up, since each starts from the line's current matrix.
        // Without references the frames are still gathered, with nothing moved.
        for (int f = 0; ok && f < frames && !cancelled; ++f) {
            if (!refs.empty()) {
                TLDRefLine* moved = refs[size_t(f) % refs.size()];
                TMatrix m = moved->matrix();
                m.translate(1, 0, 0);
                moved->setMatrix(m);
            }
            exporter.writeFrames(cancelled);
        }
        // Taken before the script is written, so the difference between "ms" and "gather-ms" is
        // the cost of the main script. A cancelled run skips the script and counts as failed.
        const double gatherMs = msSince(start);
        ok = ok && !cancelled && exporter.writeMainScript(error, cancelled);
        const double ms = msSince(start);
        std::printf("pov-frames ms %.2f\n", ms);
        std::printf("pov-frames gather-ms %.2f megabytes %.2f objects %d\n", gatherMs,
                    double(folderBytes(root + "/frames")) / (1024.0 * 1024.0), exporter.objects().count);
        if (!ok) {
            std::fprintf(stderr, "zarvo_edit_bench: pov-frames failed: %s\n", error.toUtf8().c_str());
            result = 1;
        }
    }
    std::filesystem::remove_all(root);
    ldservices::setPartMeasure(nullptr);
    return result;
}

}  // namespace

int runPovCases(const std::string& library, const std::string& model, const std::string& povCfgRoot) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    int result = 0;
    {
        TLDrawManager manager;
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
        // The files have to be loaded before the render helper walks the model. refresh() then
        // returns false while something is still outstanding, and each round lets the workers
        // finish and takes their results in. After 20 rounds the bench goes on with the meshes it
        // has.
        manager.waitLoadsIdle();
        TLDSubFileRenderHelper helper(top, {});
        for (int round = 0; !helper.refresh() && round < 20; ++round) {
            manager.waitIdle();
            manager.processResults();
        }
        std::vector<const TRenderMesh*> meshes;
        std::vector<const TLDrawColor*> itemColours;
        std::set<const TRenderMesh*> seen;
        for (int i = 0; i < helper.itemCount(); ++i) {
            const TRenderListItem& item = helper.item(i);
            if (!item.mesh || !item.mesh->owner())
                continue;
            // One colour entry is kept for each item, repeats included, while a mesh is kept once,
            // in the order first met. Three red bricks of one part give three colour entries and
            // one mesh.
            itemColours.push_back(item.color);
            if (seen.insert(item.mesh).second)
                meshes.push_back(item.mesh);
        }

        TPovExportOptions options;
        TPovExportLinks povLinks;
        povLinks.povCfgDir = internalPath(povCfgRoot, true);
        povLinks.mainColor = [&manager] { return manager.getCurMainColor(); };
        TPovRayExporter exporter(&options, povLinks);
        exporter.setRootSubfile(top);
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        // The colours of the items and of the polygon groups, the latter with their texture if
        // they have one, are all added before writeMaterials() runs, so the materials section is
        // written with the full set.
        for (const TLDrawColor* c : itemColours)
            exporter.addColor(c, nullptr, true);
        for (const TRenderMesh* mesh : meshes)
            for (const auto& g : mesh->groups())
                if (g->isPolygon())
                    exporter.addColor(g->color.color, g->projection ? g->projection->texture() : nullptr, false);
        exporter.writeMaterials();
        for (const TRenderMesh* mesh : meshes) {
            const TString id = exporter.addSubFileName(mesh->owner(), top);
            // A mesh with textured polygon groups becomes a macro, which POV-Ray expands at each
            // use with the ldCode passed there. A mesh without them is declared once as an object,
            // which needs no parameter.
            if (mesh->texturedPolyGroups() > 0) {
                exporter.writeLine(TString("#macro ") + id + TString("(ldCode)"), 1);
                exporter.writeMesh2(*mesh, TString(), true);
                exporter.writeLine(TString("#end"), -1);
            } else {
                exporter.writeMesh2(*mesh, TString("#declare ") + id + TString("="), true);
            }
        }
        const double ms = msSince(start);
        const double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
        // Each line is counted as its UTF-8 bytes plus 2 for the line end: three lines of 10 bytes
        // make 36. The counting comes after both clocks are read, so the conversion is not in the
        // times.
        size_t bytes = 0;
        for (int i = 0; i < exporter.lines().count(); ++i)
            bytes += exporter.lines()[i].toUtf8().size() + 2;
        std::printf("pov-mesh2 ms %.2f\n", ms);
        std::printf("pov-mesh2 cpu-ms %.2f\n", cpuMs);  // all threads; compare on a busy machine
        std::printf("pov-mesh2 meshes %zu colours %d lines %d megabytes %.2f\n", meshes.size(),
                    exporter.usedColors().count, exporter.lines().count(), double(bytes) / (1024.0 * 1024.0));
        // A model that yields no mesh has measured nothing and counts as a failure, though the
        // export cases still run.
        if (meshes.empty())
            result = 1;
        if (runExportCases(manager, top, povCfgRoot) != 0)
            result = 1;
    }
    setNotifyHub(nullptr);
    return result;
}
