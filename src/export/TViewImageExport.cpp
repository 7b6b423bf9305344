/*
 * Exports the current view as one PNG picture and holds the links through which the program
 * supplies the dialog and the frame exporter. exportCurrentView lets the user edit the options,
 * takes the GL context, and then drives the exporter through begin, renderFrame, saveImage and
 * end. Messages are only collected while the context is locked and shown once it is released.
 * saveImage can be used by other exports too, as it reports its outcome as a code and leaves the
 * wording to its caller.
 */
#include "export/TViewImageExport.h"

#include "app/TEnvironmentManager.h"
#include "edit/TEditManager.h"
#include "export/TImageExportOptions.h"
#include "foundation/TShownPath.h"
#include "render/TGLContextLock.h"
#include "view/TEditorView.h"

namespace {

// A local static is built on first use, so links can be installed even while other globals are
// still being initialised.
TImageExportLinks& links() {
    static TImageExportLinks installed;
    return installed;
}

// The format with the path shown in place of "%s".
TString viewImageExportFormatted(const char* format, const TString& path) {
    TString text(format);
    // The path is put in by text replacement, not by printf, so a percent sign in a file name is
    // not read as a conversion.
    text.replace(TString("%s"), TString(shownPath(path), true));
    return text;
}

}  // namespace

void setImageExportLinks(const TImageExportLinks& installed) { links() = installed; }
const TImageExportLinks& imageExportLinks() { return links(); }

int TViewFrameExporter::saveImage(const TImageExportOptions& options, const TLDSubFile* subFile, int frame,
                                  int frameCount, TString* name) {
    const TString file = options.getFileName(subFile, frame, frameCount);
    // Set before the question, so the caller learns the file name even when nothing is written.
    if (name)
        *name = file;
    if (pathExists(file)) {
        TEnvironmentManager* env = environmentManager();
        const TQuestionAnswer answer =
            env ? env->confirm(TString("Confirm"), viewImageExportFormatted("File \"%s\" exists, overwrite?", file), 1) : qaCancel;
        // Without an environment there is nobody to ask, and the answer counts as Cancel: an
        // existing file is then kept. Any answer other than Yes or No also ends as 2.
        if (answer == qaNo)
            return 1;
        if (answer != qaYes)
            return 2;
    }
    return savePng(file) ? 0 : 3;
}

bool runOpenGLExportDlg(TImageExportOptions& options) {
    if (!links().runDialog)
        return false;
    TEnvironmentManager* env = environmentManager();
    if (!env)
        return links().runDialog(options);
    return env->runModal([&] { return links().runDialog(options); });
}

bool exportCurrentView(TEditorView& view) {
    TEditManager* manager = editManager();
    TImageExportOptions* options = manager ? viewImageExportOptions(*manager) : nullptr;
    // Leaving the dialog without exporting returns quietly, with no message.
    if (!options || !runOpenGLExportDlg(*options))
        return false;
    TString message;
    bool written = false;
    {
        // Declared before the exporter, so the exporter is destroyed first, while the context is
        // still locked.
        TGLContextLock lock;
        std::unique_ptr<TViewFrameExporter> exporter =
            links().makeExporter ? links().makeExporter(*options) : nullptr;
        if (!exporter || !exporter->begin(view)) {
            message = TString("Export failed, could not initialize OpenGL dependencies, see log for more info.");
        } else {
            const TString file = options->getFileName(view.getCurSubFile(), 0, 1);
            const TString folder = file.folderOf(true);
            if (!folder.isEmpty() && !folder.makeFolders(true)) {
                message = viewImageExportFormatted("Could not create folder (or one of its parents) \"%s\"", file);
            } else {
                exporter->renderFrame();
                switch (exporter->saveImage(*options, view.getCurSubFile(), -1, 1)) {
                case 0:
                    written = true;
                    message = TString("Current view successfully exported to a ") + TString(long(options->width)) +
                              TString("x") + TString(long(options->height)) + TString(" png image.");
                    break;
                case 1:
                case 2:
                    message = TString("Current view export canceled.");
                    break;
                case 3:
                    message = viewImageExportFormatted("Could not create or write \"%s\"", file);
                    break;
                default:
                    break;
                }
            }
        }
        // Also runs after a failed begin, so an exporter's end() must cope with a partly built
        // state.
        if (exporter)
            exporter->end();
    }
    if (!message.isEmpty())
        if (TEnvironmentManager* env = environmentManager())
            env->showMessage(message, TString());
    return written;
}
