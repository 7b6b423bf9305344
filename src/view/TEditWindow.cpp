#include "view/TEditWindow.h"

#include <algorithm>

#include "app/TAppNotification.h"
#include "app/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "view/TEditorView.h"

TEditWindow::TEditWindow(TEditManager* manager) : manager_(manager) {
    for (int kind : {int(nkCurrentSession), int(nkSessionClosed), 75, 77, 78, 22, 40, 8, 27})
        subscribe(kind);
    syncView();
}

TEditWindow::~TEditWindow() = default;

TEditManager* TEditWindow::manager() const { return manager_ ? manager_ : editManager(); }

TEditManagerSession* TEditWindow::currentSession() const {
    TEditManager* m = manager();
    return m ? m->currentSession() : nullptr;
}

TEditorView* TEditWindow::viewForSubfile(TLDSubFile* subFile) {
    for (const auto& view : views_)
        if (view->getCurSubFile() == subFile)
            return view.get();
    TEditManagerSession* session = currentSession();
    if (!session || session->subFile() != subFile)
        return nullptr;
    TEditManager* m = manager();
    views_.push_back(std::make_unique<TEditorView>(this, session, m ? &m->settings() : nullptr));
    return views_.back().get();
}

void TEditWindow::syncView(TEditWindow* source) {
    TEditManagerSession* session = currentSession();
    TLDSubFile* subFile = session ? session->subFile() : nullptr;
    TEditorView* previous = current_;
    if (!subFile)
        current_ = nullptr;
    else if (!current_ || current_->getCurSubFile() != subFile)
        current_ = viewForSubfile(subFile);
    if (current_ == previous)
        return;
    if (previous)
        previous->releaseGLResources();
    invalidate();
    if (!current_ || current_->state().stateOrigin() != TViewStateOrigin::defaults)
        return;
    // Set up once: the modes of a model view, else the defaults as a stored state.
    TEditManager* m = manager();
    const bool useLast = !m || m->settings().newSesOptionsInitKind == 0;
    TEditorView* model = nullptr;
    if (useLast)
        model = source ? source->currentView() : previous;
    if (model) {
        current_->state().copyFrom(model->state());
        current_->state().setStateOrigin(TViewStateOrigin::copied);
    } else {
        TString text;
        current_->state().stateIO(text, true);
        current_->state().setStateOrigin(TViewStateOrigin::stored);
    }
}

void TEditWindow::drawContent(TDrawList& list) {
    if (current_) {
        bool incomplete = false;
        current_->draw(list, bounds().w, bounds().h, incomplete);
        if (incomplete)
            invalidateOnIdle();  // parts still load: draw again
    }
    // The pane's frame; without a session the cleared background stays inside it.
    list.addFrame(clientRect(), TDrawColor{0, 0, 0, 255});
}

TDrawColor TEditWindow::clearColor() const {
    const TVec4 c = renderColors().color("editor_BG");
    auto byte = [](float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); };
    return TDrawColor{byte(c.x), byte(c.y), byte(c.z), 255};
}

void TEditWindow::mouseEvent(TGuiMouseEvent& e) {
    if (current_)
        current_->onPointerEvent(e);
}

void TEditWindow::releaseGLObjects() {
    if (current_)
        current_->releaseGLResources();
}

void TEditWindow::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
        case nkCurrentSession:
            syncView();
            invalidate();
            break;
        case nkSessionClosed: {
            // Views of sessions that are no longer open go (the payload may have been cleared).
            TEditManager* m = manager();
            for (auto it = views_.begin(); it != views_.end();) {
                if (m && m->isOpenSession((*it)->session())) {
                    ++it;
                    continue;
                }
                if (current_ == it->get())
                    current_ = nullptr;
                it = views_.erase(it);
            }
            invalidate();
            break;
        }
        default: invalidate(); break;
    }
}
