// The actions of the editing area: registration in their contexts, the enabled rules, the
// placement rotations, the view options with their state texts, the control-point keys, and
// splitting, joining and full-size showing of the editing area's panes.
#include "view/TEditWindowActions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/THotKeyGroup.h"
#include "app/TViewLayout.h"
#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "render/ListDocs.h"
#include "render/TGuiMouseEvent.h"
#include "render/TGuiInputEvent.h"
#include "render/THotKeyCode.h"
#include "view/TEditAreaSplits.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TEditingPin.h"
#include "view/TMetaHotObjects.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;

using TextSource = zarvo_test::TextDocSource<ListDocs>;

const char* const kModel =
    "0 Model\r\n"
    "1 4 -100 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n"
    "1 2 0 0 0 20 0 0 0 20 0 0 0 20 plate.dat\r\n";

// An editing manager with one open session; the window comes from the caller (the split tests
// let the window manager make them).
struct Editing {
    // The order matters: the hub is in place before anything can post, the file text is in the
    // source before openFile reads it, and the session is open before the window is made to show
    // it. One draw then runs the view at 400 x 300, so tests start from a view that has been laid
    // out. Without a window both window and view stay null.
    explicit Editing(bool withWindow = true) {
        setNotifyHub(&hub);
        docs.part("plate.dat", 16);
        source = std::make_unique<TextSource>(docs);
        source->texts["\\m\\one.ldr"] = kModel;
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        session = manager->openFile(TString("\\m\\one.ldr"));
        if (withWindow) {
            window = std::make_unique<TEditWindow>(manager.get());
            view = window->currentView();
            draw(view);
        }
    }
    // The window holds a plain pointer to the manager, so it goes first. The hub is detached last,
    // which lets both still reach it while they are destroyed.
    ~Editing() {
        window.reset();
        manager.reset();
        setNotifyHub(nullptr);
    }
    // Draws one frame into a list that is then thrown away. Tests call it for its effect on the
    // view, for instance to move the benchmark on by a frame. A null view is skipped.
    static void draw(TEditorView* v) {
        bool incomplete = false;
        TDrawList list;
        if (v)
            v->draw(list, 400, 300, incomplete);
    }
    // Searches one context's group by internal name, not by caption. The result is null when the
    // context has no group or the name is not in it, so a test that looks up a new name should
    // check it before use.
    TAction* action(int context, const std::string& name) {
        THotKeyGroup* group = manager->contextOfKind(context);
        for (int i = 0; group && i < group->count(); ++i) {
            TString n;
            group->at(i)->getName(n);
            if (n.toUtf8() == name)
                return group->at(i);
        }
        return nullptr;
    }
    std::string state(TAction* a) {
        TString out;
        a->getStateText(out);
        return out.toUtf8();
    }

    TNotifyHub hub;
    ListDocs docs;
    std::unique_ptr<TextSource> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
};

// Stands in for the view source when a test needs the actions to find no current view.
TEditorView* noView() { return nullptr; }

TEST(TEditViewActions, EveryFamilySitsInItsContextWithItsIdTextKeyAndCategory) {
    Editing e;
    // The 14 placement actions are six turns by 90 degrees, six by 45 degrees, the reset and the
    // look-at, with ids from 64000 to 64013. Registering another action in one of these contexts
    // changes the count expected here.
    EXPECT_EQ(e.manager->contextOfKind(hkcEditWin)->count(), 57 + 3 + 3);
    EXPECT_EQ(e.manager->contextOfKind(hkcEditPlacement)->count(), 14);
    EXPECT_EQ(e.manager->contextOfKind(hkcPathPoint)->count(), 4);
    struct Row {
        int context;
        const char* name;
        int id;
        const char* key;
        const char* caption;
        const char* category;
    } rows[] = {
        {hkcEditWin, "editWin_viewSplitQuad", 63003, "", "Split four ways", "Split"},
        {hkcEditWin, "editWin_viewSplitSwapFull", 63006, "SPACE", "Swap full screen", "Split"},
        {hkcEditWin, "editWin_aniApplyCam", 63013, "", "Apply camera state", "View"},
        {hkcEditWin, "editWin_flipHelperVis", 63029, "P", "?", "Option"},
        {hkcEditWin, "editWin_perHelperResize", 63033, "CTRL+SHIFT+P", "?", "Option"},
        {hkcEditWin, "editWin_flipSelInfoTriAngles", 63042, "", "Show triangle angles", "SelInfo"},
        {hkcEditWin, "editWin_editExportFrame", 63044, "", "Export frame size", "Export"},
        {hkcEditPlacement, "editWin_placeRot1XNeg", 64000, "DOWN", "?", "Rotation"},
        {hkcEditPlacement, "editWin_placeRot2ZNeg", 64010, "CTRL+PGDN", "?", "Rotation"},
        {hkcEditPlacement, "editWin_placeRotReset", 64012, "HOME", "?", "Rotation"},
        {hkcEditPlacement, "editWin_placeLookAt", 64013, "C", "?", "Lookat"},
        {hkcPathPoint, "pathPoint_horInc", 68000, "RIGHT", "?", "Control points"},
        {hkcPathPoint, "pathPoint_verDec", 68003, "DOWN", "?", "Control points"},
    };
    for (const Row& r : rows) {
        TAction* a = e.action(r.context, r.name);
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->getId(), r.id) << r.name;
        const int key = a->getDefaultHotKey();
        EXPECT_EQ(*r.key ? hotKeyToText(key, false, false).toUtf8() : std::string(), r.key) << r.name;
        TString caption, category, hint;
        a->getCaption(caption);
        a->getCategory(category);
        a->getHint(hint, false);
        EXPECT_EQ(caption.toUtf8(), r.caption) << r.name;
        EXPECT_EQ(category.toUtf8(), r.category) << r.name;
        EXPECT_FALSE(hint.isEmpty()) << r.name;
    }
    TString hint;
    // The "Rot2" family is the 45 degree one, and the hint has to name the angle, the sign and the
    // axis of the action it belongs to.
    e.action(hkcEditPlacement, "editWin_placeRot2ZNeg")->getHint(hint, false);
    EXPECT_EQ(hint.toUtf8(), "Negative 45 degree rotation around Z-axis.");
}

TEST(TEditViewActions, EnabledOnlyUnderTheirCondition) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    struct Row {
        int context;
        const char* name;
        bool withView, withoutView;
    } rows[] = {
        {hkcEditWin, "editWin_viewSplitHor", true, true},
        {hkcEditWin, "editWin_viewSplitRemoveAll", true, true},
        {hkcEditWin, "editWin_viewSplitSwapFull", true, false},
        {hkcEditWin, "editWin_viewOpenGLExport", false, false},
        {hkcEditWin, "editWin_viewPovRayExport", false, false},
        {hkcEditWin, "editWin_aniOpenGLExport", false, false},
        {hkcEditWin, "editWin_aniApplyCam", false, false},
        {hkcEditWin, "editWin_flipHelperVis", true, false},
        {hkcEditWin, "editWin_flipSelInfoLoop", true, false},
        {hkcEditWin, "editWin_editExportFrame", true, false},
        {hkcEditPlacement, "editWin_placeRot1YPos", true, false},
        {hkcEditPlacement, "editWin_placeLookAt", true, false},
        {hkcPathPoint, "pathPoint_horInc", false, false},
    };
    // The same rows are checked twice, first with the drawn view and then with a source that
    // returns null. Splitting and joining stay enabled without a view, while swapping to full size
    // needs one. The path point action is off both times because no key target is set.
    for (const Row& r : rows)
        EXPECT_EQ(e.action(r.context, r.name)->isEnabled(), r.withView) << r.name;
    setActionViewSource(&noView);
    for (const Row& r : rows)
        EXPECT_EQ(e.action(r.context, r.name)->isEnabled(), r.withoutView) << r.name;
    // Without a view an action must still answer: its state text is "none", and executing it is
    // refused with false.
    EXPECT_EQ(e.state(e.action(hkcEditWin, "editWin_flipSelInfoLoop")), "none");
    EXPECT_FALSE(e.action(hkcEditPlacement, "editWin_placeRot1YPos")->execute(1));
}

// Records what the control-point keys ask of the hot path point.
struct PathTarget : TPathPointKeyTarget {
    // Records each request as a letter for the direction and a sign for the change, so that "h-"
    // is a horizontal decrease. Returning true reports the request as carried out, which execute
    // passes on.
    bool stepControlPointSize(bool horizontal, bool decrease) override {
        calls.push_back((horizontal ? "h" : "v") + std::string(decrease ? "-" : "+"));
        return true;
    }
    std::vector<std::string> calls;
};

TEST(TEditViewActions, ControlPointKeysActOnlyWhileAPathPointPassesThemOn) {
    Editing e;
    const char* names[4] = {"pathPoint_horInc", "pathPoint_horDec", "pathPoint_verInc", "pathPoint_verDec"};
    for (const char* n : names)
        EXPECT_FALSE(e.action(hkcPathPoint, n)->execute(1)) << n;
    // With a target set, the same four actions become enabled and reach it in the order of the
    // names. The target is a local object, so the pointer is cleared again before the test ends.
    PathTarget target;
    setPathPointKeyTarget(&target);
    for (const char* n : names) {
        EXPECT_TRUE(e.action(hkcPathPoint, n)->isEnabled()) << n;
        EXPECT_TRUE(e.action(hkcPathPoint, n)->execute(1)) << n;
    }
    setPathPointKeyTarget(nullptr);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"h+", "h-", "v+", "v-"}));
}

TEST(TEditViewActions, ArrowKeysOverAControlHandleNudgeItThroughTheWindow) {
    Editing e;
    e.source->texts["\\m\\hose.ldr"] =
        "0 Hose\n0 !ZARVO CONTENT [type=path]\n"
        "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [nextCPDist=25]\n";
    TEditManagerSession* s = e.manager->openFile(TString("\\m\\hose.ldr"));
    ASSERT_NE(s, nullptr);
    // A new window is made because the first one was built for the model opened by the fixture.
    // The check after it makes sure that the new window shows the hose session.
    e.window.reset(new TEditWindow(e.manager.get()));
    ASSERT_EQ(e.window->currentView()->session(), s);
    TViewHotObjFactory::installed();
    auto* point = dynamic_cast<TPathPointMetaLine*>(s->subFile()->lineAt(2));
    ASSERT_NE(point, nullptr);
    // Sends the key through the window's own key handling, as a real key press would arrive, and
    // reports whether something there took it.
    auto press = [&](int code) {
        TGuiInputEvent k;
        k.kind = TGuiInputEvent::keyInput;
        k.keyNameIndex = keyNameIndexOfKeyCode(code);
        e.window->keyEvent(k);
        return k.handled;
    };
    // Over the point itself the keys stay with the other contexts.
    s->setHotIntObj(THotTarget{point, nullptr, 0}, hkPathPoint, nullptr, std::make_unique<THotPath>(THotPath{point}));
    // The hot target's last value is 0 here, meaning the point itself. The key must change neither
    // the distance nor the history, while with 7001, a control handle, it does both.
    press(guiKeyRight);
    EXPECT_EQ(point->nextCPDist, 25);
    EXPECT_EQ(s->historyCount(), 0);
    s->setHotIntObj(THotTarget{point, nullptr, 7001}, hkPathPoint, nullptr,
                    std::make_unique<THotPath>(THotPath{point}));
    // One press moves the distance by 0.5. Right is the horizontal increase and gives 25.5; Down
    // is the vertical decrease and brings it back to 25. Each press leaves its own history entry,
    // hence 2, even though the value ends where it began.
    EXPECT_TRUE(press(guiKeyRight));
    EXPECT_EQ(point->nextCPDist, 25.5);
    EXPECT_TRUE(press(guiKeyDown));
    EXPECT_EQ(point->nextCPDist, 25);
    EXPECT_EQ(s->historyCount(), 2);
    // The key target is set only while the window handles a key, so none may be left afterwards.
    EXPECT_EQ(pathPointKeyTarget(), nullptr);
    // The hot object refers to the point by address, so it is cleared while the session and its
    // line still exist.
    s->setHotIntObj(THotTarget(), hkNothing, nullptr, nullptr);
}

// Where the placement turns a unit axis.
TPoint3 turned(const TMatrix& m, const TPoint3& p) {
    TPoint3 out = p;
    out.rotateBy(m);
    return out;
}

TEST(TPlacementActions, TurnTheInsertOrientationBy90Or45DegreesAndResetIt) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    // The keys turn the placement while the working part is placed, about the grid axes here:
    // a positive turn about Y keeps its sign, about X and Z it is negated.
    e.manager->settings().mapKeyRotate2Screen = false;
    e.manager->setWorkPart(e.session->subFile()->lineAt(1)->getRefSubFile(), true);
    e.session->enterToolMode(tmInsertWorkPart);
    // Both the sine and the cosine of 45 degrees, about 0.7071. Each row turns an axis at right
    // angles to the rotation axis, since the rotation axis itself would not move and would prove
    // nothing.
    const double h = std::sqrt(0.5);
    struct Row {
        const char* name;
        TPoint3 from, to;
    } rows[] = {
        {"editWin_placeRot1XPos", {0, 1, 0}, {0, 0, -1}},  {"editWin_placeRot1XNeg", {0, 1, 0}, {0, 0, 1}},
        {"editWin_placeRot1YPos", {0, 0, 1}, {1, 0, 0}},   {"editWin_placeRot1YNeg", {0, 0, 1}, {-1, 0, 0}},
        {"editWin_placeRot1ZPos", {1, 0, 0}, {0, -1, 0}},  {"editWin_placeRot1ZNeg", {1, 0, 0}, {0, 1, 0}},
        {"editWin_placeRot2XPos", {0, 1, 0}, {0, h, -h}},  {"editWin_placeRot2XNeg", {0, 1, 0}, {0, h, h}},
        {"editWin_placeRot2YPos", {0, 0, 1}, {h, 0, h}},   {"editWin_placeRot2YNeg", {0, 0, 1}, {-h, 0, h}},
        {"editWin_placeRot2ZPos", {1, 0, 0}, {h, -h, 0}},  {"editWin_placeRot2ZNeg", {1, 0, 0}, {h, h, 0}},
    };
    const int entries = e.session->historyCount();
    TAction* reset = e.action(hkcEditPlacement, "editWin_placeRotReset");
    for (const Row& r : rows) {
        // Turns add to the orientation already there, so each row starts from a reset. For
        // "Rot1XPos", the axis (0, 1, 0) ends at (0, 0, -1).
        ASSERT_TRUE(reset->execute(1));
        ASSERT_TRUE(e.action(hkcEditPlacement, r.name)->execute(1)) << r.name;
        const TPoint3 got = turned(e.session->insertOri(), r.from);
        EXPECT_NEAR(got.x, r.to.x, 1e-9) << r.name;
        EXPECT_NEAR(got.y, r.to.y, 1e-9) << r.name;
        EXPECT_NEAR(got.z, r.to.z, 1e-9) << r.name;
    }
    // The view looks at the editing-plane point under the pointer.
    TGuiMouseEvent move;
    move.kind = mouseMove;
    move.topX = 300;
    move.topY = 100;
    e.view->onPointerEvent(move);
    TPoint3 under;
    // The expected point is read before the action runs, because moving the look-at changes which
    // point of the plane lies under the pointer.
    ASSERT_TRUE(e.view->screenToPlane(under, false, false, true));
    ASSERT_TRUE(e.action(hkcEditPlacement, "editWin_placeLookAt")->execute(1));
    const TPoint3 at = e.view->camera().lookAt();
    EXPECT_NEAR(at.x, under.x, 1e-6);
    EXPECT_NEAR(at.y, under.y, 1e-6);
    EXPECT_NEAR(at.z, under.z, 1e-6);

    // Turns add up; the reset brings the identity back; the model is not touched.
    ASSERT_TRUE(reset->execute(1));
    // Four turns of 45 degrees about Y make 180, which takes (1, 0, 0) to x = -1.
    for (int i = 0; i < 4; ++i)
        e.action(hkcEditPlacement, "editWin_placeRot2YPos")->execute(1);
    EXPECT_NEAR(turned(e.session->insertOri(), TPoint3(1, 0, 0)).x, -1, 1e-9);
    ASSERT_TRUE(reset->execute(1));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(e.session->insertOri().m[r][c], r == c ? 1 : 0, 1e-12);
    // Turning the part to be placed is no edit, so the history has as many entries as before the
    // first turn.
    EXPECT_EQ(e.session->historyCount(), entries);
    // Nothing is placed: the keys do nothing.
    e.session->enterToolMode(tmNone);
    EXPECT_FALSE(e.action(hkcEditPlacement, "editWin_placeRot1XPos")->execute(1));
    EXPECT_FALSE(reset->execute(1));
}

TEST(TEditWinActions, ViewOptionsFlipAndShowTheirStateTexts) {
    zarvo_test::ScriptedStructureDialogs dialogs;
    Editing e;
    ASSERT_NE(e.view, nullptr);
    struct Row {
        const char* name;
        const char* before;
        const char* after;
    } rows[] = {
        {"editWin_flipStepRot", "Disabled", "Enabled"},
        {"editWin_flipSelInfoEnabled", "No", "Yes"},
        {"editWin_flipSelInfoAngle", "Yes", "No"},
        {"editWin_flipSelInfoLen", "Yes", "No"},
        {"editWin_flipSelInfoLoop", "Yes", "No"},
        {"editWin_flipSelInfoRel", "Yes", "No"},
        {"editWin_flipSelInfoTriAngles", "No", "Yes"},
        {"editWin_flipExportFrame", "No", "Yes"},
        {"editWin_toggleRotCtrl", "Trackball", "Spin"},
    };
    // Each option is run twice and has to return to its first text, so the rows do not influence
    // each other or the checks further down.
    for (const Row& r : rows) {
        TAction* a = e.action(hkcEditWin, r.name);
        ASSERT_TRUE(a->hasStateText()) << r.name;
        EXPECT_EQ(e.state(a), r.before) << r.name;
        EXPECT_TRUE(a->execute(1)) << r.name;
        EXPECT_EQ(e.state(a), r.after) << r.name;
        EXPECT_TRUE(a->execute(1)) << r.name;
        EXPECT_EQ(e.state(a), r.before) << r.name;
    }
    // Shift+P has no other sign: the hint line says the new state.
    TAction* snap = e.action(hkcEditWin, "editWin_flipPartSnap");
    for (const char* expected : {"Part snapping: Enabled", "Part snapping: Disabled"}) {
        EXPECT_TRUE(snap->execute(1));
        TString hint;
        ASSERT_TRUE(e.view->session()->getHintText(hint));
        EXPECT_EQ(hint.toUtf8(), expected);
    }
    EXPECT_EQ(e.state(snap), "Disabled");

    // Backwards from "Rotate" wraps to the centre mode.
    TAction* mode = e.action(hkcEditWin, "editWin_toggleKbIntMode");
    EXPECT_EQ(e.state(mode), "Rotate");
    // The sign of the argument gives the direction: -1 steps back through the modes, where the
    // other calls use 1.
    EXPECT_TRUE(mode->execute(-1));
    EXPECT_EQ(e.state(mode), "Sel cen move");

    // The pin in perspective views, the rectangle in orthographic ones.
    TAction* helper = e.action(hkcEditWin, "editWin_flipHelperVis");
    e.view->camera().setPerspective(true, false);
    // One action serves two separate flags, chosen by the projection. Here only the pin is
    // switched off and the rectangle stays wanted. The pin remains off until the length checks
    // near the end, which depend on it.
    EXPECT_TRUE(helper->execute(1));
    EXPECT_FALSE(e.session->editPinWanted());
    EXPECT_TRUE(e.session->editRectWanted());
    e.view->camera().setPerspective(false, false);
    EXPECT_TRUE(helper->execute(1));
    EXPECT_FALSE(e.session->editRectWanted());
    // Something must be selected before the null check, or the manipulator would be missing for
    // lack of a selection and not because of the flag. Flipping the flag once more then makes it
    // appear.
    e.session->selection()->selectLines(zarvo_test::EditFixture::placed(e.session), false, 0);
    EXPECT_EQ(e.view->shownManipulator(), nullptr);
    EXPECT_TRUE(helper->execute(1));
    EXPECT_NE(e.view->shownManipulator(), nullptr);

    // The rendering benchmark runs in perspective views.
    e.view->camera().setPerspective(true, false);
    EXPECT_TRUE(e.action(hkcEditWin, "editWin_benchMark")->execute(1));
    EXPECT_NE(e.view->camera().speedTest(), nullptr);
    e.view->camera().setPerspective(false, false);

    // The export frame typed in; a text that is no frame is refused with a message.
    TAction* frame = e.action(hkcEditWin, "editWin_editExportFrame");
    EXPECT_EQ(e.state(frame), "1920x1080");
    // Each prompt is given its scripted answer just before the action runs. The text offered is
    // the current frame, so the user edits the old value and does not start from an empty field.
    dialogs.inputs = {"4:3"};
    EXPECT_TRUE(frame->execute(1));
    EXPECT_EQ(dialogs.offered.back(), "1920x1080");
    EXPECT_EQ(e.state(frame), "4:3");
    EXPECT_EQ(dialogs.questions.back(), "Enter new size (e.g. 1920x1080) or ratio (e.g. 1.85 or 16:9).");
    dialogs.inputs = {"wide"};
    // A text that cannot be read leaves the frame at 4:3. The single message shows that the
    // accepted input before it raised none, and it quotes the text that was refused.
    EXPECT_FALSE(frame->execute(1));
    EXPECT_EQ(e.state(frame), "4:3");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("wide"), std::string::npos);
    // "16:9" is kept as a ratio; the same text again posts nothing, showing the frame always posts.
    struct FramePosts : TNotifyClient {
        FramePosts() { subscribe(nkViewExportFrame); }
        void onNotify(TAppNotification*) override { ++count; }
        int count = 0;
    } posts;
    // The count goes to 1 for the new ratio and stays there for the same text. Switching the frame
    // on makes it 2, and setting that option to the value it already has makes it 3.
    dialogs.inputs = {"16:9"};
    EXPECT_TRUE(frame->execute(1));
    EXPECT_EQ(e.view->state().exportFrame().kind, TExportFrameKind::aspect);
    EXPECT_EQ(e.view->state().exportFrame().a, 16);
    EXPECT_EQ(e.state(frame), "16:9");
    EXPECT_EQ(posts.count, 1);
    dialogs.inputs = {"16:9"};
    frame->execute(1);
    EXPECT_EQ(posts.count, 1);
    TAction* show = e.action(hkcEditWin, "editWin_flipExportFrame");
    EXPECT_TRUE(show->execute(1));
    e.view->state().setShowExportFrame(e.view->state().showExportFrame());
    EXPECT_EQ(posts.count, 3);

    // The pin's stick length typed in, never below its minimum.
    TAction* pinLength = e.action(hkcEditWin, "editWin_perHelperResize");
    EXPECT_FALSE(pinLength->execute(1)) << "no pin in an orthographic view";
    e.view->camera().setPerspective(true, false);
    // This call is in a perspective view, unlike the one before, so only the hidden pin can refuse
    // it. The answer is set again afterwards for the call that succeeds.
    dialogs.inputs = {"120"};
    EXPECT_FALSE(pinLength->execute(1)) << "the pin was hidden above";
    EXPECT_TRUE(helper->execute(1));
    dialogs.inputs = {"120"};
    EXPECT_TRUE(pinLength->execute(1));
    EXPECT_EQ(e.view->pin().length(), 120);
    // A length below the minimum is not refused: the action succeeds and the pin gets the minimum
    // length.
    dialogs.inputs = {"3"};
    EXPECT_TRUE(pinLength->execute(1));
    EXPECT_EQ(e.view->pin().length(), TEditingPin::kMinLength);
}

// The window manager's side of the split tests: every new pane gets an editing window.
struct PaneMaker : TEnvEditing {
    explicit PaneMaker(TEditManager* m) : manager(m) {}
    int sessionCount() const override { return 1; }
    bool currentHasSubfile() const override { return true; }
    void setScriptFile(const TString&) override {}
    void useByReference(const TStringList&) override {}
    bool openFile(const TString&, int) override { return false; }
    // The one method here that does real work. The window manager calls it for a new pane and owns
    // the window it gets; the other methods give fixed answers.
    TGuiWidget* createEditWindow() override { return new TEditWindow(manager); }
    TEditManager* manager;
};

// Counts only the editing windows, as the window manager's list may hold widgets of other kinds.
int editWindows(TEnvironmentManager& env) {
    int n = 0;
    for (TGuiWidget* w : env.windows())
        n += dynamic_cast<TEditWindow*>(w) != nullptr;
    return n;
}

TEST(TEditWinActions, SplitJoinAndFullSizeOfTheEditingArea) {
    Editing e(false);  // outlives the windows the window manager owns
    zarvo_test::ScriptedStructureDialogs dialogs;
    TEnvironmentManager& env = dialogs.env;
    PaneMaker maker(e.manager.get());
    TEnvWindowLinks links;
    // The links must be set before initLayouts, because the first editing window is expected in
    // the anchor pane as soon as the layout has been built.
    links.editing = &maker;
    env.setWindowLinks(links);
    env.setLayoutTexts(TString("[editArea]"), TString("[win]"));
    env.initLayouts();
    env.resize(800, 600, false);
    TViewLayout* anchor = env.editArea();
    ASSERT_NE(anchor, nullptr);
    auto* current = dynamic_cast<TEditWindow*>(anchor->window());
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(TEditWindow::active(), current);
    TEditorView* view = current->currentView();
    ASSERT_NE(view, nullptr);
    // Gives the current view a known projection and plane, which the check after the first split
    // expects to find in the new pane.
    view->camera().setPerspective(false, false);
    view->camera().setEditPlane(TEditPlane::xy, true);

    auto run = [&](const char* name) { return e.action(hkcEditWin, name)->execute(1); };
    // The joins are enabled even for a single pane, as the enabled test shows, so the refusal has
    // to come from executing them. The anchor must still be a plain leaf afterwards.
    EXPECT_FALSE(run("editWin_viewSplitRemove")) << "a single pane has no split";
    EXPECT_FALSE(run("editWin_viewSplitRemoveAll"));
    EXPECT_FALSE(run("editWin_viewSplitSwapFull")) << "one editing window";
    EXPECT_EQ(anchor->kind(), layoutLeaf);

    // Side by side: the new pane starts with the current view's projection and plane.
    ASSERT_TRUE(run("editWin_viewSplitVer"));
    // The anchor itself becomes the split. The current window moves to child 0 and the new one is
    // child 1, so anchor stays valid as the root of the editing area through the whole test.
    ASSERT_EQ(anchor->kind(), layoutVer);
    EXPECT_EQ(editWindows(env), 2);
    auto* other = dynamic_cast<TEditWindow*>(anchor->child(1)->window());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->currentView(), nullptr);
    EXPECT_FALSE(other->currentView()->camera().perspective());
    EXPECT_EQ(other->currentView()->camera().editPlane(), TEditPlane::xy);
    EXPECT_GT(anchor->child(1)->rect().w, 0) << "laid out again";

    // The current pane split again; unsplit joins only that inner split.
    ASSERT_TRUE(run("editWin_viewSplitHor"));
    // The pane is looked up by its window, because the second split has moved that window one
    // level deeper. Its parent is now the inner horizontal split, and removing that takes the
    // count from 3 back to 2 and leaves the outer split alone.
    TViewLayout* pane = findEditPane(anchor, current);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->parent()->kind(), layoutHor);
    EXPECT_EQ(editWindows(env), 3);
    ASSERT_TRUE(run("editWin_viewSplitRemove"));
    EXPECT_EQ(anchor->kind(), layoutVer);
    EXPECT_EQ(findEditPane(anchor, current), anchor->child(0));
    EXPECT_EQ(editWindows(env), 2);

    // Full size: splitting is refused while it lasts; a second swap ends it.
    ASSERT_NE(env.windowAt(700, 300, true), current);
    ASSERT_TRUE(run("editWin_viewSplitSwapFull"));
    EXPECT_EQ(anchor->fullWindow(), current);
    EXPECT_EQ(env.windowAt(700, 300, true), current) << "over the other pane";
    EXPECT_EQ(current->bounds().w, anchor->rect().w);
    EXPECT_FALSE(run("editWin_viewSplitQuad"));
    EXPECT_FALSE(run("editWin_viewSplitRemoveAll"));
    ASSERT_TRUE(run("editWin_viewSplitSwapFull"));
    EXPECT_EQ(anchor->fullWindow(), nullptr);
    EXPECT_EQ(current->bounds().w, anchor->child(0)->rect().w) << "back in its pane";
    EXPECT_NE(env.windowAt(700, 300, true), current);

    // Four ways, then everything joined into the current pane.
    ASSERT_TRUE(run("editWin_viewSplitQuad"));
    // Two windows were left, and splitting the current pane four ways adds three, which makes 5.
    // Joining everything closes the other four and keeps the current window active.
    EXPECT_EQ(editWindows(env), 5);
    ASSERT_TRUE(run("editWin_viewSplitRemoveAll"));
    EXPECT_EQ(anchor->kind(), layoutLeaf);
    EXPECT_EQ(anchor->window(), current);
    EXPECT_EQ(editWindows(env), 1);
    EXPECT_EQ(TEditWindow::active(), current);
}

}  // namespace

// The grid pans move the look-at in the editing plane; the plain pans in the plane facing the
// eye, which leaves that plane in a tilted view.
TEST(TEditWinActions, GridPansMoveTheLookAtInTheEditingPlane) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TViewCamera& cam = e.view->camera();
    cam.setPerspective(true, false);
    cam.setAutoEditPlane(false);
    // Accepts either result of the call as long as the plane is XZ in the end. The loop depends on
    // it: leaving that plane shows as a change in y.
    ASSERT_TRUE(cam.setEditPlane(TEditPlane::xz, true) || cam.editPlane() == TEditPlane::xz);
    e.session->setViewOption(svoGridSnapMode, 0);
    Editing::draw(e.view);
    struct Row {
        const char* name;
        bool inPlane;
    } rows[] = {{"editWin_gridPanUp", true},   {"editWin_gridPanRight", true}, {"editWin_gridPanDown", true},
                {"editWin_gridPanLeft", true}, {"editWin_panUp", false},       {"editWin_panRight", false}};
    for (const Row& r : rows) {
        // Taken anew for each row, so that each pan is measured on its own and not together with
        // the earlier ones.
        const TPoint3 before = cam.lookAt();
        TAction* a = e.action(hkcEditWin, r.name);
        ASSERT_NE(a, nullptr) << r.name;
        ASSERT_TRUE(a->isEnabled()) << r.name;
        EXPECT_TRUE(a->execute(1)) << r.name;
        Editing::draw(e.view);
        const TPoint3 moved = cam.lookAt() - before;
        EXPECT_GT(moved.length(), 1) << r.name;
        // Plain pans are checked here only for having moved. Whether they leave the plane depends
        // on the direction, so the climb of the upward pan gets its own check below.
        if (r.inPlane) {
            EXPECT_NEAR(moved.y, 0, 1e-6) << r.name << " stays in the XZ plane";
        }
    }
    // Up in a view looking down at the plane: the plain pan climbs, the grid pan does not.
    const TPoint3 before = cam.lookAt();
    e.action(hkcEditWin, "editWin_panUp")->execute(1);
    EXPECT_GT(std::fabs(cam.lookAt().y - before.y), 1);
}

// The view commands behind centring, fitting, the key zooms, the grid from the selection and
// the benchmark, run as the keys run them.
TEST(TEditWinActions, ViewCommandsFollowTheSelectionAndTheModel) {
    Editing e;
    ASSERT_NE(e.view, nullptr);
    TViewCamera& cam = e.view->camera();
    cam.setPerspective(false, false);
    Editing::draw(e.view);
    auto run = [&](const char* name) { return e.action(hkcEditWin, name)->execute(1); };
    // The camera after the first draws is already fitted to the model, so these two values are
    // what the fit command has to restore later.
    const TPoint3 fittedAt = cam.lookAt();
    const double fittedDistance = cam.distance();

    // Nothing selected: no centring; the zoom of "zoomMode" 3 goes straight in.
    e.manager->settings().zoomMode = 3;
    EXPECT_FALSE(run("editWin_viewSelCenter"));
    EXPECT_TRUE(run("editWin_zoomIn"));
    // A normal zoom step multiplies the distance by 0.75. With nothing selected the look-at must
    // stay where it is.
    EXPECT_NEAR(cam.distance(), fittedDistance * 0.75, 1e-9);
    EXPECT_NEAR((cam.lookAt() - fittedAt).length(), 0, 1e-9);
    EXPECT_FALSE(run("editWin_selInfoSetOri")) << "no three items";

    // The first plate selected: its place moves toward the pane's centre as the view zooms in.
    std::vector<TLDLineBase*> plates = zarvo_test::EditFixture::placed(e.session);
    ASSERT_EQ(plates.size(), 2u);
    e.session->selection()->selectLines({plates[0]}, false, 0);
    TPoint3 centre;
    ASSERT_TRUE(e.session->getSelectionCenter(centre));
    // The distance between look-at and selection has to be more than 1 to begin with, or the check
    // that the zoom shortens it by more than 1 could not be met.
    const double before = (cam.lookAt() - centre).length();
    ASSERT_GT(before, 1);
    EXPECT_TRUE(run("editWin_zoomInSlow"));
    EXPECT_LT((cam.lookAt() - centre).length(), before - 1);
    // The slow step multiplies by 0.9 and comes on top of the first zoom, so the distance is now
    // 0.675 of the fitted one.
    EXPECT_NEAR(cam.distance(), fittedDistance * 0.75 * 0.9, 1e-9);
    EXPECT_TRUE(run("editWin_viewSelCenter"));
    EXPECT_NEAR((cam.lookAt() - centre).length(), 0, 1e-9);
    EXPECT_TRUE(run("editWin_zoomOut"));
    EXPECT_NEAR((cam.lookAt() - centre).length(), 0, 1e-9) << "zooming about the look-at keeps it";

    // Fit brings the whole model back whatever the camera did.
    cam.setLookAt(TPoint3(5000, 0, 0), false);
    cam.setDistance(9000);
    EXPECT_TRUE(run("editWin_viewFitModel"));
    EXPECT_NEAR((cam.lookAt() - fittedAt).length(), 0, 1e-6);
    EXPECT_NEAR(cam.distance(), fittedDistance, 1e-6);
    EXPECT_FALSE(e.view->fitModel(true)) << "already fitted";

    // The benchmark turns perspective views only: 100 frames about the vertical axis, then the
    // view comes back to where it began.
    EXPECT_FALSE(run("editWin_benchMark"));
    EXPECT_EQ(cam.speedTest(), nullptr);
    cam.setPerspective(true, false);
    // Draws once in the new projection before the orientation is stored, as the end of the test
    // compares the view with this start.
    Editing::draw(e.view);
    const TMatrix start = cam.viewOrientation();
    ASSERT_TRUE(run("editWin_benchMark"));
    int draws = 0;
    // The limit of 200 keeps a benchmark that never finishes from hanging the test. A full turn
    // over 100 timed frames is 3.6 degrees a frame, so at draws == 50, after one starting draw and
    // 50 timed ones, the view has turned by 180. The check asks for more than 170.
    for (; draws < 200 && cam.speedTest()->active(); ++draws) {
        Editing::draw(e.view);
        if (draws == 50) {
            EXPECT_GT(TEditorView::turnAngle(start, cam.viewOrientation()), 170) << "half way round";
        }
    }
    EXPECT_EQ(draws, 101) << "one draw starts the clock, 100 are timed";
    EXPECT_TRUE(cam.speedTest()->resultPending());
    // The result is still pending when the timing ends, and one further draw deals with it. By
    // then the view must be back at its starting orientation.
    Editing::draw(e.view);
    EXPECT_FALSE(cam.speedTest()->resultPending());
    EXPECT_LT(TEditorView::turnAngle(start, cam.viewOrientation()), 1e-6);
}
