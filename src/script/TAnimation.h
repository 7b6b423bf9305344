// One animation a script declares by name: a timeline of frames at a frame rate over a length
// in seconds, an optional playback interval, a loop flag and up to three event functions
// ("start", "end", "frame") the program calls while it plays. The start event may declare
// camera and light records; the output camera drives the current editing view at every frame.
//
// The animation manager owns every animation and drives playback; this class holds the data,
// the position arithmetic and the event runs. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "export/TLightDef.h"
#include "ldraw/model/TGeneratorBase.h"
#include "view/TCameraDef.h"

class TAnimationManager;
class TLuaEnv;

// What the manager keeps of an animation across a script reload.
struct TAnimSettings {
    TString name;
    int intervalFirst = -1, intervalLast = -1;
    int fpsSource = 0, fps = 25;
    bool looped = false;
};

// Event indexes.
enum TAnimEvent : int { aeStart = 0, aeEnd = 1, aeFrame = 2, aeNone = 3 };

class TAnimation : public TPendingGenerators {
public:
    // manager null: the program's animation manager.
    TAnimation(const TString& name, TLuaEnv* env, TAnimationManager* manager = nullptr);
    ~TAnimation() override;
    TAnimation(const TAnimation&) = delete;
    TAnimation& operator=(const TAnimation&) = delete;

    TLuaEnv* env() const { return env_; }
    const TString& name() const { return name_; }
    // Unique over the program run: script links hold the pointer and this number.
    uint64_t serial() const { return serial_; }
    bool active() const { return active_; }
    bool looped() const { return looped_; }
    bool povExport() const { return povExport_; }
    void setPovExport(bool on) { povExport_ = on; }
    int fpsSource() const { return fpsSource_; }
    // The rate in use: the own rate when a script or the user set one or while playback runs,
    // else the animation manager's default rate.
    int getFPS() const;
    int fps() const { return getFPS(); }
    // The timer's default rate: without rescaling or notification.
    void takeDefaultFps(int fps) {
        fps_ = fps;
        updateTimeFormat();
    }
    int frame() const { return frame_; }
    int subFrame() const { return subFrame_; }
    int subFrameCount() const { return subFrameCount_; }
    int length() const { return length_; }
    int intervalFirst() const { return intervalFirst_; }
    int intervalLast() const { return intervalLast_; }
    int eventState() const { return eventState_; }
    int totalFrames() const { return getFPS() * length_; }
    // The playback range [lo, hi].
    void range(int& lo, int& hi) const;
    // The frames of an export or a full run: the interval's span, else every frame.
    int rangeSpan() const;
    // As scripts see them.
    int scriptFrameCount() const { return length_ * subFrameCount_ * getFPS(); }
    int scriptFrameNr() const { return frame_ < 0 ? 0 : frame_ * subFrameCount_ + subFrame_; }
    double scriptFrameTime() const;

    bool setEvent(const TString& eventName, const TString& functionName);
    void setEventFunction(int index, const TString& name);
    const std::string& eventFunction(int index) const { return events_[size_t(index)]; }

    void setFPS(int fps, int source);
    bool askFPS();
    // Below 1 second: refused with "Invalid parameter value." (false).
    bool setLength(int seconds, TString* error = nullptr);
    void setLooped(bool looped);
    bool setInterval(int first, int last);
    bool moveInterval(int start);
    void clampInterval(int& first, int& last) const;

    bool seek(int frame, int subFrame);
    bool seekIfActive(int frame, int subFrame) { return active_ && seek(frame, subFrame); }
    void tick();
    // Called only by the manager: kind 0 stop, 1 pause, 2 slow, 3 normal, 4 fast.
    bool setMode(int kind, int subFrameCount);

    bool runEvent(int index);
    // A generator whose part the running event changed (TGeneratorBase::markDirty): regenerated
    // and waited for after the event.
    void addPendingGenerator(TGeneratorBase* generator) override;
    int pendingGeneratorCount() const { return pendingGenerators_ ? int(pendingGenerators_->size()) : 0; }
    // Regenerates the pending generators and waits until their parts are prepared, so the next
    // frame draws complete. The wait goes on only while the loading pool makes progress: a part
    // that never prepares ends it with a warning in the log.
    void afterScriptRun();

    // Only while active and during the start event.
    bool setCameraCount(int n);
    bool setLightCount(int n);
    int addCamera(const TCameraDef& camera);
    int addLight(const TLightDef& light);
    bool setOutputCamera(int index);
    int outputCamera() const { return outputCamera_; }
    int cameraCount() const { return int(cameras_.size()); }
    int lightCount() const { return int(lights_.size()); }
    TCameraDef* camera(int i) const { return cameras_[size_t(i)].get(); }
    TLightDef* light(int i) const { return lights_[size_t(i)].get(); }
    // The place of the record in the list, -1 when it is not (or no longer) there.
    int indexOfCamera(const TCameraDef* camera) const;
    int indexOfLight(const TLightDef* light) const;
    void clearCameras();
    void clearLights();
    // Changes whenever records are freed: script objects on a freed record see it.
    uint64_t recordEpoch() const { return recordEpoch_; }

    void restoreSettings(const TAnimSettings& settings);
    TAnimSettings settings() const;
    TString getLengthStr() const;
    TString getPositionStr() const;
    void updateTimeFormat();

private:
    TAnimationManager* manager() const;
    void post(int kind, int code = 0);
    void stopPlayback();
    void captureSetFrames();

    TLuaEnv* env_;
    std::unique_ptr<std::vector<TGeneratorBase*>> pendingGenerators_;
    TAnimationManager* manager_;
    const uint64_t serial_;
    bool active_ = false;
    bool looped_ = false;
    bool povExport_ = false;
    TString name_;
    int fpsSource_ = 0;
    int fps_ = 25;
    int frame_ = -1;
    int subFrame_ = 0;
    int subFrameCount_ = 1;
    int length_ = 5;
    int intervalFirst_ = -1, intervalLast_ = -1;
    int eventState_ = aeNone;
    std::vector<std::unique_ptr<TCameraDef>> cameras_;
    std::vector<std::unique_ptr<TLightDef>> lights_;
    int outputCamera_ = -1;
    uint64_t recordEpoch_ = 1;
    std::string events_[3];
    std::string timeFormat_;
};

// Posts an animation notification of kind on the hub, when there is one.
void postAnimationNotice(int kind, TAnimation* animation, TAnimation* previous, int code);
