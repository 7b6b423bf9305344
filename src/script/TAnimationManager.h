// The animation manager: owns every animation the scripts declare, resolves the current one for
// the current edit session, carries the playback state (mode, direction, speed), runs the
// playback clock, stops playback that cannot keep its frame rate, keeps the animations'
// settings across a script reload, stores its settings in "main.cfg" and offers the 18
// playback actions (context "animationHotKeys"). GUI thread only; the clock posts its ticks
// (kind 122) cross-thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/TActionRow.h"
#include "app/TNotifyHub.h"
#include "app/TScriptActivity.h"
#include "foundation/TStringList.h"
#include "foundation/TTimeUtils.h"
#include "render/TSceneLight.h"
#include "script/TAnimation.h"

class TActionRegistry;
class TEditorView;
class TImageExportOptions;
class TPovExportOptions;
struct TPovExportLinks;
class TAnimationTicker;
class TEditManagerSession;
class THotKeyGroup;
class TIniFile;

// Play modes.
enum TPlayMode : int { pmStop = 0, pmPause = 1, pmSlow = 2, pmNormal = 3, pmFast = 4 };

// The playback clock as the manager sees it: ticks every period until stopped; a tick is
// posted only after the previous one was taken.
class TPlaybackClock {
public:
    virtual ~TPlaybackClock() = default;
    virtual void start(int periodMs) = 0;
    // Joins: no tick is posted after it returns.
    virtual void stop() = 0;
    // The manager took the last tick.
    virtual void taken() = 0;
};
// The program's clock over the animation ticker (not owned).
std::unique_ptr<TPlaybackClock> makeTickerClock(TAnimationTicker& ticker);

// Frame rates and the speed limit.
inline constexpr int aniMaxFps = 100;
inline constexpr int aniMaxSpeed = 64;

class TAnimationManager : public TNotifyClient {
public:
    // registry: the actions join it. clock null: the manager runs a ticker of its own.
    explicit TAnimationManager(TActionRegistry* registry = nullptr, std::unique_ptr<TPlaybackClock> clock = nullptr);
    ~TAnimationManager() override;
    TAnimationManager(const TAnimationManager&) = delete;
    TAnimationManager& operator=(const TAnimationManager&) = delete;

    void onNotify(TAppNotification* msg) override;
    // Kinds 60, 61, 62, 63, 122, 116, 117, 118 and 121 (done by the constructor too, when the
    // hub is there).
    void subscribeEvents();

    void clear();
    TAnimation* findOrAddAnimation(const TString& name, TLuaEnv* env, bool create);
    bool contains(const TAnimation* animation) const;
    // As contains, and the serial matches (links of scripts).
    bool alive(const TAnimation* animation, uint64_t serial) const;
    int count() const { return int(animations_.size()); }
    TAnimation* at(int i) const { return animations_[size_t(i)].get(); }

    TAnimation* getCurrentAnimation();
    // The current animation's lights as the views and the picture export draw them: in
    // animation mode of session while it plays or pauses, else none (the head light).
    void sceneLights(const TEditManagerSession* session, std::vector<TSceneLight>& out);
    bool setCurrentAnimation(TAnimation* animation, bool start);
    bool setPlayMode(int kind, bool reverse);
    bool togglePlayback(bool reverse, bool fast);
    bool seekRelative(int amount, bool inSeconds, bool relative);
    void setPlaybackTimer(bool on);
    // After every presented frame while the timer runs; counts the frames a tick asked for, each
    // with what it cost from its tick to its picture.
    void checkPlaybackSpeed();
    // The same with the milliseconds since the previous frame given (the stopwatch's reading).
    void checkPlaybackSpeedAt(double elapsedMs);
    bool askDefaultFPS();

    void listAnimationsOf(const TLuaEnv* env, TStringList& out) const;
    // Sorted by name; a null session lists the global ones.
    void listSessionAnimations(const TEditManagerSession* session, TStringList& out) const;
    // The session's animations, then the global ones, each part sorted by name.
    std::vector<TAnimationMenuEntry> menuEntries(const TEditManagerSession* session) const;
    bool hasAnimationsFor(const TEditManagerSession* session) const;
    void configIO(TIniFile& ini, bool reading);

    // The current animation frame by frame as PNG pictures of the view (null: the editing
    // manager's current view); true when the export ran to its end or was cancelled without an
    // error. Every way out stops playback, gives back an overridden frame rate, releases the
    // frame buffers and closes the progress.
    bool exportOpenGL(TEditorView* view = nullptr);
    TImageExportOptions& glExportOptions() { return *glExportOptions_; }
    // The current animation as a POV-Ray scene with one state per frame (view null: the editing
    // manager's current view when it shows the animation's session). Scripts see
    // isPOVRayExport() true from the start event to the end event of the export.
    bool exportPovRay(TEditorView* view = nullptr);
    TPovExportOptions& povExportOptions() { return *povExportOptions_; }
    // What POV-Ray exports ask of the program; unset: the program's.
    void setPovExportLinks(std::function<TPovExportLinks()> links) { povLinks_ = std::move(links); }

    // Script reload steps (kinds 117, 116, 118).
    void updateFor(TLuaEnv* env);
    void removeAnimationsOf(TLuaEnv* env);
    void restoreAfterReload(TLuaEnv* env);

    int mode() const { return mode_; }
    int savedMode() const { return savedMode_; }
    int speed() const { return speed_; }
    int defFPS() const { return defFPS_; }
    void setDefFPS(int fps);
    TAnimation* running() const { return running_; }
    void setRunning(TAnimation* animation) { running_ = animation; }
    // Whether the clock runs, and its rate (0 when off).
    int timerRate() const { return timerRate_; }
    bool playing() const { return timerRate_ > 0; }
    THotKeyGroup* actions() const { return actions_.get(); }
    // The session an animation belongs to: its script's own, else none.
    static TEditManagerSession* sessionOf(const TAnimation* animation);

private:
    std::vector<TActionRow> actionRows();
    void postKind(int kind, TAnimation* animation, TAnimation* previous, int code);
    // Makes animation (or none) the current one and posts the change.
    void announceCurrent(TAnimation* animation, TAnimation* previous);
    TAnimation* recordedFor(const TEditManagerSession* session) const;
    void record(const TEditManagerSession* session, TAnimation* animation);
    // The current animation, stopped, when its script's session is in animation mode and it has
    // frames to export; else null.
    TAnimation* stoppedForExport(TEditManagerSession*& session);

    std::vector<std::unique_ptr<TAnimation>> animations_;
    std::vector<TAnimSettings> savedSettings_;
    TString savedCurrentName_;
    TAnimation* current_ = nullptr;
    TAnimation* running_ = nullptr;
    bool stale_ = true;
    std::unique_ptr<TPlaybackClock> clock_;
    int timerRate_ = 0;
    int mode_ = pmStop;
    int savedMode_ = pmStop;
    int speed_ = 0;
    int defFPS_ = 25;
    // The active animation each session recorded.
    std::vector<std::pair<const TEditManagerSession*, TAnimation*>> sessionActive_;
    // The speed monitor: milliseconds between presented frames.
    double ring_[5] = {0, 0, 0, 0, 0};
    int ringPos_ = -1;
    TStopWatch watch_;
    TStopWatch frameWatch_;   // from the tick whose picture is due
    bool frameDue_ = false;   // a tick moved the animation; its picture is not presented yet
    std::unique_ptr<THotKeyGroup> actions_;
    std::unique_ptr<TImageExportOptions> glExportOptions_;
    std::unique_ptr<TPovExportOptions> povExportOptions_;
    std::function<TPovExportLinks()> povLinks_;
};

TAnimationManager* animationManager();
void setAnimationManager(TAnimationManager* manager);
// What the editing actions and the sessions ask of the program's animation manager.
struct TAnimationCommands;
TAnimationCommands animationSessionCommands();

// Action ids.
inline constexpr int aniActionCount = 18;
