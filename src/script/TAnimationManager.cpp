/*
 * Keeps the list of script-declared animations, decides which one is current for the current
 * editing session, and plays, seeks and exports it. Hot key commands and menus come in through
 * setPlayMode, togglePlayback and seekRelative; setPlayMode asks the animation to change its mode
 * and then sets the clock, whose ticks return as notifications and advance the current animation.
 * The current animation is a cached choice: notifications mark it stale, and getCurrentAnimation
 * chooses again on the next question. Scripts can remove animations while their events run, so
 * code that goes on after an event checks pointer and serial with alive first. Both exports stop
 * playback, then pause and seek frame by frame without the clock. A script reload passes through
 * three steps: save settings by name, remove the old animations, restore onto the new ones.
 */
#include "script/TAnimationManager.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <cstdio>
#include <cstdlib>

#include "app/TActionRegistry.h"
#include "app/TAnimationTicker.h"
#include "app/TAppNotification.h"
#include "app/THotKeyGroup.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditNotifications.h"
#include "edit/TScriptSessionOps.h"
#include "export/TExportJobData.h"
#include "export/TImageExportOptions.h"
#include "export/TPovExportAnimation.h"
#include "export/TPovExportOptions.h"
#include "export/TPovRayExporter.h"
#include "export/TViewImageExport.h"
#include "export/TViewPovExport.h"
#include "foundation/TIniFile.h"
#include "foundation/TShownPath.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/TGLContextLock.h"
#include "script/TLuaEnv.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

// The program-wide manager pointer. It does not own the manager: the destructor clears it, and
// only when it still points to the manager being destroyed.
TAnimationManager*& slot() {
    static TAnimationManager* manager = nullptr;
    return manager;
}

// A clock over a ticker that belongs to someone else. It keeps a reference, so the ticker has to
// outlive the clock and the manager that owns the clock.
class TickerClock : public TPlaybackClock {
public:
    explicit TickerClock(TAnimationTicker& ticker) : ticker_(ticker) {}
    void start(int periodMs) override { ticker_.start(std::chrono::milliseconds(periodMs)); }
    void stop() override { ticker_.stop(); }
    void taken() override { ticker_.tickTaken(); }

private:
    TAnimationTicker& ticker_;
};

// The clock the manager makes for itself when the constructor receives none; here the ticker lives
// and dies with the clock.
class OwnTickerClock : public TPlaybackClock {
public:
    void start(int periodMs) override { ticker_.start(std::chrono::milliseconds(periodMs)); }
    void stop() override { ticker_.stop(); }
    void taken() override { ticker_.tickTaken(); }

private:
    TAnimationTicker ticker_;
};

class AnimationGroup : public THotKeyGroup {
public:
    AnimationGroup() = default;
    explicit AnimationGroup(TActionRegistry& registry) : THotKeyGroup(registry) {}
    int getKind() const override { return hkcAnimation; }
};

// One animation command: its texts, hot key and what it does with the current animation (a
// command of the animation's own settings needs one).
struct AnimationCommand {
    const char* id;
    const char* hotKey;
    const char* category;
    const char* hint;
    bool needsAnimation;
    // A plain function pointer, so the lambdas in the table must not capture. The animation may be
    // null when needsAnimation is false; a command that uses it has to check, as the seek to the
    // end does.
    bool (*run)(TAnimationManager& m, TAnimation* a);
};

// The commands that seek by an amount (in frames or seconds, from the current frame or the
// start) or set a play mode.
template <int Amount, bool InSeconds, bool Relative>
bool seekCommand(TAnimationManager& m, TAnimation*) {
    // The amounts are template arguments because a table row holds a plain function pointer and
    // has no place for parameters.
    return m.seekRelative(Amount, InSeconds, Relative);
}
template <int Mode, bool Reverse>
bool playCommand(TAnimationManager& m, TAnimation*) {
    return m.setPlayMode(Mode, Reverse);
}

// The row's position is its action id counted from aidAnimation, so rows must stay in the order of
// the ids. Seeking to the end subtracts one because frames count from 0: 5 seconds at 25 fps are
// 125 frames, the last of them 124.
const AnimationCommand aniManagerCommands[] = {
    {"aniMan_seekFrameInc", "RIGHT", "Seek", "Next frame.", false, seekCommand<1, false, true>},
    {"aniMan_seekFrameDec", "LEFT", "Seek", "Previous frame.", false, seekCommand<-1, false, true>},
    {"aniMan_seekSecInc", "CTRL+RIGHT", "Seek", "Next second.", false, seekCommand<1, true, true>},
    {"aniMan_seekSecDec", "CTRL+LEFT", "Seek", "Previous second.", false, seekCommand<-1, true, true>},
    {"aniMan_seekHome", "HOME", "Seek", "Go to the first frame / start of animation.", false,
     seekCommand<0, false, false>},
    {"aniMan_seekEnd", "END", "Seek", "Go to the last frame / end of animation.", false,
     [](TAnimationManager& m, TAnimation* a) { return a && m.seekRelative(a->totalFrames() - 1, false, false); }},
    {"aniMan_playSlow", "CTRL+SHIFT+P", "Play", "Play animation in slow motion", false, playCommand<pmSlow, false>},
    {"aniMan_play", "P", "Play", "Start normal playback.", false, playCommand<pmNormal, false>},
    {"aniMan_playFast", "CTRL+P", "Play", "Start fast playback.", false, playCommand<pmFast, false>},
    {"aniMan_reverseSlow", "CTRL+SHIFT+R", "Reverse", "Play animation in slow motion backwards", false,
     playCommand<pmSlow, true>},
    {"aniMan_reverse", "R", "Reverse", "Reverse playback.", false, playCommand<pmNormal, true>},
    {"aniMan_reverseFast", "CTRL+R", "Reverse", "Fast reverse playback.", false, playCommand<pmFast, true>},
    {"aniMan_pause", "CTRL+S", "Pause", "Pause playback.", false, playCommand<pmPause, false>},
    {"aniMan_stop", "S", "Stop", "Stop playback.", false, playCommand<pmStop, false>},
    {"aniMan_flipLoop", "L", "Config", "Enable/disable animation looped playback.", true,
     [](TAnimationManager&, TAnimation* a) {
         a->setLooped(!a->looped());
         return true;
     }},
    {"aniMan_intSetA", "", "Interval", "Set interval start", true,
     [](TAnimationManager&, TAnimation* a) { return a->setInterval(a->frame(), a->intervalLast()); }},
    {"aniMan_intSetB", "", "Interval", "Set interval end", true,
     [](TAnimationManager&, TAnimation* a) { return a->setInterval(a->intervalFirst(), a->frame()); }},
    {"aniMan_intSetClr", "", "Interval", "Clear interval", true,
     [](TAnimationManager&, TAnimation* a) { return a->setInterval(-1, -1); }},
};
// Compares the number of rows only; two swapped rows still compile and would exchange their ids.
static_assert(std::size(aniManagerCommands) == aniActionCount, "one row per animation action id");

}  // namespace

TAnimationManager* animationManager() { return slot(); }
void setAnimationManager(TAnimationManager* manager) { slot() = manager; }

std::unique_ptr<TPlaybackClock> makeTickerClock(TAnimationTicker& ticker) { return std::make_unique<TickerClock>(ticker); }

// A null clock gives the manager its own ticker, a null registry gives a command group made
// without one. The constructor also installs two program-wide hooks, the animation query and the
// Lua probe. The query captures this manager and is therefore taken back in the destructor.
TAnimationManager::TAnimationManager(TActionRegistry* registry, std::unique_ptr<TPlaybackClock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<OwnTickerClock>()),
      glExportOptions_(std::make_unique<TImageExportOptions>(false)),
      povExportOptions_(std::make_unique<TPovExportOptions>()) {
    povExportOptions_->setDefaults(true);
    subscribeEvents();
    setAnimationQuery([this](const TEditManagerSession& session) { return hasAnimationsFor(&session); });
    // Captures nothing and asks for the manager at each call, so it may stay installed after this
    // manager is gone and then answers false.
    setLuaAnimationProbe([] {
        TAnimationManager* m = animationManager();
        return m && m->running() != nullptr;
    });
    actions_ = registry ? std::make_unique<AnimationGroup>(*registry) : std::make_unique<AnimationGroup>();
    actions_->addRows(actionRows());
}

TAnimationManager::~TAnimationManager() {
    // The clock is joined before anything it posts to goes.
    clock_->stop();
    timerRate_ = 0;
    // The command rows and the animation query hold this pointer, so both go before the animations
    // they would ask about.
    actions_.reset();
    setAnimationQuery(nullptr);
    animations_.clear();
    if (slot() == this)
        slot() = nullptr;
}

void TAnimationManager::subscribeEvents() {
    // These are the kinds onNotify has a case for; a new case there needs its kind added here.
    for (TNotifyKind kind : {nkCurrentSession, nkSessionOpened, nkSessionClosed, nkCurrentSessionLeaving, nkAnimationTick,
                             nkScriptEnvClosed, nkScriptReloading, nkScriptReloaded, nkCurrentAnimation})
        subscribe(kind);
}

// Turns the command table into action rows. The closures hold this manager, which is why the
// destructor drops the group early.
std::vector<TActionRow> TAnimationManager::actionRows() {
    std::vector<TActionRow> rows;
    for (int kind = 0; kind < aniActionCount; ++kind) {
        const AnimationCommand& c = aniManagerCommands[kind];
        TActionRow row;
        row.id = aidAnimation + kind;
        row.idText = TString(c.id);
        row.caption = TString("?");
        row.hotKey = hotKeyFromText(c.hotKey);
        row.category = TString(c.category);
        row.hint = TString(c.hint);
        row.refreshKinds = {nkCurrentSession, nkCurrentAnimation, nkAnimationAdded, nkPlayMode};
        // Enabled needs a current session even for commands that do without an animation. The flag
        // is copied into the closure, so the row can be moved freely.
        row.enabled = [this, needs = c.needsAnimation] {
            TEditManager* edit = editManager();
            if (!edit || !edit->currentSession())
                return false;
            return !needs || getCurrentAnimation() != nullptr;
        };
        // Checks the enabled condition again at the moment of running, since the state may have
        // changed since it was last asked. This is also what keeps a null animation away from
        // commands that need one.
        row.run = [this, run = c.run, enabled = row.enabled](int) {
            return enabled() && run(*this, getCurrentAnimation());
        };
        rows.push_back(std::move(row));
    }
    return rows;
}

void TAnimationManager::postKind(int kind, TAnimation* animation, TAnimation* previous, int code) {
    postAnimationNotice(kind, animation, previous, code);
}

// ---------------------------------------------------------------- the list

void TAnimationManager::clear() {
    // Playback stops while the animations still exist, because setPlayMode works through the
    // current one. The pointers are dropped after the list, and the stale mark makes the next
    // question choose afresh.
    setPlayMode(pmStop, false);
    animations_.clear();
    sessionActive_.clear();
    current_ = nullptr;
    running_ = nullptr;
    stale_ = true;
}

TAnimation* TAnimationManager::findOrAddAnimation(const TString& name, TLuaEnv* env, bool create) {
    // The script environment and the name together are the key: two scripts may each have an
    // animation of the same name. An existing one is returned unchanged and without a
    // notification.
    for (const auto& a : animations_)
        if (a->env() == env && a->name() == name)
            return a.get();
    if (!create)
        return nullptr;
    animations_.push_back(std::make_unique<TAnimation>(name, env, this));
    TAnimation* a = animations_.back().get();
    // Without a current one, the next question chooses again (the new one may be it).
    if (!current_)
        stale_ = true;
    // Posted once the animation is in the list, so a listener that looks it up finds it.
    postKind(nkAnimationAdded, a, nullptr, 0);
    return a;
}

// Compares addresses without reading through the pointer, so it can be asked about an animation
// that has been destroyed. A new animation at the same address would also match; alive tells those
// apart.
bool TAnimationManager::contains(const TAnimation* animation) const {
    for (const auto& a : animations_)
        if (a.get() == animation)
            return true;
    return false;
}

// The serial is read from the listed animation, not through the given pointer. An address reused
// by a later animation fails here, because serials are unique over the program run.
bool TAnimationManager::alive(const TAnimation* animation, uint64_t serial) const {
    for (const auto& a : animations_)
        if (a.get() == animation)
            return a->serial() == serial;
    return false;
}

// Null in three cases: no animation, an animation without an environment, and an environment
// without a session. The last kind is shared and offered to any session.
TEditManagerSession* TAnimationManager::sessionOf(const TAnimation* animation) {
    TLuaEnv* env = animation ? animation->env() : nullptr;
    return env ? env->session() : nullptr;
}

// Null means either that the session has no entry or that its animation was removed and the entry
// cleared. Callers treat both alike and choose again.
TAnimation* TAnimationManager::recordedFor(const TEditManagerSession* session) const {
    for (const auto& [s, a] : sessionActive_)
        if (s == session)
            return a;
    return nullptr;
}

// Keeps at most one entry per session by overwriting the one found; recordedFor relies on that, as
// it stops at the first match.
void TAnimationManager::record(const TEditManagerSession* session, TAnimation* animation) {
    for (auto& entry : sessionActive_)
        if (entry.first == session) {
            entry.second = animation;
            return;
        }
    sessionActive_.emplace_back(session, animation);
}

// ---------------------------------------------------------------- the current animation

void TAnimationManager::sceneLights(const TEditManagerSession* session, std::vector<TSceneLight>& out) {
    // Emptied before any check, so a session that is not in animation mode, or an animation that
    // is not active, leaves no lights of an earlier call behind.
    out.clear();
    if (!session || scriptSessionOps().intMode(*session) != imAnimation)
        return;
    const TAnimation* a = getCurrentAnimation();
    if (!a || !a->active())
        return;
    for (int i = 0; i < a->lightCount(); ++i) {
        const TLightDef& def = *a->light(i);
        TSceneLight light;
        // Any kind other than parallel and spot becomes a point light.
        light.kind = def.kind == TLightDef::parallel ? TSceneLight::directional
                     : def.kind == TLightDef::spot   ? TSceneLight::spot
                                                     : TSceneLight::point;
        light.position = def.position;
        light.target = def.target;
        light.color[0] = float(def.colour.x);
        light.color[1] = float(def.colour.y);
        light.color[2] = float(def.colour.z);
        light.color[3] = float(def.colour.w);
        // The cone ends where the light has fallen off.
        light.cutoff = def.falloff;
        light.enabled = def.enabled;
        out.push_back(light);
    }
}

TAnimation* TAnimationManager::getCurrentAnimation() {
    // Chooses in three steps: the animation recorded for the session, the first in the list that
    // belongs to the session, then the first whose script has no session. The result stays cached
    // until something sets stale_.
    if (!stale_)
        return current_;
    // Cleared before the search, so an answer of null is cached as well and is not searched for
    // again until the next stale mark.
    stale_ = false;
    current_ = nullptr;
    TEditManagerSession* session = currentEditSession();
    if (!session)
        return nullptr;
    // The recorded pointer is compared with the list before it is used, since an entry could name
    // an animation that no longer exists.
    if (TAnimation* recorded = recordedFor(session); recorded && contains(recorded)) {
        current_ = recorded;
        return current_;
    }
    for (const auto& a : animations_)
        if (sessionOf(a.get()) == session) {
            current_ = a.get();
            return current_;
        }
    for (const auto& a : animations_)
        if (a->env() && !a->env()->session()) {
            current_ = a.get();
            break;
        }
    // Remembers the shared animation for this session, so it is found first from now on, even if
    // the session gets an animation of its own later. Recording null does no harm: it reads as no
    // record.
    record(session, current_);
    return current_;
}

bool TAnimationManager::setCurrentAnimation(TAnimation* animation, bool start) {
    // Taken before the stop and the session switch below, as both can change the current choice,
    // and listeners are told which animation was replaced.
    TAnimation* previous = stale_ ? getCurrentAnimation() : current_;
    TEditManager* edit = editManager();
    if (animation) {
        TEditManagerSession* session = sessionOf(animation);
        // An animation whose script has no session is played in the current session. Without any
        // session there is nothing to play it in and the call is refused.
        if (!session && edit)
            session = edit->currentSession();
        if (!session)
            return false;
        // Stops the previous animation while it is still current; after the switch setPlayMode
        // would reach the new one instead.
        setPlayMode(pmStop, false);
        if (edit && edit->currentSession() != session && edit->isOpenSession(session))
            edit->setCurrentSession(session, false);
        // Recorded before the announcement: the notification marks the choice stale, and a
        // listener asking for the current animation meanwhile finds the new one through this
        // record.
        record(session, animation);
        announceCurrent(animation, previous);
        if (start) {
            // The session enters animation mode before playback starts. The mode was stopped
            // above, so the toggle starts normal forward playback instead of pausing.
            const TScriptSessionOps& ops = scriptSessionOps();
            if (ops.intMode(*session) != imAnimation)
                ops.setIntMode(*session, imAnimation);
            return togglePlayback(false, false);
        }
        return true;
    }
    // A null animation clears the current one. The result is false although the change is made and
    // announced.
    setPlayMode(pmStop, false);
    announceCurrent(nullptr, previous);
    return false;
}

void TAnimationManager::announceCurrent(TAnimation* animation, TAnimation* previous) {
    current_ = animation;
    stale_ = false;
    postKind(nkCurrentAnimation, animation, previous, 0);
    // The notification set stale; the choice stands.
    current_ = animation;
    stale_ = false;
}

// ---------------------------------------------------------------- playback

bool TAnimationManager::setPlayMode(int kind, bool reverse) {
    // Works out speed_ and the sub-frame count for the wanted mode, lets the animation carry it
    // out, then takes over the mode it reached and sets the timer to match. False means there is
    // no current animation; a mode the animation refuses still returns true and leaves the manager
    // stopped.
    TAnimation* a = getCurrentAnimation();
    if (!a)
        return false;
    const int before = mode_;
    int n = a->subFrameCount();
    int callKind = kind;
    // A speed of 0 counts as forward, so the first reverse command after a stop is a change of
    // direction.
    const bool same = reverse == (speed_ < 0);
    // Slow and fast motion double their speed when asked again in the same direction.
    auto stepped = [&] {
        // Asking for slow motion three times gives speeds 2, 4 and 8, as far as aniMaxSpeed
        // allows. Asking for the other direction starts again at 2 or -2.
        if (mode_ == kind && same)
            return std::clamp(speed_ * 2, -aniMaxSpeed, aniMaxSpeed);
        return reverse ? -2 : 2;
    };
    switch (kind) {
    case pmStop:
        speed_ = 0;
        n = 1;
        break;
    case pmPause:
        // The first pause remembers the mode, a second one resumes it. speed_ and the sub-frame
        // count are left alone, so slow motion at -4 resumes backwards with 4 sub-frames. A pause
        // that came from a stop has nothing to resume and stays a pause.
        if (mode_ != pmPause) {
            savedMode_ = mode_;
        } else {
            callKind = savedMode_ != pmStop ? savedMode_ : pmPause;
        }
        break;
    case pmSlow:
        speed_ = stepped();
        // In slow motion the speed becomes the number of sub-frames per frame: a speed of -4
        // splits a frame into 4 steps.
        n = std::abs(speed_);
        break;
    case pmNormal:
        speed_ = reverse ? -1 : 1;
        n = 1;
        break;
    case pmFast:
        speed_ = stepped();
        n = 1;
        break;
    default:
        break;
    }
    // Read before setMode, which may run script events that destroy the animation; afterwards the
    // pointer may only be compared.
    const uint64_t serial = a->serial();
    const bool ok = a->setMode(callKind, n);
    if (!alive(a, serial) && ok) {
        // The animation went with its script during the event.
        speed_ = 0;
        mode_ = pmStop;
    } else if (ok) {
        mode_ = callKind;
    } else {
        speed_ = 0;
        mode_ = pmStop;
    }
    // Carries the mode before the change as its code and no animation, because that may be gone by
    // now. mode_ already has the new value when listeners ask.
    postKind(nkPlayMode, nullptr, nullptr, before);
    // The clock runs only in a playing mode with a speed other than 0; in the others the frames
    // change by seeking.
    setPlaybackTimer(mode_ != pmPause && mode_ != pmStop && speed_ != 0);
    return true;
}

bool TAnimationManager::togglePlayback(bool reverse, bool fast) {
    if (!getCurrentAnimation())
        return false;
    // While paused, mode_ is neither of the two wanted modes, so the toggle starts playback in the
    // asked direction at its first speed.
    const int want = fast ? pmFast : pmNormal;
    if (mode_ != want)
        return setPlayMode(want, reverse);
    const int base = fast ? 2 : 1;
    // Pauses only at the first speed of the asked direction. Fast playback that has been stepped
    // up to 4 is not paused: asking again for the same direction doubles it to 8, within the
    // limit.
    if (speed_ == (reverse ? -base : base))
        return setPlayMode(pmPause, false);
    return setPlayMode(want, reverse);
}

bool TAnimationManager::seekRelative(int amount, bool inSeconds, bool relative) {
    TAnimation* a = getCurrentAnimation();
    if (!a)
        return false;
    // Seconds become frames at the animation's rate in use: one second at 25 fps is 25 frames.
    if (inSeconds)
        amount *= a->fps();
    // The base is the current frame, else the start of the interval, else 0. With no frame yet and
    // an interval from 10, a step of 1 goes to frame 11.
    if (relative) {
        if (a->frame() >= 0)
            amount += a->frame();
        else if (a->intervalFirst() >= 0)
            amount += a->intervalFirst();
    }
    // An animation that is not active refuses to seek, which is why the exports enter the pause
    // mode before their first seek.
    if (!a->active())
        return false;
    return a->seek(amount, 0);
}

void TAnimationManager::setPlaybackTimer(bool on) {
    // Brings the clock in line with the mode and rate. timerRate_ is 0 while the clock is stopped
    // and otherwise the rate it was started with.
    TAnimation* a = current_;
    int rate = defFPS_;
    if (a) {
        // An animation without a rate of its own takes the default rate, so its time display and
        // the clock agree.
        if (a->fpsSource() != 0)
            rate = a->fps();
        else
            a->takeDefaultFps(defFPS_);
    }
    // Keeps the rate at 1 or more, which the division for the period below needs.
    rate = std::clamp(rate, 1, aniMaxFps);
    if (timerRate_ > 0) {
        // With an unchanged rate the clock runs on and the measured frame times are kept. A new
        // rate stops the clock and starts the measuring over, because old times were taken against
        // another limit.
        if (on && rate == timerRate_)
            return;
        clock_->stop();
        timerRate_ = 0;
        ringPos_ = -1;
        frameDue_ = false;
        if (!on)
            return;
    }
    if (!on)
        return;
    // Set before the clock starts, because a tick that arrives while the rate is 0 is ignored.
    timerRate_ = rate;
    ringPos_ = -1;
    // Whole milliseconds, rounded down: 25 fps gives 40 ms, 30 fps gives 33 ms.
    clock_->start(1000 / rate);
}

void TAnimationManager::checkPlaybackSpeed() {
    // A frame costs the time from its tick to its picture: the wait for the next tick and the
    // pictures drawn for anything else (the pointer, a panel) are not the animation's.
    if (!frameDue_)
        return;
    // Each tick allows one measurement: the first picture after it takes the mark, later pictures
    // before the next tick are not counted.
    frameDue_ = false;
    // The first picture after a start only prepares the ring; its time is not judged.
    if (ringPos_ == -1) {
        checkPlaybackSpeedAt(0);
        return;
    }
    checkPlaybackSpeedAt(frameWatch_.elapsedMs());
}

void TAnimationManager::checkPlaybackSpeedAt(double elapsedMs) {
    if (ringPos_ == -1) {
        ringPos_ = 0;
        // Slot 0 needs no clearing, since the next call writes it before the slots are added up.
        // The zeros in the others count as fast frames, so playback cannot be stopped before five
        // frames have been measured.
        for (int i = 1; i < 5; ++i)
            ring_[i] = 0;
        watch_.start();
        return;
    }
    ring_[ringPos_] = elapsedMs;
    watch_.start();
    ringPos_ = (ringPos_ + 1) % 5;
    TAnimation* a = current_;
    const int fps = a ? std::max(a->fps(), 1) : std::max(defFPS_, 1);
    // The frame's period plus 2 ms of tolerance: 42 ms at 25 fps.
    const double threshold = 1000.0 / fps + 2;
    int above = 0;
    double sum = 0;
    for (double v : ring_) {
        above += v > threshold;
        sum += v;
    }
    // All five latest frames must be over the limit; a single fast one lets playback go on. At 25
    // fps the times 50, 45, 60, 48 and 47 stop it, with an average of 50.00 ms in the message.
    if (above < 5)
        return;
    // Stops before the message is given, so no further frames are played behind it. The stop also
    // resets the ring for the next playback.
    setPlayMode(pmStop, false);
    char text[160];
    std::snprintf(text, sizeof text, "Playback is too slow for %i fps at an avg frame time of %.2fms.", fps, sum / 5);
    scriptMessage(TString(text));
}

bool TAnimationManager::askDefaultFPS() {
    TString value(std::to_string(defFPS_), false);
    if (!scriptUi().input(value, TString("new fps"), TString("Input")))
        return false;
    // Leading digits are enough: "30 fps" gives 30, while a text without a number leaves end at
    // its start and is refused with the old rate kept.
    const std::string text = value.toUtf8();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    // Limited while still a long, so a huge input does not wrap when it becomes an int; an input
    // of 0 becomes 1.
    setDefFPS(int(std::clamp<long>(v, 1, aniMaxFps)));
    return true;
}

// Stores the rate only. A running clock takes it at the next setPlaybackTimer, that is, at the
// next change of play mode.
void TAnimationManager::setDefFPS(int fps) { defFPS_ = std::clamp(fps, 1, aniMaxFps); }

// ---------------------------------------------------------------- lists and settings

void TAnimationManager::listAnimationsOf(const TLuaEnv* env, TStringList& out) const {
    // The list receives bare pointers to animations the manager owns; they hold until an animation
    // is removed.
    out.clear();
    for (const auto& a : animations_)
        if (a->env() == env)
            out.add(a->name(), 0, a.get());
}

void TAnimationManager::listSessionAnimations(const TEditManagerSession* session, TStringList& out) const {
    // A null session lists the animations whose script has no session, which menuEntries uses for
    // its second pass.
    out.clear();
    for (const auto& a : animations_)
        if (sessionOf(a.get()) == session)
            out.add(a->name(), 0, a.get());
    if (!out.sorted)
        out.sort();
}

std::vector<TAnimationMenuEntry> TAnimationManager::menuEntries(const TEditManagerSession* session) const {
    std::vector<TAnimationMenuEntry> out;
    if (!session)
        return out;
    // First the session's own animations, then the shared ones, which the last field marks.
    for (const TEditManagerSession* owner : {session, static_cast<const TEditManagerSession*>(nullptr)}) {
        TStringList names(false, true, false);
        listSessionAnimations(owner, names);
        for (int i = 0; i < names.count(); ++i) {
            const auto* a = static_cast<const TAnimation*>(names.objectAt(i));
            // The serial goes along with the pointer so that alive can check the entry before its
            // animation is used.
            out.push_back({a->name(), a, a->serial(), owner == nullptr});
        }
    }
    return out;
}

bool TAnimationManager::hasAnimationsFor(const TEditManagerSession* session) const {
    for (const auto& a : animations_) {
        const TEditManagerSession* s = sessionOf(a.get());
        // A shared animation counts for every session, in line with the last step of
        // getCurrentAnimation.
        if (s == session || !s)
            return true;
    }
    return false;
}

void TAnimationManager::configIO(TIniFile& ini, bool reading) {
    TIniValueIO& store = ini.getKeyGroup(TString("animation"))->store;
    if (reading) {
        // 25 is the rate when the file has none. What is read goes through setDefFPS, so a stored
        // 0 becomes 1.
        int fps = 25;
        store.getValue(TString("defFPS"), TString(long(25))).parseInt(fps, 25);
        setDefFPS(fps);
    } else {
        store.setValue(TString("defFPS"), TString(long(defFPS_)));
    }
    glExportOptions_->configIO(ini, reading, TString("aniOpenGLExport"));
    povExportOptions_->configIO(ini, reading, TString("aniPovExport"));
}

// ---------------------------------------------------------------- exports

namespace {

// The format with the path shown in place of "%s".
TString withText(const char* format, const TString& path) {
    // The marker is replaced as text and the format is not passed to printf, so percent signs in a
    // path stay as they are.
    TString text(format);
    text.replace(TString("%s"), TString(shownPath(path), true));
    return text;
}

// A temporary frame rate, given back however the export ends.
struct FpsOverride {
    TAnimation* animation = nullptr;
    int fps = 0, source = 0;
    // The export's frame rate in place of the animation's (options' fps from 1); refused with a
    // message while an interval is active.
    void apply(TAnimation* a, int wanted) {
        // An option below 1 means no override.
        if (wanted < 1 || wanted == a->fps())
            return;
        if (a->intervalFirst() >= 0) {
            scriptUi().showMessage(TString("Can not override frame rate while an interval is active."), TString());
            return;
        }
        // Set only once the change is certain, so undo has nothing to do after a refusal. The old
        // rate and its source must be read before setFPS replaces them.
        animation = a;
        fps = a->fps();
        source = a->fpsSource();
        a->setFPS(wanted, 2);
    }
    void undo() {
        // The animation may have been removed by a script during the export, so it is looked up in
        // the list before it is touched. Clearing the pointer afterwards turns a second undo, such
        // as the destructor's, into nothing.
        if (animation && animationManager() && animationManager()->contains(animation))
            animation->setFPS(fps, source);
        animation = nullptr;
    }
    ~FpsOverride() { undo(); }
};

// What the POV-Ray exporter reads of the animation in the current frame.
class PovAnimation : public TPovExportAnimation {
public:
    explicit PovAnimation(TAnimation& a) : a_(a) {}
    int cameraCount() const override { return a_.cameraCount(); }
    TCameraDef* camera(int index) const override { return a_.camera(index); }
    int lightCount() const override { return a_.lightCount(); }
    TLightDef* light(int index) const override { return a_.light(index); }
    int outputCameraIndex() const override { return a_.outputCamera(); }
    bool lineVisible(const TLDLineBase& line) const override { return line.renderFlag; }

private:
    // Borrowed: the exporter may read through this object only while the animation exists.
    TAnimation& a_;
};

TEditorView* currentEditView() {
    // The edit manager's view comes first, the active window's view is the fallback; the result
    // can still be null.
    TEditManager* edit = editManager();
    if (TEditorView* view = edit ? edit->getCurrentView() : nullptr)
        return view;
    TEditWindow* w = TEditWindow::active();
    return w ? w->currentView() : nullptr;
}

}  // namespace

// The common entry check of both exports. It wants a current animation whose script has a session
// in animation mode, stops playback and requires at least one frame. The callers judge by the
// returned animation, not by the session, which may be set even when null is returned.
TAnimation* TAnimationManager::stoppedForExport(TEditManagerSession*& session) {
    session = nullptr;
    TAnimation* a = getCurrentAnimation();
    if (!a || !a->env())
        return nullptr;
    if (!a->env()->getSession(session, false) || !session || scriptSessionOps().intMode(*session) != imAnimation)
        return nullptr;
    setPlayMode(pmStop, false);
    if (a->rangeSpan() <= 0)
        return nullptr;
    return a;
}

bool TAnimationManager::exportOpenGL(TEditorView* view) {
    TEditManagerSession* session = nullptr;
    TAnimation* a = stoppedForExport(session);
    if (!a)
        return false;
    TImageExportOptions& options = *glExportOptions_;
    if (!runOpenGLExportDlg(options))
        return false;
    if (!view)
        view = currentEditView();
    TLDSubFile* subFile = scriptSessionOps().subFile(*session);
    TString message;
    bool result = true;
    // Taken before the frames are played, because their events may remove the animation; the loop
    // compares it before each frame.
    const uint64_t serial = a->serial();
    const TString folder = options.getDstFolder(subFile);
    // The folder is made before the frame rate is changed or a picture drawn, so a failure here
    // leaves nothing to undo.
    if (!folder.isEmpty() && !folder.makeFolders(true)) {
        scriptUi().showMessage(withText("Could not create folder (or one of its parents) \"%s\"", folder), TString());
        return false;
    }
    FpsOverride restore;
    // Comes before the count, which follows the rate when there is no interval: 5 seconds at 50
    // fps are 250 frames instead of 125.
    restore.apply(a, options.fps);
    const int count = a->rangeSpan();
    TExportJobData job;
    job.init(TString("OpenGL animation export"), TString("Generating and writing PNG images, please wait."), count);
    {
        // Held from the exporter's begin to its end, and released before the closing message is
        // shown.
        TGLContextLock lock;
        const TImageExportLinks& links = imageExportLinks();
        std::unique_ptr<TViewFrameExporter> exporter = links.makeExporter ? links.makeExporter(options) : nullptr;
        if (!exporter || !view || !exporter->begin(*view)) {
            message = TString("Export failed, could not initialize OpenGL dependencies, see log for more info.");
            result = false;
        } else {
            // A pause lets frames be reached by seeking while the clock stays off, so the export
            // sets the pace and no frame is skipped.
            setPlayMode(pmPause, false);
            seekRelative(0, false, false);
            int i = 0, written = 0;
            bool cancelled = false, failed = false;
            while (i < count && alive(a, serial)) {
                exporter->renderFrame();
                TString name = options.getFileName(subFile, i, count);
                // Frames go into the chosen folder only.
                const int outcome = name.folderOf(true) == folder || folder.isEmpty()
                                        ? exporter->saveImage(options, subFile, i, count, &name)
                                        : 3;
                if (outcome == 0) {
                    ++written;
                } else if (outcome == 2) {
                    cancelled = true;
                    break;
                } else if (outcome == 3) {
                    message = withText("Could not create or write \"%s\"", name);
                    failed = true;
                    break;
                }
                // There is no seek after the last picture: 125 frames need 124 steps.
                if (i + 1 < count)
                    seekRelative(1, false, true);
                bool aborted = false;
                job.advance(aborted);
                if (aborted) {
                    cancelled = true;
                    break;
                }
                ++i;
            }
            setPlayMode(pmStop, false);
            // Only a failed write makes the result false here; a cancelled export returns true and
            // says so in its message.
            if (failed) {
                result = false;
            } else {
                char text[200];
                if (cancelled)
                    std::snprintf(text, sizeof text,
                                  "Current animation export canceled, %i of %i frames processed; Created %i png images "
                                  "at %ix%i.",
                                  i, count, written, int(options.width), int(options.height));
                else
                    std::snprintf(text, sizeof text,
                                  "Current animation successfully exported to %i frames; Created %i png images at %ix%i.",
                                  count, written, int(options.width), int(options.height));
                message = TString(text);
            }
        }
        if (exporter)
            exporter->end();
    }
    job.finish();
    if (!message.isEmpty())
        scriptUi().showMessage(message, TString());
    return result;
}

// ---------------------------------------------------------------- script reloads

void TAnimationManager::updateFor(TLuaEnv* env) {
    // Runs before the old animations go. Settings are kept by name because the reload creates new
    // objects, and pointers to the old ones would be useless.
    savedSettings_.clear();
    TAnimation* current = getCurrentAnimation();
    savedCurrentName_ = current ? current->name() : TString();
    for (const auto& a : animations_)
        if (a->env() == env)
            savedSettings_.push_back(a->settings());
}

void TAnimationManager::removeAnimationsOf(TLuaEnv* env) {
    for (size_t i = 0; i < animations_.size();) {
        TAnimation* a = animations_[i].get();
        if (a->env() != env) {
            ++i;
            continue;
        }
        // Stopped while still in the list, since setPlayMode finds the animation through the
        // current choice.
        if (a == current_) {
            setPlayMode(pmStop, false);
            stale_ = true;
        }
        // The stop may have changed the list.
        auto it = std::find_if(animations_.begin(), animations_.end(), [a](const auto& p) { return p.get() == a; });
        if (it == animations_.end())
            continue;
        // Posted while the animation is still alive and listed, so listeners can read it and let
        // go of it.
        postKind(nkAnimationRemoved, a, nullptr, 0);
        // Taken out of the list first and destroyed at the end of this round, after the session
        // records, current_ and running_ have let go of it.
        std::unique_ptr<TAnimation> gone = std::move(*it);
        animations_.erase(it);
        for (auto& entry : sessionActive_)
            if (entry.second == a)
                entry.second = nullptr;
        if (current_ == a) {
            current_ = nullptr;
            stale_ = true;
        }
        if (running_ == a)
            running_ = nullptr;
        // Starts over because the notification may have changed the list, so the old index means
        // nothing. The loop ends because a full round without a match runs through to the end.
        i = 0;
    }
}

void TAnimationManager::restoreAfterReload(TLuaEnv* env) {
    (void)env;
    for (const auto& a : animations_)
        for (const TAnimSettings& s : savedSettings_)
            if (s.name.equals(a->name(), true)) {
                a->restoreSettings(s);
                break;
            }
    savedSettings_.clear();
    if (!savedCurrentName_.isEmpty()) {
        // Looked up without creating: an animation the new version of the script no longer
        // declares does not come back, and the choice is made again.
        current_ = findOrAddAnimation(savedCurrentName_, env, false);
        stale_ = current_ == nullptr;
        // Recorded for the script's session, or for the current one when the script has none, so
        // that a later stale mark leads back to the same animation.
        if (current_)
            if (TEditManagerSession* session = sessionOf(current_) ? sessionOf(current_) : currentEditSession())
                record(session, current_);
    }
    if (stale_)
        getCurrentAnimation();
    TEditManager* edit = editManager();
    if (!current_ && edit && edit->currentSession())
        scriptSessionOps().toggleAnimationMode(*edit->currentSession(), true);
}

// ---------------------------------------------------------------- notifications

void TAnimationManager::onNotify(TAppNotification* msg) {
    // Mostly marks the choice stale and leaves the new choice to the next question.
    // nkCurrentAnimation also arrives from announceCurrent, which puts its own choice back
    // afterwards.
    switch (msg->kind()) {
    case nkCurrentSession:
    case nkSessionOpened:
    case nkCurrentAnimation:
        stale_ = true;
        break;
    case nkSessionClosed: {
        // A later session at the same address starts without a recorded animation.
        if (auto* note = notificationCast<TSessionNotification>(msg))
            sessionActive_.erase(std::remove_if(sessionActive_.begin(), sessionActive_.end(),
                                                [s = note->payload().closedSession()](const auto& e) { return e.first == s; }),
                                 sessionActive_.end());
        stale_ = true;
        break;
    }
    case nkCurrentSessionLeaving:
        // Playback does not carry over to another session: it stops here, and the stale mark makes
        // the next question look at the session that is current by then.
        if (current_ && mode_ != pmStop)
            setPlayMode(pmStop, false);
        else if (stale_ && mode_ != pmStop)
            setPlayMode(pmStop, false);
        stale_ = true;
        break;
    case nkAnimationTick: {
        // Reported for every tick, including one that is ignored just below.
        clock_->taken();
        if (timerRate_ == 0)
            break;  // a tick posted before the clock stopped
        // Started before the animation's tick, so the time its frame event takes counts towards
        // the frame's cost in checkPlaybackSpeed.
        frameWatch_.start();
        frameDue_ = true;
        if (TAnimation* a = getCurrentAnimation())
            a->tick();
        break;
    }
    case nkScriptReloading:
    case nkScriptEnvClosed:
    case nkScriptReloaded: {
        auto* note = notificationCast<TScriptNotification>(msg);
        TLuaEnv* env = note ? note->payload().env : nullptr;
        if (!env)
            break;
        // A reload needs this order: settings are saved while the old animations exist, these are
        // removed with their environment, and the new ones get the settings back.
        if (msg->kind() == nkScriptReloading)
            updateFor(env);
        else if (msg->kind() == nkScriptEnvClosed)
            removeAnimationsOf(env);
        else
            restoreAfterReload(env);
        break;
    }
    default:
        break;
    }
}

bool TAnimationManager::exportPovRay(TEditorView* view) {
    TEditManagerSession* session = nullptr;
    TAnimation* a = stoppedForExport(session);
    if (!a)
        return false;
    if (!view)
        view = currentEditView();
    // A view of another session is not used; the dialog and the exporter then receive null.
    if (view && view->session() != session)
        view = nullptr;
    TPovExportOptions& options = *povExportOptions_;
    if (!runPovExportDlg(options, view))
        return false;
    const uint64_t serial = a->serial();
    PovAnimation source(*a);
    TPovRayExporter exporter(&options, &source, povLinks_ ? povLinks_() : TPovExportLinks::program());
    // Held in an optional so that it can be ended early, before the closing message.
    std::optional<TExportRunningScope> running(std::in_place);  // cleared on every way out
    TString message;
    bool result = false;
    FpsOverride restore;
    restore.apply(a, options.fps);
    const int count = a->rangeSpan();
    // The model is written once before the frames. The count and rate passed here already include
    // the override.
    if (exporter.exportModel(view, message, count, a->fps())) {
        TGLContextLock lock;
        // Marks the animation as being exported for the length of the frame loop. It is taken back
        // only if the animation still exists.
        a->setPovExport(true);
        setPlayMode(pmPause, false);
        seekRelative(0, false, false);
        bool cancelled = false;
        for (int i = 0; i < count && alive(a, serial);) {
            exporter.writeFrames(cancelled);
            if (cancelled)
                break;
            if (i + 1 < count)
                seekRelative(1, false, true);
            ++i;
        }
        setPlayMode(pmStop, false);
        if (alive(a, serial))
            a->setPovExport(false);
        // The main script is written after the frames and not at all when cancelled, in which case
        // the result stays false.
        if (!cancelled)
            result = exporter.writeMainScript(message, cancelled);
    }
    // The flag and the frame rate are back before the outcome is shown.
    running.reset();
    restore.undo();
    scriptUi().showMessage(message.isEmpty() ? TString("done") : message, TString());
    exporter.reset();
    return result;
}

TAnimationCommands animationSessionCommands() {
    // The commands ask for the manager when they are called, so the set can be built before there
    // is one and used after it is gone; they then do nothing or return false, 0 or null.
    TAnimationCommands commands;
    commands.askDefaultFps = [] { return animationManager() && animationManager()->askDefaultFPS(); };
    commands.askSessionFps = [](TEditManagerSession& session) {
        TAnimationManager* m = animationManager();
        TAnimation* a = m ? m->getCurrentAnimation() : nullptr;
        // The session's own animations and those of scripts without a session (the menu offers
        // both for it).
        const TEditManagerSession* owner = a ? TAnimationManager::sessionOf(a) : nullptr;
        return a && (owner == &session || !owner) && a->askFPS();
    };
    commands.playMode = [] { return animationManager() ? animationManager()->mode() : 0; };
    commands.stopPlayback = [] {
        if (TAnimationManager* m = animationManager())
            m->setPlayMode(pmStop, false);
    };
    commands.pendingGenerators = []() -> TPendingGenerators* {
        TAnimationManager* m = animationManager();
        // An animation is itself a TPendingGenerators, so generators changed during its event are
        // collected by the animation that running returns.
        return m ? m->running() : nullptr;
    };
    return commands;
}
