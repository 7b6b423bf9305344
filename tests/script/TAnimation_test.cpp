// Animations, the animation manager's playback, and the animation, camera, view and light
// classes of the scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/TActionRegistry.h"
#include "app/TAnimationTicker.h"
#include "app/THotKeyGroup.h"
#include "render/THotKeyCode.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/ScriptFixture.h"
#include "support/LogCapture.h"
#include "ldraw/model/TGeneratorBase.h"
#include "script/TAnimationManager.h"
#include "script/TMacroManager.h"

using namespace zarvo_test;

namespace {

// Never ticks by itself: the tests call tick or send the tick notification, so playback advances
// by exact steps. It only records what the manager asked of the timer.
class FakeClock : public TPlaybackClock {
public:
    void start(int periodMs) override { periods.push_back(periodMs); }
    void stop() override { ++stops; }
    void taken() override { ++taken_; }
    std::vector<int> periods;
    int stops = 0;
    int taken_ = 0;
};

// Listens to the animation kinds 119 to 128 and keeps them in order of arrival. Tests that count a
// kind clear the list first when earlier steps have already sent some.
struct AniKinds : TNotifyClient {
    AniKinds() {
        for (int kind = 119; kind <= 128; ++kind)
            subscribe(TNotifyKind(kind));
    }
    void onNotify(TAppNotification* msg) override { kinds.push_back(msg->kind()); }
    int count(int kind) const {
        int n = 0;
        for (int k : kinds)
            n += k == kind;
        return n;
    }
    std::vector<int> kinds;
};

// One part in its own colour at the origin, without rotation. The tests reach it as lineAt(2) and
// the scripts as getRef(1), so a line added above it would break both.
const char* const model =
    "0 FILE main.ldr\n"
    "0 main\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "0 NOFILE\n";

// A script with an animation "demo" whose events count their runs in S, E and F and keep the
// last frame number seen in N.
const char* const demoScript =
    "S, E, F, N = 0, 0, 0, -1\n"
    "function start() S = S + 1 end\n"
    "function finish() E = E + 1 end\n"
    "function frame() F = F + 1 N = zrv.animation():getFrameNr() end\n"
    "ani = zrv.animation('demo')\n"
    "ani:setEvent('start') ani:setEvent('end', 'finish') ani:setEvent('frame')\n";

// The library's side of preparation: a part waiting for it is prepared by the next wait, or
// (never) stays waiting. With late, a preparation run during a wait is taken in by the next
// one, as the library's wait does.
struct PrepSource : TEditDocSource {
    TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
    TLDSubFile* openDocument(const TString&) override { return nullptr; }
    void waitPrepIdle() override {
        ++waits;
        // What ran during the previous wait is taken in before new work starts, so a late part
        // becomes ready one wait later and not in the same one.
        for (TLDSubFile* s : ran)
            s->setPrepResult(true);
        ran.clear();
        // With never set, startPrep is not even called, so the part keeps its state. Parts for
        // which startPrep answers false are passed over.
        for (TLDSubFile* s : waiting)
            if (!never && s->startPrep()) {
                if (late)
                    ran.push_back(s);
                else
                    s->setPrepResult(true);
            }
    }
    // Plain pointers to subfiles their files own; a test fills waiting itself.
    std::vector<TLDSubFile*> waiting, ran;
    bool never = false;
    bool late = false;
    int waits = 0;
};

// ScriptFixture is the first base, so the hub and the script manager exist before any member here
// is built. The registry and the edit manager's source are likewise declared before the objects
// that receive their addresses.
struct AniTest : ScriptFixture, ::testing::Test {
    AniTest() {
        setAnimationCommands(animationSessionCommands());
        setEditManager(&edit);
        setOpenSessions(&edit);
        setGroupManager(&groups);
        auto fake = std::make_unique<FakeClock>();
        // The manager takes the clock over, so the plain pointer is fetched before the move and is
        // good only as long as animations lives.
        clock = fake.get();
        animations = std::make_unique<TAnimationManager>(&registry, std::move(fake));
        setAnimationManager(animations.get());
        file = docs.load("main.ldr", model);
        // The session is made current because the scripts' zrv.subfile() and the animation mode
        // work on the current session's model.
        session = edit.addSession(file->mainSubFile(), false);
        edit.setCurrentSession(session, false);
    }
    ~AniTest() override {
        // Playback stops first, while the script that holds the end event still exists. The
        // scripts then go before the animation manager their animations belong to.
        animations->setPlayMode(pmStop, false);
        manager->clear();
        setAnimationManager(nullptr);
        animations.reset();
        setGroupManager(nullptr);
        setAnimationCommands(TAnimationCommands());
    }
    // Extra code follows the demo script, so a function of the same name in it replaces the
    // earlier one. This works although the events are already set, because they find their
    // function by name when they run.
    TAnimation* demo(const std::string& extra = "") {
        env = load("a.lua", std::string(demoScript) + extra);
        // The script has declared the animation while loading, so this normally finds it. Making
        // it current lets the manager's play commands act on it.
        TAnimation* a = animations->findOrAddAnimation(TString("demo"), env, false);
        if (a)
            animations->setCurrentAnimation(a, false);
        return a;
    }
    std::string lua(const std::string& code) { return eval(env, code); }
    // An error text or nil makes stoi throw, which fails the test instead of comparing a wrong
    // number.
    int num(const char* global) { return std::stoi(lua(std::string("return ") + global)); }

    DocFixture docs;
    PrepSource prep;
    TEditManager edit{&prep};
    TGroupManager groups;
    TLDFile* file = nullptr;
    TEditManagerSession* session = nullptr;
    FakeClock* clock = nullptr;
    TActionRegistry registry;
    std::unique_ptr<TAnimationManager> animations;
    TLuaEnv* env = nullptr;
    AniKinds kinds;
};

// ---------------------------------------------------------------- the animation

TEST_F(AniTest, ANewAnimationHasTheDefaultRateAndFiveSeconds) {
    TAnimation* a = demo();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fps(), 25);
    // 25 frames a second over 5 seconds.
    EXPECT_EQ(a->totalFrames(), 125);
    EXPECT_EQ(a->getLengthStr().toUtf8(), "0m05s");
    EXPECT_EQ(a->getPositionStr().toUtf8(), "0:00.00");
    EXPECT_FALSE(a->active());
    TString error;
    // A refused length must leave the old one in place, as the check of length below shows.
    EXPECT_FALSE(a->setLength(0, &error)) << "frame times divide by the length";
    EXPECT_EQ(error.toUtf8(), "Invalid parameter value.");
    EXPECT_EQ(a->length(), 5);
}

TEST_F(AniTest, ARateNobodySetFollowsTheDefaultUntilPlaybackStarts) {
    TAnimation* a = demo();
    // The length in seconds stays, so the frame count follows the rate: 5 * 40 = 200.
    animations->setDefFPS(40);
    EXPECT_EQ(a->getFPS(), 40);
    EXPECT_EQ(a->totalFrames(), 200);
    animations->setPlayMode(pmPause, false);
    ASSERT_TRUE(a->active());
    // A new default reaches a running or paused animation only after it stops; a change in between
    // would shift the frame held.
    animations->setDefFPS(10);
    EXPECT_EQ(a->getFPS(), 40) << "a paused animation keeps its rate";
    animations->setPlayMode(pmStop, false);
    EXPECT_EQ(a->getFPS(), 10);
    // The second argument is the source of the rate. With a source other than 0 the animation no
    // longer follows the default.
    a->setFPS(25, 1);
    animations->setDefFPS(60);
    EXPECT_EQ(a->getFPS(), 25) << "the script's rate";
}

TEST_F(AniTest, IntervalsAreClampedToTheAnimation) {
    TAnimation* a = demo();
    // The animation has frames 0 to 124. An end of -1 beside a real start means the last frame, an
    // interval wholly behind the end shrinks to 124, and -1 for both clears the interval.
    struct Case {
        int a, b, first, last;
    } cases[] = {{10, -1, 10, 124}, {200, 300, 124, 124}, {-5, 20, 0, 20}, {-1, -1, -1, -1}};
    for (const Case& c : cases) {
        a->setInterval(c.a, c.b);
        EXPECT_EQ(a->intervalFirst(), c.first) << c.a << "," << c.b;
        EXPECT_EQ(a->intervalLast(), c.last) << c.a << "," << c.b;
    }
    // The cases above have sent notifications of their own. Setting the same interval again
    // answers false and must send nothing.
    kinds.kinds.clear();
    EXPECT_TRUE(a->setInterval(5, 9));
    EXPECT_FALSE(a->setInterval(5, 9));
    EXPECT_EQ(kinds.count(nkAnimationInterval), 1);
}

TEST_F(AniTest, AnotherFrameRateRescalesTheIntervalAndClearsAOneFrameOne) {
    TAnimation* a = demo();
    // Frames 25 to 49 are the second from 1 to 2. At 30 fps the same second is frames 30 to 59.
    a->setInterval(25, 49);
    a->setFPS(30, 1);
    EXPECT_EQ(a->intervalFirst(), 30);
    EXPECT_EQ(a->intervalLast(), 59);
    // A single frame has no length to rescale, so a new rate drops the interval and both ends go
    // back to -1.
    a->setInterval(10, 10);
    a->setFPS(25, 1);
    EXPECT_EQ(a->intervalFirst(), -1);
    // Rates are cut to 100. A rate of 0 gives the animation back to the default, with source 0.
    a->setFPS(250, 1);
    EXPECT_EQ(a->fps(), 100);
    a->setFPS(0, 1);
    EXPECT_EQ(a->fps(), 25);
    EXPECT_EQ(a->fpsSource(), 0);
}

TEST_F(AniTest, SeekingToThePositionHeldRunsNoEvent) {
    TAnimation* a = demo();
    // Pausing a stopped animation starts it: one start event, then one frame event for frame 0.
    ASSERT_TRUE(animations->setPlayMode(pmPause, false));
    EXPECT_EQ(num("S"), 1);
    EXPECT_EQ(num("F"), 1) << "pausing from stopped shows the range start";
    EXPECT_EQ(a->frame(), 0);
    // Seeking answers whether the position changed, and the frame event depends on that. Without
    // it each repeated seek would run script code again.
    EXPECT_FALSE(a->seek(0, 0));
    EXPECT_EQ(num("F"), 1);
    EXPECT_TRUE(a->seek(50, 0));
    EXPECT_EQ(num("N"), 50);
    EXPECT_TRUE(a->seek(-10, 0));
    EXPECT_EQ(a->frame(), 0) << "clamped to the range";
    // An interval ahead of the position moves it there and runs the frame event.
    a->seek(50, 0);
    a->setInterval(60, 80);
    EXPECT_EQ(a->frame(), 60);
    EXPECT_EQ(num("N"), 60);
}

TEST_F(AniTest, PlaybackWrapsWhenLoopedAndOtherwiseStopsAfterTheLastFrame) {
    TAnimation* a = demo();
    a->setInterval(10, 12);
    for (bool looped : {true, false}) {
        a->setLooped(looped);
        animations->setPlayMode(pmNormal, false);
        std::vector<int> frames;
        // A looped run does not end by itself, so the count ends it. The run without loop leaves
        // through active() after its fourth tick.
        for (int i = 0; i < 5 && a->active(); ++i) {
            a->tick();
            frames.push_back(a->frame());
        }
        if (looped) {
            // The first tick only positions on the interval's start, so 10 appears before any step
            // is made. After 12 the loop goes back to 10, not to 0.
            EXPECT_EQ(frames, (std::vector<int>{10, 11, 12, 10, 11}));
            EXPECT_TRUE(a->active());
        } else {
            EXPECT_EQ(frames, (std::vector<int>{10, 11, 12, -1})) << "the last frame shows, then playback stops";
            EXPECT_FALSE(a->active());
            EXPECT_EQ(animations->mode(), pmStop);
        }
        // Needed for the looped round only. In the other round playback has already stopped, and
        // this second stop must not run the end event again, so E ends at 2 for two runs.
        animations->setPlayMode(pmStop, false);
    }
    EXPECT_EQ(num("E"), 2);
}

TEST_F(AniTest, SlowMotionStepsFourSubFramesPerFrameAndShowsThem) {
    TAnimation* a = demo();
    // The first slow command gives two sub-frames, the second four.
    animations->setPlayMode(pmSlow, false);
    animations->setPlayMode(pmSlow, false);
    ASSERT_EQ(a->subFrameCount(), 4);
    a->tick();  // the first positioning
    for (int i = 0; i < 4; ++i)
        a->tick();
    EXPECT_EQ(a->frame(), 1);
    EXPECT_EQ(a->subFrame(), 0);
    a->tick();
    a->tick();
    // Five ticks after positioning reach frame 1, then sub-frame 2 after the sixth. The text shows
    // second 0, frame 01 and the sub-frame after the dash.
    EXPECT_EQ(a->getPositionStr().toUtf8(), "0:00.01-2");
    // Scripts count in sub-frames during slow motion: 1 * 4 + 2 = 6.
    EXPECT_EQ(lua("return N"), "6");
    animations->setPlayMode(pmStop, false);
    // At 100 fps, frame 105 is second 1 and frame 5, and the frame part is written with three
    // digits instead of two.
    a->setFPS(100, 2);
    animations->setPlayMode(pmPause, false);
    a->seek(105, 0);
    EXPECT_EQ(a->getPositionStr().toUtf8(), "0:01.005");
}

TEST_F(AniTest, AFailingStartEventLeavesTheAnimationStoppedWithoutCameras) {
    // The camera is added before the error, so the stop must also take back what the failed start
    // event had set up.
    TAnimation* a = demo("function start() ani:addCamera(zrv.camera()) error('no') end\n");
    // The command itself answers true even though the start event failed; only the state
    // afterwards tells that nothing plays.
    EXPECT_TRUE(animations->setPlayMode(pmNormal, false));
    EXPECT_FALSE(a->active());
    EXPECT_EQ(a->cameraCount(), 0);
    // Mode, speed and timer rate must agree. A timer left running would go on ticking for a
    // stopped animation.
    EXPECT_EQ(animations->mode(), pmStop);
    EXPECT_EQ(animations->speed(), 0);
    EXPECT_EQ(animations->timerRate(), 0);
}

TEST_F(AniTest, TheFrameRateQuestionsRefuseDuringPlaybackAndClampTheDefault) {
    TAnimation* a = demo();
    ui.inputAnswer = "40";
    EXPECT_TRUE(a->askFPS());
    EXPECT_EQ(a->fps(), 40);
    // Source 2 marks a rate the user gave, as against 1 for the script and 0 for the default.
    EXPECT_EQ(a->fpsSource(), 2);
    // The question offers the rate held before the answer.
    EXPECT_EQ(ui.asked.back(), "input|Input|new fps|25");
    // A paused animation counts as active, so the question is replaced by a message and the rate
    // stays.
    animations->setPlayMode(pmPause, false);
    EXPECT_FALSE(a->askFPS());
    EXPECT_EQ(ui.asked.back(), "message||You can not change the fps setting while the animation is active.");
    ui.inputAnswer = "250";
    // The default is cut to 100 as well. The animation keeps 40 because its rate has a source of
    // its own.
    EXPECT_TRUE(animations->askDefaultFPS());
    EXPECT_EQ(animations->defFPS(), 100);
    EXPECT_EQ(a->fps(), 40) << "animations keep their rate";
}

// ---------------------------------------------------------------- the manager

TEST_F(AniTest, SlowAndFastCommandsDoubleTheSpeedUpToALimit) {
    TAnimation* a = demo();
    std::vector<int> counts;
    for (int i = 0; i < 3; ++i) {
        animations->setPlayMode(pmSlow, false);
        counts.push_back(a->subFrameCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 8}));
    // With true as second argument the speed starts at the first slow step, -2, instead of
    // doubling what was reached before.
    animations->setPlayMode(pmSlow, true);
    EXPECT_EQ(animations->speed(), -2);
    EXPECT_EQ(a->subFrameCount(), 2);
    // Forty doublings would overflow an int, so the speed has to stop at its limit.
    for (int i = 0; i < 40; ++i)
        animations->setPlayMode(pmFast, false);
    EXPECT_EQ(animations->speed(), aniMaxSpeed);
    // Fast playback does not shorten the timer period: at 25 fps it stays 1000 / 25 = 40 ms,
    // whatever the speed.
    EXPECT_EQ(clock->periods.back(), 40);
}

TEST_F(AniTest, PauseStartsAStoppedAnimationAndResumesTheSavedMode) {
    TAnimation* a = demo();
    a->setInterval(20, 40);
    // Starting by way of pause goes to the interval's first frame, not to frame 0.
    animations->setPlayMode(pmPause, false);
    EXPECT_EQ(animations->mode(), pmPause);
    EXPECT_EQ(a->frame(), 20);
    EXPECT_EQ(num("S"), 1);
    // A second pause resumes the mode saved by the first. Here the run began paused, so nothing
    // was saved and it stays paused with the timer off.
    animations->setPlayMode(pmPause, false);
    EXPECT_EQ(animations->mode(), pmPause) << "no playing mode was saved";
    EXPECT_EQ(animations->timerRate(), 0);
    animations->setPlayMode(pmNormal, false);
    EXPECT_EQ(animations->speed(), 1);
    EXPECT_EQ(animations->timerRate(), 25);
    // From speed 1, two fast commands give 2 and then 4. Pausing must keep this speed, not just
    // the mode, for the resume below.
    animations->setPlayMode(pmFast, false);
    animations->setPlayMode(pmFast, false);
    animations->setPlayMode(pmPause, false);
    EXPECT_EQ(animations->timerRate(), 0);
    animations->setPlayMode(pmPause, false);
    EXPECT_EQ(animations->mode(), pmFast);
    EXPECT_EQ(animations->speed(), 4);
    EXPECT_EQ(num("S"), 1) << "one start for the whole run";
}

TEST_F(AniTest, TheEighteenActionsCarryTheirIdsKeysAndEnabledStates) {
    THotKeyGroup* group = animations->actions();
    ASSERT_EQ(group->count(), 18);
    EXPECT_EQ(group->getKind(), 16);
    // A sample of the eighteen, with at least one key or category that differs per row. An empty
    // key means the action has no default hot key.
    struct Row {
        int id;
        const char* name;
        const char* key;
        const char* category;
    } rows[] = {{70000, "aniMan_seekFrameInc", "RIGHT", "Seek"}, {70007, "aniMan_play", "P", "Play"},
                {70012, "aniMan_pause", "CTRL+S", "Pause"},     {70013, "aniMan_stop", "S", "Stop"},
                {70017, "aniMan_intSetClr", "", "Interval"}};
    for (const Row& r : rows) {
        TAction* a = group->findById(r.id);
        ASSERT_NE(a, nullptr) << r.name;
        TString name, category, caption;
        a->getName(name);
        a->getCategory(category);
        a->getCaption(caption);
        EXPECT_EQ(name.toUtf8(), r.name);
        EXPECT_EQ(hotKeyToText(a->getDefaultHotKey(), false, false).toUtf8(), r.key) << r.name;
        EXPECT_EQ(category.toUtf8(), r.category);
        EXPECT_EQ(caption.toUtf8(), "?");
    }
    // Asked before demo(), while no animation exists. The play command is enabled even then, the
    // loop command is not.
    EXPECT_FALSE(group->findById(70014)->isEnabled()) << "the loop command needs a current animation";
    EXPECT_TRUE(group->findById(70007)->isEnabled());
    demo();
    // Runs the command through the action, as a menu or hot key would, and so checks that the id
    // is wired to the loop switch.
    EXPECT_TRUE(group->findById(70014)->execute(0));
    EXPECT_TRUE(animations->getCurrentAnimation()->looped());
}

TEST_F(AniTest, SeekCommandsMoveOnlyAnActiveAnimation) {
    TAnimation* a = demo();
    // A stopped animation refuses to move and runs no frame event.
    EXPECT_FALSE(animations->seekRelative(1, false, true));
    EXPECT_EQ(num("F"), 0);
    animations->setPlayMode(pmPause, false);
    // With true as second argument the step is in seconds, so one step at 25 fps lands on frame
    // 25. With false the step is in frames.
    EXPECT_TRUE(animations->seekRelative(1, true, true));
    EXPECT_EQ(a->frame(), 25);
    // Frame 25 lies inside the new interval, so the position stays where it is until the end
    // command moves it.
    a->setInterval(10, 30);
    TAction* end = animations->actions()->findById(70005);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->execute(0));
    EXPECT_EQ(a->frame(), 30) << "the end of the interval";
}

TEST_F(AniTest, FiveSlowFramesInARowStopPlaybackFourDoNot) {
    demo();
    animations->setPlayMode(pmNormal, false);
    animations->checkPlaybackSpeedAt(0);
    // At 25 fps a frame has 40 ms. Four frames of 50 ms are followed by one of 20 ms, which breaks
    // the row, and then four more slow ones begin a new row.
    for (double ms : {50.0, 50.0, 50.0, 50.0, 20.0, 50.0, 50.0, 50.0, 50.0})
        animations->checkPlaybackSpeedAt(ms);
    EXPECT_EQ(animations->mode(), pmNormal) << "a fast frame in every five";
    // The fifth slow frame in a row. The average told is that of the last five: (4 * 50 + 70) / 5
    // = 54 ms.
    animations->checkPlaybackSpeedAt(70);
    EXPECT_EQ(animations->mode(), pmStop);
    EXPECT_NE(consoleText().find("Playback is too slow for 25 fps at an avg frame time of 54.00ms."), std::string::npos)
        << consoleText();
}

// A frame costs the time from its tick to its picture: ticks 60 ms apart at 25 fps whose
// pictures come at once never stop playback, and pictures drawn without a tick (the pointer, a
// panel) are not frames at all.
TEST_F(AniTest, AFrameIsMeasuredFromItsTickToItsPicture) {
    demo();
    animations->setPlayMode(pmNormal, false);
    for (int i = 0; i < 8; ++i) {
        // Sent as a notification and not by tick(), because the manager notes the time when the
        // tick arrives.
        TAppNotification tick(nkAnimationTick);
        animations->onNotify(&tick);
        // The first picture after the tick closes the measurement. The three that follow belong to
        // no tick and must not be counted.
        animations->checkPlaybackSpeed();
        for (int k = 0; k < 3; ++k)
            animations->checkPlaybackSpeed();  // other pictures before the next tick
        // Longer than the 40 ms of a frame on purpose: were the time taken from picture to
        // picture, eight such rounds would be enough to stop playback.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the wait for the next tick
    }
    EXPECT_EQ(animations->mode(), pmNormal) << consoleText();
    EXPECT_EQ(consoleText().find("Playback is too slow"), std::string::npos);
}

TEST_F(AniTest, AReloadKeepsIntervalLoopAndTheCurrentAnimation) {
    TAnimation* a = demo();
    a->setFPS(30, 2);
    a->setInterval(5, 50);
    a->setLooped(true);
    // The script is run again and declares its animation anew, so the old pointer is not used from
    // here on and the current animation is asked for.
    ASSERT_TRUE(manager->reloadEnv(env));
    TAnimation* b = animations->getCurrentAnimation();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name().toUtf8(), "demo");
    EXPECT_EQ(b->fps(), 30);
    EXPECT_EQ(b->intervalFirst(), 5);
    EXPECT_EQ(b->intervalLast(), 50);
    EXPECT_TRUE(b->looped());
}

// The current animation asked for before a script declared one (the program's menus and
// timeline ask at start-up): the first declared becomes current, a later one does not take over.
TEST_F(AniTest, TheFirstAnimationDeclaredAfterAnEmptyAnswerBecomesCurrent) {
    // Asking first is the point of this test: the empty answer must not settle that there is no
    // current animation.
    EXPECT_EQ(animations->getCurrentAnimation(), nullptr);
    // Loaded directly and not by demo(), which would set the current animation itself and hide the
    // result.
    env = load("a.lua", demoScript);
    TAnimation* a = animations->findOrAddAnimation(TString("demo"), env, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(animations->getCurrentAnimation(), a);
    TLuaEnv* other = load("b.lua", "zrv.animation('other')\n");
    ASSERT_NE(animations->findOrAddAnimation(TString("other"), other, false), nullptr);
    EXPECT_EQ(animations->getCurrentAnimation(), a);
}

TEST_F(AniTest, AReloadWithoutTheAnimationLeavesAnimationMode) {
    demo();
    session->toggleAnimationMode(false);
    ASSERT_EQ(session->intMode(), imAnimation);
    // Overwrites the file load() wrote, since a reload reads it from disk again. The new text
    // declares no animation.
    writeBytes(dir.file("s/a.lua"), "x = 1\n");
    ASSERT_TRUE(manager->reloadEnv(env));
    EXPECT_EQ(animations->getCurrentAnimation(), nullptr);
    // Without a current animation there is nothing to play, so the session may not stay in
    // animation mode.
    EXPECT_NE(session->intMode(), imAnimation);
}

TEST_F(AniTest, ASessionSwitchStopsPlaybackAndRunsTheEndEvent) {
    TAnimation* a = demo();
    animations->setPlayMode(pmNormal, false);
    // One tick puts the animation on a frame, so the switch meets a run that is really under way.
    a->tick();
    ASSERT_TRUE(a->active());
    TLDFile* other = docs.load("other.ldr", "0 other\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    // Making another session current is what ends the run. The clock must be stopped exactly once
    // for it.
    edit.setCurrentSession(edit.addSession(other->mainSubFile(), false), false);
    EXPECT_FALSE(a->active());
    EXPECT_EQ(animations->mode(), pmStop);
    EXPECT_EQ(num("E"), 1);
    EXPECT_EQ(clock->stops, 1);
}

TEST_F(AniTest, ScriptChangesInEventsLeaveTheModelAndHistoryUntouched) {
    TAnimation* a = demo("function frame() F = F + 1 local s = zrv.subfile() "
                         "for i = 1, s:getRefCount() do local m = zrv.matrix() m:setPos(zrv.vector(0, F * 8, 0)) s:getRef(i):setPosOri(m) end end\n");
    session->toggleAnimationMode(false);
    // The line as it would be written to the file, which is the model's own placement and not the
    // one an event shows.
    auto text = [this] {
        TString out;
        file->mainSubFile()->lineAt(2)->getFileText(out);
        return out.toUtf8();
    };
    const std::string before = text();
    const int undo = session->historyCount();
    animations->setPlayMode(pmPause, false);
    a->seek(3, 0);
    // One frame event from the pause and one from the seek.
    EXPECT_EQ(lua("return F"), "2");
    // Compared while still paused: the placement set by the script is only shown, and the model's
    // text does not change even before the stop.
    EXPECT_EQ(text(), before);
    animations->setPlayMode(pmStop, false);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(session->historyCount(), undo);
}

// The frame event lifts the group 8 LDU from where it last put it; each playback starts from
// the group's own placement, and the model stays as it was.
TEST_F(AniTest, AGroupPlacedInEventsAnswersItsLastPlacementAndEachPlaybackStartsFromItsOwn) {
    TLDLineBase* brick = file->mainSubFile()->lineAt(2);
    // The group is made from the selection, so the brick must be selected first.
    session->selection()->addLine(brick, true, true);
    ASSERT_NE(groups.groupSelection(session, TString("G")), nullptr);
    TAnimation* a = demo("function frame() local g = zrv.group('G') g:setPos(g:getPos():getAdd(zrv.vector(0, -8, 0))) "
                         "Y = g:getPos():getY() end\n");
    session->toggleAnimationMode(false);
    TString before;
    brick->getFileText(before);
    // The second round proves that nothing accumulates. If playback went on from the last
    // placement, Y would be -32 instead of -16.
    for (int round = 0; round < 2; ++round) {
        animations->setPlayMode(pmPause, false);
        a->seek(3, 0);
        EXPECT_EQ(lua("return Y"), "-16.0") << round;
        // The matrix answers the placement shown, while the file text still has the model's own.
        EXPECT_DOUBLE_EQ(brick->getMatrix()->pos().y, -16.0);
        TString text;
        brick->getFileText(text);
        EXPECT_EQ(text.toUtf8(), before.toUtf8());
        animations->setPlayMode(pmStop, false);
        // After the stop the group answers its own placement again, also to a script outside an
        // event.
        EXPECT_EQ(lua("return zrv.group('G'):getPos():getY()"), "0.0");
    }
}

// The frame event moves the brick up 8 LDU a frame; what a paused animation shows becomes one
// undoable entry, and only then.
TEST_F(AniTest, ApplyingTheResultsKeepsThePausedPlacementsAsOneUndoableEntry) {
    const char* const moving = "function frame() F = F + 1 local s = zrv.subfile() "
                               "local m = zrv.matrix() m:setPos(zrv.vector(0, F * 8, 0)) s:getRef(1):setPosOri(m) end\n";
    demo(moving);
    TLDLineBase* brick = file->mainSubFile()->lineAt(2);
    auto text = [brick] {
        TString out;
        brick->getFileText(out);
        return out.toUtf8();
    };
    const std::string before = text();
    const int undo = session->historyCount();
    // Three conditions are checked in turn: animation mode, not playing, and something changed.
    // Only the last refusal leaves a message.
    EXPECT_FALSE(session->applyAnimationResults()) << "not in animation mode";
    session->toggleAnimationMode(false);
    animations->setPlayMode(pmNormal, false);
    // Runs the frame event once, so the brick is shown at y = 8.
    animations->getCurrentAnimation()->tick();
    EXPECT_FALSE(session->applyAnimationResults()) << "playing";
    EXPECT_TRUE(session->lastMessage().isEmpty());
    animations->setPlayMode(pmPause, false);
    // Pausing a playing animation runs no frame event; the seek then runs the second one, which
    // puts the brick at y = 2 * 8 = 16.
    animations->seekRelative(2, false, true);
    ASSERT_EQ(num("F"), 2);
    EXPECT_EQ(text(), before);
    ASSERT_TRUE(session->applyAnimationResults());
    EXPECT_NE(session->intMode(), imAnimation);
    EXPECT_EQ(animations->mode(), pmStop);
    EXPECT_EQ(num("E"), 1);
    EXPECT_EQ(session->historyCount(), undo + 1);
    // The result is the placement of the paused frame, not the sum of the steps 8 and 16.
    EXPECT_EQ(text(), "1 4 0 16 0 1 0 0 0 1 0 0 0 1 3001.dat");
    // One undo must take back everything the animation changed, since it is a single entry.
    session->undo();
    EXPECT_EQ(text(), before);

    // Paused without a move: told so, nothing recorded.
    TAnimation* still = demo();
    ASSERT_NE(still, nullptr);
    session->toggleAnimationMode(false);
    animations->setPlayMode(pmPause, false);
    EXPECT_FALSE(session->applyAnimationResults());
    EXPECT_EQ(session->lastMessage().toUtf8(), "There are no changes made in script, nothing to do.");
    // Having nothing to apply is no reason to leave animation mode, so the user can go on from the
    // paused frame.
    EXPECT_EQ(session->intMode(), imAnimation);
    // Leaving animation mode stops playback and runs the end event.
    session->toggleAnimationMode(true);
    EXPECT_EQ(animations->mode(), pmStop);
    EXPECT_FALSE(still->active());
}

TEST_F(AniTest, TheSessionsFrameRateCommandAsksForTheCurrentAnimation) {
    TAnimation* a = demo();
    ui.inputAnswer = "30";
    EXPECT_TRUE(session->askAnimationFps());
    EXPECT_EQ(a->fps(), 30);
    EXPECT_EQ(a->fpsSource(), 2);
    // Without a current animation there is nobody to set the rate for, so the command fails and
    // the prepared answer of 40 goes unused.
    animations->setCurrentAnimation(nullptr, false);
    ui.inputAnswer = "40";
    EXPECT_FALSE(session->askAnimationFps());
    EXPECT_EQ(a->fps(), 30);
}

// A generated part whose metas the frame event moves: regenerated once after the event and
// waited for; a part that never gets prepared ends the wait with a warning.
struct FlagGenerator : TGeneratorBase {
    using TGeneratorBase::TGeneratorBase;
    // Every call is counted, but only the first one after a regeneration joins the pending list.
    // The flag keeps the generator from standing there more than once.
    void markDirty(TPendingGenerators& pending) override {
        ++marks;
        if (flag)
            return;
        flag = true;
        pending.addPendingGenerator(this);
    }
    void regenerateIfFlagged() override {
        // Cleared here so that the next frame event can put the generator on the list again.
        flag = false;
        ++regens;
        owner->resetRenderState();  // to be prepared again
    }
    bool flagged() const override { return flag; }
    bool flag = false;
    int marks = 0, regens = 0;
};

// The main subfile generated by a FlagGenerator that every frame event moves three times.
FlagGenerator* movedGeneratedPart(AniTest& t) {
    // The subfile takes the generator over; the pointer returned is for reading the counts and is
    // valid until the test calls setGenerator(nullptr).
    TLDSubFile* main = t.file->mainSubFile();
    auto owned = std::make_unique<FlagGenerator>(main);
    FlagGenerator* gen = owned.get();
    main->setGenerator(std::move(owned));
    t.demo("function frame() F = F + 1 local s = zrv.subfile() for k = 1, 3 do "
           "local m = zrv.matrix() m:setPos(zrv.vector(k, F, 0)) s:getRef(1):setPosOri(m) end end\n");
    t.session->toggleAnimationMode(false);
    // Puts the part where the source's wait will find it and prepare it.
    t.prep.waiting = {main};
    return gen;
}

TEST_F(AniTest, GeneratedPartsAnEventMovesAreRegeneratedAndWaitedForOnce) {
    TLDSubFile* main = file->mainSubFile();
    FlagGenerator* gen = movedGeneratedPart(*this);
    // The pause runs one frame event with three moves: three marks, but one regeneration and one
    // wait, and the part is past preparation when the call returns.
    ASSERT_TRUE(animations->setPlayMode(pmPause, false));
    EXPECT_EQ(gen->marks, 3);
    EXPECT_EQ(gen->regens, 1);
    EXPECT_EQ(prep.waits, 1);
    EXPECT_EQ(animations->getCurrentAnimation()->pendingGeneratorCount(), 0);
    EXPECT_GT(main->loadState(), lsInPrep);

    zarvo_test::LogCapture log;
    // From here the part stays unprepared however often it is waited for, so the manager has to
    // give up after a limited number of waits and log it.
    prep.never = true;
    const int waits = prep.waits;
    animations->seekRelative(1, false, true);
    EXPECT_EQ(gen->regens, 2);
    ASSERT_LE(main->loadState(), lsInPrep);
    EXPECT_LE(prep.waits - waits, 2) << "no endless wait";
    EXPECT_TRUE(log.contains("was not prepared after the event")) << log.dump();
    animations->setPlayMode(pmStop, false);
    main->setGenerator(nullptr);
}

// The wait takes in what ended before it: a preparation run during one wait counts once the
// next has taken it in, with no warning.
TEST_F(AniTest, APreparationEndedDuringTheWaitIsTakenInByTheNextRound) {
    TLDSubFile* main = file->mainSubFile();
    movedGeneratedPart(*this);
    prep.late = true;
    zarvo_test::LogCapture log;
    ASSERT_TRUE(animations->setPlayMode(pmPause, false));
    // The first wait runs the preparation, the second takes its result in.
    EXPECT_EQ(prep.waits, 2);
    EXPECT_EQ(main->loadState(), lsReady);
    EXPECT_FALSE(log.contains("was not prepared after the event")) << log.dump();
    animations->setPlayMode(pmStop, false);
    main->setGenerator(nullptr);
}

TEST(AnimationClockThread, NoTickArrivesAfterStopAt100Fps) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    // Atomic because the ticks are counted on the ticker's thread while the test reads the number.
    std::atomic<int> ticks{0};
    {
        TAnimationTicker ticker([&] { ++ticks; });
        ticker.start(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ticker.stop();
        // Read after stop() has returned. The 40 ms that follow would hold about four more ticks
        // if the thread were still running.
        const int atStop = ticks.load();
        EXPECT_GT(atStop, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_EQ(ticks.load(), atStop);
    }
    // The program's ticks wait until the previous one was taken.
    {
        hub.openCrossThread([] {});
        // Without a callback the ticker posts its ticks to the hub, which therefore has to be open
        // for other threads first.
        TAnimationTicker ticker;
        ticker.start(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ticker.stop();
        // About ten periods have passed, but only one tick waits in the queue. Without this hold a
        // slow main thread would find a growing pile of ticks.
        EXPECT_EQ(hub.drainCrossThread(), 1);
        // Reports the tick as taken, which allows the next one to be posted. Draining the hub
        // alone does not do this here.
        ticker.tickTaken();
        ticker.start(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ticker.stop();
        EXPECT_EQ(hub.drainCrossThread(), 1);
        // Closed after the ticker has stopped, so no tick can still be on its way to the hub.
        hub.closeCrossThread();
    }
    setNotifyHub(nullptr);
}

// ---------------------------------------------------------------- the script classes

TEST_F(AniTest, AnimationsAreDeclaredByCaseSensitiveName) {
    demo();
    // A name that differs only in case declares a second animation, so two are listed afterwards.
    EXPECT_EQ(lua("local n = #zrv.animation('demo'):getName() zrv.animation('Demo') return n"), "4");
    TStringList names;
    animations->listAnimationsOf(env, names);
    EXPECT_EQ(names.count(), 2);
    // Two links to one animation count as the same. Without a name the running animation is asked
    // for, and as none runs the object has no link.
    EXPECT_EQ(lua("return zrv.animation('demo'):hasSameLink(ani), zrv.animation():isLinked()"), "true false");
    EXPECT_EQ(lua("ani:setEvent('tick')"), "error: test:1: Unknown event.");
    EXPECT_EQ(lua("return ani:getFrameNr()"), "error: test:1: Active animation needed.");
    EXPECT_EQ(lua("ani:setEvent('frame', '') return ani:getCameraCount()"), "0");
    EXPECT_EQ(lua("ani:setLength(0)"), "error: test:1: Invalid parameter value.");
}

// The example script of the README: its text between "```lua" and the next "```".
std::string readmeExample() {
    std::ifstream in(std::string(ZARVO_SOURCE_RESOURCES) + "/../README.md", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const size_t start = text.find("```lua\n");
    // A missing or changed README gives an empty text, which the caller rejects before loading it
    // as a script.
    if (start == std::string::npos)
        return std::string();
    const size_t body = start + 7;
    // If the closing fence is missing, the length is still huge and substr takes everything to the
    // end of the text.
    return text.substr(body, text.find("```", body) - body);
}

TEST_F(AniTest, TheReadmesExampleLiftsTheSelectionAndAnimatesTheFirstPart) {
    TMacroManager macros;
    setMacroManager(&macros);
    const std::string example = readmeExample();
    ASSERT_FALSE(example.empty());
    env = load("example.lua", example);
    ASSERT_TRUE(env->isOpen()) << consoleText();
    TLDLineBase* brick = file->mainSubFile()->lineAt(2);
    // The macro is looked up for this script's environment; the check below catches a negative
    // answer before it is used as an index.
    const int lift = macros.indexOf(TString("Lift selection"), env);
    ASSERT_GE(lift, 0);
    EXPECT_EQ(macros.at(lift)->hint().toUtf8(), "Moves the selected parts up one brick.");
    // Nothing selected: it says so; selected: one brick up, one undo step.
    ASSERT_TRUE(macros.at(lift)->run());
    EXPECT_THAT(consoleText(), ::testing::HasSubstr("Select a part first."));
    session->selection()->addLine(brick, true, true);
    const int entries = session->historyCount();
    ASSERT_TRUE(macros.at(lift)->run());
    // A brick is 24 LDU high and up is negative Y.
    EXPECT_DOUBLE_EQ(brick->getMatrix()->pos().y, -24.0);
    EXPECT_EQ(session->historyCount(), entries + 1);
    ASSERT_TRUE(session->undo());
    // One second in, the first part is 10 LDU up and turned a quarter about Y; stopped, back.
    TAnimation* a = animations->findOrAddAnimation(TString("Rise and turn"), env, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length(), 2);
    animations->setCurrentAnimation(a, false);
    session->toggleAnimationMode(false);
    animations->setPlayMode(pmPause, false);
    // The frame number equal to the rate is exactly one second in, the middle of the two-second
    // animation.
    a->seek(a->fps(), 0);
    // Copied, because the brick's matrix goes back to its own placement when playback stops.
    const TMatrix shown = *brick->getMatrix();
    EXPECT_NEAR(shown.pos().y, -10.0, 1e-9);
    // A quarter turn about Y puts 1 or -1 here, depending on the direction, which the absolute
    // value leaves open. The Y axis itself stays at 1.
    EXPECT_NEAR(std::abs(shown.m[0][2]), 1.0, 1e-9);
    EXPECT_NEAR(shown.m[1][1], 1.0, 1e-9);
    animations->setPlayMode(pmStop, false);
    EXPECT_TRUE(brick->getMatrix()->isIdentity(false));
    // The scripts go while the macro manager is still set, and the pointer is cleared before the
    // local object ends.
    manager->clear();
    setMacroManager(nullptr);
}

TEST_F(AniTest, EventsReadThePositionAndDeclareCameras) {
    // Events cannot assert, so they leave their answers in globals that are read afterwards. The
    // refusals are caught with pcall and lose their "file:line:" prefix, which would depend on the
    // script's path.
    TAnimation* a = demo(
        "function start() S = S + 1 C = ani:addCamera(zrv.camera()) O = ani:getOutputCamera() "
        "R = {pcall(function() ani:getCamera(0) end)} R[2] = R[2]:gsub('^.-:%d+: ', '') end\n"
        "function frame() F = F + 1 T = ani:getFrameTime() "
        "P = {pcall(function() ani:setFPS(30) end)} Q = {pcall(function() ani:addCamera(zrv.camera()) end)} "
        "P[2] = P[2]:gsub('^.-:%d+: ', '') Q[2] = Q[2]:gsub('^.-:%d+: ', '') end\n");
    animations->setPlayMode(pmSlow, false);
    animations->setPlayMode(pmSlow, false);
    a->tick();
    // Scripts count cameras from 1, so index 0 is out of bound.
    EXPECT_EQ(lua("return C:getIndex(), C:isLinked(), O:hasSameLink(C), R[2]"),
              "1 true true Index out of bound.");
    // The program counts the same cameras from 0.
    EXPECT_EQ(a->outputCamera(), 0);
    // Sub-frame 2 of 4 adds half a frame: 50.5 / 25 = 2.02 seconds.
    a->seek(50, 2);
    EXPECT_EQ(lua("return T"), "2.02");
    EXPECT_EQ(lua("return P[2]"), "Not allowed while an animation is active.");
    EXPECT_EQ(lua("return Q[2]"), "Function can only be used inside a start event.");
    animations->setPlayMode(pmStop, false);
    // Cameras belong to one run and are dropped at its end. The script may still hold the object,
    // which must not reach into the freed record.
    EXPECT_EQ(a->cameraCount(), 0);
    EXPECT_EQ(lua("return C:isLinked(), C:getIndex(), C:getMode()"), "false 0 3")
        << "a freed record leaves the object standalone";
}

TEST_F(AniTest, CamerasFollowTheirModes) {
    demo();
    // Each row is a piece of code of its own with locals, so no camera carries over to the next.
    // The rows show that mode 0 refuses roll, tilt and eye but takes a point to look at and an
    // orientation, and that a refused action raises an error instead of being ignored.
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        {"local c = zrv.camera() return c:getMode(), c:getDistance(), c:getIndex()", "3 250.0 0"},
        {"local c = zrv.camera(0) return c:getRoll()", "error: test:1: Action not supported in current camera mode."},
        {"local c = zrv.camera(0) c:setTilt(3)", "error: test:1: Action not supported in current camera mode."},
        {"local c = zrv.camera(0) c:setEye(zrv.vector(1, 2, 3))",
         "error: test:1: Action not supported in current camera mode."},
        {"local c = zrv.camera(0) c:setLookAt(zrv.vector(1, 2, 3)) c:setOri(zrv.matrix()) return c:isAdvanced()",
         "true"},
        {"local c = zrv.camera(1) c:setMode(2)", "error: test:1: Action not supported in current camera mode."},
        {"local c = zrv.camera(2, zrv.vector(0, 0, -100), zrv.vector()) c:setMode(0) return c:getMode()", "0"},
        // A camera set up again from two points: its distance follows them.
        {"local c = zrv.camera() c:setTwoPoint(zrv.vector(0, 0, -100), zrv.vector()) "
         "return c:isTwoPoint(), c:getDistance()",
         "true 100.0"},
        {"zrv.camera(1, zrv.vector(), 1, 2, 3, 4, 5)", "error: test:1: Invalid number of parameters."},
        {"zrv.camera(4)", "error: test:1: Invalid parameter value."},
        {"return zrv.camera(2, zrv.vector(1, 2, 3.25), zrv.vector()):__tostring():match('eye: [^;]*')",
         "eye: 1.00, 2.00, 3.250"},
        {"return zrv.camera():apply(2)", "false"},
        {"return zrv.view.getCount():getIndex(), zrv.view(5):isLinked()", "0 false"},
        {"zrv.view.getCurrent(1)", "error: test:1: Invalid number of parameters."},
        {"zrv.view():getCamera()", "error: test:1: Active view link needed."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua(c.code), c.result) << c.code;
}

TEST_F(AniTest, LightsClampTheirAnglesAndAimAlongTheMatrix) {
    demo();
    // A radius of 0 is raised to 1 and a falloff of 120 is cut to 89, yet a radius of 120 stands
    // for a spot of kind 1. A matrix aims along its Y axis: placed at y = -100, the light points
    // at -99, one unit further. The text names pointAt only for a light that has been aimed.
    struct Case {
        const char* code;
        const char* result;
    } cases[] = {
        {"local l = zrv.light() return l:getKind(), l:getRadius(), l:getFalloff(), l:getEnabled(), "
         "l:getCastShadows(), l:getColor()",
         "0 30.0 45.0 true true 1 1 1"},
        {"local l = zrv.light() l:setRadius(0) l:setFalloff(120) local a, b = l:getRadius(), l:getFalloff() "
         "l:setFalloff(45.5) l:setRadius(89.5) return a, b, l:getFalloff(), l:getRadius()",
         "1.0 89.0 45.5 89.5"},
        {"local l = zrv.light() l:setSpot(zrv.vector(), zrv.vector(0, 1, 0), 120) return l:getRadius(), l:getKind()",
         "120.0 1"},
        {"zrv.light():setKind(3)", "error: test:1: Invalid parameter value."},
        {"local l = zrv.light() l:setRadius(10) l:setKind(1) return l:getKind(), l:getRadius()", "1 10.0"},
        {"local l = zrv.light() local m = zrv.matrix() m:setPos(zrv.vector(0, -100, 0)) l:setSpot(m) return l:getPos(), l:getPointAt()",
         "0 -100 0 0 -99 0"},
        {"local l = zrv.light() local m = zrv.matrix() m:setPos(zrv.vector(0, -100, 0)) l:setSpot(m) "
         "return tostring(l):match('pointAt: [^;]*')",
         "pointAt: 0.00, -99.00, 0.00"},
        {"local l = zrv.light() l:setColor(0.5) return l:getColor(), tostring(l):find('pointAt') == nil",
         "0.5 0.5 0.5 true"},
        {"zrv.light(0, zrv.vector(), zrv.vector(), zrv.vector())", "error: test:1: Invalid number of parameters."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua(c.code), c.result) << c.code;
}

}  // namespace

// ---------------------------------------------------------------- exports

#include <filesystem>
#include <fstream>

#include "edit/ScriptedStructureDialogs.h"
#include "export/TImageExportOptions.h"
#include "export/TViewImageExport.h"
#include "view/TEditorView.h"

namespace {

// A new exporter is made for each export and is gone afterwards, so what the tests read is kept
// outside: the names in the test's own list, the number of ends in a static.
struct FakeFrames : TViewFrameExporter {
    std::vector<std::string>* saved = nullptr;
    bool failAt5 = false;
    bool begin(TEditorView&) override { return true; }
    void renderFrame() override {}
    bool savePng(const TString& fileName) override {
        // Five pictures saved means frames 0 to 4 are done, so the one refused is number 005.
        if (failAt5 && saved->size() == 5)
            return false;
        saved->push_back(fileName.toUtf8());
        // Writes a real file, so a later export into the same folder meets existing pictures. The
        // temporary stream closes it at once.
        std::ofstream(zplat::toNativePath(fileName.toUtf8())) << "png";
        return true;
    }
    void end() override { ++ends; }
    static inline int ends = 0;
};

struct ExportTest : AniTest {
    ExportTest() {
        view = std::make_unique<TEditorView>(nullptr, session);
        TImageExportLinks l;
        // The links read the test's members when an export runs, so a test may set overrideFps or
        // failAt5 after construction.
        l.runDialog = [this](TImageExportOptions& o) {
            o.fps = overrideFps;
            return true;
        };
        l.makeExporter = [this](const TImageExportOptions&) {
            auto e = std::make_unique<FakeFrames>();
            e->saved = &saved;
            e->failAt5 = failAt5;
            return e;
        };
        setImageExportLinks(l);
        TImageExportOptions& o = animations->glExportOptions();
        o.dst = internalPath(dir.file("frames") + "/");
        o.baseName = TString("spin");
        // Static, so it still holds the count of the tests that ran before.
        FakeFrames::ends = 0;
    }
    ~ExportTest() override {
        // The links hold a pointer to this object and must go before it does. The view is released
        // while its session still exists.
        setImageExportLinks(TImageExportLinks());
        view.reset();
    }
    std::string last() const { return ui.asked.empty() ? "" : ui.asked.back(); }
    // Saved names are internal paths with backslashes. Without one, find_last_of gives npos, and
    // npos + 1 is 0, so the whole text is returned.
    std::string name(const std::string& path) const { return path.substr(path.find_last_of('\\') + 1); }
    void clearFrames() {
        saved.clear();
        // Removes the pictures as well, since the next export would otherwise ask before
        // overwriting each of them.
        std::filesystem::remove_all(dir.file("frames"));
    }

    std::unique_ptr<TEditorView> view;
    std::vector<std::string> saved;
    int overrideFps = 0;
    bool failAt5 = false;
};

TEST_F(ExportTest, EveryFrameOfTheRangeBecomesANumberedPicture) {
    TAnimation* a = demo();
    EXPECT_FALSE(animations->exportOpenGL(view.get())) << "only in animation mode";
    EXPECT_TRUE(saved.empty());
    session->toggleAnimationMode(false);
    ASSERT_TRUE(animations->exportOpenGL(view.get()));
    ASSERT_EQ(saved.size(), 125u);
    // Numbers start at 0 and are padded to the same width, so 125 frames end at 124.
    EXPECT_EQ(name(saved.front()), "spin-000.png");
    EXPECT_EQ(name(saved.back()), "spin-124.png");
    EXPECT_EQ(num("F"), 125);
    EXPECT_EQ(num("E"), 1) << "playback stops at the end";
    EXPECT_FALSE(a->active());
    EXPECT_NE(last().find("successfully exported to 125 frames; Created 125 png images at 1920x1080."), std::string::npos)
        << last();

    clearFrames();
    // The override holds for one export: 5 seconds at 30 fps give 150 pictures, and afterwards the
    // rate and its source are as before.
    overrideFps = 30;
    ASSERT_TRUE(animations->exportOpenGL(view.get()));
    EXPECT_EQ(saved.size(), 150u);
    EXPECT_EQ(a->fps(), 25);
    EXPECT_EQ(a->fpsSource(), 0);

    clearFrames();
    // Another rate would rescale the interval, so the override of 30 is refused with a message and
    // the ten frames 10 to 19 are exported at 25 fps.
    a->setInterval(10, 19);
    ASSERT_TRUE(animations->exportOpenGL(view.get()));
    EXPECT_EQ(saved.size(), 10u);
    EXPECT_EQ(a->fps(), 25);
    bool told = false;
    // Searched in all questions, because the outcome is shown after this message.
    for (const std::string& q : ui.asked)
        told = told || q.find("Can not override frame rate while an interval is active.") != std::string::npos;
    EXPECT_TRUE(told);
    // One end for each of the three exports that ran; the refused first call made no difference.
    EXPECT_EQ(FakeFrames::ends, 3);
}

TEST_F(ExportTest, AnUnwritableFrameEndsTheExportWithItsName) {
    demo();
    session->toggleAnimationMode(false);
    failAt5 = true;
    EXPECT_FALSE(animations->exportOpenGL(view.get()));
    EXPECT_EQ(saved.size(), 5u);
    EXPECT_NE(last().find("Could not create or write"), std::string::npos) << last();
    EXPECT_NE(last().find("spin-005.png"), std::string::npos) << last();
    EXPECT_EQ(last().find('\\'), std::string::npos) << "a file on disk is shown with \"/\": " << last();
    EXPECT_EQ(animations->mode(), pmStop);
    // The exporter is ended after a failure too, so whatever begin() set up is released.
    EXPECT_EQ(FakeFrames::ends, 1);
}

TEST_F(ExportTest, DecliningAnOverwriteSkipsTheFrameAndCancelEndsTheExport) {
    demo();
    session->toggleAnimationMode(false);
    zarvo_test::ScriptedStructureDialogs dialogs;
    std::filesystem::create_directories(dir.file("frames"));
    std::ofstream(dir.file("frames/spin-003.png")) << "old";
    std::ofstream(dir.file("frames/spin-007.png")) << "old";
    // Used in order: the first answer meets frame 3, the second frame 7.
    dialogs.answers = {qaNo, qaCancel};
    // A cancelled export still answers true; only a failure such as an unwritable frame answers
    // false.
    ASSERT_TRUE(animations->exportOpenGL(view.get()));
    EXPECT_EQ(saved.size(), 6u) << "frames 0-2 and 4-6; 3 skipped, cancelled at 7";
    // The skipped frame counts as processed but not as created: frames 0 to 6 are seven, less
    // frame 3 makes six.
    EXPECT_NE(last().find("canceled, 7 of 125 frames processed; Created 6 png images"), std::string::npos) << last();
}

}  // namespace

// ---------------------------------------------------------------- POV-Ray

#include <sys/wait.h>

#include "export/TPovExportOptions.h"
#include "export/TPovRayExporter.h"
#include "export/TViewPovExport.h"

namespace {

// The export dialog answers with a small picture into out, at fps (0: the animation's own).
void answerPovDialog(ExportTest& t, const std::string& out, int fps) {
    TPovExportDlgLinks dlg;
    // Captured by value, since the dialog runs long after this function has returned. The links
    // are global, so each test sets them back after its export.
    dlg.runDialog = [out, fps](TPovExportOptions& o, TEditorView*) {
        o.dstDir = internalPath(out + "/");
        o.baseName = TString("spin");
        o.imgWidth = 160;
        o.imgHeight = 120;
        o.doRadiosity = false;
        o.fps = fps;
        return true;
    };
    setPovExportDlgLinks(dlg);
    t.animations->setPovExportLinks([] {
        TPovExportLinks l;
        l.confirm = [](const TString&, const TString&) { return true; };
        l.povCfgDir = internalPath(std::string(ZARVO_SOURCE_RESOURCES) + "/povray");
        return l;
    });
}

TEST_F(ExportTest, APovRayExportWritesOneStatePerFrameAndScriptsSeeIt) {
    demo("P = {}\n"
         "function start() S = S + 1 P[#P + 1] = 's' .. tostring(ani:isPOVRayExport()) end\n"
         "function finish() E = E + 1 P[#P + 1] = 'e' .. tostring(ani:isPOVRayExport()) end\n"
         "function frame() F = F + 1 P[#P + 1] = tostring(ani:isPOVRayExport()) end\n");
    session->toggleAnimationMode(false);
    // Three frames, which keeps the rendering below short.
    animations->getCurrentAnimation()->setInterval(0, 2);
    const std::string out = dir.file("pov");
    answerPovDialog(*this, out, 0);
    // Kept in a variable so the dialog links are reset before the assertion can leave the test.
    const bool ok = animations->exportPovRay(view.get());
    setPovExportDlgLinks(TPovExportDlgLinks());
    ASSERT_TRUE(ok) << last();
    // Start event, three frames, end event: the flag has to be set before the first event and stay
    // until the end event has run.
    EXPECT_EQ(lua("return table.concat(P, ' ')"), "strue true true true etrue");
    EXPECT_FALSE(animations->getCurrentAnimation()->povExport());
    // Ordinary playback does not see it.
    animations->setPlayMode(pmPause, false);
    EXPECT_EQ(lua("return P[#P]"), "false");
    animations->setPlayMode(pmStop, false);
    ASSERT_TRUE(std::filesystem::exists(out + "/spin.pov"));
    ASSERT_TRUE(std::filesystem::exists(out + "/spin.ini"));
    const std::string ini = readBytes(out + "/spin.ini");
    // The scene counts its frames from 1, so the frames 0 to 2 end at 3.
    EXPECT_NE(ini.find("Final_Frame=3"), std::string::npos) << ini;
    // Everything above holds without the renderer; only the pictures need it, so the rest is
    // skipped where it is not installed.
    if (std::system("command -v povray > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "povray is not installed (Debian package povray); the scene is written but not rendered";
    const std::string cmd = "cd '" + out + "' && povray spin.ini +W160 +H120 -D +FN > povray.log 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readBytes(out + "/povray.log");
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        frames += entry.path().extension() == ".png";
    EXPECT_EQ(frames, 3) << readBytes(out + "/povray.log");
}

// Whether it worked or not, the export flag is cleared and an overridden rate is back when the
// outcome is shown.
TEST_F(ExportTest, APovRayExportGivesTheFlagAndTheRateBackBeforeItTellsTheOutcome) {
    TAnimation* a = demo();
    session->toggleAnimationMode(false);
    // A plain file where a folder is needed: nothing can be created below it, which makes the
    // second case fail on any system.
    std::ofstream(dir.file("plain")) << "a file, no folder";
    const struct {
        const char* out;
        bool written;
    } cases[] = {{"pov", true}, {"plain/pov", false}};
    for (const auto& c : cases) {
        answerPovDialog(*this, dir.file(c.out), 1);
        // Starting values that the checks below would reject, so the test also fails if no message
        // is shown at all.
        bool running = true;
        int fps = 0, source = -1;
        // Runs while the outcome message is open, which is the moment the user could act on the
        // program again. Flag and rate must already be back then.
        ui.during = [&] {
            running = edit.exportRunning();
            fps = a->fps();
            source = a->fpsSource();
        };
        EXPECT_EQ(animations->exportPovRay(view.get()), c.written) << c.out;
        // The hook refers to locals of this round, so it is removed before they end.
        ui.during = nullptr;
        setPovExportDlgLinks(TPovExportDlgLinks());
        EXPECT_EQ(last() == "message||done", c.written) << last();
        EXPECT_FALSE(running) << c.out;
        EXPECT_EQ(fps, 25) << c.out;
        EXPECT_EQ(source, 0) << c.out;
        // Checked again after the call, for both outcomes.
        EXPECT_FALSE(edit.exportRunning());
    }
}

}  // namespace

namespace {

TEST_F(AniTest, TheMenuListsTheSessionsAnimationsThenTheGlobalOnesEachByName) {
    ::mkdir(dir.file("s").c_str(), 0755);
    // Given a session, the script belongs to it and its animations are listed as local. The names
    // are declared out of order on purpose, to show the sorting.
    TLuaEnv* own = manager->addEnv(write("s/own.lua", "zrv.animation('zeta') zrv.animation('alpha')\n"), session);
    TLuaEnv* global = load("global.lua", "zrv.animation('mid') zrv.animation('beta')\n");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(global, nullptr);
    TStringList names;
    animations->listSessionAnimations(session, names);
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names[0].toUtf8(), "alpha");
    std::vector<std::string> rows;
    for (const TAnimationMenuEntry& e : animations->menuEntries(session))
        rows.push_back((e.global ? "global " : "local ") + e.name.toUtf8());
    // Sorted within each group, not across both: "zeta" comes before "beta" because the session's
    // own come first.
    EXPECT_EQ(rows, (std::vector<std::string>{"local alpha", "local zeta", "global beta", "global mid"}));
    // Without a session the menu is empty, even though global animations exist.
    EXPECT_TRUE(animations->menuEntries(nullptr).empty());
}

}  // namespace
