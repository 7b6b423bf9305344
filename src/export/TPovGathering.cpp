// The POV-Ray export run's gathering phase: exportModel, then one writeFrames per frame, each
// a walk over the model that calls the add operations, which record the writer objects.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/THiddenLines.h"
#include "export/TExportJobData.h"
#include "export/TLightDef.h"
#include "export/TPovExportAnimation.h"
#include "export/TPovRayExporter.h"
#include "export/TPovWriters.h"
#include "foundation/Conversions.h"
#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TCameraDef.h"
#include "view/TEditorView.h"

namespace {

// The format must take exactly one int. Text beyond 255 characters is cut off.
TString formatted(const char* format, int value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value);
    return TString(buffer);
}

// The session's current step (its step count the first time) and its hidden-line stamp.
void refreshSessionState(TEditManagerSession* session, int& stepLimit, int& hiddenStamp) {
    stepLimit = session ? session->getCurStep() : 0;
    // The hide list is brought up to date before the counter is read, because isHiddenLine
    // compares each line's stamp with the value taken here.
    if (THideList* hidden = session ? session->hideList() : nullptr)
        hidden->updateVisibility();
    hiddenStamp = visibilityCounter();
}

}  // namespace

// Also files the object's position under its source, which is how later frames find the object
// again. An object put into objects_ by another way would be recorded a second time. Objects of
// one source are listed in the order they were added.
int TPovRayExporter::addObject(TPovWriterHelper* object) {
    objects_.add(object);
    const int at = objects_.count - 1;
    objectIndex_[object->source].push_back(at);
    return at;
}

// Null when nothing was recorded for the source. A list that is found has at least one entry,
// which objectFor relies on when it takes the front.
const std::vector<int>* TPovRayExporter::objectsOf(const void* source) const {
    auto it = objectIndex_.find(source);
    return it == objectIndex_.end() ? nullptr : &it->second;
}

// The index counts in meshSubFiles_, which addMesh fills in step with meshes_. The mesh is looked
// up through its subfile at each call, so the result can also be null for a valid index.
const TRenderMesh* TPovRayExporter::meshOf(int index) const {
    return index >= 0 && index < meshSubFiles_.count ? renderMeshOf(meshSubFiles_[index]) : nullptr;
}

TLDSubFile* TPovRayExporter::meshSubFile(int index) const {
    return index >= 0 && index < meshSubFiles_.count ? meshSubFiles_[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The run

bool TPovRayExporter::exportModel(TEditorView* view, TString& error, int frames, int framesPerSecond) {
    // Starts a run: checks the view, prepares the meshes, creates the destination folder, measures
    // the model and names the root subfile. After a true result writeFrames is called once for
    // each frame; false comes with the reason in error.
    reset();
    if (!view || !view->getCurSubFile()) {
        error = TString("There is no editing view to export.");
        return false;
    }
    ownLog_ = std::make_unique<TLogWriter>(logLevelProgress, TLogWriter::closeDone, std::string("POV-Ray export"));
    log_ = ownLog_.get();
    logMessage(log_, logLevelProgress, "Gathering dependencies.");
    fps = framesPerSecond;
    view_ = view;
    rootSubfile_ = view->getCurSubFile();
    if (links_.prepareMeshes)
        links_.prepareMeshes(rootSubfile_);
    TEditManagerSession* session = view->session();
    refreshSessionState(session, stepLimit, hiddenStamp);

    // The folder is made before any gathering, so a destination that cannot be created ends the
    // run early.
    const TString folder = expandFileNameMacros(options_->dstDir, rootSubfile_);
    if (!folder.makeFolders(true)) {
        const std::string shown = ldlib::shownPath(folder);
        error = TString(strFormat("Could not create folder (or one of its parents) \"%s\"", shown.c_str()), true);
        logMessage(log_, logLevelError, "%s", error.toUtf8().c_str());
        return false;
    }
    job_ = std::make_unique<TExportJobData>();
    job_->init(TString("POV-Ray export"), TString("Starting, please wait."), frames + 7);
    // the progress dialog's first events may have changed the session
    refreshSessionState(session, stepLimit, hiddenStamp);

    bounds_.clear();
    // Counting starts at 1, so with stepLimit 2 the first step line raises step to 2 and the
    // second one ends the loop: the bounds cover two steps. A limit of 0, when there is no
    // session, stops at the first step line just as 1 does.
    int step = 1;
    for (int i = 0; i < rootSubfile_->lineCount(); ++i) {
        TLDLineBase* line = rootSubfile_->lineAt(i);
        if (!line)
            continue;
        if (line->getMetaID() == metaStep) {
            if (step >= stepLimit)
                break;
            ++step;
            continue;
        }
        // Hidden lines are left out, so they do not enlarge the scene's bounds.
        if (!isHiddenLine(*line))
            line->addToBounds(bounds_, nullptr, false);
    }
    // The root is entered first and has no referencing subfile.
    addSubFile(rootSubfile_, nullptr);
    return true;
}

// Gathers one frame. The add operations file their entries under frameCount, so it is raised only
// at the very end; a cancelled call returns before that and records nothing.
void TPovRayExporter::writeFrames(bool& cancelled) {
    cancelled = false;
    logMessage(log_, logLevelProgress, "Processing frame #%i.", frameCount + 1);
    if (job_) {
        job_->step(cancelled, formatted("Gathering frame %i info.", frameCount + 1));
        if (cancelled)
            return;
    }
    if (!rootSubfile_)
        return;
    // The first frame decides whether the run uses its own camera and light. Later frames reuse
    // these same two objects, so each keeps a single writer object that gains one entry per frame.
    if (frameCount == 0) {
        if (!animation_ || animation_->cameraCount() == 0) {
            ownCamera_ = std::make_unique<TCameraDef>();
            const TEditManager* manager = editManager();
            ownCamera_->reset(manager ? manager->settings().horFov : 45);
        }
        if (!animation_ || animation_->lightCount() == 0) {
            ownLight_ = std::make_unique<TLightDef>();
            ownLight_->reset();
        }
    }
    // Only the list of visited subfiles starts afresh. The writer objects stay, and the new walk
    // adds this frame's entries to them.
    visited_.clear();
    rootSubfile_->exportScene(*this);

    // Without an own camera the animation has at least one, so animation_ is not null in the other
    // branch. The same reasoning holds for the light below.
    if (ownCamera_) {
        // The own camera follows the view anew in each frame and must do so before it is recorded.
        if (view_)
            ownCamera_->setFromView(view_->camera());
        addCamera(ownCamera_.get());
        addCameraOutputIndex(0);
    } else {
        for (int i = 0; i < animation_->cameraCount(); ++i)
            addCamera(animation_->camera(i));
        addCameraOutputIndex(animation_->outputCameraIndex());
    }
    if (ownLight_) {
        if (view_)
            ownLight_->setFromView(*view_);
        addLight(ownLight_.get());
    } else {
        for (int i = 0; i < animation_->lightCount(); ++i)
            addLight(animation_->light(i));
    }
    ++frameCount;
}

// ---------------------------------------------------------------------------------------------
// The model walk

bool TPovRayExporter::isHiddenLine(const TLDLineBase& line) const {
    // A line with the current stamp is hidden whatever its visibility bits say.
    if (line.hideStamp == hiddenStamp)
        return true;
    // Bit 2 rules lines standing directly in the exported subfile, bit 1 those in other subfiles.
    // A line with visibility 2 therefore shows in the root but is hidden inside a submodel.
    const uint8_t flag = line.getSubFile() == rootSubfile_ ? 2 : 1;
    return (line.visibility & flag) == 0;
}

bool TPovRayExporter::lineVisible(const TLDLineBase& line) const {
    return animation_ ? animation_->lineVisible(line) : true;
}

// Returns the subfile's mesh and builds it on demand only for a mesh-level subfile without a
// generator. The result can still be null, for instance without a library. The const_cast is
// needed because prepareNow takes a non-const subfile.
const TRenderMesh* TPovRayExporter::preparedMesh(const TLDSubFile* subFile) const {
    const TRenderMesh* mesh = renderMeshOf(subFile);
    // a part only generated content uses (a donor, a cap) may never have been drawn by itself
    if (!mesh && subFile && subFile->isMeshLevel() && !subFile->generator())
        if (TLDLibraryLink* lib = ldservices::library())
            if (lib->prepareNow(const_cast<TLDSubFile*>(subFile)))
                mesh = renderMeshOf(subFile);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// Callbacks

bool TPovRayExporter::addSubFile(TLDSubFile* subFile, TLDSubFile* referencing) {
    // True means first met in this frame. The root already stands in the list after exportModel,
    // but writeFrames empties it before the walk.
    if (!subFile || visited_.indexOf(subFile) >= 0)
        return false;
    visited_.add(subFile);
    addSubFileName(subFile, referencing);
    return true;
}

// Lists a mesh once and records the colours and textures of its polygon groups. Mesh and subfile
// are added together, so one index serves both lists. With alreadyListed the lists stay untouched
// and only the colours are gathered; otherwise a null or known mesh returns false.
bool TPovRayExporter::addMesh(const TRenderMesh* mesh, TLDSubFile* subFile, bool alreadyListed) {
    if (!alreadyListed) {
        if (!mesh || meshes_.indexOf(mesh) >= 0)
            return false;
        meshes_.add(mesh);
        meshSubFiles_.add(subFile);
    }
    if (!mesh)
        return false;
    for (const auto& group : mesh->groups())
        if (group && group->isPolygon())
            addColor(group->color.color, group->projection ? group->projection->texture() : nullptr, false);
    return true;
}

// Finds the writer object of a source or makes it on first use. The cast does not check the kind,
// so the first object recorded for a source must be an O.
template <class O, class Source>
O* TPovRayExporter::objectFor(Source* source) {
    if (const std::vector<int>* found = objectsOf(source))
        return static_cast<O*>(objects_[found->front()]);
    auto* object = new O(source);
    addObject(object);
    return object;
}

void TPovRayExporter::addRefLine(TLDLineBase* line, bool visible) {
    TPovRefObject* object = objectFor<TPovRefObject>(line);
    // a reference first met after frame 0 is invisible in the frames before
    object->addFrame(frameCount, visible);
    // The colour is recorded even when the reference is invisible in this frame.
    addColor(line->getColor(), nullptr, false);
}

// One element can own several generated objects whose names differ between frames. The object with
// the given name gets this frame's entry, and the others of the same kind are marked invisible. If
// the element had "a" in frame 0 and now has "b", "a" is switched off and false tells the caller
// to create "b".
template <class O>
bool TPovRayExporter::addFrameByName(TLDLineBase* element, TPovWriterKind kind, const TString& name, bool visible,
                                     const TLDrawColor* colour, const TLDrawColor* main) {
    bool matched = false;
    if (const std::vector<int>* found = objectsOf(element))
        for (int at : *found) {
            if (objects_[at]->kind != kind)
                continue;
            auto* object = static_cast<O*>(objects_[at]);
            if (object->name == name) {
                object->addFrame(frameCount, visible, colour, main);
                matched = true;
            } else {
                object->addFrame(frameCount, false, nullptr, main);
            }
        }
    return matched;
}

void TPovRayExporter::addGeneratedPart(TLDLineBase* element, const TRenderMesh* mesh, const TString& name,
                                       bool visible, bool inheritColour) {
    const TLDrawColor* main = mainColor();
    // Null stands for no colour of its own: the part inherits one, or there is no element to ask.
    const TLDrawColor* colour = inheritColour || !element ? nullptr : element->getColor();
    if (!addFrameByName<TPovGeneratedPartObject>(element, pwkGeneratedPart, name, visible, colour, main)) {
        auto* object = new TPovGeneratedPartObject(element, mesh, name);
        if (inheritColour)
            object->keepInheritedColour();
        addObject(object);
        object->addFrame(frameCount, visible, colour, main);
    }
    // A null colour is recorded as the main colour here. An inherited one is not recorded at all.
    if (!inheritColour)
        addColor(colour, nullptr, true);
}

void TPovRayExporter::addGeneratedPlacements(TLDLineBase* element, TLDSubFile* donor, const TMatrixList* placements,
                                             const TString& name, bool visible, bool inheritColour) {
    const TLDrawColor* main = mainColor();
    const TLDrawColor* colour = inheritColour || !element ? nullptr : element->getColor();
    // In an animation the main colour is recorded even for placements that inherit theirs.
    if (animation_)
        addColor(nullptr, nullptr, true);
    if (!inheritColour)
        addColor(colour, nullptr, true);
    if (!addFrameByName<TPovGeneratedPlacementsObject>(element, pwkGeneratedPlacements, name, visible, colour,
                                                       main)) {
        auto* object = new TPovGeneratedPlacementsObject(element, donor, placements, name);
        if (inheritColour)
            object->keepInheritedColour();
        addObject(object);
        object->addFrame(frameCount, visible, colour, main);
    }
}

void TPovRayExporter::addCamera(TCameraDef* camera) {
    TPovCameraObject* object = objectFor<TPovCameraObject>(camera);
    object->addFrame(frameCount);
}

void TPovRayExporter::addLight(TLightDef* light) {
    TPovLightObject* object = objectFor<TPovLightObject>(light);
    object->addFrame(frameCount);
}

void TPovRayExporter::addCameraOutputIndex(int index) {
    // One object holds the output camera of all frames. It is made at the first call, and its
    // position is remembered because it is not looked up by source.
    if (cameraIndexObject < 0)
        cameraIndexObject = addObject(new TPovCamOutputObject());
    static_cast<TPovCamOutputObject*>(objects_[cameraIndexObject])->addFrame(frameCount, index);
}
