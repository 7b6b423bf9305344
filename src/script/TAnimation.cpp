/*
 * Plays one scripted animation: it keeps the position, rate, length and interval, and runs the
 * script's functions for start, end and frame. setMode starts and ends playback, tick works out
 * the next position, seek moves there, and runEvent calls the script and then lets afterScriptRun
 * finish the generated parts. A script run can destroy the animation, so code that goes on after
 * one compares a saved serial through the manager before it touches a member. Cameras and lights
 * can be created only during the start event and are dropped when playback ends.
 */
#include "script/TAnimation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "foundation/TLogManager.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "edit/TEditSelection.h"
#include "edit/TEditSettings.h"
#include "edit/TGroupLayers.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TAnimationManager.h"
#include "script/TLuaEnv.h"
#include "script/TLuaModel.h"
#include "script/TScriptNotifications.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

// A new animation may get the address of a deleted one. The serial tells them apart when the
// manager is asked whether an animation is still alive.
std::atomic<uint64_t> nextSerial{1};

// A name's position is its index in events_, the same index runEvent receives, so the order must
// agree with aeStart, aeEnd and aeFrame.
const char* const eventNames[3] = {"start", "end", "frame"};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int roundHalfAway(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

TString byteText(const std::string& text) { return TString(text, false); }

}  // namespace

TAnimation::TAnimation(const TString& name, TLuaEnv* env, TAnimationManager* manager)
    : env_(env), manager_(manager), serial_(nextSerial++), name_(name) {
    // The parameter hides the method of the same name, hence this->. The method falls back to the
    // global manager when none was given.
    const TAnimationManager* m = this->manager();
    fps_ = m ? std::clamp(m->defFPS(), 1, aniMaxFps) : 25;
    updateTimeFormat();
}

TAnimation::~TAnimation() = default;

TAnimationManager* TAnimation::manager() const { return manager_ ? manager_ : animationManager(); }

void postAnimationNotice(int kind, TAnimation* animation, TAnimation* previous, int code) {
    TAnimationNotice notice;
    notice.animation = animation;
    notice.previous = previous;
    notice.code = code;
    postOnHub<TAnimNotification>(kind, notice);
}

void TAnimation::post(int kind, int code) { postAnimationNotice(kind, this, nullptr, code); }

void TAnimation::stopPlayback() {
    if (TAnimationManager* m = manager())
        m->setPlayMode(pmStop, false);
}

// Both ends are inclusive. A negative intervalFirst_ means that no interval is set and the whole
// animation counts.
void TAnimation::range(int& lo, int& hi) const {
    if (intervalFirst_ >= 0) {
        lo = intervalFirst_;
        hi = intervalLast_;
    } else {
        lo = 0;
        hi = totalFrames() - 1;
    }
}

int TAnimation::rangeSpan() const {
    return intervalFirst_ >= 0 ? intervalLast_ - intervalFirst_ + 1 : totalFrames();
}

double TAnimation::scriptFrameTime() const {
    // The number of sub-frame steps in the whole animation. With 4 sub-frames, 10 seconds and 25
    // fps there are 1000 steps, so script frame number 500 lies at 5 seconds.
    const double count = double(subFrameCount_) * length_ * getFPS();
    return count > 0 ? scriptFrameNr() * double(length_) / count : 0.0;
}

// ---------------------------------------------------------------- events

bool TAnimation::setEvent(const TString& eventName, const TString& functionName) {
    const std::string name = eventName.toUtf8();
    for (int i = 0; i < 3; ++i)
        if (name == eventNames[i]) {
            setEventFunction(i, functionName);
            return true;
        }
    return false;
}

void TAnimation::setEventFunction(int index, const TString& name) {
    if (index < 0 || index > 2)
        return;
    // An empty name removes the handler; runEvent then succeeds without calling the script.
    events_[index] = name.isEmpty() ? std::string() : name.toUtf8();
}

// ---------------------------------------------------------------- rate, length, interval

void TAnimation::setFPS(int value, int source) {
    // Read before fps_ and fpsSource_ change, because getFPS depends on both and the interval is
    // converted from the old rate.
    const int oldFps = getFPS();
    const int span = intervalFirst_ < 0 ? totalFrames() : intervalLast_ - intervalFirst_ + 1;
    // Source 0 or a value that is not positive goes back to the manager's default rate.
    if (source != 0 && value > 0) {
        fpsSource_ = source;
        fps_ = value;
    } else {
        fpsSource_ = 0;
        const TAnimationManager* m = manager();
        fps_ = m && m->defFPS() > 0 ? m->defFPS() : 1;
    }
    fps_ = std::min(fps_, aniMaxFps);
    if (span > 0 && fps_ != oldFps && intervalFirst_ >= 0) {
        // The interval keeps its place in time: going from 25 to 50 fps turns frames 10 to 20 into
        // 20 to 40. When rounding leaves no more than one frame, as with 10 to 12 going from 25 to
        // 1 fps, the interval is dropped.
        const int newFirst = roundHalfAway(double(fps_) * intervalFirst_ / oldFps);
        const int newLast = roundHalfAway(double(intervalLast_) / oldFps * fps_);
        if (newFirst < newLast) {
            intervalFirst_ = newFirst;
            intervalLast_ = newLast;
        } else {
            intervalFirst_ = intervalLast_ = -1;
        }
    }
    clampInterval(intervalFirst_, intervalLast_);
    updateTimeFormat();
    post(nkAnimationFps);
}

bool TAnimation::askFPS() {
    if (active_) {
        scriptUi().showMessage(TString("You can not change the fps setting while the animation is active."), TString());
        return false;
    }
    TString value(std::to_string(getFPS()), false);
    if (!scriptUi().input(value, TString("new fps"), TString("Input")))
        return false;
    char* end = nullptr;
    const std::string text = value.toUtf8();
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the start when it found no number. Text after a number is ignored, so
    // "30x" counts as 30.
    if (end == text.c_str()) {
        scriptUi().showMessage(TString("Invalid parameter value."), TString());
        return false;
    }
    // Clamped while still a long, so the conversion to int can not overflow. Zero and negative
    // input survive the clamp and make setFPS return to the default rate.
    setFPS(int(std::clamp<long>(v, -1, 1000)), 2);
    return true;
}

bool TAnimation::setLength(int seconds, TString* error) {
    // Frame times and the timeline divide by the length.
    if (seconds < 1) {
        if (error)
            *error = TString("Invalid parameter value.");
        return false;
    }
    // One day at most, 86400 seconds.
    length_ = std::min(seconds, 24 * 3600);
    clampInterval(intervalFirst_, intervalLast_);
    post(nkAnimationLength);
    return true;
}

void TAnimation::setLooped(bool looped) {
    looped_ = looped;
    post(nkAnimationLooped, 1);
}

// Forces an interval into the existing frames with first <= last, or to -1, -1 when first is
// negative. With 100 frames, 50 to 200 becomes 50 to 99 and 120 to 130 becomes 99 to 99.
void TAnimation::clampInterval(int& first, int& last) const {
    if (first < 0) {
        first = last = -1;
        return;
    }
    const int hi = totalFrames() - 1;
    first = std::min(first, std::max(hi, 0));
    if (last < first)
        last = first;
    last = std::min(last, std::max(hi, first));
}

bool TAnimation::setInterval(int a, int b) {
    int first = -1, last = -1;
    // One negative end leaves that side open: (-1, 40) starts at 0 and (40, -1) runs to the last
    // frame. Two negative ends remove the interval.
    if (a >= 0 || b >= 0) {
        first = std::max(a, 0);
        last = b >= 0 ? b : totalFrames() - 1;
    }
    clampInterval(first, last);
    if (first == intervalFirst_ && last == intervalLast_)
        return false;
    intervalFirst_ = first;
    intervalLast_ = last;
    int lo = 0, hi = 0;
    range(lo, hi);
    (void)lo;
    // seek may run the script's frame function, which can close the script and delete this object.
    const uint64_t serial = serial_;
    bool stop = false;
    // A position outside the new interval is moved to its nearer end. An inactive animation does
    // not seek, so changing the interval while stopped runs no script.
    if (intervalFirst_ > frame_) {
        stop = !active_ || !seek(intervalFirst_, 0);
    } else if (frame_ > hi) {
        stop = !active_ || !seek(hi, subFrameCount_ - 1);
    }
    TAnimationManager* m = manager();
    // The interval was changed, so the answer is true, but no member may be used any more.
    if (m && !m->alive(this, serial))
        return true;
    if (stop && active_)
        stopPlayback();
    post(nkAnimationInterval);
    return true;
}

bool TAnimation::moveInterval(int start) {
    // The length is kept and the start gives way: with 100 frames, moving 10 to 19 to start 95
    // gives 90 to 99.
    const int d = intervalLast_ - intervalFirst_;
    start = std::max(start, 0);
    start = std::min(start, totalFrames() - 1 - d);
    return setInterval(start, start + d);
}

// ---------------------------------------------------------------- position

bool TAnimation::seek(int a, int s) {
    int lo = 0, hi = 0;
    range(lo, hi);
    a = std::min(std::max(a, lo), std::max(lo, hi));
    s = std::clamp(s, 0, std::max(subFrameCount_ - 1, 0));
    // False also means "nothing moved". tick relies on it: a step beyond the end is clamped back
    // to the same position, and playback stops.
    if (a == frame_ && s == subFrame_)
        return false;
    // The position is stored before the event runs, so the script's frame function already sees
    // the new frame.
    frame_ = a;
    subFrame_ = s;
    eventState_ = aeFrame;
    const uint64_t serial = serial_;
    const bool result = runEvent(aeFrame);
    TAnimationManager* m = manager();
    if (m && !m->alive(this, serial))
        return false;
    eventState_ = aeNone;
    post(nkAnimationSeek);
    return result;
}

void TAnimation::tick() {
    TAnimationManager* m = manager();
    if (!m || m->speed() == 0)
        return;
    const int speed = m->speed();
    int lo = 0, hi = 0;
    range(lo, hi);
    // -1 means started but not yet on a frame. Forward playback enters at the first frame,
    // backward playback at the last sub-frame of the last one.
    if (frame_ < 0) {
        const bool fwd = speed > 0;
        if (!(active_ && seek(fwd ? lo : hi, fwd ? 0 : subFrameCount_ - 1)))
            stopPlayback();
        return;
    }
    int f = frame_, sf = subFrame_;
    // At single speed whole frames are stepped. Slow mode steps sub-frames and carries over: with
    // 4 of them, frame 10 sub-frame 3 is followed by frame 11 sub-frame 0. Fast mode jumps by the
    // speed, so 4 leads from 10 to 14.
    if (speed == 1 || speed == -1) {
        f = frame_ + speed;
        sf = 0;
    } else if (m->mode() == pmSlow) {
        if (speed > 0) {
            if (++sf >= subFrameCount_) {
                sf = 0;
                ++f;
            }
        } else if (--sf < 0) {
            sf = subFrameCount_ - 1;
            --f;
        }
    } else if (m->mode() == pmFast) {
        f = frame_ + speed;
        sf = 0;
    }
    // Wrapping goes to the opposite end and drops the overshoot: in 10 to 19, a jump to 22 lands
    // on 10 and not on 12.
    if (looped_) {
        if (f > hi) {
            f = lo;
            sf = 0;
        } else if (f < lo) {
            f = hi;
            sf = subFrameCount_ - 1;
        }
    }
    if (!active_) {
        stopPlayback();
        return;
    }
    const uint64_t serial = serial_;
    const bool ok = seek(f, sf);
    // Asked through the local m, because after the event this object may be gone.
    if (!m->alive(this, serial))
        return;
    if (!ok || (!looped_ && (f < lo || f > hi)))
        stopPlayback();
}

int TAnimation::getFPS() const {
    // A rate nobody set follows the manager's default until playback starts.
    const TAnimationManager* m = manager();
    if (fpsSource_ == 0 && !active_ && m)
        return std::clamp(m->defFPS(), 1, aniMaxFps);
    return fps_;
}

// The groups and the session's selection record where they stand: placements given in
// animation mode move their lines from there.
void TAnimation::captureSetFrames() {
    if (TGroupManager* groups = groupManager())
        groups->refreshTrackedGroups();
    TEditManagerSession* session = nullptr;
    if (env_ && env_->getSession(session, false) && session && luaSessionOpen(session))
        if (TEditSelection* selection = scriptSessionOps().selection(*session))
            selection->initFrameMatrix();
}

// kind is the play mode and n the number of sub-frames per frame, at least 1. The start or end
// event runs only when active_ changes; the answer is false when that event, or the first frame of
// a pause, fails.
bool TAnimation::setMode(int kind, int n) {
    n = std::max(n, 1);
    const bool wasActive = active_;
    switch (kind) {
    case pmStop: {
        active_ = false;
        TEditManagerSession* session = nullptr;
        if (env_ && env_->getSession(session, false) && session && luaSessionOpen(session)) {
            if (TLDSubFile* sub = scriptSessionOps().subFile(*session))
                sub->restoreTrackedLines();
            afterScriptRun();
            // Every editing view of the session goes back to the view it had before.
            for (TEditWindow* w : TEditWindow::windows())
                w->forEachView([session](TEditorView& view) {
                    if (view.session() == session)
                        view.camera().endCameraOverride();
                });
        }
        break;
    }
    case pmPause:
    case pmNormal:
        active_ = true;
        break;
    case pmSlow:
    case pmFast:
        // Keeps the place within the frame when the number of sub-frames changes: sub-frame 3 of 4
        // becomes 6 of 8.
        subFrame_ = int(std::floor(double(subFrame_) / subFrameCount_ * n));
        active_ = true;
        break;
    default:
        break;
    }
    // A change between two playing modes, or a stop while stopped, runs no event and keeps the
    // frame. Only the sub-frame count and the time format that depends on it are adapted.
    if (active_ == wasActive) {
        if (n != subFrameCount_) {
            subFrameCount_ = n;
            if (subFrame_ >= n)
                subFrame_ = n - 1;
            updateTimeFormat();
        }
        return true;
    }
    // Starting and ending both leave the animation on no frame, which is what tick takes as the
    // sign to enter the range.
    frame_ = -1;
    subFrame_ = 0;
    subFrameCount_ = n;
    updateTimeFormat();
    const bool starting = active_;
    // Taken before the start event, so that what the script moves there is measured from the
    // untouched placement.
    if (starting)
        captureSetFrames();
    eventState_ = starting ? aeStart : aeEnd;
    const uint64_t serial = serial_;
    const bool result = runEvent(starting ? aeStart : aeEnd);
    TAnimationManager* m = manager();
    if (m && !m->alive(this, serial))
        return false;
    eventState_ = aeNone;
    // A failed start event must not leave a playing animation behind, so playback and the records
    // made so far are undone.
    if (!result) {
        active_ = false;
        clearCameras();
        clearLights();
        return false;
    }
    if (kind == pmPause && active_) {
        // Pausing from a stop shows the first frame of the range at once instead of waiting for a
        // tick.
        if (!seek(std::max(intervalFirst_, 0), 0)) {
            if (m && !m->alive(this, serial))
                return false;
            active_ = false;
            clearCameras();
            clearLights();
            return false;
        }
    }
    if (active_)
        return true;
    // Reached when playback has ended. The end event has run by now, so it could still use the
    // cameras and lights.
    clearCameras();
    clearLights();
    return result;
}

// ---------------------------------------------------------------- event runs

bool TAnimation::runEvent(int index) {
    // Having nothing to run counts as success; an animation without a frame function plays on.
    if (index < 0 || index > 2 || events_[index].empty() || !env_ || !env_->isOpen())
        return true;
    TEditManagerSession* session = nullptr;
    if (!env_->getSession(session, false) || !session)
        return true;
    TAnimationManager* m = manager();
    // Events can nest, for example when a script changes the interval and setInterval seeks. The
    // outer animation is remembered and put back afterwards.
    TAnimation* outer = m ? m->running() : nullptr;
    if (m)
        m->setRunning(this);
    scriptSessionOps().clearScriptFlags(*session);
    const uint64_t serial = serial_;
    TLuaEnv* env = env_;
    const bool result = env->runFunction(byteText(events_[index]));
    // The run may have closed the script and with it this animation.
    const bool alive = !m || m->alive(this, serial);
    // cameras_ and outputCamera_ belong to this object, so they are read only while it is alive.
    // The camera is applied after the script has had its chance to move it for this frame.
    if (alive && index == aeFrame && outputCamera_ >= 0 && outputCamera_ < cameraCount())
        if (TEditManager* edit = editManager())
            if (TEditWindow* w = edit->activeEditWindow() ? edit->activeEditWindow() : TEditWindow::active())
                if (TEditorView* view = w->currentView())
                    view->camera().applyCamera(*cameras_[size_t(outputCamera_)],
                                               scriptSessionOps().viewOption(*session, svoAniCams) != 0,
                                               scriptSessionOps().intMode(*session) == imAnimation);
    // The run may also have closed the session, so the pointer is checked before it is used again.
    if (luaSessionOpen(session))
        scriptSessionOps().flushScriptChanges(*session);
    // Comes before the early return, so the manager is not left pointing at a deleted animation.
    if (m)
        m->setRunning(outer);
    if (!alive)
        return false;
    // A full collection after each event keeps the script's discarded objects from piling up over
    // many frames.
    if (env_->isOpen())
        lua_gc(env_->L(), LUA_GCCOLLECT, 0);
    afterScriptRun();
    return result;
}

// Queues a generator for afterScriptRun. The list holds plain pointers, so the generators must
// live until the event has ended; a null list means there is nothing to do.
void TAnimation::addPendingGenerator(TGeneratorBase* generator) {
    if (!pendingGenerators_) {
        pendingGenerators_ = std::make_unique<std::vector<TGeneratorBase*>>();
        pendingGenerators_->reserve(32);
    }
    pendingGenerators_->push_back(generator);
}

void TAnimation::afterScriptRun() {
    if (!pendingGenerators_)
        return;
    // Taken out of the member first, so generators queued while these regenerate go into a fresh
    // list and do not disturb the loop.
    const std::unique_ptr<std::vector<TGeneratorBase*>> pending = std::move(pendingGenerators_);
    for (TGeneratorBase* generator : *pending)
        if (generator->flagged())
            generator->regenerateIfFlagged();
    // Lists the owners whose load state is still no further than lsInPrep. Generators without an
    // owner are passed over.
    auto unprepared = [&pending] {
        std::vector<TLDSubFile*> out;
        for (TGeneratorBase* generator : *pending)
            if (generator->owner && generator->owner->loadState() <= lsInPrep)
                out.push_back(generator->owner);
        return out;
    };
    TEditManager* edit = editManager();
    TEditDocSource* source = edit ? edit->docSource() : nullptr;
    std::vector<TLDSubFile*> left = unprepared();
    // A wait takes in what ended before it, so the preparations it waited for show in the next
    // round. Two rounds in a row without progress on an idle pool: no job is left to prepare
    // them, and waiting longer would hang the window.
    bool stalled = false;
    while (!left.empty() && source) {
        source->waitPrepIdle();
        std::vector<TLDSubFile*> now = unprepared();
        const bool idle = now.size() >= left.size() && !source->loadingBusy();
        left = std::move(now);
        // With three parts left after every idle round, the first round sets stalled and the
        // second one leaves the loop. A round that brings progress, or finds loading busy, resets
        // stalled.
        if (idle && stalled)
            break;
        stalled = idle;
    }
    for (TLDSubFile* subFile : left)
        if (defaultLog())
            logMessage(defaultLog(), logLevelWarning, "Animation \"%s\": the generated part \"%s\" was not prepared after the event.",
                       name_.toUtf8().c_str(), subFile->subFileName().toUtf8().c_str());
}

// ---------------------------------------------------------------- cameras and lights

bool TAnimation::setCameraCount(int n) {
    // Records may change in number only while the start event runs, so their count is fixed during
    // the frames.
    if (!active_ || eventState_ != aeStart)
        return false;
    n = std::clamp(n, 0, 1024);
    const bool wasEmpty = cameras_.empty();
    // The epoch moves when records are destroyed, because pointers taken earlier may then dangle.
    // Adding needs no change: the records are held by unique_ptr and stay where they are.
    if (int(cameras_.size()) > n)
        ++recordEpoch_;
    while (int(cameras_.size()) > n)
        cameras_.pop_back();
    const double fov = editManager() ? editManager()->settings().horFov : 45.0;
    while (int(cameras_.size()) < n) {
        auto camera = std::make_unique<TCameraDef>();
        camera->reset(fov);
        cameras_.push_back(std::move(camera));
    }
    // outputCamera_ is a valid index or -1 without cameras. The first cameras make 0 the output;
    // shrinking to 2 while camera 5 is the output selects 1.
    if (wasEmpty && n > 0)
        outputCamera_ = 0;
    if (n == 0)
        outputCamera_ = -1;
    else if (outputCamera_ >= n)
        outputCamera_ = n - 1;
    return true;
}

bool TAnimation::setLightCount(int n) {
    if (!active_ || eventState_ != aeStart)
        return false;
    n = std::clamp(n, 0, 1024);
    if (int(lights_.size()) > n)
        ++recordEpoch_;
    while (int(lights_.size()) > n)
        lights_.pop_back();
    while (int(lights_.size()) < n)
        lights_.push_back(std::make_unique<TLightDef>());
    return true;
}

// Stores a copy and answers its index, or -1 outside the start event or when 1024 cameras exist.
// The first camera becomes the output.
int TAnimation::addCamera(const TCameraDef& camera) {
    if (!active_ || eventState_ != aeStart || cameras_.size() >= 1024)
        return -1;
    cameras_.push_back(std::make_unique<TCameraDef>(camera));
    if (cameras_.size() == 1)
        outputCamera_ = 0;
    return int(cameras_.size()) - 1;
}

int TAnimation::addLight(const TLightDef& light) {
    if (!active_ || eventState_ != aeStart || lights_.size() >= 1024)
        return -1;
    lights_.push_back(std::make_unique<TLightDef>(light));
    return int(lights_.size()) - 1;
}

bool TAnimation::setOutputCamera(int index) {
    if (index < 0 || index >= cameraCount())
        return false;
    outputCamera_ = index;
    return true;
}

// Compares addresses, not contents, so a copy of a camera is not found.
int TAnimation::indexOfCamera(const TCameraDef* camera) const {
    for (size_t i = 0; i < cameras_.size(); ++i)
        if (cameras_[i].get() == camera)
            return int(i);
    return -1;
}

int TAnimation::indexOfLight(const TLightDef* light) const {
    for (size_t i = 0; i < lights_.size(); ++i)
        if (lights_[i].get() == light)
            return int(i);
    return -1;
}

void TAnimation::clearCameras() {
    ++recordEpoch_;
    cameras_.clear();
    outputCamera_ = -1;
}

void TAnimation::clearLights() {
    ++recordEpoch_;
    lights_.clear();
}

// ---------------------------------------------------------------- settings and texts

void TAnimation::restoreSettings(const TAnimSettings& settings) {
    if (settings.looped != looped_)
        setLooped(settings.looped);
    // A rate set with source 1 is not overridden by saved settings. Only a saved rate of source 2,
    // the one askFPS uses, is brought back.
    if (fpsSource_ != 1 && settings.fpsSource == 2)
        setFPS(settings.fps, 2);
    // Comes after the rate, because setFPS rescales an existing interval and would shift the saved
    // frame numbers.
    setInterval(settings.intervalFirst, settings.intervalLast);
}

TAnimSettings TAnimation::settings() const {
    TAnimSettings s;
    s.name = name_;
    s.intervalFirst = intervalFirst_;
    s.intervalLast = intervalLast_;
    s.fpsSource = fpsSource_;
    s.fps = fps_;
    s.looped = looped_;
    return s;
}

TString TAnimation::getLengthStr() const {
    char text[48];
    // 125 seconds reads "2m05s".
    std::snprintf(text, sizeof text, "%im%02is", length_ / 60, length_ % 60);
    return byteText(text);
}

void TAnimation::updateTimeFormat() {
    // Minutes, seconds and frame, with three frame digits from 100 fps on. It depends on the rate
    // and the sub-frame count, so whatever changes either must call this again.
    timeFormat_ = std::string("%i:%02i.%0") + (getFPS() <= 99 ? "2" : "3") + "i";
    if (subFrameCount_ > 1)
        timeFormat_ += subFrameCount_ < 10 ? "-%i" : "-%02i";
}

TString TAnimation::getPositionStr() const {
    // Before the first frame, frame_ is -1 and is shown as 0. At 25 fps, frame 1530 gives 1530 /
    // 1500 = 1 minute, 61 % 60 = 1 second and frame 5: "1:01.05". Without sub-frames the format
    // has no place for subFrame_, and snprintf ignores the extra argument.
    const int p = std::max(frame_, 0);
    const int fps = std::max(getFPS(), 1);
    char text[64];
    // The format is one of those updateTimeFormat builds, never a script's text.
    std::snprintf(text, sizeof text, timeFormat_.c_str(), p / (fps * 60), (p / fps) % 60, p % fps, subFrame_);
    return byteText(text);
}
