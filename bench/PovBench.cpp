#include "PovBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>
#include <vector>

#include "app/TNotifyHub.h"
#include "export/TPovRayExporter.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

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
        for (const TLDrawColor* c : itemColours)
            exporter.addColor(c, nullptr, true);
        for (const TRenderMesh* mesh : meshes)
            for (const auto& g : mesh->groups())
                if (g->isPolygon())
                    exporter.addColor(g->color.color, g->projection ? g->projection->texture() : nullptr, false);
        exporter.writeMaterials();
        for (const TRenderMesh* mesh : meshes) {
            const TString id = exporter.addSubFileName(mesh->owner(), top);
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
        size_t bytes = 0;
        for (int i = 0; i < exporter.lines().count(); ++i)
            bytes += exporter.lines()[i].toUtf8().size() + 2;
        std::printf("pov-mesh2 ms %.2f\n", ms);
        std::printf("pov-mesh2 cpu-ms %.2f\n", cpuMs);  // all threads; compare on a busy machine
        std::printf("pov-mesh2 meshes %zu colours %d lines %d megabytes %.2f\n", meshes.size(),
                    exporter.usedColors().count, exporter.lines().count(), double(bytes) / (1024.0 * 1024.0));
        if (meshes.empty())
            result = 1;
    }
    setNotifyHub(nullptr);
    return result;
}
