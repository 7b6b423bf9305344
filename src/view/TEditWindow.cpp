#include "view/TEditWindow.h"

#include <algorithm>

#include "app/TAppNotification.h"
#include "app/THotKeyGroup.h"
#include "app/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "view/TEditWindowActions.h"
#include "view/TEditorView.h"
#include "view/THotObjects.h"
#include "view/TSelectionDragOp.h"

namespace {
TEditWindow* activeWindow = nullptr;
TEditorView* activeView() { return activeWindow ? activeWindow->currentView() : nullptr; }
}  // namespace

TEditWindow* TEditWindow::active() { return activeWindow; }

TEditWindow::TEditWindow(TEditManager* manager) : manager_(manager) {
    for (int kind : {int(nkCurrentSession), int(nkSessionClosed), 75, 77, 78, 22, 40, 8, 27})
        subscribe(kind);
    TViewHotObjFactory::installed();
    if (TEditManager* m = this->manager())
        registerEditViewActions(*m);
    setActionViewSource(&activeView);
    if (!activeWindow)
        activeWindow = this;
    syncView();
}

TEditWindow::~TEditWindow() {
    if (activeWindow == this)
        activeWindow = nullptr;
    // The sessions outlive the views: their hot objects let go of them.
    for (const auto& view : views_)
        if (TEditManagerSession* s = view->session(); s && manager() && manager()->isOpenSession(s)) {
            for (THotIntObj* hot : {s->activeHotObject(), s->currentHotObject()})
                if (hot && hot->view() == view.get())
                    hot->bind(nullptr, nullptr);
        }
}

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
    activeWindow = this;
    if (current_)
        current_->onPointerEvent(e);
}

void TEditWindow::keyEvent(TGuiInputEvent& key) {
    activeWindow = this;
    if (!current_)
        return;
    current_->trackKeyPointer(key);
    TEditManager* m = manager();
    TEditManagerSession* session = current_->session();
    if (!m || !session)
        return;
    auto run = [&](int kind) {
        if (!key.handled)
            if (THotKeyGroup* group = m->contextOfKind(kind))
                group->handleKey(key);
    };
    const int tool = session->toolMode();
    const bool placing = tool == 1 || tool == 2 || tool == 3 || tool == 7 || tool == 9;
    if ((current_->dragState() != TEditorView::dsNone || tool != 0) && placing)
        run(hkcEditPlacement);
    if (session->intMode() == imAnimation)
        run(hkcAnimation);
    static const int pinContexts[3] = {hkcEditPinRotation, hkcEditPinMovement, hkcEditPinCenter};
    run(pinContexts[int(current_->state().kbEditMode())]);
    run(hkcEditWin);
    run(hkcEditSession);
}

void TEditWindow::dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) {
    (void)e;
    auto* drag = dynamic_cast<TSelectionDragOp*>(&op);
    accepted = drag && current_ && drag->session() == current_->session();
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
