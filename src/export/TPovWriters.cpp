// The writer objects' recordings and the expressions the statement writers print.
#include "export/TPovWriters.h"

#include "export/TLightDef.h"
#include "export/TPovRayExporter.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TCameraDef.h"

namespace {

// Colours are matched by pointer, so two colour objects with the same code get separate indices.
// The run-length entries store the returned index, so the list may only grow at its end while
// frames are being recorded.
int addColourIndex(const TLDrawColor* c, TDynList<const TLDrawColor*>& values) {
    int i = values.indexOf(c);
    if (i < 0) {
        values.add(c);
        i = values.count - 1;
    }
    return i;
}

// Rounding before the search lets an exact comparison work: 1.00000004 and 1.0 both become 1.0 and
// share one index, so tiny jitter between frames does not make a constant property look varying.
// The rounded value is the one stored.
int numberIndex(double value, TDynArray<double>& values) {
    const double r = roundTo6(value);
    for (int k = 0; k < values.count; ++k)
        if (values[k] == r)
            return k;
    values.add(r);
    return values.count - 1;
}

// A point that find matches to an earlier one takes that one's index; otherwise it is stored as it
// came, without the rounding numberIndex applies.
int pointIndex(const TPoint3& value, TPoint3List& values) {
    const int i = values.find(value, 6);
    return i >= 0 ? i : values.add(value);
}

int colourIndex(const TVec4& value, TFloatColorList& values) {
    const int i = values.find(value, 6);
    return i >= 0 ? i : values.add(value);
}

// Null counts as not inherited, so a caller that must also leave out a missing colour has to test
// the pointer itself.
bool isInheritedColour(const TLDrawColor* c) { return c && TLDrawColorRef::isInherited(int32_t(c->code())); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Recordings

void TPovFlagRecord::record(int frame, bool value) {
    // Frames must come in rising order: a frame below count pads nothing and is still appended,
    // which shifts all later ones. On an empty record, record(2, true) first writes 0 for frames 0
    // and 1, then 1 for frame 2, giving count 3 and two runs, so varies() is true.
    padTo(frame, false);
    // A true result is counted as a new run; varies() relies on this number and not on the length
    // of entries.
    if (addIndexRunLength(value ? 1 : 0, entries))
        ++runs;
    ++count;
}

// Does nothing when count has already reached n, so calling it again with the same n is harmless.
void TPovFlagRecord::padTo(int n, bool value) {
    for (; count < n; ++count)
        if (addIndexRunLength(value ? 1 : 0, entries))
            ++runs;
}

// Passing -1 as the id marks a constant flag, for which the value of single() is printed; a
// varying flag is printed through its id.
TString TPovFlagRecord::text(const TPovRayExporter& exporter) const {
    return exporter.visStateText(single(), varies() ? id : -1);
}

// With record(2, 0) on an empty record, frames 0 to 2 all get index 0. A following record(5, 1)
// repeats 0 for frames 3 and 4 and writes 1 for frame 5, leaving count at 6 and last at 1.
void TPovValueRecord::record(int frame, int index) {
    // frames without a value repeat the one before; frames before the first value take it
    const int fill = last >= 0 ? last : index;
    for (; count < frame; ++count)
        addIndexRunLength(fill, entries);
    addIndexRunLength(index, entries);
    ++count;
    last = index;
}

// Before the first value nothing is written and count stays put, so the next record() can fill
// those frames backwards with its own index. Afterwards the frame itself is included, hence frame
// + 1.
void TPovValueRecord::skip(int frame) {
    if (last >= 0)
        padTo(frame + 1);
}

// Without a value there is nothing to repeat, so a property that got none keeps an empty list
// instead of one full of -1.
void TPovValueRecord::padTo(int n) {
    if (last >= 0)
        for (; count < n; ++count)
            addIndexRunLength(last, entries);
}

// ---------------------------------------------------------------------------------------------
// References

TPovRefObject::TPovRefObject(TLDLineBase* line) : TPovWriterHelper(pwkReference, line) {
    // Whether the referenced mesh has textured polygon groups is settled once, here; collectStates
    // uses it to decide if the colour also needs a second list under colourCodeId.
    const TRenderMesh* mesh = line ? renderMeshOf(line->getRefSubFile()) : nullptr;
    textured = mesh && mesh->texturedPolyGroups() > 0;
}

// The helper keeps the source as an untyped const pointer. The cast must name the same type the
// constructor passed in, TLDLineBase, and not a class derived from it.
TLDLineBase* TPovRefObject::line() const { return static_cast<TLDLineBase*>(const_cast<void*>(source)); }

bool TPovRefObject::usesSubFile(const TLDSubFile* subFile) const { return line()->getSubFile() == subFile; }

// Placement and colour are recorded for invisible frames too, so all three recordings move on
// together. One call per frame, in rising order.
void TPovRefObject::addFrame(int frame, bool isVisible) {
    visible.record(frame, isVisible);
    TLDLineBase* l = line();
    // A line without a matrix skips the frame, which repeats the previous placement if there is
    // one. Matrices found equal share an index, so a line that stands still ends with a single
    // matrix and needs no state list.
    if (const TMatrix* m = l->getMatrix()) {
        int i = matrices.findMatrix(*m, 6);
        if (i < 0)
            i = matrices.add(*m);
        placement.record(frame, i);
    } else {
        placement.skip(frame);
    }
    // the inherited colour is none: the reference takes its user's material
    const TLDrawColor* c = l->getColor();
    if (c && !isInheritedColour(c))
        colour.record(frame, addColourIndex(c, colours));
    else
        colour.skip(frame);
}

// Call after the last addFrame, with the total number of frames. An object that ended early is
// invisible for the rest, while its placement and colour hold their last value.
void TPovRefObject::finishFrames(int frames) {
    visible.padTo(frames, false);
    placement.padTo(frames);
    colour.padTo(frames);
}

// Only properties with more than one value get a list. The text methods test the same counts, so a
// property without a list is printed as its constant; change both sides together.
void TPovRefObject::collectStates(TIdListSet& set) {
    if (visible.varies())
        set.add(visible.id, visible.entries);
    if (matrices.count() > 1)
        set.addMatrixStates(placement.id, placement.entries, matrices);
    if (colours.count > 1) {
        set.addMaterialStates(colour.id, colour.entries, colours);
        // The same runs are added a second time under their own id, because colorText can be asked
        // for the colour as a number as well as a material.
        if (textured)
            set.addColorCodeStates(colourCodeId, colour.entries, colours);
    }
}

// False means there is nothing to print: no frame was recorded, or the object is invisible
// throughout. Always visible gives true with needsIf false, so no condition is needed; a changing
// flag gives true with needsIf true. With no frames at all, condition and needsIf are left
// untouched.
bool TPovRefObject::visibilityText(const TPovRayExporter& exporter, TString& condition, bool& needsIf) const {
    if (visible.empty())
        return false;
    needsIf = visible.varies() || !visible.single();
    condition = visible.text(exporter);
    return visible.varies() || visible.single();
}

bool TPovRefObject::placementText(const TPovRayExporter& exporter, TString& text) const {
    if (matrices.count() == 0)
        return false;
    // A non-null matrix asks for the constant; null tells the exporter to go by the id of the
    // state list.
    text = exporter.matrixStateText(matrices.count() == 1 ? matrices[0] : nullptr, placement.id);
    return true;
}

bool TPovRefObject::colorText(const TPovRayExporter& exporter, TString& text, bool asNumber) const {
    if (colours.count == 0 || (colours.count == 1 && isInheritedColour(colours[0])))
        return false;
    // With several colours, colourCodeId has a list only when textured is set, so asNumber depends
    // on that flag.
    const int id = asNumber ? colourCodeId : colour.id;
    text = exporter.materialStateText(colours.count == 1 ? colours[0] : nullptr, id, asNumber);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Generated elements

TPovGeneratedObject::TPovGeneratedObject(TPovWriterKind kind, TLDLineBase* element, const TString& name)
    : TPovWriterHelper(kind, element), name(name) {}

TLDLineBase* TPovGeneratedObject::element() const {
    return static_cast<TLDLineBase*>(const_cast<void*>(source));
}

// Unlike a reference, a generated object may have no element; it then uses no subfile.
bool TPovGeneratedObject::usesSubFile(const TLDSubFile* subFile) const {
    return element() && element()->getSubFile() == subFile;
}

// An inherited colour is recorded here like any other, whereas TPovRefObject skips it. It
// therefore stays a distinct state when the colour changes between frames.
void TPovGeneratedObject::recordColour(int frame, const TLDrawColor* c) {
    if (c)
        colour.record(frame, addColourIndex(c, colours));
    else
        colour.skip(frame);
}

void TPovGeneratedObject::finishFrames(int frames) {
    visible.padTo(frames, false);
    colour.padTo(frames);
}

void TPovGeneratedObject::collectStates(TIdListSet& set) {
    if (visible.varies())
        set.add(visible.id, visible.entries);
    if (colours.count > 1)
        set.addMaterialStates(colour.id, colour.entries, colours);
}

bool TPovGeneratedObject::visibilityText(const TPovRayExporter& exporter, TString& condition, bool& needsIf) const {
    if (visible.empty())
        return false;
    needsIf = visible.varies() || !visible.single();
    condition = visible.text(exporter);
    return visible.varies() || visible.single();
}

bool TPovGeneratedObject::materialText(const TPovRayExporter& exporter, TString& text) const {
    // If the inherited colour is the only one recorded, no material is printed and the object
    // takes its user's. Once a second colour exists, the inherited one is an ordinary entry of the
    // state list.
    if (colours.count == 0 || (colours.count == 1 && isInheritedColour(colours[0])))
        return false;
    text = exporter.materialStateText(colours.count == 1 ? colours[0] : nullptr, colour.id, false);
    return true;
}

TPovGeneratedPartObject::TPovGeneratedPartObject(TLDLineBase* element, const TRenderMesh* mesh, const TString& name)
    : TPovGeneratedObject(pwkGeneratedPart, element, name) {
    if (mesh)
        mesh_ = std::make_unique<TRenderMesh>(*mesh, false);
    // Without a mesh, or when neither polygon query finds anything, the flag is false and addFrame
    // records visibility only, so materialText returns false.
    inheritsColour_ = mesh_ && (mesh_->hasPolygons(false, 2) || mesh_->hasPolygons(true, 2));
}

// Defined here and not in the header, because the unique_ptr needs the complete TRenderMesh to
// delete it and the header only declares that class.
TPovGeneratedPartObject::~TPovGeneratedPartObject() = default;

void TPovGeneratedPartObject::addFrame(int frame, bool isVisible, const TLDrawColor* c, const TLDrawColor* main) {
    visible.record(frame, isVisible);
    // The main colour stands in for a missing one; if both are null the frame is skipped.
    // keepInheritedColour() has to be called before the first frame, since it does not remove
    // colours already recorded.
    if (inheritsColour_)
        recordColour(frame, c ? c : main);
}

TPovGeneratedPlacementsObject::TPovGeneratedPlacementsObject(TLDLineBase* element, TLDSubFile* donor,
                                                             const TMatrixList* list, const TString& name)
    : TPovGeneratedObject(pwkGeneratedPlacements, element, name), donor(donor) {
    // The placements are copied, so later changes to the caller's list do not reach this object;
    // the donor is held only as a pointer and must outlive it. A null list leaves placements
    // empty.
    if (list)
        placements.addCopies(*list);
}

void TPovGeneratedPlacementsObject::addFrame(int frame, bool isVisible, const TLDrawColor* c,
                                             const TLDrawColor* main) {
    visible.record(frame, isVisible);
    if (inheritsColour_)
        recordColour(frame, c ? c : main);
}

// ---------------------------------------------------------------------------------------------
// Cameras

void TPovCameraObject::addFrame(int frame) {
    TCameraDef* camera = static_cast<TCameraDef*>(const_cast<void*>(source));
    fov.record(frame, numberIndex(camera->horFov, fovs));
    // The eye and lookAt members are read directly, so pending changes have to be worked in before
    // each read.
    camera->updateIfDirty();
    location.record(frame, pointIndex(camera->eye, locations));
    camera->updateIfDirty();
    lookAt.record(frame, pointIndex(camera->lookAt, lookAts));
    TPoint3 up;
    camera->getUpVector(up);
    sky.record(frame, pointIndex(up, skies));
}

void TPovCameraObject::finishFrames(int frames) {
    fov.padTo(frames);
    location.padTo(frames);
    sky.padTo(frames);
    lookAt.padTo(frames);
}

// Each property is judged on its own: a camera that only turns can get lists for lookAt and sky
// while its location and fov stay constants.
void TPovCameraObject::collectStates(TIdListSet& set) {
    if (fovs.count > 1)
        set.addNumberStates(fov.id, fov.entries, fovs);
    if (locations.count() > 1)
        set.addVectorStates(location.id, location.entries, locations);
    if (lookAts.count() > 1)
        set.addVectorStates(lookAt.id, lookAt.entries, lookAts);
    if (skies.count() > 1)
        set.addVectorStates(sky.id, sky.entries, skies);
}

TString TPovCameraObject::fovText(const TPovRayExporter& exporter) const {
    // A number has no null to signal "varies", so the id does it: -1 prints the first value, and 0
    // is printed if no frame was recorded. The vector texts below signal it with a null pointer
    // instead.
    return exporter.numStateText(fovs.count > 0 ? fovs[0] : 0, fovs.count > 1 ? fov.id : -1);
}

TString TPovCameraObject::locationText(const TPovRayExporter& exporter) const {
    return exporter.vecStateText(locations.count() == 1 ? locations[0] : nullptr, location.id);
}

TString TPovCameraObject::skyText(const TPovRayExporter& exporter) const {
    return exporter.vecStateText(skies.count() == 1 ? skies[0] : nullptr, sky.id);
}

TString TPovCameraObject::lookAtText(const TPovRayExporter& exporter) const {
    return exporter.vecStateText(lookAts.count() == 1 ? lookAts[0] : nullptr, lookAt.id);
}

// ---------------------------------------------------------------------------------------------
// Output camera index

void TPovCamOutputObject::addFrame(int frame, int index) { record.record(frame, indices.addUnique(index)); }

// The entries hold positions in indices, not camera indices: cameras 4, 4, 7 give indices {4, 7}
// and the entries 0, 0, 1.
void TPovCamOutputObject::collectStates(TIdListSet& set) {
    if (indices.count > 1)
        set.addIntStates(record.id, record.entries, indices);
}

TString TPovCamOutputObject::indexText(const TPovRayExporter& exporter) const {
    return exporter.numStateText(indices.count == 1 ? indices[0] : 0, indices.count > 1 ? record.id : -1);
}

// ---------------------------------------------------------------------------------------------
// Lights

void TPovLightObject::addFrame(int frame) {
    // Every property gets a value in each recorded frame, even while the light is off, so one call
    // keeps all eight recordings equally long.
    const TLightDef* light = static_cast<const TLightDef*>(source);
    enabled.record(frame, light->enabled);
    position.record(frame, pointIndex(light->position, positions));
    colour.record(frame, colourIndex(light->colour, colours));
    // The slots of numbers are fixed: 0 kind, 1 radius, 2 falloff. collectStates and the text
    // methods use the same ones, so a new order must be made in all three places.
    kind.record(frame, numberIndex(light->kind, numbers[0]));
    radius.record(frame, numberIndex(light->radius, numbers[1]));
    falloff.record(frame, numberIndex(light->falloff, numbers[2]));
    target.record(frame, pointIndex(light->target, targets));
    shadowless.record(frame, !light->castShadows);
}

void TPovLightObject::finishFrames(int frames) {
    enabled.padTo(frames, false);
    position.padTo(frames);
    colour.padTo(frames);
    kind.padTo(frames);
    radius.padTo(frames);
    falloff.padTo(frames);
    target.padTo(frames);
    shadowless.padTo(frames, true);
}

void TPovLightObject::collectStates(TIdListSet& set) {
    if (enabled.varies())
        set.add(enabled.id, enabled.entries);
    if (positions.count() > 1)
        set.addVectorStates(position.id, position.entries, positions);
    if (colours.count() > 1)
        set.addColorStates(colour.id, colour.entries, colours);
    if (numbers[0].count > 1)
        set.addNumberStates(kind.id, kind.entries, numbers[0]);
    if (numbers[1].count > 1)
        set.addNumberStates(radius.id, radius.entries, numbers[1]);
    if (numbers[2].count > 1)
        set.addNumberStates(falloff.id, falloff.entries, numbers[2]);
    if (targets.count() > 1)
        set.addVectorStates(target.id, target.entries, targets);
    if (shadowless.varies())
        set.add(shadowless.id, shadowless.entries);
}

TString TPovLightObject::enabledText(const TPovRayExporter& exporter) const { return enabled.text(exporter); }
TString TPovLightObject::shadowlessText(const TPovRayExporter& exporter) const { return shadowless.text(exporter); }

TString TPovLightObject::positionText(const TPovRayExporter& exporter) const {
    return exporter.vecStateText(positions.count() == 1 ? positions[0] : nullptr, position.id);
}

TString TPovLightObject::targetText(const TPovRayExporter& exporter) const {
    return exporter.vecStateText(targets.count() == 1 ? targets[0] : nullptr, target.id);
}

TString TPovLightObject::colourText(const TPovRayExporter& exporter) const {
    return exporter.colStateText(colours.count() == 1 ? colours[0] : nullptr, colour.id);
}

namespace {

// Same rule as the camera's fovText: one value is printed as it is, several go through the id, and
// an empty list prints 0.
TString numberText(const TPovRayExporter& exporter, const TDynArray<double>& values, int id) {
    return exporter.numStateText(values.count > 0 ? values[0] : 0, values.count > 1 ? id : -1);
}

}  // namespace

TString TPovLightObject::kindText(const TPovRayExporter& exporter) const {
    return numberText(exporter, numbers[0], kind.id);
}
TString TPovLightObject::radiusText(const TPovRayExporter& exporter) const {
    return numberText(exporter, numbers[1], radius.id);
}
TString TPovLightObject::falloffText(const TPovRayExporter& exporter) const {
    return numberText(exporter, numbers[2], falloff.id);
}
