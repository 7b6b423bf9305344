/*
 * Registers a start-up step in the editing manager's slot that gives the manager its export
 * options and sets up the picture export and its view command.
 */
#include "export/TExportStartup.h"

#include "app/TAppLifecycle.h"
#include "edit/TEditManager.h"
#include "export/TImageExportOptions.h"
#include "export/TPovExportOptions.h"
#include "export/TViewImageExport.h"
#include "view/TEditWindowActions.h"

void installExport(TAppLifecycle& life, const TExportLinks& links) {
    life.addToManager(
        amEditManager,
        [makeExporter = links.makeExporter] {
            TEditManager* edit = editManager();
            if (!edit)
                return;
            installViewPovExportOptions(*edit);
            installViewImageExportOptions(*edit);
            // Reading the links, changing one field and writing them back keeps the other fields.
            TImageExportLinks exportLinks = imageExportLinks();
            exportLinks.makeExporter = makeExporter;
            setImageExportLinks(exportLinks);
            setViewExportCommand(vexViewPicture, [](TEditorView& view) { return exportCurrentView(view); });
        },
        [] {});
}
