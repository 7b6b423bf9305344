// Editing windows and their views over edit sessions read from text: one view per session,
// the view drags, and what a draw records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "app/TDragOp.h"
#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/THotIntObj.h"
#include "render/TGuiInputEvent.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderLists.h"
#include "gui/TMenuBarManager.h"
#include "view/TEditWindow.h"
#include "view/TEditingCompass.h"
#include "view/TMainMenus.h"
#include "view/TCameraDef.h"
#include "view/TEditorView.h"
#include "view/TextDocSource.h"

namespace {

using zarvo_test::DocFixture;

// Registered texts, and new files made in memory.
class EditWindowTextSource : public zarvo_test::TextDocSource<DocFixture> {
public:
    explicit EditWindowTextSource(DocFixture& docs) : TextDocSource(docs), docs_(docs) {}
    TLDSubFile* newDocument(int kind, const TTemplateUse* header) override {
        docs_.files.push_back(
            std::make_unique<TLDFile>(TString(), TString(), lkPlain, TLDDocKind(kind), true, false, header));
        return docs_.files.back()->mainSubFile();
    }

private:
    DocFixture& docs_;
};

// Answers every question with `yes` and records what was asked.
struct Questions : TStdDialogs {
    TQuestionAnswer runQuestionBox(const TString& caption, const TString& message, int) override {
        asked.push_back(caption.toUtf8() + ": " + message.toUtf8());
        return yes ? qaYes : qaNo;
    }
    void runMessageBox(const TString&, const TString&) override {}
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    bool yes = true;
    std::vector<std::string> asked;
};

const char* const kEditWindowModel =
    "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n"
    "0 FILE a.ldr\r\n3 16 -40 0 0 40 0 0 0 -30 0\r\n";

struct EditWindowEditing {
    EditWindowEditing() {
        setNotifyHub(&hub);
        source = std::make_unique<EditWindowTextSource>(docs);
        source->texts["\\m\\one.ldr"] = kEditWindowModel;
        source->texts["\\m\\two.ldr"] = kEditWindowModel;
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
    }
    ~EditWindowEditing() {
        manager.reset();
        setNotifyHub(nullptr);
    }
    TNotifyHub hub;
    DocFixture docs;
    std::unique_ptr<EditWindowTextSource> source;
    std::unique_ptr<TEditManager> manager;
};

TGuiMouseEvent mouse(int kind, int x, int y, bool shift = false) {
    TGuiMouseEvent e;
    e.kind = kind;
    e.topX = x;
    e.topY = y;
    e.shiftDown = shift;
    e.rightHeld = kind == mouseRightDown || kind == mouseMove;
    return e;
}

// Draws the view once in a 400 x 300 pane so that its camera has matrices.
void drawOnce(TEditorView& view, TDrawList& list) {
    bool incomplete = false;
    view.draw(list, 400, 300, incomplete);
}

}  // namespace

TEST(TEditWindow, KeepsOneViewPerSessionWithItsOwnCameraAndDropsTheViewOfAClosedSession) {
    EditWindowEditing e;
    TEditWindow window(e.manager.get());
    EXPECT_EQ(window.currentView(), nullptr);  // no session: the empty background
    TEditManagerSession* one = e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(one, nullptr);
    TEditorView* first = window.currentView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->session(), one);
    TDrawList list;
    drawOnce(*first, list);
    first->camera().setPerspective(false, false);
    first->camera().setDistance(777);

    TEditManagerSession* two = e.manager->openFile(TString("\\m\\two.ldr"));
    ASSERT_NE(two, nullptr);
    TEditorView* second = window.currentView();
    ASSERT_NE(second, first);
    EXPECT_EQ(window.viewCount(), 2);
    // Set up from the view shown before ("last"): its modes, not its camera place.
    EXPECT_EQ(second->state().stateOrigin(), TViewStateOrigin::copied);
    EXPECT_FALSE(second->camera().perspective());
    EXPECT_NE(second->camera().distance(), 777);

    e.manager->setCurrentSession(one, false);
    EXPECT_EQ(window.currentView(), first);
    EXPECT_EQ(first->camera().distance(), 777);  // switching back restores the earlier camera
    EXPECT_EQ(window.viewCount(), 2);

    e.manager->removeSession(two);
    EXPECT_EQ(window.viewCount(), 1);
    EXPECT_EQ(window.currentView(), first);
}

TEST(TEditWindow, UnderDefaultStateANewViewReadsTheStoredStateInsteadOfCopying) {
    EditWindowEditing e;
    e.manager->settings().newSesOptionsInitKind = 1;  // "def"
    TEditWindow window(e.manager.get());
    e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(window.currentView(), nullptr);
    window.currentView()->state().camera().setPerspective(false, false);
    e.manager->openFile(TString("\\m\\two.ldr"));
    ASSERT_NE(window.currentView(), nullptr);
    EXPECT_EQ(window.currentView()->state().stateOrigin(), TViewStateOrigin::stored);
    EXPECT_TRUE(window.currentView()->camera().perspective());
}

TEST(TEditorView, DrawRecordsItsPaneForThePainterAndFitsTheModel) {
    EditWindowEditing e;
    TEditWindow window(e.manager.get());
    e.manager->openFile(TString("\\m\\one.ldr"));
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    TDrawList list;
    drawOnce(*view, list);
    int painted = 0, compasses = 0;
    for (const TDrawCommand& c : list.commands())
        if (c.op == TDrawOp::paint3D && c.viewId == TEditorView::kCompassViewId) {
            ++compasses;
            EXPECT_EQ(c.rect.w, 109) << "the collapsed compass of a 400 pixels wide pane";
        } else if (c.op == TDrawOp::paint3D) {
            ++painted;
            EXPECT_EQ(c.painter, view);
            EXPECT_EQ(c.rect.w, 400);
            EXPECT_EQ(c.rect.h, 300);
        }
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(compasses, 1);
    EXPECT_GT(view->camera().distance(), 0);
    EXPECT_EQ(view->camera().viewportWidth(), 400);
    EXPECT_EQ(view->camera().viewportHeight(), 300);

    // The export frame is drawn only while shown.
    const size_t without = list.commands().size();
    view->state().setShowExportFrame(true);
    TDrawList framed;
    drawOnce(*view, framed);
    EXPECT_GT(framed.commands().size(), without);
}

TEST(TEditorView, RightDragOrbitsShiftDragPansWheelZoomsAndAClickMovesNothing) {
    EditWindowEditing e;
    TEditWindow window(e.manager.get());
    e.manager->openFile(TString("\\m\\one.ldr"));
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    TDrawList list;
    drawOnce(*view, list);
    TViewCamera& cam = view->camera();

    // A click without movement: no drag, no turn.
    const TMatrix start = cam.viewOrientation();
    TGuiMouseEvent down = mouse(mouseRightDown, 200, 150), up = mouse(mouseRightUp, 200, 150);
    view->onPointerEvent(down);
    EXPECT_EQ(view->dragState(), TEditorView::dsRightPressed);
    view->onPointerEvent(up);
    EXPECT_EQ(view->dragState(), TEditorView::dsNone);
    EXPECT_TRUE(cam.viewOrientation().equalsRounded(start, 9));

    // Orbit: the orientation turns.
    view->onPointerEvent(down);
    TGuiMouseEvent move = mouse(mouseMove, 210, 150);
    view->onPointerEvent(move);
    EXPECT_EQ(view->dragState(), TEditorView::dsOrbit);
    move = mouse(mouseMove, 260, 150);
    view->onPointerEvent(move);
    // The drag starts where the button went down: along the middle row the arcball (radius 0.5
    // of the half pane) turns by the angle between the sphere points of x = 0 and x = 0.3.
    EXPECT_NEAR(TEditorView::turnAngle(start, cam.viewOrientation()), std::asin(0.3 / 0.5) * 180 / M_PI, 0.01);
    view->onPointerEvent(up);
    EXPECT_EQ(view->dragState(), TEditorView::dsNone);

    // Pan with Shift: the look-at moves, the orientation stays.
    const TMatrix turned = cam.viewOrientation();
    const TPoint3 lookAt = cam.lookAt();
    down = mouse(mouseRightDown, 200, 150, true);
    view->onPointerEvent(down);
    move = mouse(mouseMove, 250, 170, true);
    view->onPointerEvent(move);
    EXPECT_EQ(view->dragState(), TEditorView::dsPan);
    move = mouse(mouseMove, 300, 200, true);
    view->onPointerEvent(move);
    EXPECT_FALSE(cam.lookAt() == lookAt);
    EXPECT_TRUE(cam.viewOrientation().equalsRounded(turned, 9));
    view->onPointerEvent(up);

    // The wheel zooms.
    const double distance = cam.distance();
    TGuiMouseEvent wheel = mouse(mouseWheel, 200, 150);
    wheel.wheel = 1;
    view->onPointerEvent(wheel);
    EXPECT_NE(cam.distance(), distance);
}

TEST(TEditorView, AnOrbitDragEndsWhenTheProjectionSwitches) {
    EditWindowEditing e;
    TEditWindow window(e.manager.get());
    e.manager->openFile(TString("\\m\\one.ldr"));
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    TDrawList list;
    drawOnce(*view, list);
    TGuiMouseEvent down = mouse(mouseRightDown, 200, 150), move = mouse(mouseMove, 220, 150);
    view->onPointerEvent(down);
    view->onPointerEvent(move);
    ASSERT_EQ(view->dragState(), TEditorView::dsOrbit);
    view->camera().setPerspective(false, false);
    EXPECT_EQ(view->dragState(), TEditorView::dsNone);
    move = mouse(mouseMove, 260, 150);
    view->onPointerEvent(move);  // reaches no controller
    EXPECT_EQ(view->dragState(), TEditorView::dsNone);
}

// The camera measures its planes in the session's grid frame: a view made after the frame
// turned takes it, and a later turn re-derives the orthographic base (the view looks along the
// grid's plane normal) and lets a perspective view with the automatic plane choose again.
TEST(TEditorView, TheCameraFollowsTheSessionsGridFrame) {
    EditWindowEditing e;
    TEditManagerSession* session = e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(session, nullptr);
    TMatrix aboutY;
    aboutY.rotate(90, 0, 1, 0, true);
    session->setGridFrame(TPoint3(0, 0, 0), aboutY);
    TEditWindow window(e.manager.get());
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    TViewCamera& cam = view->camera();
    EXPECT_TRUE(cam.gridFrame().sameAs(&aboutY, false, true, 1e-12)) << "taken with the session";

    // Orthographic top view: it looks along the grid's Y axis, wherever that points.
    cam.setPerspective(false, false);
    cam.setEditPlane(TEditPlane::xz, true);
    auto normalInEye = [&] {
        TPoint3 n = cam.planeNormal(false);
        n.rotateBy(cam.viewOrientation());
        return n;
    };
    TMatrix aboutX;
    aboutX.rotate(90, 1, 0, 0, true);
    session->setGridFrame(TPoint3(5, 0, 0), aboutX);  // as "Apply to grid ori" does
    EXPECT_TRUE(cam.gridFrame().sameAs(&aboutX, false, true, 1e-12));
    TPoint3 n = normalInEye();
    EXPECT_NEAR(n.x, 0, 1e-9);
    EXPECT_NEAR(n.y, 0, 1e-9);
    EXPECT_NEAR(std::fabs(n.z), 1, 1e-9) << "the grid's Y axis runs along the view axis";
    EXPECT_TRUE(cam.dirty());

    // Perspective, looking along the world's Z with the automatic plane: XY of an unturned
    // grid; once the grid's Y axis points along the view axis, XZ.
    cam.setPerspective(true, false);
    session->setGridFrame(TPoint3(0, 0, 0), TMatrix());
    cam.setViewAngle(4, false);
    cam.setAutoEditPlane(true);
    ASSERT_EQ(cam.editPlane(), TEditPlane::xy);
    session->setGridFrame(TPoint3(0, 0, 0), aboutX);
    EXPECT_EQ(cam.editPlane(), TEditPlane::xz);
    // Another session's frame leaves this view alone.
    TEditManagerSession* other = e.manager->openFile(TString("\\m\\two.ldr"));
    ASSERT_NE(other, nullptr);
    other->setGridFrame(TPoint3(0, 0, 0), TMatrix());
    EXPECT_TRUE(cam.gridFrame().sameAs(&aboutX, false, true, 1e-12));
}

// A view draws its model up to the session's current step, from its start and after every step.
TEST(TEditorView, ItsListsFollowTheSessionsCurrentStep) {
    EditWindowEditing e;
    e.source->texts["\\m\\steps.ldr"] =
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n0 STEP\r\n1 14 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n0 STEP\r\n"
        "1 1 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n";
    TEditManagerSession* session = e.manager->openFile(TString("\\m\\steps.ldr"));
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->getStepCount(), 3);
    session->setCurStep(2, true);
    TEditWindow window(e.manager.get());
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->renderHelper().stepLimit(), 2);
    session->setCurStep(1, true);
    EXPECT_EQ(view->renderHelper().stepLimit(), 1);
    session->setCurStep(3, true);
    EXPECT_EQ(view->renderHelper().stepLimit(), 3);
}

// A view made while its file is still read draws up to the last step once the session takes it.
TEST(TEditorView, AViewMadeWhileItsFileLoadsDrawsTheLastStepOnceLoaded) {
    EditWindowEditing e;
    zarvo_test::DocOptions options;
    options.ready = false;
    TLDFile* file = e.docs.load("\\m\\loading.ldr",
                                "1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n0 STEP\r\n1 14 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n"
                                "0 STEP\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n",
                                options);
    TEditManagerSession* session = e.manager->addSession(file->mainSubFile(), false);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->loading());
    TEditWindow window(e.manager.get());
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->renderHelper().stepLimit(), 1);
    file->markChanged();
    e.manager->onFileLoaded(file);
    EXPECT_EQ(session->getCurStep(), 3);
    EXPECT_EQ(view->renderHelper().stepLimit(), 3);
    // Moving on from there still follows.
    session->setCurStep(2, true);
    EXPECT_EQ(view->renderHelper().stepLimit(), 2);
}

// A camera a script applies to a view counts as the script's change of the view's session:
// the flush after the script asks for an info update (the views draw again).
TEST(TEditorView, AScriptsCameraIsAChangeOfTheViewsSession) {
    struct InfoUpdates : TNotifyClient {
        InfoUpdates() { subscribe(nkInfoUpdate); }
        void onNotify(TAppNotification*) override { ++count; }
        int count = 0;
    };
    EditWindowEditing e;
    TEditManagerSession* session = e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(session, nullptr);
    TEditWindow window(e.manager.get());
    TEditorView* view = window.currentView();
    ASSERT_NE(view, nullptr);
    TCameraDef camera = TCameraDef::makeTwoPoints({100, -100, -100}, {0, 0, 0}, 0);

    session->clearScriptFlags();
    EXPECT_FALSE(view->camera().applyCamera(camera, false, false)) << "animation cameras off";
    EXPECT_FALSE(session->scriptViewChanged());
    ASSERT_TRUE(view->camera().applyCamera(camera, true, false));
    EXPECT_TRUE(session->scriptViewChanged());
    InfoUpdates updates;
    session->flushScriptChanges();
    EXPECT_EQ(updates.count, 1);

    session->clearScriptFlags();
    EXPECT_FALSE(session->scriptViewChanged());
    session->flushScriptChanges();
    EXPECT_EQ(updates.count, 1) << "nothing changed: no update";
}

// Each window's position has a stored state line: a view set up without a model reads its
// window's line (one bracketed line of the view's keys), and a window writes the state of the
// view it leaves into the "last" record when the session changes.
TEST(TEditWindow, ViewStatesAreStoredAndReadByWindowPosition) {
    EditWindowEditing e;
    e.manager->settings().newSesOptionsInitKind = 1;  // "def": never copied from a model view
    auto first = std::make_unique<TEditWindow>(e.manager.get());
    auto second = std::make_unique<TEditWindow>(e.manager.get());
    EXPECT_EQ(first->position(), 0);
    EXPECT_EQ(second->position(), 1);
    // line 0: the session; line 1: the first window, orthographic; the second has no line.
    e.manager->defSessionState().add(TString());
    e.manager->defSessionState().add(TString("[perspective=false][editPlane=XZ]"));
    e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(first->currentView(), nullptr);
    ASSERT_NE(second->currentView(), nullptr);
    EXPECT_EQ(first->currentView()->state().stateOrigin(), TViewStateOrigin::stored);
    EXPECT_FALSE(first->currentView()->camera().perspective());
    EXPECT_EQ(first->currentView()->camera().editPlane(), TEditPlane::xz);
    EXPECT_TRUE(second->currentView()->camera().perspective());

    // Leaving the session: each window's line of the "last" record holds its view's state.
    e.manager->openFile(TString("\\m\\two.ldr"));
    const TStringList& last = e.manager->lastSessionState();
    ASSERT_EQ(last.count(), 3);
    EXPECT_NE(last.at(1).toUtf8().find("[perspective=false]"), std::string::npos) << last.at(1).toUtf8();
    EXPECT_NE(last.at(2).toUtf8().find("[perspective=true]"), std::string::npos) << last.at(2).toUtf8();
    // Read back under "last" by a window made at the first position again.
    e.manager->settings().newSesOptionsInitKind = 0;
    first.reset();
    second.reset();
    TEditWindow again(e.manager.get());
    EXPECT_EQ(again.position(), 0);
    ASSERT_NE(again.currentView(), nullptr);
    EXPECT_EQ(again.currentView()->state().stateOrigin(), TViewStateOrigin::stored);
    EXPECT_FALSE(again.currentView()->camera().perspective());
    EXPECT_EQ(again.currentView()->camera().editPlane(), TEditPlane::xz);
}

// The window tells when its session's picture turns incomplete (kind 58) or complete (59):
// once per change, and again for the view of another session.
TEST(TEditWindow, DrawsPostSessionBusyOncePerViewAndState) {
    EditWindowEditing e;
    struct Counter : TNotifyClient {
        Counter() {
            subscribe(nkSessionBusy);
            subscribe(nkSessionIdle);
        }
        void onNotify(TAppNotification* msg) override { ++counts[msg->kind()]; }
        std::map<int, int> counts;
    } heard;
    TEditWindow window(e.manager.get());
    window.setBounds(TRect(0, 0, 400, 300), true);
    TDrawList list;
    window.drawContent(list);  // no session: nothing to tell
    EXPECT_TRUE(heard.counts.empty());
    e.manager->openFile(TString("\\m\\one.ldr"));
    window.drawContent(list);
    window.drawContent(list);
    // The model's triangles wait for a preparation no library makes here: incomplete.
    EXPECT_EQ(heard.counts[nkSessionBusy], 1);
    EXPECT_EQ(heard.counts[nkSessionIdle], 0);
    e.manager->openFile(TString("\\m\\two.ldr"));
    window.drawContent(list);
    window.drawContent(list);
    EXPECT_EQ(heard.counts[nkSessionBusy], 2);
}

namespace {
// A hot object that brings its own menu.
class MenuHot : public THotIntObj {
public:
    explicit MenuHot(TEditManagerSession* session) : THotIntObj(session) {}
    int kind() const override { return 5; }
    void retarget(const THotTarget&, std::unique_ptr<THotPath>, TEditManagerSession*, TEditorView*) override {}
    bool changed() override { return false; }
    void refresh(bool, bool) override {}
    const THotPath* targetPath() const override { return nullptr; }
    THotOwner* targetOwner() const override { return nullptr; }
    TGuiContextMenu* getContextMenu() override { return &menu; }
    TGuiContextMenu menu{77};
};
}  // namespace

TEST(TEditWindow, ContextMenuFollowsCompassHotObjectAndInteractionMode) {
    zarvo_test::AnimationAllowed animation;
    EditWindowEditing e;
    TMenuBarManager menus(nullptr);
    setMenuBarManager(&menus);
    menus.setPopupMaker(&mainmenus::makePopup);
    TEditWindow window(e.manager.get());
    // No session: the empty area's popup, the File menu's entries.
    ASSERT_EQ(window.getContextMenu(), menus.popupMenu(pkEmptyArea));
    ASSERT_NE(window.getContextMenu(), nullptr);
    window.getContextMenu()->buildChildren();
    EXPECT_EQ(window.getContextMenu()->group(), 1);

    TEditManagerSession* session = e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(window.currentView(), nullptr);
    const struct {
        int mode;
        int popup;
    } modes[] = {{imView, pkViewMode}, {imNormal, pkEditing}, {imNested, pkEditing}, {imAnimation, pkAnimation}, {imNone, pkNoMode}};
    for (const auto& c : modes) {
        SCOPED_TRACE(c.mode);
        session->setIntMode(c.mode);
        ASSERT_EQ(session->intMode(), c.mode);
        EXPECT_EQ(window.getContextMenu(), menus.popupMenu(c.popup));
    }
    EXPECT_NE(menus.popupMenu(pkEditing), menus.popupMenu(pkViewMode));
    // Built once and kept.
    EXPECT_EQ(menus.popupMenu(pkEditing), menus.popupMenu(pkEditing));

    session->setIntMode(imNormal);
    MenuHot hot(session);
    session->setCurrentHotObject(&hot);
    EXPECT_EQ(window.getContextMenu(), &hot.menu);

    // The expanded compass wins over the hot object.
    window.currentView()->compass().setExpanded(true);
    EXPECT_EQ(window.getContextMenu(), menus.popupMenu(pkCompass));
    window.currentView()->compass().setExpanded(false);
    session->setCurrentHotObject(nullptr);
    EXPECT_EQ(window.getContextMenu(), menus.popupMenu(pkEditing));
}

// An object that lets go of its capture inside its own handler is retired; the window's next
// pointer event deletes it (the object's destructor tells the session).
TEST(TEditWindow, APointerEventDeletesTheHotObjectsRetiredBeforeIt) {
    EditWindowEditing e;
    TEditWindow window(e.manager.get());
    TEditManagerSession* session = e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(window.currentView(), nullptr);
    for (int i = 0; i < 3; ++i) {
        session->setCurrentHotObject(new MenuHot(session));
        session->retireCurrentHotObject();
    }
    EXPECT_EQ(session->retiredHotCount(), 3);
    TGuiMouseEvent move;
    move.kind = mouseMove;
    window.mouseEvent(move);
    EXPECT_EQ(session->retiredHotCount(), 0);
}

// A working part let go on a window without a session asks to start a new file; yes starts one
// holding the part, no leaves everything as it was; a dragged selection asks nothing.
TEST(TEditWindow, AWorkingPartDroppedOnTheEmptyAreaAsksToStartANewFileForIt) {
    const struct {
        const char* name;
        TDragOpKind drag;
        bool yes;
        bool started;
    } cases[] = {
        {"working part, yes", dragWorkPart, true, true},
        {"working part, no", dragWorkPart, false, false},
        {"a selection", dragSelection, true, false},
    };
    const std::string question = "Start new file?: There is no active session, would you like to start a new file?";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditWindowEditing e;
        TEnvironmentManager env;
        Questions answers;
        answers.yes = c.yes;
        TEnvDialogLinks links;
        links.standard = &answers;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
        TLDSubFile* part = e.docs.load("\\lib\\parts\\brick.dat", "0 Brick\n3 16 0 0 0 1 0 0 0 1 0\n", {1, true})
                               ->mainSubFile();
        e.manager->setWorkPart(part, true);
        TEditWindow window(e.manager.get());
        EXPECT_EQ(window.currentView(), nullptr);
        TDragOp op(c.drag, nullptr);
        TGuiMouseEvent release = mouse(mouseLeftUp, 100, 100);
        bool accepted = false;
        window.dropObject(op, release, accepted);
        EXPECT_EQ(answers.asked, c.drag == dragWorkPart ? std::vector<std::string>{question} : std::vector<std::string>{});
        EXPECT_EQ(accepted, c.started);
        TEditManagerSession* made = e.manager->currentSession();
        EXPECT_EQ(made != nullptr, c.started);
        if (made) {
            EXPECT_NE(window.currentView(), nullptr);
            TLDSubFile* top = made->subFile();
            int refs = 0;
            for (int i = 0; i < top->lineCount(); ++i) {
                TString name;
                top->lineAt(i)->getRefName(name);
                const std::string text = name.toUtf8();
                refs += top->lineAt(i)->isSubFileRef() && text.size() >= 9 && text.substr(text.size() - 9) == "brick.dat";
            }
            EXPECT_EQ(refs, 1) << "the working part went into the new file:\n" << zarvo_test::savedText(top->file());
        }
        setEnvironmentManager(nullptr);
    }
}

// While the session runs a tool, the pointer entering or leaving a window makes it the active
// one; without a tool it stays as it was.
TEST(TEditWindow, EnteringOrLeavingWhileAToolRunsMakesTheWindowActive) {
    for (bool tool : {false, true})
        for (bool enter : {true, false}) {
            SCOPED_TRACE(std::string(tool ? "tool running, " : "idle, ") + (enter ? "enter" : "leave"));
            EditWindowEditing e;
            TEditWindow first(e.manager.get()), second(e.manager.get());
            TEditManagerSession* session = e.manager->openFile(TString("\\m\\one.ldr"));
            ASSERT_NE(session, nullptr);
            first.activate();
            ASSERT_EQ(e.manager->activeEditWindow(), &first);
            if (tool)
                session->enterToolMode(tmPlaceSelection);
            if (enter) {
                TGuiMouseEvent in = mouse(mouseMove, 10, 10);
                second.mouseEnter(in);
            } else {
                second.mouseLeave();
            }
            EXPECT_EQ(e.manager->activeEditWindow(), tool ? &second : &first);
            session->enterToolMode(tmNone);
        }
}

// A hot object that counts the keys it is offered.
class KeyCountingHot : public THotIntObj {
public:
    explicit KeyCountingHot(TEditManagerSession* session) : THotIntObj(session) {}
    int kind() const override { return hkPinHandle; }
    void retarget(const THotTarget&, std::unique_ptr<THotPath>, TEditManagerSession*, TEditorView*) override {}
    bool changed() override { return false; }
    void refresh(bool, bool) override {}
    const THotPath* targetPath() const override { return nullptr; }
    THotOwner* targetOwner() const override { return nullptr; }
    void handleKey(TGuiInputEvent&) override { ++keys; }
    int keys = 0;
};

struct KeyCountingFactory : THotObjFactory {
    std::unique_ptr<THotIntObj> create(int, TEditManagerSession* session, const THotTarget&, TEditorView*,
                                       std::unique_ptr<THotPath>&) override {
        return std::make_unique<KeyCountingHot>(session);
    }
};

// The hot object is offered a key only while the session is idle: no tool and no drag.
TEST(TEditWindow, TheHotObjectTakesKeysOnlyWithoutAToolRunning) {
    EditWindowEditing e;
    TEditWindow window(e.manager.get());
    TEditManagerSession* session = e.manager->openFile(TString("\\m\\one.ldr"));
    ASSERT_NE(session, nullptr);
    ASSERT_NE(window.currentView(), nullptr);
    THotObjFactory* kept = hotObjFactory();
    KeyCountingFactory factory;
    setHotObjFactory(&factory);
    THotOwner owner;
    auto* hot = dynamic_cast<KeyCountingHot*>(
        session->setHotIntObj(THotTarget{nullptr, &owner, 1}, hkPinHandle, window.currentView(), nullptr));
    ASSERT_NE(hot, nullptr);
    for (int tool : {int(tmNone), int(tmPlaceSelection), int(tmNone)}) {
        session->enterToolMode(tool);
        const int before = hot->keys;
        TGuiInputEvent key;
        key.kind = TGuiInputEvent::keyInput;
        key.keyChar = key.keyCharUpper = 'Q';
        window.keyEvent(key);
        EXPECT_EQ(hot->keys - before, tool == tmNone ? 1 : 0) << "tool mode " << tool;
    }
    session->enterToolMode(tmNone);
    session->forgetHotTarget(&owner);
    session->purgeRetiredHotObjects();
    setHotObjFactory(kept);
}

TEST(TMenuBarManager, PopupsOnlyWithAMakerAndForKnownKinds) {
    TMenuBarManager menus(nullptr);
    setMenuBarManager(&menus);
    EXPECT_EQ(menus.popupMenu(pkEditing), nullptr);
    menus.setPopupMaker(&mainmenus::makePopup);
    for (int kind = 0; kind < pkPopupCount; ++kind)
        EXPECT_NE(menus.popupMenu(kind), nullptr) << kind;
    EXPECT_EQ(menus.popupMenu(-1), nullptr);
    EXPECT_EQ(menus.popupMenu(pkPopupCount), nullptr);
}
