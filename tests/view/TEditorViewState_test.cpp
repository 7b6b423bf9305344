/*
 * Checks the state an editor view keeps: saving and restoring it as "key=value" text, copying it
 * to a split pane, the posts its setters send and the preparation of the first frame. stateIO runs
 * both ways: with false it fills the text from the state, with true it applies the text. Each test
 * builds its states on a FakeView that records the posts, so silence can be checked as well as
 * values.
 */
#include "view/TEditorViewState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/TAppEnv.h"
#include "edit/TEditSettings.h"
#include "foundation/TStringList.h"
#include "support/MatrixNear.h"

using zarvo_test::matrixNear;

namespace {

// Keeps the kinds in order of arrival, so a test can compare the sequence or count one kind. The
// state posts through the pointer it was given, so the view is declared before it and destroyed
// after it.
class FakeView : public TViewCameraOwner {
public:
    std::vector<TViewChangeKind> posts;
    int redraws = 0;
    bool planeFollows = true;
    void cameraRedraw() override { ++redraws; }
    void cameraPostViewChanged(TViewChangeKind kind) override { posts.push_back(kind); }
    bool cameraEditPlaneFollows() const override { return planeFollows; }
};

std::vector<std::string> keysAndValues(const TString& text) {
    TStringList lines;
    lines.setText(text);
    std::vector<std::string> out;
    for (int i = 0; i < lines.count(); ++i)
        out.push_back(lines.strings[i]->toUtf8());
    return out;
}

// The tests tie these kinds to editing planes: 0 goes with YZ, 2 with XZ, 5 with XY.
TMatrix preset(int kind) {
    TMatrix m;
    presetViewRotation(kind, m);
    return m;
}

}  // namespace

TEST(EditorViewState, StateTextHasTheKeysInOrder) {
    FakeView view;
    TEditorViewState state(&view);
    TString text;
    state.stateIO(text, false);
    const std::vector<std::string> lines = keysAndValues(text);
    // An assertion, because the checks below index up to 10 and would read past the end of a
    // shorter list.
    ASSERT_EQ(lines.size(), 11u) << text.toUtf8();
    EXPECT_EQ(lines[0], "perspective=true");
    EXPECT_EQ(lines[1], "editPlane=XZ");
    EXPECT_EQ(lines[2], "kbEditMode=rotate");
    EXPECT_EQ(lines[3], "autoEditPlane=false");
    EXPECT_EQ(lines[4], "partSnapping=false");
    EXPECT_EQ(lines[5], "useStepRot=false");
    EXPECT_EQ(lines[6], "perRotCtrlKind=ball");
    // rfind from position 0 can match only at the start, so this tests the key and leaves the
    // matrix digits unchecked.
    EXPECT_EQ(lines[7].rfind("orthoOri=", 0), 0u);
    EXPECT_EQ(lines[8], "exportFrame=1920x1080");
    EXPECT_EQ(lines[9], "showExportFrame=false");
    // 30 is 2 + 4 + 8 + 16: lengths, angles, loop and relative are on, selection info (1) and
    // triangle angles (32) are off.
    EXPECT_EQ(lines[10], "selInfoFlags=30");
    EXPECT_TRUE(view.posts.empty());
}

TEST(EditorViewState, StateTextRoundTrip) {
    FakeView view;
    TEditorViewState state(&view);
    // Every setting moves away from its default, so a key that reading skipped would show in the
    // copy.
    state.camera().setRotCtrlKind(TRotCtrlKind::spin, true);
    state.camera().setPerspective(false, false);
    state.camera().setOrthoOrientation(preset(5));  // back: the XY plane
    state.setKbEditMode(TKbEditMode::cenMode);
    state.setPartSnapping(true);
    state.setUseStepRot(true);
    state.camera().setAutoEditPlane(true);
    TExportFrame frame;
    frame.parse(TString("16:9"));
    state.setExportFrame(frame);
    state.setShowExportFrame(true);
    state.setSelInfoFlag(vfSelInfo, true);
    state.setSelInfoFlag(vfAngles, false);
    state.setSelInfoFlag(vfTriangleAngles, true);
    EXPECT_EQ(state.stateOrigin(), TViewStateOrigin::changed);
    TString text;
    state.stateIO(text, false);
    const std::vector<std::string> lines = keysAndValues(text);
    EXPECT_EQ(lines[0], "perspective=false");
    EXPECT_EQ(lines[1], "editPlane=XY");
    EXPECT_EQ(lines[2], "kbEditMode=cenMode");
    EXPECT_EQ(lines[6], "perRotCtrlKind=spin");
    EXPECT_EQ(lines[8], "exportFrame=16:9");
    EXPECT_EQ(lines[9], "showExportFrame=true");
    // From 30: plus 1 for selection info, minus 4 for angles, plus 32 for triangle angles makes
    // 59.
    EXPECT_EQ(lines[10], "selInfoFlags=59");

    FakeView otherView;
    TEditorViewState copy(&otherView);
    copy.stateIO(text, true);
    EXPECT_FALSE(copy.camera().perspective());
    EXPECT_EQ(copy.camera().editPlane(), TEditPlane::xy);
    EXPECT_TRUE(matrixNear(copy.camera().orthoBase(), preset(5), 1e-12));
    EXPECT_EQ(copy.kbEditMode(), TKbEditMode::cenMode);
    EXPECT_TRUE(copy.partSnapping());
    EXPECT_TRUE(copy.useStepRot());
    EXPECT_TRUE(copy.camera().autoEditPlane());
    EXPECT_EQ(copy.camera().rotCtrlKind(), TRotCtrlKind::spin);
    EXPECT_EQ(copy.exportFrame(), frame);
    EXPECT_TRUE(copy.showExportFrame());
    EXPECT_EQ(copy.viewFlags(), unsigned(vfSelInfo | vfLengths | vfLoop | vfRelative | vfTriangleAngles));
    // Three flag bits differ from the defaults, yet reading posts a single change for them
    // together.
    EXPECT_EQ(std::count(otherView.posts.begin(), otherView.posts.end(), vckViewFlag), 1);
    TString again;
    // Writing the copy out must give the same text to the letter, which also covers the
    // orientation's digits.
    copy.stateIO(again, false);
    EXPECT_EQ(again, text);
}

TEST(EditorViewState, ReadingKeepsWhatTheTextDoesNotSay) {
    FakeView view;
    TEditorViewState state(&view);
    // Only "perspective" false: the editing plane stays and takes its own orientation.
    TString text("perspective=false");
    state.stateIO(text, true);
    EXPECT_FALSE(state.camera().perspective());
    EXPECT_EQ(state.camera().editPlane(), TEditPlane::xz);
    EXPECT_TRUE(matrixNear(state.camera().orthoBase(), preset(2), 1e-12));
    EXPECT_EQ(state.exportFrame(), TExportFrame());

    // Malformed values keep the current ones; the export frame is taken as parsed.
    text = TString("perspective=maybe\neditPlane=QQ\nkbEditMode=fly\nperRotCtrlKind=wobble\n"
                   "partSnapping=1\nexportFrame=abc");
    state.stateIO(text, true);
    EXPECT_FALSE(state.camera().perspective());
    EXPECT_EQ(state.camera().editPlane(), TEditPlane::xz);
    EXPECT_EQ(state.kbEditMode(), TKbEditMode::rotate);
    EXPECT_EQ(state.camera().rotCtrlKind(), TRotCtrlKind::ball);
    // The text said 1, which is not taken as true.
    EXPECT_FALSE(state.partSnapping());
    EXPECT_EQ(state.exportFrame().ratio, 0);
    TRect r;
    // Switched on first, so that a hidden frame cannot be the reason for the false below.
    state.setShowExportFrame(true);
    EXPECT_FALSE(state.exportFrameRect(400, 400, r));  // a frame without ratio draws nothing

    // The keyboard edit mode posts once when it changes, never when it stays.
    view.posts.clear();
    // Rotate is still the current mode, because "fly" was refused above, so this is the unchanged
    // case.
    text = TString("kbEditMode=rotate");
    state.stateIO(text, true);
    EXPECT_EQ(std::count(view.posts.begin(), view.posts.end(), vckKbEditMode), 0);
    text = TString("kbEditMode=move");
    state.stateIO(text, true);
    EXPECT_EQ(std::count(view.posts.begin(), view.posts.end(), vckKbEditMode), 1);

    // Selection-info flags: a word that is no number or negative keeps them, unknown bits go.
    for (const char* bad : {"selInfoFlags=lots", "selInfoFlags=-3"}) {
        // No earlier text in this test named the flags, so a refused value must leave the
        // defaults.
        text = TString(bad);
        state.stateIO(text, true);
        EXPECT_EQ(state.viewFlags(), TEditorViewState::kDefaultViewFlags) << bad;
    }
    // 257 is 256 + 1: the 256 bit is dropped and the 1 stays. The value replaces the old flags
    // instead of adding to them.
    text = TString("selInfoFlags=257");
    state.stateIO(text, true);
    EXPECT_EQ(state.viewFlags(), unsigned(vfSelInfo));
}

TEST(EditorViewState, SplitPaneCopiesModesNotTheCamera) {
    FakeView a, b;
    TEditorViewState source(&a), split(&b);
    source.camera().setPerspective(false, false);
    source.camera().setOrthoOrientation(preset(0));
    source.camera().setDistance(555);
    source.camera().setLookAt({10, 20, 30}, false);
    source.setKbEditMode(TKbEditMode::move);
    source.setPartSnapping(true);
    source.setShowExportFrame(true);
    // The split pane gets a look-at point of its own, so that copying too much would show as well
    // as copying too little.
    split.camera().setLookAt({1, 1, 1}, false);

    split.copyFrom(source);
    EXPECT_FALSE(split.camera().perspective());
    EXPECT_EQ(split.camera().editPlane(), TEditPlane::yz);
    EXPECT_TRUE(matrixNear(split.camera().orthoBase(), preset(0), 1e-12));
    EXPECT_EQ(split.kbEditMode(), TKbEditMode::move);
    EXPECT_TRUE(split.partSnapping());
    EXPECT_TRUE(split.showExportFrame());
    EXPECT_EQ(split.camera().lookAt(), TPoint3(1, 1, 1));
    EXPECT_NE(split.camera().distance(), 555);
}

TEST(EditorViewState, FlagsFramesAndTheFirstDraw) {
    FakeView view;
    TEditorViewState state(&view);
    EXPECT_EQ(state.viewFlags(), 30u);
    // The result tells whether the flag changed. Lengths are already in 30, so this call posts
    // nothing, while the next two post once each.
    EXPECT_FALSE(state.setSelInfoFlag(vfLengths, true));
    EXPECT_TRUE(state.setSelInfoFlag(vfSelInfo, true));
    EXPECT_TRUE(state.setSelInfoFlag(vfLoop, false));
    // 30 + 1 for selection info - 8 for the loop flag = 23.
    EXPECT_EQ(state.viewFlags(), 23u);
    EXPECT_EQ(view.posts, (std::vector<TViewChangeKind>{vckViewFlag, vckViewFlag}));
    EXPECT_EQ(state.stateOrigin(), TViewStateOrigin::defaults);  // flags do not count as a change

    // Showing the frame always posts; setting the same frame does not.
    view.posts.clear();
    state.setShowExportFrame(true);
    state.setShowExportFrame(true);
    state.setExportFrame(TExportFrame());
    EXPECT_EQ(view.posts, (std::vector<TViewChangeKind>{vckExportFrame, vckExportFrame}));
    TRect r;
    EXPECT_TRUE(state.exportFrameRect(400, 400, r));
    // Left, top, width, height: 4 pixels in on each side leave 392 x 392, 392 * 9 / 16 = 220.5 is
    // cut to 220, and the top is 4 + (392 - 220) / 2 = 90.
    EXPECT_EQ(r, TRect(4, 90, 392, 220));

    // The first draw fits the model (an empty one to 400) and leaves the matrices ready.
    state.prepareFrame(640, 480, TBoundBox());
    EXPECT_FALSE(state.fitOnFirstDraw());
    EXPECT_EQ(state.camera().distance(), 400);
    EXPECT_FALSE(state.camera().dirty());
    EXPECT_EQ(state.camera().viewportWidth(), 640);
    // A second fit would bring back 400, so the 1000 shows whether one took place.
    state.camera().setDistance(1000);
    state.prepareFrame(640, 480, TBoundBox());  // no second fit
    EXPECT_EQ(state.camera().distance(), 1000);
    state.prepareFrame(800, 480, TBoundBox());  // a new size makes the matrices anew
    // At 800 x 480 the top is 0.6 of the right edge; matrices left from 640 x 480 would give 0.75.
    EXPECT_NEAR(state.camera().frustum().top, state.camera().frustum().right * 480 / 800, 1e-4);
}

namespace {

// A new view starts from the perspective angle the editing setting "leftViewAngleIsDef" chooses:
// the left one (preset 0 for the side plane) when set, the right one (preset 1) otherwise.
TEST(EditorViewState, NewViewsTakeTheStartingAngleOfTheSettings) {
    for (bool left : {true, false}) {
        TEditSettings settings;
        // Set before the state is built, since the angle is checked straight after construction.
        settings.leftViewAngleIsDef = left;
        FakeView owner;
        TEditorViewState state(&owner, &settings);
        EXPECT_TRUE(zarvo_test::matrixNear(state.camera().orthoOrientation(TEditPlane::yz), preset(left ? 0 : 1)))
            << "left " << left;
    }
}

}  // namespace

// New views take the automatic editing plane and part snapping from the environment's defaults.
TEST(EditorViewState, NewViewsTakeTheEnvironmentsPlaneAndSnappingDefaults) {
    TAppEnv* previous = appEnv();
    TAppEnv env(TString("/opt/zarvo/bin/"));
    setAppEnv(&env);
    // All four mixes, so that neither default can pass by following the other.
    const struct {
        bool autoGrid, partSnap;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        env.options().defEditAutoGrid = c.autoGrid;
        env.options().defEditPartSnap = c.partSnap;
        FakeView view;
        TEditorViewState state(&view);
        EXPECT_EQ(state.camera().autoEditPlane(), c.autoGrid);
        EXPECT_EQ(state.partSnapping(), c.partSnap);
        EXPECT_TRUE(view.posts.empty());
    }
    // Put back before env is destroyed at the end of the scope, or the global pointer would
    // dangle. The loop uses EXPECT, not ASSERT, so a failed check does not return before this
    // line.
    setAppEnv(previous);
}
