// What a file does with the render data of its subfiles.
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// Walks a file's subfiles either to reset their render state or to give up meshes and GL data,
// announcing each release of render data to the notifier if there is one. Requests for library
// work go to the library link and are dropped when none is set.
void TLDFile::resetSubFiles() {
    for (TLDSubFile* s : subFiles())
        s->resetRenderState();
}

void TLDFile::dropMeshes() {
    for (TLDSubFile* s : subFiles()) {
        // A subfile in preparation belongs to its worker.
        if (s->loadState() == lsInPrep || s->loadState() <= lsLoading)
            continue;
        // The cast below relies on the category test, so only lcMeta lines are reset here.
        for (int i = 0; i < s->lineCount(); ++i)
            if (TLDLineBase* line = s->lineAt(i); line->getCategory() == lcMeta)
                static_cast<TLDMetaLineBase*>(line)->resetRenderData();
        if (s->generator())
            s->generator()->releaseMeshes();
        if (s->renderData())
            s->renderData()->releaseGL();
        if (s->renderData())
            if (TLDNotifier* notifier = ldservices::notifier()) {
                TLDFileNotification msg(nkRenderDataReset, {this, nullptr, s});
                notifier->post(msg);
            }
    }
}

void TLDFile::requestLibraryTask() {
    if (TLDLibraryLink* lib = ldservices::library())
        lib->requestLibraryTask();
}
