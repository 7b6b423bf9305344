/*
 * Loads one model, gathers its reference lines and feeds them through the copy, paste, mesh dump,
 * save and undo cases, each of which prints its own result lines. The cases share one subfile, so
 * their order matters and each paste is undone before the next case starts. Each paste case has
 * its own session, so its history begins empty. Naming a single case takes another path, which
 * runs that case alone and ends the process so that the peak memory belongs to it.
 */
#include "FileBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "ResourceUsage.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileRenderPrep.h"

namespace {

using Clock = std::chrono::steady_clock;

// undo-paste-200k: the model's part lines repeated to 200,000, pasted at the end of the main
// subfile (all selected), then that paste undone; three rounds.
void undoPaste200k(TLDSubFile* top, const std::vector<TLDLineBase*>& lines) {
    const size_t wanted = 200000;
    // Also protects the modulo below, which would divide by zero without lines.
    if (lines.empty())
        return;
    // Cycles through the lines until the count is reached: with three lines the order is 0, 1, 2,
    // 0, 1 and so on. The same pointer may appear many times, which is enough for making text.
    std::vector<TLDLineBase*> repeated;
    repeated.reserve(wanted);
    while (repeated.size() < wanted)
        repeated.push_back(lines[repeated.size() % lines.size()]);
    const TString text = editclip::joinLines(repeated);
    std::vector<double> samples;
    int removed = 0;
    for (int round = 0; round < 3; ++round) {
        // A new session per round leaves that round's paste as the one thing to undo. The end
        // position is read again each time, because an undone paste can leave lines behind in the
        // subfile.
        TEditManagerSession session(top);
        const int before = top->lineCount();
        TPasteTarget target{top, before};
        if (!session.pasteText(text, &target))
            return;
        // Counted between paste and undo, outside the timed part. The difference taken after the
        // undo shows how many lines left the selection; the last round's value is printed.
        const int selected = session.selection()->count();
        const auto start = Clock::now();
        session.undo();
        samples.push_back(msSince(start));
        removed = selected - session.selection()->count();
    }
    // A failed paste has already returned, so there are three samples here and the division has a
    // nonzero count.
    double total = 0, worst = 0;
    for (double s : samples) {
        total += s;
        worst = std::max(worst, s);
    }
    std::printf("undo-paste-200k ms %.3f median %.3f max %.3f\n", total / double(samples.size()), median(samples),
                worst);
    std::printf("undo-paste-200k lines %zu unselected %d\n", repeated.size(), removed);
}

// A text of exactly the paste limit's length, made of the line repeated.
TString pasteLimitText(const std::u16string& line) {
    // Whole lines are added while they fit and spaces fill the rest. With a limit of 33,554,432
    // characters and the five characters of "0 x" and its line end, 6,710,886 lines take
    // 33,554,430 and two spaces follow. Reserving first avoids regrowth, whose extra copies would
    // raise the peak memory being measured.
    std::u16string text;
    text.reserve(editclip::maxPasteLength);
    while (text.size() + line.size() <= editclip::maxPasteLength)
        text += line;
    text.resize(editclip::maxPasteLength, u' ');
    return TString(std::move(text));
}

// Returns only for an unknown name, with 2. A known case ends the process itself with 0 or 1, so
// the code after the call does not run and destructors are skipped.
int runOnlyCase(TLDrawManager& manager, TLDSubFile* top, const std::string& only) {
    const TResourceUsage before = TResourceUsage::now();
    std::printf("%s before peak-rss-mb %.1f\n", only.c_str(), double(before.peakRssKb) / 1024.0);
    auto start = Clock::now();
    bool ok = false;
    if (only == "mesh-dump") {
        std::error_code ec;
        const std::filesystem::path dump =
            std::filesystem::temp_directory_path() / ("zarvo_file_bench_" + std::to_string(::getpid()) + ".jld");
        TString reason;
        ok = manager.writeMeshJson(top, internalPath(dump.string(), false), reason);
        // When the dump file does not exist, file_size reports its error value, which the cast
        // prints as -1.
        std::printf("mesh-dump written %d bytes %lld%s%s\n", int(ok),
                    static_cast<long long>(std::filesystem::file_size(dump, ec)), reason.isEmpty() ? "" : " refused: ",
                    reason.toUtf8().c_str());
        std::filesystem::remove(dump, ec);
    } else if (only == "paste-32mi-comments" || only == "paste-32mi-refs") {
        TString text = pasteLimitText(only == "paste-32mi-refs" ? std::u16string(u"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n")
                                                                : std::u16string(u"0 x\r\n"));
        // The peak is printed once the text exists, so the memory of the paste can be told apart
        // from that of its input.
        std::printf("%s text-ready peak-rss-mb %.1f\n", only.c_str(), double(TResourceUsage::now().peakRssKb) / 1024.0);
        TEditManagerSession session(top);
        const int lines = top->lineCount();
        TPasteTarget target{top, lines};
        // Restarts the timer, so building the text and the session is left out of the time.
        start = Clock::now();
        ok = session.pasteText(text, &target);
        std::printf("%s lines %d\n", only.c_str(), top->lineCount() - lines);
    } else {
        std::fprintf(stderr, "zarvo_edit_bench: no file case \"%s\"\n", only.c_str());
        return 2;
    }
    std::printf("%s ms %.2f ok %d\n", only.c_str(), msSince(start), int(ok));
    printResourceLines(TResourceUsage::now());
    // _exit does not flush stdio buffers, so without this the printed results could be lost when
    // stdout is a pipe or file.
    std::fflush(stdout);
    _exit(ok ? 0 : 1);  // the peak is what counts; the clean-up is not measured
}

}  // namespace

int runFileCases(const std::string& library, const std::string& model, const std::string& only) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    int result = 0;
    {
        std::error_code ec;
        TRenderPrepLink preparer;  // the mesh dump's; outlives the manager
        TLDrawManager manager;
        TLibraryInstall installed(manager);
        addOfficialLibrary(manager, library);
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.init();
        TLDSubFile* top = manager.loadFileByPath(internalPath(model, false), true, nullptr);
        if (!top) {
            std::fprintf(stderr, "zarvo_edit_bench: the model could not be opened\n");
            setNotifyHub(nullptr);
            return 1;
        }
        manager.waitLoadsIdle();
        if (!only.empty())
            return runOnlyCase(manager, top, only);
        TLDFile* file = top->file();
        std::vector<TLDSubFile*> subFiles;
        file->getSubFiles(subFiles);
        // Gathered before the first paste, so these pointers refer to the model's own lines and
        // the later cases repeat the same input.
        std::vector<TLDLineBase*> lines;
        for (TLDSubFile* s : subFiles)
            for (int i = 0; i < s->lineCount(); ++i)
                if (s->lineAt(i)->isSubFileRef())
                    lines.push_back(s->lineAt(i));

        // copy-all: the clipboard text of every reference line of every subfile.
        auto start = Clock::now();
        const TString text = editclip::joinLines(lines);
        std::printf("copy-all ms %.2f\n", msSince(start));

        // paste-all: parsed and added at the end of the main subfile as one undo entry.
        {
            TEditManagerSession session(top);
            const int before = top->lineCount();
            TPasteTarget target{top, before};
            start = Clock::now();
            const bool pasted = session.pasteText(text, &target);
            std::printf("paste-all ms %.2f\n", msSince(start));
            // The counts are printed before the undo below, while the pasted lines and their
            // history entry are still there.
            std::printf("paste-all lines %zu added %d entries %d\n", lines.size(), top->lineCount() - before,
                        session.historyCount());
            if (!pasted)
                result = 1;
            session.undo();
        }

        // paste-place: the part lines repeated to 232,560, pasted at the insertion point to be
        // placed by the user, then the placement finished (one undo entry).
        if (!lines.empty()) {
            std::vector<TLDLineBase*> repeated;
            while (repeated.size() < 232560)
                repeated.push_back(lines[repeated.size() % lines.size()]);
            TEditManagerSession session(top);
            const bool placing = session.pasteText(editclip::joinLines(repeated), nullptr);
            // The timer starts after the paste, so only finishing the placement is measured. If
            // the paste failed, the && skips the finishing call and both flags print as 0.
            start = Clock::now();
            const bool finished = placing && session.finishPastePlacement(false);
            std::printf("paste-place ms %.2f\n", msSince(start));
            std::printf("paste-place lines %zu placing %d finished %d\n", repeated.size(), int(placing), int(finished));
            if (!finished)
                result = 1;
            session.undo();
        }

        // mesh-dump: the model's tree written as a JSON mesh dump (a ".jld" Save as).
        {
            // The process id in the name keeps runs at the same time from writing to one file.
            const std::filesystem::path dump =
                std::filesystem::temp_directory_path() / ("zarvo_file_bench_" + std::to_string(::getpid()) + ".jld");
            TString reason;
            start = Clock::now();
            const bool dumped = manager.writeMeshJson(top, internalPath(dump.string(), false), reason);
            std::printf("mesh-dump ms %.2f\n", msSince(start));
            std::printf("mesh-dump written %d bytes %lld%s%s\n", int(dumped),
                        static_cast<long long>(std::filesystem::file_size(dump, ec)), reason.isEmpty() ? "" : " refused: ",
                        reason.toUtf8().c_str());
            std::filesystem::remove(dump, ec);
        }

        // save: one line moved, then the whole file written to a temporary folder.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("zarvo_file_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder, ec);
        // A model without reference lines gives null here, and the save then runs without an edit.
        TLDLineBase* line = lines.empty() ? nullptr : lines.front();
        if (line && line->getMatrix()) {
            TMatrix m = *line->getMatrix();
            TPoint3 p = m.pos();
            p.x += 20;
            m.setPos(p);
            line->setMatrix(m);
            // The matrix was set directly on the line, not through a session, so the file has to
            // be told of the change.
            file->lineChanged(line);
        }
        // Points the file at the temporary folder, so the save does not write over the model that
        // was loaded.
        file->setFileName(internalPath((folder / "falcon.mpd").string(), false));
        // Syncing is a global setting: it is off just for the timed save, to keep disk latency out
        // of the figure, and is turned on again right after.
        zplat::setAtomicWriteSync(false);
        start = Clock::now();
        const bool saved = file->save(false);
        std::printf("save ms %.2f\n", msSince(start));
        zplat::setAtomicWriteSync(true);
        std::printf("save bytes %lld\n", static_cast<long long>(std::filesystem::file_size(folder / "falcon.mpd", ec)));
        std::filesystem::remove_all(folder, ec);
        if (!saved)
            result = 1;
        // Last: the undone pastes stay in the subfile as suppressed lines.
        undoPaste200k(top, lines);
    }
    setNotifyHub(nullptr);
    return result;
}
