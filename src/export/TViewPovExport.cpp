/*
 * Runs the POV-Ray export of a single view, from the dialog to the closing message. The options
 * belong to the editing manager and are changed in place by the dialog, then handed to the
 * exporter. The exporter gathers the model, writes the frames and finally the main script, each
 * step only if the one before went through.
 */
#include "export/TViewPovExport.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "export/TPovExportOptions.h"
#include "export/TPovRayExporter.h"
#include "foundation/TLogManager.h"

namespace {

TPovExportDlgLinks& povLinks() {
    static TPovExportDlgLinks installed;
    return installed;
}

}  // namespace

void setPovExportDlgLinks(const TPovExportDlgLinks& installed) { povLinks() = installed; }

bool runPovExportDlg(TPovExportOptions& options, TEditorView* view) {
    if (!povLinks().runDialog)
        return false;
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return povLinks().runDialog(options, view);
    return env->runModal([&] { return povLinks().runDialog(options, view); });
}

bool exportCurrentViewPov(TEditorView& view) {
    TEditManager* manager = editManager();
    TPovExportOptions* options = manager ? viewPovExportOptions(*manager) : nullptr;
    if (!options || !runPovExportDlg(*options, &view))
        return false;
    TString error;
    bool written = false;
    {
        // Declared before the exporter, so it still holds while the exporter is being destroyed.
        TExportRunningScope running;  // cleared on every way out of the block
        TPovRayExporter exporter(options, nullptr);
        try {
            bool cancelled = false;
            if (exporter.exportModel(&view, error, 1, 1)) {
                exporter.writeFrames(cancelled);
                if (!cancelled)
                    written = exporter.writeMainScript(error, cancelled);
            }
        } catch (const std::exception& e) {
            // Replaces any text the exporter had left in error. Exceptions not derived from
            // std::exception pass on to the caller.
            error = TString(std::string("The POV-Ray export failed: ") + e.what(), true);
            logMessage(nullptr, logLevelError, "%s", error.toUtf8().c_str());
            written = false;
        }
    }
    if (TEnvironmentManager* env = environmentManager())
        env->showMessage(error.isEmpty() ? TString("done") : error, TString());
    return written;
}
