// The writer objects of a POV-Ray export: a reference line, a generated element (its own mesh
// or placements of a donor part), a camera, the output camera index and a light. Each records
// its look frame by frame; every recording stays aligned to the frames: frames before the
// object existed are invisible with its first value, a frame without a value repeats the one
// before, and a property that never gets a value stays empty.
#pragma once

#include <memory>

#include "export/TPovStateLists.h"
#include "export/TPovWriterHelper.h"
#include "foundation/TString.h"

class TCameraDef;
class TLDLineBase;
class TLDRefLine;
class TLDrawColor;
class TLightDef;
class TPovRayExporter;
class TRenderMesh;

// A flag recorded per frame: its run-length entries and the number of runs.
struct TPovFlagRecord {
    TRunLengthList entries;
    int runs = 0;
    int id = -1;
    // Invisible (0) frames up to frame, then value for frame.
    void record(int frame, bool value);
    // Pads with value up to frames frames.
    void padTo(int frames, bool value);
    int count = 0;  // frames recorded
    bool varies() const { return runs > 1; }
    bool single() const { return entries.count > 0 && entries[0] != 0; }
    bool empty() const { return entries.count == 0; }
    // The literal or the getter call; false when nothing was recorded.
    TString text(const TPovRayExporter& exporter) const;
};

// A value property: its run-length entries aligned to the frames (see the file comment).
struct TPovValueRecord {
    TRunLengthList entries;
    int id = -1;
    int count = 0;  // frames recorded
    int last = -1;  // value index of the last recorded frame
    // A frame with the value index the caller looked up (or added).
    void record(int frame, int index);
    // A frame without a value.
    void skip(int frame);
    void padTo(int frames);
};

class TPovRefObject : public TPovWriterHelper {
public:
    // line: a type 1 line or a placed part meta of generated content.
    explicit TPovRefObject(TLDLineBase* line);
    TLDLineBase* line() const;
    bool usesSubFile(const TLDSubFile* subFile) const override;
    void collectStates(TIdListSet& set) override;
    void addFrame(int frame, bool visible);
    void finishFrames(int frames);

    bool visibilityText(const TPovRayExporter& exporter, TString& condition, bool& needsIf) const;
    bool placementText(const TPovRayExporter& exporter, TString& text) const;
    bool colorText(const TPovRayExporter& exporter, TString& text, bool asNumber) const;

    TPovFlagRecord visible;
    TPovValueRecord placement, colour;
    TMatrixList matrices;
    TDynList<const TLDrawColor*> colours;
    int colourCodeId = -1;
    bool textured = false;
};

class TPovGeneratedObject : public TPovWriterHelper {
public:
    TPovGeneratedObject(TPovWriterKind kind, TLDLineBase* element, const TString& name);
    bool usesSubFile(const TLDSubFile* subFile) const override;
    void collectStates(TIdListSet& set) override;
    void finishFrames(int frames);
    bool visibilityText(const TPovRayExporter& exporter, TString& condition, bool& needsIf) const;
    bool materialText(const TPovRayExporter& exporter, TString& text) const;
    TLDLineBase* element() const;

    const TString name;
    TPovFlagRecord visible;
    TPovValueRecord colour;
    TDynList<const TLDrawColor*> colours;

protected:
    void recordColour(int frame, const TLDrawColor* c);
};

class TPovGeneratedPartObject : public TPovGeneratedObject {
public:
    // The mesh is copied: the generator replaces its meshes when it prepares the part again.
    TPovGeneratedPartObject(TLDLineBase* element, const TRenderMesh* mesh, const TString& name);
    ~TPovGeneratedPartObject() override;
    // colour null: the current main colour.
    void addFrame(int frame, bool visible, const TLDrawColor* colour, const TLDrawColor* mainColour);
    const TRenderMesh* mesh() const { return mesh_.get(); }
    // Records no colour: the faces of the inherited colour take the using line's.
    void keepInheritedColour() { inheritsColour_ = false; }

private:
    std::unique_ptr<TRenderMesh> mesh_;
    bool inheritsColour_ = false;
};

class TPovGeneratedPlacementsObject : public TPovGeneratedObject {
public:
    TPovGeneratedPlacementsObject(TLDLineBase* element, TLDSubFile* donor, const TMatrixList* placements,
                                  const TString& name);
    void addFrame(int frame, bool visible, const TLDrawColor* colour, const TLDrawColor* mainColour);
    // Records no colour: the copies take the colour of the line using the part.
    void keepInheritedColour() { inheritsColour_ = false; }
    TLDSubFile* const donor;
    TMatrixList placements;

private:
    bool inheritsColour_ = true;
};

class TPovCameraObject : public TPovWriterHelper {
public:
    explicit TPovCameraObject(TCameraDef* camera) : TPovWriterHelper(pwkCamera, camera) {}
    bool usesSubFile(const TLDSubFile*) const override { return false; }
    void collectStates(TIdListSet& set) override;
    void addFrame(int frame);
    void finishFrames(int frames);
    TString fovText(const TPovRayExporter& exporter) const;
    TString locationText(const TPovRayExporter& exporter) const;
    TString skyText(const TPovRayExporter& exporter) const;
    TString lookAtText(const TPovRayExporter& exporter) const;

    TDynArray<double> fovs;
    TPoint3List locations, skies, lookAts;
    TPovValueRecord fov, location, sky, lookAt;
};

class TPovCamOutputObject : public TPovWriterHelper {
public:
    TPovCamOutputObject() : TPovWriterHelper(pwkCameraIndex, nullptr) {}
    bool usesSubFile(const TLDSubFile*) const override { return false; }
    void collectStates(TIdListSet& set) override;
    void addFrame(int frame, int index);
    void finishFrames(int frames) { record.padTo(frames); }
    TString indexText(const TPovRayExporter& exporter) const;

    TDynArray<int> indices;
    TPovValueRecord record;
};

class TPovLightObject : public TPovWriterHelper {
public:
    explicit TPovLightObject(TLightDef* light) : TPovWriterHelper(pwkLight, light) {}
    bool usesSubFile(const TLDSubFile*) const override { return false; }
    void collectStates(TIdListSet& set) override;
    void addFrame(int frame);
    void finishFrames(int frames);

    TString enabledText(const TPovRayExporter& exporter) const;
    TString shadowlessText(const TPovRayExporter& exporter) const;
    TString positionText(const TPovRayExporter& exporter) const;
    TString targetText(const TPovRayExporter& exporter) const;
    TString colourText(const TPovRayExporter& exporter) const;
    TString kindText(const TPovRayExporter& exporter) const;
    TString radiusText(const TPovRayExporter& exporter) const;
    TString falloffText(const TPovRayExporter& exporter) const;

    TPoint3List positions, targets;
    TFloatColorList colours;
    TDynArray<double> numbers[3];  // kind, radius, falloff
    TPovFlagRecord enabled, shadowless;
    TPovValueRecord position, target, colour, kind, radius, falloff;
};
