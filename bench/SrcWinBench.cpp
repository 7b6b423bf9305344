/*
 * Checks how the cost of drawing a source window depends on the length of the model. Models of
 * 1,000 and 50,000 lines are generated, loaded and shown through the same line list code, and a
 * frame with 60 rows in view and a selection is timed for each; the ratio of the two medians is
 * printed last. The longer model is also used to time the refresh of the rows after a large
 * insertion. Frames go into a draw list, so no window is needed.
 */
#include "SrcWinBench.h"
#include "BenchLibrary.h"
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TString.h"
#include "gui/TSrcWinRunWriter.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TDrawList.h"
#include "render/font/TFontTexture.h"
#include "view/TSrcWinLineList.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int visibleRows = 60;
constexpr int indentStep = 16;

struct BenchOwner : TSrcWinOwner {
    // Nothing is done on a redraw request, since the bench draws its frames itself.
    void redraw() override {}
    bool showsCurrentStep() const override { return true; }
};

// lines text lines: references with a STEP after every 20th.
std::string generatedModel(int lines) {
    std::string out = "0 Source window bench\n";
    for (int i = 1; i < lines; ++i) {
        if (i % 21 == 20) {
            out += "0 STEP\n";
            continue;
        }
        out += "1 " + std::to_string(i % 16) + " " + std::to_string(i * 20) + " 0 " + std::to_string(-i % 97) +
               " 1 0 0 0 1 0 0 0 1 3001.dat\n";
    }
    return out;
}

// One frame of a source window of the view's rows.
struct Frame {
    // The order of the fields matters: the writer keeps the addresses of face and batch, which
    // therefore have to be constructed before it.
    TFontTexture face{nullptr, TString(), 13};
    TSrcWinTextBatch batch;
    TSrcWinRunWriter writer{&batch, &face};
    TDrawList list;
    TRect text{0, 0, 900, 0};

    Frame() { face.loadFont(nullptr); }
    void draw(TSrcWinLineList& view, TLDSubFile* nest) {
        const int rowHeight = writer.lineHeight();
        // The height follows from the font, so that 60 rows fit whatever its line height: 14
        // pixels a row give 852.
        text.h = visibleRows * rowHeight + 12;
        view.layout(text, text.w, text.h, 16, 12, rowHeight, writer.charWidth());
        writer.begin();
        batch.widthLimit = float(text.w);
        view.drawText(writer, indentStep, nest);
        writer.flush();
        // The text is collected in the batch first but drawn into the list last, so that it lies
        // over the step band and the selection.
        list.reset();
        view.drawStepBand(list, text);
        view.drawSelection(list, text, indentStep);
        batch.draw(list);
    }
};

double frameMs(TSrcWinLineList& view, TEditManagerSession& session) {
    Frame frame;
    view.rebuildRows();
    frame.draw(view, session.subFile());
    // Every row from the middle on selected, the view in the middle.
    const int middle = view.rowCount() / 2;
    std::vector<TLDLineBase*> lines;
    // Selects 30 rows and scrolls to 15 rows before them, so the selection lies in the middle of
    // the view. With 1000 rows, rows 500 to 529 are selected and the view starts at row 485. The
    // list must have 30 rows from its middle on, as each row is read without a check.
    for (int i = middle; i < middle + visibleRows / 2; ++i)
        lines.push_back(view.getRow(i)->line);
    session.selection()->selectLines(lines, false, 1);
    view.scrollToRow(middle - visibleRows / 4);
    std::vector<double> samples;
    for (int i = 0; i < 300; ++i) {
        const auto start = Clock::now();
        // Asked for inside the timed span, so each sample includes the work a changed selection
        // causes. The first frame, drawn before the selection was made, is not in the samples.
        view.requestSelectionRedraw();
        frame.draw(view, session.subFile());
        samples.push_back(msSince(start));
    }
    return median(samples);
}

int srcWinBenchRunCases(const std::string& library) {
    BenchFolder folder;
    TLDrawEnvDefaults env;
    TLDrawManager manager(env);
    TLibraryInstall installed(manager);
    addOfficialLibrary(manager, library);
    manager.init();
    double frame1k = 0, frame50k = 0;
    for (int lines : {1000, 50000}) {
        const std::string path = folder.write("srcwin" + std::to_string(lines) + ".ldr", generatedModel(lines));
        TLDSubFile* top = manager.loadFileByPath(internalPath(path, false), true, nullptr);
        if (!top) {
            std::fprintf(stderr, "zarvo_edit_bench: the generated source window model could not be opened\n");
            return 1;
        }
        manager.waitLoadsIdle();
        TEditManagerSession session(top);
        BenchOwner owner;
        TSrcWinLineList view(&owner, &session);
        const double ms = frameMs(view, session);
        std::printf("%s ms %.3f\n", lines == 1000 ? "srcwin-frame-1k" : "srcwin-frame-50k", ms);
        (lines == 1000 ? frame1k : frame50k) = ms;
        if (lines != 50000)
            continue;

        // srcwin-insert-1k: 1,000 new lines at the top, then the rows refreshed.
        std::vector<std::unique_ptr<TLDLineBase>> added;
        for (int i = 0; i < 1000; ++i) {
            TString rest;
            // The line is parsed in two steps: parseLDLine() makes the line object and leaves the
            // remaining text in rest, which the object then reads itself.
            auto line = parseLDLine(top->file(), top, TString("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest);
            line->parseLine(rest, nullptr);
            added.push_back(std::move(line));
        }
        {
            // The scope covers the insertion alone and ends before the rows are touched.
            TLDChangeApplyScope quiet(*top->file());
            TLDInsertPos pos;
            pos.first = 1;
            int step = 0;
            top->insertClones(std::move(added), pos, false, step, nullptr);
        }
        // The rows are marked by hand so that rebuildRows() has work to do. Generating and
        // inserting the lines is outside the time.
        view.markRowsDirty();
        const auto start = Clock::now();
        view.rebuildRows();
        std::printf("srcwin-insert-1k ms %.3f\n", msSince(start));
        std::printf("srcwin-rows-after-insert %d\n", view.rowCount());
    }
    // A value near 1 means that a frame costs the same for both lengths: 0.30 ms against 0.25 ms
    // prints 1.20. A zero time for the short model prints 0 rather than dividing by it.
    std::printf("srcwin-frame-50k-vs-1k %.2f\n", frame1k > 0 ? frame50k / frame1k : 0.0);
    return 0;
}

}  // namespace

// The inner function returns after its manager, sessions and views are gone, so they live entirely
// under this hub; then the previous one is restored.
int runSrcWinCases(const std::string& library) {
    TNotifyHub* outer = notifyHub();
    TNotifyHub hub;
    setNotifyHub(&hub);
    const int result = srcWinBenchRunCases(library);
    setNotifyHub(outer);
    return result;
}
