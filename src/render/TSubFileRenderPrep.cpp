/*
 * Flattens the reference tree below a subfile into one render mesh and keeps that mesh as the
 * subfile's render data. A preparation runs in a fixed order: the geometry is counted to size the
 * mesh, the mesh is opened, a walk adds each line with placement, colour, winding and texture
 * already resolved, and the mesh is closed. The culling object goes along on the walk and decides
 * afterwards whether the mesh may be culled. The mesh dump uses the same walk, but places
 * generated parts as instances of their prepared meshes. The functions at the end bring the meshes
 * below a model up to date through the manager.
 */
#include "render/TSubFileRenderPrep.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/TLogManager.h"
#include "foundation/image/TImageData.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDSubFileBfc.h"
#include "render/TRenderMeshPrepData.h"
#include "render/texture/TTexture.h"
#include "foundation/TShownPath.h"

namespace {

constexpr int64_t kCountCap = int64_t(1) << 50;  // counts saturate here: the limits refuse long before

// A sum of two capped counts is at most 2^51, so it cannot overflow int64_t before it is cut back.
// Uncapped, one triangle under 64 levels that each reference the next one twice would already be
// too much.
int64_t capped(int64_t a) { return std::min(a, kCountCap); }

// Load states are not read here: another worker may be preparing the referenced subfile while
// the GUI thread moves its state. Preparations never run beside loads, so every referenced
// file is read; a missing file's placeholder (fixed when it is made) has nothing to draw.
bool walkable(const TLDSubFile* s) { return s && s->file() && !s->file()->placeholder(); }

// A valid reference's subfile, null when it is not there to walk.
TLDSubFile* refTarget(const TLDLineBase* line) {
    // The cast is unchecked: callers must have seen the category lcRef first.
    TLDSubFile* target = static_cast<const TLDRefLine*>(line)->getRefSubFile();
    return walkable(target) ? target : nullptr;
}

// The bottom entry of a frame's stack is tmOutside. metaRules pushes tmStart and tmNext, and
// tmFallback is reached only by changing a tmStart entry in place.
enum TTexmapMode : int { tmOutside = 0, tmStart = 1, tmNext = 2, tmFallback = 3 };

// In a block, active is false when textures are off or the mesh gave no projection; the fallback
// section is then drawn. In the bottom entry active is not looked at, and texture is the one
// inherited from the reference.
struct TTexmapState {
    int mode;
    TTexmapProjection* texture;
    bool active;
};

// One subfile being walked.
struct TWalkFrame {
    TLDSubFile* subFile;
    // Leads from this subfile's space straight to that of the top subfile, with all placements in
    // between multiplied in.
    TMatrix matrix;
    TLDrawColorRef color;
    bool invert;
    TLDWindingMode winding;
    // Index of the line to take next. It is advanced before the line is handled, so meanwhile it
    // is that line's index plus one, which frameOf relies on.
    int next;
    int limit;
    // Index of the NEXT meta whose covered line is still to come, -1 when there is none.
    int pendingNext;
    // Never empty: popTexmap leaves the bottom entry in place.
    std::vector<TTexmapState> texmap;
};

// What the mesh dump's walk does differently: lines only when asked (the dump writes none), and
// a generated part placed as its prepared mesh, as the view draws it; one without a mesh is noted.
struct TDumpWalk {
    bool withLines = true;
    // Each subfile is listed once, however often it is referenced; the names end up in the message
    // to the user.
    std::vector<const TLDSubFile*> leftOut;
};

// Walks with its own stack of frames instead of recursion. The mesh must have been opened with the
// counts of countGeometry, so a change to what is drawn or skipped here has to be weighed against
// what is counted there.
class TMeshWalk {
public:
    TMeshWalk(TRenderMesh& mesh, TLDCullingWalk& culling, TLogSink* log, TDumpWalk* dump = nullptr)
        : mesh_(mesh), culling_(culling), log_(log), texturesOn_(mesh.useTextures()), dump_(dump) {}

    // The top starts with colour 16 and no placement, so geometry that is 16 all the way up keeps
    // that code in the mesh instead of a fixed colour.
    void run(TLDSubFile* top) {
        enter(top, TMatrix(), TLDrawColorRef(16), nullptr, false);
        while (!frames_.empty()) {
            TWalkFrame& f = frames_.back();
            if (f.next >= f.limit) {
                // Taken off the path before the frame goes, so that a later sibling reference can
                // enter the same subfile again.
                onPath_.erase(f.subFile);
                frames_.pop_back();
                continue;
            }
            const int index = f.next++;
            TLDLineBase* line = f.subFile->lineAt(index);
            if (!line || line->getTextState() != tsParsed)
                continue;
            takeLine(f, line, index);  // may add a frame: f is not used after this
        }
    }

private:
    void enter(TLDSubFile* s, const TMatrix& m, const TLDrawColorRef& color, TTexmapProjection* texture, bool invert) {
        // The mesh owner's own managed content is no reason to warn, only that reached through a
        // reference.
        if (s->generator() && log_ && s != mesh_.owner())
            logIf(log_, logLevelWarning,
                  "Using managed content subfiles from from other compilable parts is not (jet) fully supported. Only "
                  "the last loaded/saved LDraw content will be used in the calling subfile.");
        TWalkFrame f;
        f.subFile = s;
        f.matrix = m;
        f.color = color;
        f.invert = invert;
        // The winding is settled once per entry from the placement and the inversion; the polygons
        // of this frame are then all oriented by it.
        f.winding = culling_.enterSubFile(s, m, invert);
        const int start = s->generator() ? s->generator()->getContentStart() : -1;
        f.next = start > 0 ? start : 0;
        f.limit = s->lineCount();
        f.pendingNext = -1;
        // The bottom entry carries the texture of the referencing line, so a subfile referenced
        // inside a texture block is drawn with that block's projection throughout.
        f.texmap.push_back({tmOutside, texture, texturesOn_});
        onPath_.insert(s);
        frames_.push_back(std::move(f));
    }

    // Decides by the innermost texture block whether a line is drawn, and with which texture. With
    // an active texture the START section is drawn textured and the fallback section dropped.
    // Without one, texture-only lines are dropped, while the other lines of the START section and
    // the fallback are drawn plain. Metas reach metaRules in each case, or a block could not be
    // ended.
    void takeLine(TWalkFrame& f, TLDLineBase* line, int index) {
        TLDSubFile* const walked = f.subFile;  // f dangles once a reference adds a frame
        // A copy, since metaRules may change the stack and a reference may move the frame that
        // holds it.
        const TTexmapState top = f.texmap.back();
        const bool meta = line->getCategory() == lcMeta;
        bool handled = false;
        if (top.mode != tmOutside && top.active) {
            if (meta)
                metaRules(f, line, index);
            else if (top.mode != tmFallback)
                draw(f, line, top.texture);
            // Also set for a fallback line that was not drawn: the textured geometry takes its
            // place.
            handled = true;
        } else if (top.mode != tmOutside && line->isTexMapOnly() && top.mode != tmFallback && !meta) {
            handled = true;  // texture-only geometry of a block without texture
        }
        if (!handled) {
            if (meta)
                metaRules(f, line, index);
            else
                draw(f, line, top.texture);
        }
        // A NEXT covers exactly one valid line. f may have moved when a frame was added.
        TWalkFrame& now = frameOf(walked, index);
        if (now.pendingNext >= 0 && now.pendingNext != index) {
            popTexmap(now);
            now.pendingNext = -1;
        }
    }

    // The frame that took the line: the last one, or the one below a frame just added.
    TWalkFrame& frameOf(TLDSubFile* s, int index) {
        TWalkFrame& last = frames_.back();
        // A frame just added cannot be for the same subfile, since reference refuses one that is
        // already on the path. The subfile and line index therefore tell the two cases apart.
        if (last.subFile == s && last.next == index + 1)
            return last;
        // At least two frames exist here, as the one that took the line is still below the new
        // one.
        return frames_[frames_.size() - 2];
    }

    static void popTexmap(TWalkFrame& f) {
        // The bottom entry stays, because takeLine reads texmap.back() without a check.
        if (f.texmap.size() > 1)
            f.texmap.pop_back();
    }

    void metaRules(TWalkFrame& f, TLDLineBase* line, int index) {
        const TLDMetaID id = line->getMetaID();
        if (id == metaStep) {
            // A STEP ends the innermost open START block or its fallback section, as an END does.
            // A NEXT is left to takeLine, which ends it after its one line.
            const int mode = f.texmap.back().mode;
            if (mode == tmStart || mode == tmFallback)
                popTexmap(f);
            return;
        }
        if (id != metaTexMap)
            return;
        auto* texmap = static_cast<TLDTexMapMetaLine*>(line);
        switch (texmap->variant) {
        case TLDTexMapMetaLine::tvStart:
        case TLDTexMapMetaLine::tvNext: {
            // The frame's matrix goes along because the meta is written in the subfile's own
            // space, while the mesh holds points in that of the top.
            TTexmapProjection* projection = texturesOn_ ? mesh_.addTexmapProjection(*texmap, f.matrix) : nullptr;
            const bool next = texmap->variant == TLDTexMapMetaLine::tvNext;
            // Without a projection the entry is still pushed, so that the block's FALLBACK and END
            // find their START and the fallback gets drawn.
            f.texmap.push_back({next ? tmNext : tmStart, projection, texturesOn_ && projection});
            if (next) {
                // A NEXT right after a NEXT replaces the pending one.
                if (f.pendingNext >= 0)
                    f.texmap.erase(f.texmap.end() - 2);
                f.pendingNext = index;
            }
            break;
        }
        case TLDTexMapMetaLine::tvFallback:
            // Only a START block has a fallback section; a stray FALLBACK would hide the rest.
            if (f.texmap.back().mode == tmStart) {
                // The active flag is left as it was: it tells takeLine whether to drop the
                // fallback lines or to draw them. Those drawn get no texture, hence the null.
                f.texmap.back().mode = tmFallback;
                f.texmap.back().texture = nullptr;
            }
            break;
        case TLDTexMapMetaLine::tvEnd:
            if (f.texmap.back().mode == tmStart || f.texmap.back().mode == tmFallback)
                popTexmap(f);
            break;
        default:
            break;
        }
    }

    // The colour of a line's own colour code; 16 (and 24 on lines) take the inherited one.
    TLDrawColorRef colorOf(uint32_t code, const TLDrawColorRef& inherited) {
        if (code == 16)
            return inherited;
        TLDrawColorRef ref{int32_t(code)};
        // Other inherited codes keep their code and are not resolved here, since no fixed colour
        // belongs to them.
        if (TLDrawColorRef::isInherited(ref.code))
            return ref;
        // Each fixed code is resolved once per walk; later lines of that code reuse the colour
        // pointer.
        auto known = colors_.find(code);
        if (known == colors_.end()) {
            ref.resolve();
            known = colors_.emplace(code, ref.color).first;
        }
        ref.color = known->second;
        return ref;
    }

    TVec3 placed(const TVec3& p, const TMatrix& m) const {
        TVec3 out;
        out.setTransformed(p, m);
        return out;
    }

    // Adds the geometry of one line, or enters the subfile of a reference. After a reference f may
    // dangle, so nothing may use it behind the switch.
    void draw(TWalkFrame& f, TLDLineBase* line, TTexmapProjection* texture) {
        switch (line->getCategory()) {
        case lcRef:
            reference(f, static_cast<TLDRefLine*>(line), texture);
            break;
        case lcEdge: {
            if (dump_ && !dump_->withLines)
                break;
            const auto* edge = static_cast<const TLDPointLine*>(line);
            // Code 24 passes on the frame's colour together with the flag, so the mesh can tell an
            // edge of that colour from a line drawn in the colour itself.
            const bool edgeColor = edge->colourCode() == 24;
            mesh_.addLine(placed(edge->point(0), f.matrix), placed(edge->point(1), f.matrix),
                          edgeColor ? f.color : colorOf(edge->colourCode(), f.color), edgeColor);
            break;
        }
        case lcCondLine: {
            if (dump_ && !dump_->withLines)
                break;
            const auto* con = static_cast<const TCondEdgeLine*>(line);
            const bool edgeColor = con->colourCode() == 24;
            const TLDrawColorRef color = edgeColor ? f.color : colorOf(con->colourCode(), f.color);
            // A conditional line marked static is added as an ordinary line; its two control
            // points are then not used.
            if (con->staticLine)
                mesh_.addLine(placed(con->point(0), f.matrix), placed(con->point(1), f.matrix), color, edgeColor);
            else
                mesh_.addConLine(placed(con->point(0), f.matrix), placed(con->point(1), f.matrix),
                                 placed(con->point(2), f.matrix), placed(con->point(3), f.matrix), color, edgeColor);
            break;
        }
        case lcTriangle: {
            const auto* tri = static_cast<const TLDTriangleLine*>(line);
            TVec3 p[3];
            // The points are ordered by the frame's winding first and placed afterwards; the
            // winding already takes the placement into account.
            tri->getOrientedPoints(p, f.winding, 0);
            mesh_.addTriangle(placed(p[0], f.matrix), placed(p[1], f.matrix), placed(p[2], f.matrix),
                              colorOf(tri->colourCode(), f.color), texture);
            break;
        }
        case lcQuad:
            quad(f, static_cast<const TLDQuadLine*>(line), texture);
            break;
        default:
            break;
        }
    }

    void quad(TWalkFrame& f, const TLDQuadLine* q, TTexmapProjection* texture) {
        // Reported before the state is looked at, so the culling object also hears of quads that
        // add nothing below.
        culling_.quadMet(q);
        const TLDrawColorRef color = colorOf(q->colourCode(), f.color);
        TVec3 p[4];
        switch (q->quadState) {
        case qsDegenerate:
        case qsNonFlat:
            // A degenerate quad gives one triangle (part 0), a non-flat one two (parts 0 and 1).
            // Only the first three of the four points are used for each.
            for (int part = 0; part < (q->quadState == qsNonFlat ? 2 : 1); ++part) {
                q->getOrientedPoints(p, f.winding, part);
                mesh_.addTriangle(placed(p[0], f.matrix), placed(p[1], f.matrix), placed(p[2], f.matrix), color,
                                  texture);
            }
            break;
        case qsFlat:
        case qsTwisted:
            q->getOrientedPoints(p, f.winding, 0);
            mesh_.addQuad(placed(p[0], f.matrix), placed(p[1], f.matrix), placed(p[2], f.matrix),
                          placed(p[3], f.matrix), color, texture);
            break;
        default:
            break;
        }
    }

    // Enters the target of a reference unless it is missing, circular or too deep. A refused
    // reference draws nothing and the walk goes on with the next line.
    void reference(TWalkFrame& f, TLDRefLine* ref, TTexmapProjection* texture) {
        TLDSubFile* target = refTarget(ref);
        if (!target)
            return;
        // Only subfiles on the current path count as circular. The same part referenced twice side
        // by side is drawn twice.
        if (onPath_.count(target) > 0) {
            if (!cycleReported_ && logWanted(log_, logLevelError))
                logMessage(log_, logLevelError, "Circular reference to \"%s\" skipped, it is not drawn.",
                           shownPath(target->subFilePath()).c_str());
            // One message per walk is enough, as the same circle can be met through many
            // references.
            cycleReported_ = true;
            return;
        }
        // The top's frame counts too, so the stack never holds more than kMaxReferenceDepth
        // frames.
        if (int(frames_.size()) >= TLDSubFile::kMaxReferenceDepth) {
            if (!depthReported_ && logWanted(log_, logLevelError))
                logMessage(log_, logLevelError,
                           "References nested deeper than %i levels below \"%s\", the deeper ones are not drawn.",
                           TLDSubFile::kMaxReferenceDepth, shownPath(target->subFilePath()).c_str());
            depthReported_ = true;
            return;
        }
        TMatrix m;
        // The reference's own placement comes first, then that of the frame, so m leads from the
        // target to the top in one step.
        m.mul(ref->matrix(), f.matrix);
        const TLDrawColorRef color = ref->colorCode() == 16 ? f.color : colorOf(uint32_t(ref->colorCode()), f.color);
        // The dump does not walk into generated content. It places the prepared mesh as an
        // instance, or notes the subfile as left out.
        if (dump_ && target->generator()) {
            if (const TRenderMesh* prepared = renderMeshOf(target))
                mesh_.addInstance(prepared, m, color.color, f.invert != ref->bfcInvert);
            else if (std::find(dump_->leftOut.begin(), dump_->leftOut.end(), target) == dump_->leftOut.end())
                dump_->leftOut.push_back(target);
            return;
        }
        // Comparing two bools with != is an exclusive or: an inverted reference inside an inverted
        // subfile gives true != true, so the two cancel out.
        enter(target, m, color, texture, f.invert != ref->bfcInvert);
    }

    TRenderMesh& mesh_;
    TLDCullingWalk& culling_;
    TLogSink* log_;
    const bool texturesOn_;
    std::vector<TWalkFrame> frames_;
    // Holds exactly the subfiles of frames_; enter adds to both and run removes from both.
    std::unordered_set<const TLDSubFile*> onPath_;
    std::unordered_map<uint32_t, TLDrawColor*> colors_;
    bool cycleReported_ = false;
    bool depthReported_ = false;
    TDumpWalk* dump_;
};

}  // namespace

// The mesh stays owned by the render data, so the pointer is valid only until that data is
// replaced. Null for a null subfile, and when there is no render data of this kind or no mesh in
// it.
TRenderMesh* renderMeshOf(const TLDSubFile* subFile) {
    auto* data = subFile ? dynamic_cast<TSubFileRenderData*>(subFile->renderData()) : nullptr;
    return data ? data->mesh.get() : nullptr;
}

TRenderMeshSettings meshSettingsFrom(const TLDrawSettings& settings, const TRenderTextureInfo* textures) {
    TRenderMeshSettings out;
    // Values outside the known modes go to the nearest one, so one below vpmNone becomes vpmNone.
    out.vertexProcessingMode = std::clamp(settings.vertexProcessingMode, int(vpmNone), int(vpmSmooth));
    out.useTextures = settings.useTextures;
    out.vpmPotVCntWarn = settings.vpmPotVCntWarn;
    out.vpmPotVCntAutoDisable = settings.vpmPotVCntAutoDisable;
    out.vpmPotVCntLimit = settings.vpmPotVCntLimit;
    // Only the pointer is kept: the texture info must outlive the meshes that use these settings.
    out.textures = textures;
    return out;
}

// Adds to counts instead of setting them, so the caller starts from zero or sums up several
// subfiles. With preparedGenerated a generated part counts the triangles and quads of its prepared
// mesh, without its lines, and nothing when it has no mesh; this matches how the dump walk places
// it.
void countGeometry(const TLDSubFile* subFile, TGeometryCount& counts, bool preparedGenerated) {
    if (!subFile)
        return;
    // Each subfile is counted once and its total reused for every reference to it; a
    // reference back into the current path counts nothing.
    std::unordered_map<const TLDSubFile*, TGeometryCount> done;
    struct Frame {
        const TLDSubFile* s;
        int next;
        TGeometryCount own;
    };
    std::vector<Frame> stack;
    std::unordered_set<const TLDSubFile*> onPath;
    stack.push_back({subFile, 0, {}});
    onPath.insert(subFile);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.s->lineCount()) {
            // Copied out because pop_back destroys the frame f refers to.
            const TGeometryCount total = f.own;
            const TLDSubFile* s = f.s;
            done.emplace(s, total);
            onPath.erase(s);
            stack.pop_back();
            // The first reference to a subfile gets its total here, later ones from done. A part
            // of 10 triangles referenced three times is walked once and counts 30.
            if (!stack.empty()) {
                TGeometryCount& up = stack.back().own;
                up.triangles = capped(up.triangles + total.triangles);
                up.quads = capped(up.quads + total.quads);
                up.lines = capped(up.lines + total.lines);
                up.conLines = capped(up.conLines + total.conLines);
            }
            continue;
        }
        const TLDLineBase* line = f.s->lineAt(f.next++);
        if (!line || line->getTextState() != tsParsed)
            continue;
        switch (line->getCategory()) {
        case lcRef: {
            const TLDSubFile* target = refTarget(line);
            // Checked before done, since a subfile still on the path has no total yet.
            if (!target || onPath.count(target) > 0)
                break;
            if (preparedGenerated && target->generator()) {
                if (const TRenderMesh* prepared = renderMeshOf(target)) {
                    f.own.triangles = capped(f.own.triangles + prepared->triangleCount());
                    f.own.quads = capped(f.own.quads + prepared->quadCount());
                }
                break;
            }
            auto known = done.find(target);
            if (known != done.end()) {
                f.own.triangles = capped(f.own.triangles + known->second.triangles);
                f.own.quads = capped(f.own.quads + known->second.quads);
                f.own.lines = capped(f.own.lines + known->second.lines);
                f.own.conLines = capped(f.own.conLines + known->second.conLines);
                break;
            }
            onPath.insert(target);
            stack.push_back({target, 0, {}});  // f is invalid from here on
            break;
        }
        case lcEdge: ++f.own.lines; break;
        case lcTriangle: ++f.own.triangles; break;
        case lcQuad:
            // quad() draws a degenerate quad as a single triangle, so it is counted as one.
            if (static_cast<const TLDQuadLine*>(line)->quadState == qsDegenerate)
                ++f.own.triangles;
            else
                ++f.own.quads;
            break;
        case lcCondLine: ++f.own.conLines; break;
        default: break;
        }
    }
    // The last frame popped was that of subFile, so its entry exists.
    const TGeometryCount& total = done[subFile];
    counts.triangles = capped(counts.triangles + total.triangles);
    counts.quads = capped(counts.quads + total.quads);
    counts.lines = capped(counts.lines + total.lines);
    counts.conLines = capped(counts.conLines + total.conLines);
}

// Does nothing unless the mesh is open between beginPrep and finishPrep.
void addToRenderMesh(TRenderMesh& mesh, TLDSubFile* subFile, TLDCullingWalk& culling, TLogSink* log) {
    if (!subFile || !mesh.preparing())
        return;
    TMeshWalk(mesh, culling, log).run(subFile);
    // Read only after the walk, which reports each entered subfile and each quad to the culling
    // object.
    mesh.setCullingAllowed(culling.culling);
}

namespace {
std::atomic<TGeneratedPrep*> generatedPrepSlot{nullptr};

// Visits each file referenced below top once, depth first; descends where visit says so.
template <typename Visit>
void walkRefsOnce(TLDSubFile* top, Visit visit) {
    // top counts as seen from the start, so it is never visited itself, also not through a
    // circular reference.
    std::vector<TLDSubFile*> stack{top};
    std::unordered_set<TLDSubFile*> seen{top};
    while (!stack.empty()) {
        TLDSubFile* s = stack.back();
        stack.pop_back();
        for (int i = 0; i < s->lineCount(); ++i) {
            TLDLineBase* line = s->lineAt(i);
            TLDSubFile* t = line ? line->getRefSubFile() : nullptr;
            // The insertion comes before the visit, so a subfile whose visit returned false is not
            // offered again through another reference.
            if (t && seen.insert(t).second && visit(t))
                stack.push_back(t);
        }
    }
}
}  // namespace

// Release and acquire go together: a worker that reads the pointer also sees the object as it was
// before it was published. The slot does not own the object.
void setGeneratedPrep(TGeneratedPrep* prep) { generatedPrepSlot.store(prep, std::memory_order_release); }
TGeneratedPrep* generatedPrep() { return generatedPrepSlot.load(std::memory_order_acquire); }

// The subfile's own render data is not touched. A failure to open or close the mesh returns false
// and leaves the culling walk unfinished.
bool TRenderMesh::prepFromSubfile(TLDSubFile* subFile, TLogSink* log) {
    if (!subFile)
        return false;
    TGeometryCount counts;
    countGeometry(subFile, counts);
    if (!beginPrep(counts.triangles, counts.quads, counts.lines, counts.conLines, false, nullptr))
        return false;
    TLDCullingWalk culling(subFile, log);
    addToRenderMesh(*this, subFile, culling, log);
    if (!finishPrep())
        return false;
    culling.finish();
    return true;
}

TSubFileRenderData::TSubFileRenderData() = default;
TSubFileRenderData::~TSubFileRenderData() = default;

// Replaces the subfile's render data and returns whether the preparation succeeded.
bool prepSubFileData(TLDSubFile* subFile, const TRenderMeshSettings& settings) {
    if (!subFile)
        return false;
    // The old data goes first, so no early return leaves an outdated mesh behind and its memory is
    // free for the new one. Pointers from renderMeshOf end here.
    subFile->setRenderData(nullptr);
    if (subFile->level() == 0) {
        logShouldNotHappen("TLDSubFile::prepData");
        return true;
    }
    // Level 1 gets no mesh of its own, so having no render data is its finished state.
    if (subFile->level() == 1)
        return true;
    TLogContext log("render prep", shownPath(subFile->subFilePath()));
    auto data = std::make_unique<TSubFileRenderData>();
    if (TGeneratedPrep* generated = subFile->generator() ? generatedPrep() : nullptr) {
        bool ok = false;
        // The return value says whether the generated preparation took the subfile on, ok whether
        // it succeeded. When it declines, the same data object goes on to the ordinary mesh below.
        if (generated->prep(subFile, *data, settings, &log, ok)) {
            subFile->setRenderData(std::move(data));
            return ok;
        }
    }
    data->mesh = std::make_unique<TRenderMesh>(subFile, subFile->bfcCertify() != 0, false, settings);
    TRenderMesh& mesh = *data->mesh;
    TGeometryCount counts;
    countGeometry(subFile, counts);
    bool ok = mesh.beginPrep(counts.triangles, counts.quads, counts.lines, counts.conLines, true, &log);
    if (ok) {
        TLDCullingWalk culling(subFile, &log);
        addToRenderMesh(mesh, subFile, culling, &log);
        ok = mesh.finishPrep();
        if (ok)
            culling.finish();
    }
    // Snap infos are collected and the data is stored even when the mesh failed; only the return
    // value tells of the failure.
    data->snapInfos = collectSnapInfos(subFile, &log);
    subFile->setRenderData(std::move(data));
    return ok;
}

// The share of the texture's width and height that the picture takes up; (1, 1), the whole, when
// there is no picture.
TVec2 TLibraryTextureInfo::usedFraction(const TLDTexture* texture) const {
    if (!texture || !texture->hasPicture())
        return TVec2(1, 1);
    const TTextureLayout layout =
        textureLayoutFor(texture->image().width(), texture->image().height(), textureLimits());
    return TVec2(layout.uMax, layout.vMax);
}

bool TRenderPrepLink::prepData(TLDSubFile* subFile, const TLDrawSettings& settings) {
    // Static because the mesh settings keep only a pointer to it. It serves when no texture info
    // was set, and its initialisation is thread safe.
    static const TLibraryTextureInfo library;
    return prepSubFileData(subFile, meshSettingsFrom(settings, textures_ ? textures_ : &library));
}

void TRenderPrepLink::workerIdle() { releasePrepScratch(); }

namespace {

const char* const kDumpOutOfMemory = "There is not enough memory for the mesh dump; nothing was written.";

// The dump written, or why not: in the log and for the user.
bool writeDump(const TRenderMesh& mesh, const TString& fileName, TLogContext& log, TString& reason) {
    std::string why;
    if (mesh.writeJson(fileName, &why))
        return true;
    logText(&log, logLevelError, "The mesh dump was not written: " + why + ".");
    // Running out of memory is recognised by its text, so the user gets the plain message without
    // a file name.
    if (why == TRenderMesh::kJsonOutOfMemory)
        reason = TString(kDumpOutOfMemory);
    else  // the user reads why (a read-only target, a link to nothing), not only the log
        reason = TString("Could not create or write \"" + shownPath(fileName) + "\": " + why + ".", true);
    return false;
}

}  // namespace

// True means the file was written. reason may be filled even then, with the names of generated
// parts that were left out, so callers should look at it in both cases.
bool TRenderPrepLink::writeMeshJson(TLDSubFile* subFile, const TLDrawSettings& settings, const TString& fileName,
                                    TString& reason) {
    reason.clear();
    if (!subFile)
        return false;
    TLogContext log("mesh dump", shownPath(subFile->subFilePath()));
    // Counting, walking and building the messages all allocate; running out anywhere in there
    // becomes an ordinary failure with a reason.
    try {
        return writeMeshJsonOf(subFile, settings, fileName, log, reason);
    } catch (const std::bad_alloc&) {
        logText(&log, logLevelError, kDumpOutOfMemory);
        reason = TString(kDumpOutOfMemory);
        return false;
    }
}

bool TRenderPrepLink::writeMeshJsonOf(TLDSubFile* subFile, const TLDrawSettings& settings, const TString& fileName,
                                      TLogContext& log, TString& reason) {
    // The prepared mesh of a part or generated content; a model's tree in one mesh of its own.
    if ((subFile->isMeshLevel() || subFile->generator()))
        if (const TRenderMesh* prepared = renderMeshOf(subFile))
            return writeDump(*prepared, fileName, log, reason);
    static const TLibraryTextureInfo library;
    TRenderMeshSettings meshSettings = meshSettingsFrom(settings, textures_ ? textures_ : &library);
    TGeometryCount counts;
    // Generated parts are counted by their prepared meshes, because the dump walk places them that
    // way.
    countGeometry(subFile, counts, true);
    // The limit counts what the dump holds: the polygons' corners (lines are not written).
    const int64_t written = TRenderMesh::potentialVertices(counts.triangles, counts.quads, 0, 0);
    // A limit of 0 or less switches this check off.
    if (meshSettings.vpmPotVCntLimit > 0 && written > meshSettings.vpmPotVCntLimit) {
        const std::string text = "The mesh dump of \"" + shownPath(subFile->subFilePath()) + "\" would hold " +
                                 std::to_string(written) + " vertices, more than the limit of " +
                                 std::to_string(meshSettings.vpmPotVCntLimit) +
                                 " (setting \"vpmPotVCntLimit\"); nothing was written.";
        logText(&log, logLevelWarning, text);
        reason = TString(text, true);
        return false;
    }
    // The limit was checked above on the polygons alone. It is cleared so that the mesh does not
    // refuse the dump over a count that includes lines.
    meshSettings.vpmPotVCntLimit = 0;
    // Without vertex processing (off, or a mesh that large) the lines, which the dump does not
    // write, are left out: they would take about as much memory as the polygons. With it they
    // stay, as the vertices they share decide the polygons' ones: the same dump either way.
    const int64_t potential = TRenderMesh::potentialVertices(counts.triangles, counts.quads, counts.lines, counts.conLines);
    if (meshSettings.vpmPotVCntAutoDisable > 0 && potential > meshSettings.vpmPotVCntAutoDisable)
        meshSettings.vertexProcessingMode = vpmNone;
    const bool withLines = meshSettings.vertexProcessingMode > vpmNone;
    TRenderMesh mesh(subFile, subFile->bfcCertify() != 0, false, meshSettings);
    // The same flag governs the counts given here and the lines the walk adds, so the two must not
    // be separated.
    if (!mesh.beginPrep(counts.triangles, counts.quads, withLines ? counts.lines : 0, withLines ? counts.conLines : 0,
                        false, &log)) {
        reason = TString(kDumpOutOfMemory);
        return false;
    }
    TLDCullingWalk culling(subFile, &log);
    TDumpWalk dump;
    dump.withLines = withLines;
    // A generated part without its prepared mesh: the walk is not what the view draws.
    if (subFile->generator())
        dump.leftOut.push_back(subFile);
    // Run directly, since addToRenderMesh has no way to pass the dump options; the culling result
    // must therefore be handed to the mesh here as well.
    TMeshWalk(mesh, culling, &log, &dump).run(subFile);
    mesh.setCullingAllowed(culling.culling);
    if (!mesh.finishPrep() || !writeDump(mesh, fileName, log, reason))
        return false;
    if (!dump.leftOut.empty()) {
        // written, but not whole: said instead of a silent success
        std::string names;
        for (const TLDSubFile* s : dump.leftOut)
            names += (names.empty() ? "\"" : ", \"") + shownPath(s->subFilePath()) + "\"";
        const std::string text = "The mesh dump was written without " + std::to_string(dump.leftOut.size()) +
                                 " generated part(s) whose mesh is not prepared: " + names + ".";
        logText(&log, logLevelWarning, text);
        reason = TString(text, true);
    }
    return true;
}

// Returns how many meshes are still outstanding, 0 when none is.
int waitForModelMeshes(TLDrawManager& manager, TLDSubFile* top) {
    if (!top)
        return 0;
    std::vector<TLDSubFile*> meshes;
    // A part or generated part dumped on its own is drawn with its own mesh.
    if (top->isMeshLevel() || top->generator())
        meshes.push_back(top);
    else
        walkRefsOnce(top, [&meshes](TLDSubFile* t) {
            // Models are only passed through. Below a part or generated content the walk stops, as
            // what lies there belongs to that one mesh.
            if (!t->isMeshLevel() && !t->generator())
                return true;
            meshes.push_back(t);
            return false;
        });
    auto pending = [&meshes] {
        int n = 0;
        // Each comparison chain adds 0 or 1. Missing and failed subfiles are not pending, so they
        // cannot hold up the wait.
        for (TLDSubFile* m : meshes)
            n += m->loadState() == lsLoading || m->loadState() == lsNeedsPrep || m->loadState() == lsInPrep;
        return n;
    };
    for (TLDSubFile* m : meshes)
        if (m->loadState() == lsNeedsPrep)
            manager.requestPrep(m);
    int left = pending();
    while (left > 0) {
        // Results already there are taken before the wait, as they may lead to new work, and those
        // the wait brought after it.
        manager.processResults();
        manager.waitIdle();
        manager.processResults();
        const int now = pending();
        // The loop goes on only while the number falls: 5, then 3, then 3 again returns 3. That
        // also bounds the number of rounds.
        if (now >= left)
            return now;  // a whole wait brought none of them: waiting longer would hang
        left = now;
    }
    return 0;
}

// Has each subfile that is not a pure model of the same file prepared as one mesh. Returns how
// many were requested, not how many succeeded.
int prepareModelMeshes(TLDrawManager& manager, TLDSubFile* top) {
    if (!top)
        return 0;
    std::vector<TLDSubFile*> parts;
    walkRefsOnce(top, [&parts, top](TLDSubFile* t) {
        // Missing and failed subfiles are neither prepared nor counted.
        if (t->loadState() == lsMissing || t->loadState() == lsLoadFailed)
            return false;
        bool geometry = false;
        // Relies on the order of the category enum: drawn geometry starts at lcEdge, so references
        // and metas must stay below it.
        for (int k = 0; k < t->lineCount() && !geometry; ++k)
            geometry = t->lineAt(k) && t->lineAt(k)->getCategory() >= lcEdge;
        if (t->file() == top->file() && !geometry && t->isModelLevel())
            return true;
        // The level is raised because prepSubFileData builds no mesh at level 0 or 1.
        t->setLevel(2, true);
        parts.push_back(t);
        return false;
    });
    // Requests start only after the walk is over, so no worker prepares a subfile while levels are
    // still being changed.
    for (TLDSubFile* p : parts) {
        p->settleLoadState();
        manager.requestPrep(p);
    }
    // Processing results can start further work, so the wait is repeated until a round reports
    // nothing more.
    do {
        manager.waitIdle();
    } while (manager.processResults());
    return int(parts.size());
}
