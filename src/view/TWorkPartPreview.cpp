#include "view/TWorkPartPreview.h"

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "render/TRenderLists.h"
#include "view/TEditorView.h"

TLDSubFileRenderHelper* TEditorView::preparePreview() {
    TEditManager* manager = editManager();
    const TToolMode tool = session_ ? session_->toolMode() : tmNone;
    if (!manager || (tool != tmDropWorkPart && tool != tmInsertWorkPart) || !pointerInside_ || !session_->workPartShowable())
        return nullptr;
    const TRenderWorkPart part = toRenderWorkPart(manager->workPart());
    // A template line (a meta taken as the working part) is drawn alone.
    if (!part.subFile && !part.previewLine)
        return nullptr;
    if (!preview_) {
        // Drawn as a part of the view: it follows the session's modes.
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = true;
        preview_ = std::make_unique<TLDSubFileRenderHelper>(part, flags);
        if (editViewLinks().settings)
            preview_->setSettings(editViewLinks().settings());
    } else {
        preview_->setWorkPart(part);
    }
    preview_->setSessionState(helper_->sessionState());
    preview_->setFixedColor(manager->workColor());
    TViewCamera& cam = camera();
    preview_->setBaseMatrix(session_->centreMatrix() * cam.modelView());
    preview_->setView(cam.projectionMatrix(), 0);
    return preview_.get();
}
