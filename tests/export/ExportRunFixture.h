// A model in an edit session with an editing view, ready for a POV-Ray export run: two 3001.dat
// bricks in colours 4 and 1, a submodel used twice, a missing part, a path part and a spring
// part, every part prepared as the loading workers do.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PovFixture.h"
#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "export/TPovRayExporter.h"
#include "generated/PathFixture.h"
#include "generated/SpringFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TSubFileMeasure.h"
#include "render/TSubFileRenderPrep.h"
#include "support/TestSupport.h"
#include "view/TEditorView.h"

namespace povtest {

// The lines of a CR LF text.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < text.size(); at = end + 2) {
        end = text.find("\r\n", at);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

// A brick 40 x 24 x 20 LDU as a few quads (the top at y = 0, the bottom at y = 24).
inline const char* kBrick =
    "0 Brick  1 x  2\n"
    "0 Name: 3001.dat\n"
    "0 Author: Tester\n"
    "0 BFC CERTIFY CCW\n"
    "4 16 -20 0 -10 20 0 -10 20 0 10 -20 0 10\n"
    "4 16 -20 24 10 20 24 10 20 24 -10 -20 24 -10\n"
    "4 16 -20 0 10 20 0 10 20 24 10 -20 24 10\n"
    "4 16 -20 24 -10 20 24 -10 20 0 -10 -20 0 -10\n"
    "2 24 -20 0 -10 20 0 -10\n";

inline std::string modelText(const std::string& extraRoot = "") {
    return "0 FILE car.ldr\n"
           "0 Car\n"
           "0 Name: car.ldr\n"
           "0 Author: Model Maker\n"
           "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
           "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
           "0 STEP\n"
           "1 16 60 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"
           "1 16 -60 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"
           "1 14 0 0 60 1 0 0 0 1 0 0 0 1 missing.dat\n"
           "1 2 0 0 -60 1 0 0 0 1 0 0 0 1 hose.ldr\n"
           "1 0 100 0 0 1 0 0 0 1 0 0 0 1 spring.ldr\n" +
           extraRoot +
           "0 NOFILE\n"
           "0 FILE wheel.ldr\n"
           "0 Wheel\n"
           "0 Name: wheel.ldr\n"
           "0 Author: Model Maker\n"
           "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
           "0 NOFILE\n";
}

// More parts of the model's folder: file name and text, loaded and prepared before the model.
using ExtraParts = std::vector<std::pair<std::string, std::string>>;

struct ExportRun {
    explicit ExportRun(const std::string& model = modelText(), const ExtraParts& extra = {}) {
        setNotifyHub(&hub);
        ldservices::setPartMeasure(&measure);
        folder = internal(dir.path());
        for (const char* def : {"0 !COLOUR Black CODE 0 VALUE #05131D EDGE #595959",
                                "0 !COLOUR Blue CODE 1 VALUE #0055BF EDGE #333333",
                                "0 !COLOUR Green CODE 2 VALUE #257A3E EDGE #333333",
                                "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333",
                                "0 !COLOUR Yellow CODE 14 VALUE #F2CD37 EDGE #333333"}) {
            TLDrawColor made = colourFromDef(def);
            *paths.docs.getColor(int(made.code())) = made;
        }
        paths.docs.load("\\lib\\parts\\3001.dat", kBrick, {2, true, nullptr, "3001.dat"});
        TLDFile* hose = paths.docs.load(folder.toUtf8() + "\\hose.ldr",
                                        pathtest::straightHose(60, "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n"));
        TLDFile* spring = paths.docs.load(folder.toUtf8() + "\\spring.ldr",
                                          springtest::spring(40, "", "0 !ZARVO SPRING_SECTION\n"));
        prep(hose->mainSubFile());
        prep(spring->mainSubFile());
        for (const auto& part : extra)
            prep(paths.docs.load(folder.toUtf8() + "\\" + part.first, part.second)->mainSubFile());
        for (auto& f : paths.docs.files)
            if (f->mainSubFile() && f->mainSubFile()->isPart())
                prep(f->mainSubFile());
        file = paths.docs.load(folder.toUtf8() + "\\car.ldr", model);
        session = std::make_unique<TEditManagerSession>(file->mainSubFile());
        view = std::make_unique<TEditorView>(nullptr, session.get());
        view->camera().setViewport(800, 600);
        file->mainSubFile()->refreshBounds();
        view->camera().fitToModel(file->mainSubFile()->boundVolume(), false);
        exporter.options.dstDir = folder + TString("\\out\\");
    }
    ~ExportRun() {
        exporter.exporter.reset();
        view.reset();
        session.reset();
        ldservices::setPartMeasure(nullptr);
        setNotifyHub(nullptr);
    }

    // As the library's result processing does.
    static void prep(TLDSubFile* s) {
        s->startPrep();
        s->setPrepResult(prepSubFileData(s, TRenderMeshSettings()));
        s->markBoundsStale();
    }
    std::string outFile(const std::string& name) const { return dir.file("out/" + name); }
    // The still export: one frame, then the script; false with error when it failed.
    bool still(TString& error, bool& cancelled) {
        if (!exporter->exportModel(view.get(), error, 1, 1))
            return false;
        exporter->writeFrames(cancelled);
        return !cancelled && exporter->writeMainScript(error, cancelled);
    }

    TNotifyHub hub;
    TSubFileMeasure measure;
    pathtest::Fixture paths;
    zarvo_test::TempDir dir;
    TString folder;
    TLDFile* file = nullptr;
    std::unique_ptr<TEditManagerSession> session;
    std::unique_ptr<TEditorView> view;
    Exporter exporter;
};

}  // namespace povtest
