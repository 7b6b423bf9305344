#include "view/TEditWindow.h"

#include <algorithm>

#include "app/TActionRegistry.h"
#include "app/TAppNotification.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/TIniValueIO.h"
#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "gui/TMenuBarManager.h"
#include "render/TGuiInputEvent.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "view/TEditWindowActions.h"
#include "view/TEditingCompass.h"
#include "view/TEditorView.h"
#include "view/THotObjects.h"
#include "view/TSelectionDragOp.h"
#include "view/TViewInfoLabels.h"
#include "edit/TEditNotifications.h"

namespace {
TEditWindow* activeWindow = nullptr;
TEditorView* activeView() { return activeWindow ? activeWindow->currentView() : nullptr; }
}  // namespace

TEditWindow* TEditWindow::active() { return activeWindow; }

namespace {

// A view's state text ("key=value" lines) as one bracketed record line, and back.
TString toRecordLine(const TString& text) {
    TStringList lines;
    lines.setText(text);
    TIniValueIO io;
    for (int i = 0; i < lines.count(); ++i)
        io.parseLine(lines.at(i), TString("="));
    return io.toBracketText();
}

TString fromRecordLine(const TString& line) {
    TIniValueIO io;
    io.fromBracketText(line);
    TStringList lines;
    io.writeLines(lines, TString("="), false);
    TString text;
    lines.getText(text);
    return text;
}
}  // namespace

int TEditWindow::position() const {
    TEditManager* m = manager();
    if (!m)
        return -1;
    const auto& all = m->editWindows();
    const auto it = std::find(all.begin(), all.end(), this);
    return it == all.end() ? -1 : int(it - all.begin());
}

void TEditWindow::storeViewState(TStringList& record) const {
    const int line = position() + 1;
    if (!current_ || line <= 0)
        return;
    if (record.count() <= line)
        record.setCount(line + 1);
    storeViewLine(record[line]);
}

void TEditWindow::storeViewLine(TString& line) const {
    line = TString();
    if (!current_)
        return;
    TString text;
    current_->state().stateIO(text, false);
    line = toRecordLine(text);
}

void TEditWindow::restoreViewLine(const TString& line) {
    if (!current_)
        return;
    TString text = line.isEmpty() ? TString() : fromRecordLine(line);
    current_->state().stateIO(text, true);
    current_->state().setStateOrigin(TViewStateOrigin::changed);
    invalidate();
}

void TEditWindow::noteDrawnState(bool incomplete) {
    // The panels that follow loading hear when the session's picture turns incomplete (58)
    // or complete (59).
    const int state = incomplete ? 1 : 0;
    if (current_ == drawnView_ && state == drawnIncomplete_)
        return;
    drawnView_ = current_;
    drawnIncomplete_ = state;
    if (current_)
        logMessage(defaultLog(), logLevelProgress,
                   incomplete ? "Editing view: parts of the model are still being prepared."
                              : "Editing view: the model is drawn completely.");
    TSessionNotice notice;
    notice.session = current_ ? current_->session() : nullptr;
    postOnHub<TSessionNotification>(incomplete ? nkSessionBusy : nkSessionIdle, notice);
}

std::vector<TEditWindow*> TEditWindow::windows() {
    TEditManager* m = editManager();
    return m ? m->editWindows() : std::vector<TEditWindow*>();
}

void TEditWindow::forEachView(const std::function<void(TEditorView&)>& fn) {
    for (auto& view : views_)
        fn(*view);
}

TEditWindow::TEditWindow(TEditManager* manager) : manager_(manager) {
    if (TEditManager* m = this->manager())
        m->addEditWindow(this);
    for (TNotifyKind kind : {nkCurrentSession, nkSessionClosed, nkInfoUpdate, nkViewProjection, nkEditPlane,
                     nkSubFileRegenerated, nkHiddenLines, nkSubFileFlags, nkLDrawOption})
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
    if (TEditManager* m = manager())
        m->removeEditWindow(this);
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
        // The stored line of this window's position; an empty text when there is none.
        TString text;
        if (m) {
            TString line;
            m->getWindowStateLine(this, line, useLast ? m->lastSessionState() : m->defSessionState());
            if (!line.isEmpty())
                text = fromRecordLine(line);
        }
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
        noteDrawnState(incomplete);
    }
    // The pane's frame; without a session the cleared background stays inside it.
    list.addFrame(clientRect(), TDrawColor{0, 0, 0, 255});
}

TDrawColor TEditWindow::clearColor() const {
    const TVec4 c = renderColors().color("editor_BG");
    auto byte = [](float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); };
    return TDrawColor{byte(c.x), byte(c.y), byte(c.z), 255};
}

void TEditWindow::activate() {
    activeWindow = this;
    if (TEditManager* m = manager())
        m->setActiveEditWindow(this);
}

void TEditWindow::mouseEvent(TGuiMouseEvent& e) {
    activeWindow = this;
    if (!current_)
        return;
    // Hot objects retired during an earlier event (a drag's owner lets go inside its own
    // handler) are deleted here, never while an event handler further up may still run one.
    static int depth = 0;
    if (depth == 0)
        if (TEditManagerSession* session = current_->openSession())
            session->purgeRetiredHotObjects();
    ++depth;
    current_->onPointerEvent(e);
    --depth;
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
        if (key.handled)
            return;
        THotKeyGroup* group = m->contextOfKind(kind);
        // Contexts of other subsystems (the animation manager's) are found in the registry.
        if (!group)
            if (TEnvironmentManager* env = environmentManager())
                for (THotKeyGroup* g : env->actionRegistry().groups())
                    if (g->getKind() == kind) {
                        group = g;
                        break;
                    }
        if (group)
            group->handleKey(key);
    };
    auto placing = [](TToolMode tool) {
        return tool == tmDropWorkPart || tool == tmInsertWorkPart || tool == tmPlaceSelection ||
               tool == tmPlaceDuplicates || tool == tmPlacePasted;
    };
    if (current_->dragState() == TEditorView::dsNone && session->toolMode() == tmNone) {
        // Idle: a hot handle takes its keys first (a path point's control-point sizes); it may
        // start a placement.
        if (THotIntObj* hot = session->currentHotObject() ? session->currentHotObject() : session->activeHotObject())
            hot->handleKey(key);
    }
    if (placing(session->toolMode()))
        run(hkcEditPlacement);
    if (session->intMode() == imAnimation)
        run(hkcAnimation);
    static const int pinContexts[3] = {hkcEditPinRotation, hkcEditPinMovement, hkcEditPinCenter};
    run(pinContexts[int(current_->state().kbEditMode())]);
    run(hkcEditWin);
    run(hkcEditSession);
}

void TEditWindow::dropObject(TDragOp& op, TGuiMouseEvent& e, bool& accepted) {
    if (!current_) {
        // A part let go on the empty area: a new file for it, when the user wants one.
        TEditManager* m = manager();
        TEditManagerSession* started = op.kind() == dragWorkPart && m ? m->askStartNewFile() : nullptr;
        accepted = started && started->insertWorkPart(nullptr, nullptr);
        return;
    }
    TEditManagerSession* session = current_->session();
    // The release can come where no move was seen yet (a fast drag): the placement follows it
    // first, so that the part lands where it is let go, not where the last move left it.
    const TToolMode placing = op.kind() == dragWorkPart ? tmDropWorkPart : tmPlaceSelection;
    if (session && session->toolMode() == placing) {
        TGuiMouseEvent move = e;
        move.kind = mouseMove;
        move.leftHeld = true;
        current_->onPointerEvent(move);
        session = current_->session();
    }
    if (op.kind() == dragWorkPart) {
        if (session && session->toolMode() != tmDropWorkPart) {
            // Refused on the way in (a session only viewing, say): say why, as INS does.
            session->checkEditAllowed(false, true, true);
            return;
        }
        accepted = session && session->insertWorkPart(&session->centreMatrix(), nullptr);
        return;
    }
    auto* drag = dynamic_cast<TSelectionDragOp*>(&op);
    accepted = drag && current_ && drag->session() == session;
}

void TEditWindow::mouseEnter(TGuiMouseEvent& e) {
    if (current_)
        current_->onPointerEnter(e);
    activateWhileTooling();
}

void TEditWindow::mouseLeave() {
    if (current_) {
        current_->infoLabels().pointerLeft();
        current_->onPointerLeave();
    }
    activateWhileTooling();
}

void TEditWindow::activateWhileTooling() {
    TEditManagerSession* session = current_ ? current_->session() : nullptr;
    if (session && session->toolMode() != tmNone)
        activate();
}

void TEditWindow::releaseGLObjects() {
    if (current_)
        current_->releaseGLResources();
}

void TEditWindow::onNotify(TAppNotification* msg) {
    switch (msg->kind()) {
        case nkCurrentSession:
            // The view still shown is the one left: its state is this position's last state.
            if (TEditManager* m = manager())
                storeViewState(m->lastSessionState());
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

TGuiContextMenu* TEditWindow::getContextMenu() {
    TMenuBarManager* menus = menuBarManager();
    if (!current_)
        return menus ? menus->popupMenu(pkEmptyArea) : nullptr;
    if (current_->compass().expanded())
        return TEditingCompass::getContextMenu();
    TEditManagerSession* session = current_->session();
    if (!session)
        return nullptr;
    // The captured object's menu, else the one under the pointer in this view.
    for (THotIntObj* hot : {session->currentHotObject(), session->activeHotObject()})
        if (hot && (hot->view() == current_ || !hot->view()))
            if (TGuiContextMenu* menu = hot->getContextMenu())
                return menu;
    if (!menus)
        return nullptr;
    switch (session->intMode()) {
        case imView: return menus->popupMenu(pkViewMode);
        case imNormal:
        case imNested: return menus->popupMenu(pkEditing);
        case imAnimation: return menus->popupMenu(pkAnimation);
        case imNone: return menus->popupMenu(pkNoMode);
        default: return nullptr;
    }
}
