// What an animation export hands the POV-Ray exporter: its cameras and lights, the output
// camera, and which lines its scripts show in the current frame. The animation implements it;
// a still export has none.
#pragma once

class TCameraDef;
class TLDLineBase;
class TLightDef;

class TPovExportAnimation {
public:
    virtual ~TPovExportAnimation() = default;
    // In list order; not owned, alive for the run.
    virtual int cameraCount() const = 0;
    virtual TCameraDef* camera(int index) const = 0;
    virtual int lightCount() const = 0;
    virtual TLightDef* light(int index) const = 0;
    // The camera the animation renders through in the current frame.
    virtual int outputCameraIndex() const = 0;
    // The line's animation visibility in the current frame.
    virtual bool lineVisible(const TLDLineBase& line) const = 0;
};
