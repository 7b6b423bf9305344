// zarvo_edit_bench --library <folder or .zip> [--snap-only [--list-bare] | --pov-only | --hover-only | --ani-only |
//                   --file-only] <model file>
// zarvo_edit_bench --library <folder or .zip> --pbin-only [<model file>]
// zarvo_edit_bench --library <folder or .zip> --hose-only
// --snap-only runs the snapping cases alone; --list-bare also names the parts without snap points;
// --pov-only runs the POV-Ray case alone; --ani-only runs the animation case alone;
// --hover-only runs the hover cases alone; --pbin-only runs the part bin cases alone (with a
// model, pbin-overview on it too); --cbin-only
// runs the colour bin case alone; --hose-only runs the path part cases alone; --file-only runs
// the clipboard, save and mesh dump cases alone; --file-case <name> one of them with its peak
// memory (see FileBench.h). "cleanup-detect"
// times the clean-up dialog's Detect on the model and on a generated MPD of 2,000 subfiles.
// Edits the model in one session and prints one line per case, "<case> ms <t>", then the
// history's size after 1,000 committed moves of everything; the part bin cases print their
// inventory and item counts; the scripting cases print "<case> us <t>", microseconds per call,
// and the macro cases "<case> ms <t>".
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/TString.h"
#include "ldraw/model/TLDFile.h"

#include "AniBench.h"
#include "EditBench.h"
#include "FileBench.h"
#include "HoseBench.h"
#include "HoverBench.h"
#include "ColorBinBench.h"
#include "PartBinBench.h"
#include "PartBinWindowBench.h"
#include "PovBench.h"
#include "LuaBench.h"
#include "SnapBench.h"
#include "SrcWinBench.h"
#include "ViewBench.h"

namespace {

// The clean-up dialog's Detect: the most common subfile name prefix (2 names, 3 characters) of
// the model and of a generated MPD of 2,000 subfiles; one line each, "cleanup-detect ms <t>".
int runCleanupDetectCases(EditBench& bench) {
    auto detect = [](TLDFile* file) {
        TString prefix;
        const auto start = std::chrono::steady_clock::now();
        file->suggestNamePrefix(prefix, 2, 3);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("cleanup-detect ms %.2f\n", ms);
        std::printf("cleanup-detect subfiles %d prefix \"%s\"\n", file->subFiles().count(),
                    prefix.toUtf8().c_str());
    };
    detect(bench.file());
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec) / "zarvo_cleanup_detect";
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / "generated.mpd";
    {
        std::ofstream out(path, std::ios::binary);
        out << "0 FILE main.ldr\r\n";
        for (int i = 0; i < 2000; ++i)
            out << "1 16 0 0 0 1 0 0 0 1 0 0 0 1 1234-1 - Part " << i % 7 << "-" << i << ".ldr\r\n";
        for (int i = 0; i < 2000; ++i)
            out << "0 FILE 1234-1 - Part " << i % 7 << "-" << i << ".ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    }
    TLDFile* generated = bench.openMore(path.string());
    if (!generated) {
        std::fprintf(stderr, "zarvo_edit_bench: the generated model could not be opened\n");
        return 1;
    }
    detect(generated);
    std::filesystem::remove_all(folder, ec);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: zarvo_edit_bench --library <folder or .zip> [--snap-only [--list-bare] | --pov-only | --hover-only] <model file>\n"
                         "       zarvo_edit_bench --cbin-only\n");
    return 2;
}

template <class F>
void timed(const char* name, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s ms %.2f\n", name, ms);
}

}  // namespace

int main(int argc, char** argv) {
    std::string library;
    std::string model;
    bool snapOnly = false, listBare = false, povOnly = false, pbinOnly = false, hoseOnly = false, aniOnly = false, hoverOnly = false,
         fileOnly = false;
    std::string fileCase;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc)
            library = argv[++i];
        else if (arg == "--snap-only")
            snapOnly = true;
        else if (arg == "--list-bare")
            listBare = true;
        else if (arg == "--pov-only")
            povOnly = true;
        else if (arg == "--pbin-only")
            pbinOnly = true;
        else if (arg == "--hose-only")
            hoseOnly = true;
        else if (arg == "--ani-only")
            aniOnly = true;
        else if (arg == "--hover-only")
            hoverOnly = true;
        else if (arg == "--file-only")
            fileOnly = true;
        else if (arg == "--file-case" && i + 1 < argc)
            fileCase = argv[++i];
        else if (arg == "--cbin-only")
            return runColorBinCases();
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else if (model.empty())
            model = arg;
        else
            return usage();
    }
    if (pbinOnly && !library.empty()) {
        if (const int rc = runPartBinCases(library))
            return rc;
        if (const int rc = runPartBinWindowCases(library))
            return rc;
        if (model.empty())
            return 0;
        EditBench overview;
        std::string error;
        if (!overview.load(library, model, error)) {
            std::fprintf(stderr, "zarvo_edit_bench: %s\n", error.c_str());
            return 1;
        }
        return runPartBinOverviewCase(overview);
    }
    if (hoseOnly && !library.empty())
        return runHoseCases(library);
    if (library.empty() || model.empty())
        return usage();
    if (hoverOnly)
        return runHoverCases(library, model);
    if (snapOnly)
        return runSnapCases(library, model, ZARVO_SHADOW_STAGE_DIR, listBare);
    if (povOnly)
        return runPovCases(library, model, ZARVO_POV_CFG_DIR);
    if (aniOnly)
        return runAniCases(library, model);
    if (fileOnly || !fileCase.empty())
        return runFileCases(library, model, fileCase);
    EditBench bench;
    std::string error;
    if (!bench.load(library, model, error)) {
        std::fprintf(stderr, "zarvo_edit_bench: %s\n", error.c_str());
        return 1;
    }
    timed("select-all", [&] { bench.selectAll(); });
    std::printf("selected %d\n", bench.selectedLines());
    timed("move-all", [&] { bench.moveAll(); });
    timed("undo-move-all", [&] { bench.undo(); });
    timed("redo-move-all", [&] { bench.redo(); });
    timed("rotate-one", [&] { bench.rotateOne(); });
    bench.selectAll();
    timed("rotate-dlg-accept", [&] { bench.rotateDialogAccept(); });
    timed("ref-props-accept", [&] { bench.refPropsAccept(); });
    if (const int rc = runCleanupDetectCases(bench))
        return rc;
    if (const int rc = runLuaMacroCases(bench))
        return rc;
    for (int i = 0; i < 1000; ++i)
        bench.moveAll();
    std::printf("history-bytes-after-1000-move-all %zu\n", bench.historyBytes());
    if (runFileCases(library, model) != 0)
        return 1;
    if (runSrcWinCases(library) != 0)
        return 1;
    if (const int rc = runViewCases(library, model))
        return rc;
    if (const int rc = runHoverCases(library, model))
        return rc;
    if (const int rc = runAniCases(library, model))
        return rc;
    if (const int rc = runPovCases(library, model, ZARVO_POV_CFG_DIR))
        return rc;
    if (const int rc = runPartBinCases(library))
        return rc;
    if (const int rc = runPartBinWindowCases(library))
        return rc;
    if (const int rc = runPartBinOverviewCase(bench))
        return rc;
    if (const int rc = runColorBinCases())
        return rc;
    if (const int rc = runLuaCases())
        return rc;
    if (const int rc = runHoseCases(library))
        return rc;
    return runSnapCases(library, model, ZARVO_SHADOW_STAGE_DIR);
}
