#include "render/TSubFilePickWalk.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "ldraw/meta/TGeneratedMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THitTester.h"
#include "render/TRenderLists.h"
#include "render/TPathHandleDrawing.h"
#include "render/TRenderColors.h"
#include "render/TRenderMesh.h"
#include "render/TSnapInfoDrawing.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// A marker's own hit test run on the pick ray: its pick ids become the hit kind, the marker the
// hit object. Handles count only for markers of the helper's own subfile.
class MarkerTester : public TMarkerHitTester {
public:
    MarkerTester(THitTester& tester, TLDLineBase* marker, const TLDSubFile* root)
        : tester_(tester), marker_(marker), root_(root) {}
    bool passesBounds(const TBoundBox& box) override { return tester_.rayMeetsBox(box, 0); }
    void pushMatrix(const TMatrix& matrix) override { tester_.pushMatrix(matrix, true); }
    void popMatrix() override { tester_.popMatrix(); }
    bool testTriangle(const TVec3& a, const TVec3& b, const TVec3& c, int pickId) override {
        return tester_.testTriangle(a, b, c, pickId, marker_, 0);
    }
    bool isTopObject(const TLDLineBase* line) const override { return line->getSubFile() == root_; }

private:
    THitTester& tester_;
    TLDLineBase* marker_;
    const TLDSubFile* root_;
};

bool isMarker(const TLDLineBase& line) {
    return line.getLineKind() == lkMarkerStat || line.getLineKind() == lkMarkerTemp;
}

class PickWalk {
public:
    PickWalk(THitTester& tester, TLDSubFileRenderHelper& helper, TPickWalkStats* stats)
        : tester_(tester), helper_(helper), stats_(stats) {}

    // via: the reference line the walk came through (null at the top).
    bool pick(TLDSubFile& s, TLDLineBase* via) {
        const TLDLoadState state = s.loadState();
        if (state != lsPrepFailed && state != lsLoadFailed && state != lsMissing && state != lsReady)
            return false;
        if (!s.refsChecked() && !s.checkCircularRefs())
            return false;
        TLDLineBase* object = via;
        // The hit carries the edit capabilities of the reference that led here.
        const int kind = via ? via->getEditCaps() : 0;
        if (state != lsReady) {
            const TRenderPlaceholder* placeholder = statePlaceholder(s);
            return placeholder && tester_.testBox(placeholder->box, kind, object, 0);
        }
        // The edited path or spring part: its handles, then its caps.
        if (!via && s.generator() && s.generator()->getContentType() != ckNone) {
            helper_.pushSubFile(&s);
            bool any = pickOwnSnapMetas(s);
            any = pickContent(s) || any;
            helper_.popSubFile();
            return any;
        }
        const TRenderMesh* mesh = renderMeshOf(&s);
        if (s.isMeshLevel() || (s.generator() && mesh)) {
            if (!via)
                return pickOwnSnapMetas(s);
            bool hit = mesh && mesh->hitTestPolygons(tester_, kind, object);
            // The line that stands for a spring which can not be built picks the spring.
            if (mesh && s.generator() && s.generator()->getContentType() == ckSpring)
                hit = mesh->hitTestLines(tester_, kind, object) || hit;
            return hit;
        }
        if (int(path_.size()) >= TLDSubFile::kMaxReferenceDepth ||
            std::find(path_.begin(), path_.end(), &s) != path_.end())
            return false;
        path_.push_back(&s);
        const bool top = via == nullptr;
        const int limit = top && &s == helper_.subFile() ? helper_.stepLimit() : 0;
        const bool any = anyParsedLine(s, limit, [&](TLDLineBase* line) { return pickLine(s, line, top); });
        path_.pop_back();
        return any;
    }

private:
    // Calls visit(line) for the parsed lines of s up to the step limit (0: all of them); true
    // when any visit answered true.
    template <class Visit>
    static bool anyParsedLine(TLDSubFile& s, int limit, const Visit& visit) {
        int step = 1;
        bool any = false;
        for (int i = 0; i < s.lineCount(); ++i) {
            TLDLineBase* line = s.lineAt(i);
            if (line->getTextState() != tsParsed)
                continue;
            if (limit > 0 && line->endsStep() && ++step > limit)
                break;
            any = visit(line) || any;
        }
        return any;
    }

    // One line of s on the walk (top: s is where the walk began).
    bool pickLine(TLDSubFile& s, TLDLineBase* line, bool top) {
        if (skip(*line, &s == helper_.subFile()))
            return false;
        if (isMarker(*line)) {
            // Markers are editor items, drawn and picked in editing views only.
            if (!helper_.editorView())
                return false;
            helper_.enterLine(line, false);
            MarkerTester markerTester(tester_, line, helper_.subFile());
            bool hit = false;
            if (auto* marker = dynamic_cast<TMarkerMetaLine*>(line))
                hit = marker->hitTest(markerTester);
            helper_.leaveLine(line, &tester_);
            return hit;
        }
        if (top && isPlacedSnapMeta(*line))
            return ownSnapMetas(s) && !snapCleared(s, *line) && pickSnapMeta(*line);
        TLDSubFile* target = line->isSubFileRef() ? line->getRefSubFile() : nullptr;
        const TMatrix* matrix = line->getMatrix();
        if (!target || !matrix)
            return false;
        ++stats_->references;
        if (missesLeaf(*line, *target))
            return false;
        ++stats_->entered;
        helper_.enterLine(line, false);
        tester_.pushMatrix(*matrix, true);
        const bool hit = pick(*target, line);
        tester_.popMatrix();
        helper_.leaveLine(line, &tester_);
        return hit;
    }

    // The editing view's own subfile shows its snap metas with the editing option on.
    bool ownSnapMetas(const TLDSubFile& s) const {
        return &s == helper_.subFile() && helper_.editorView() && helper_.sessionState().showSnapInfo;
    }

    // The snap metas of a part edited as one mesh (its faces are not picked).
    bool pickOwnSnapMetas(TLDSubFile& s) {
        if (!ownSnapMetas(s))
            return false;
        return anyParsedLine(s, helper_.stepLimit(), [&](TLDLineBase* line) {
            return !skip(*line, true) && isPlacedSnapMeta(*line) && !snapCleared(s, *line) && pickSnapMeta(*line);
        });
    }

    // A SNAP_CLEAR after the meta in its subfile clears it (as the drawing walk finds).
    bool snapCleared(const TLDSubFile& s, const TLDLineBase& line) {
        if (clearedOf_ != &s) {
            clearedSnapMetas(s, [&](const TLDLineBase& l) { return skip(l, true); }, cleared_);
            clearedOf_ = &s;
        }
        return cleared_.count(&line) != 0;
    }

    // The describing metas of generated content, up to its GENERATED meta, in the parsed state.
    template <class F>
    void forContentMetas(TLDSubFile& s, int metaID, F f) {
        for (int i = 0; i < s.lineCount(); ++i) {
            TLDLineBase* line = s.lineAt(i);
            if (line->getTextState() != tsParsed)
                continue;
            if (line->getMetaID() == metaGenerated)
                break;
            if (line->getMetaID() == metaID && !skip(*line, true))
                f(*line);
        }
    }

    static TPoint3 toPoint(const TVec3& v) { return TPoint3(v.x, v.y, v.z); }

    // A hit of the part's own mesh given to the meta the generator names for the hit point;
    // fallback: the line for a hit the generator names nothing for (null: the hit is undone).
    bool attributeMeshHit(TLDSubFile& s, bool hit, TLDLineBase* fallback) {
        if (!hit || !tester_.newHit() || tester_.hitObject()) {
            tester_.restoreSavedHit();  // nothing was taken: the same hit
            return false;
        }
        const TVec3 local = tester_.hitPointLocal();
        TLDLineBase* meta = s.generator()->contentMetaAt(TPoint3(local.x, local.y, local.z));
        if (!meta)
            meta = fallback;
        if (!meta) {
            tester_.restoreSavedHit();
            tester_.consumeNewHit();
            return false;
        }
        tester_.dropSavedHit();
        tester_.relabelHit(0, meta);
        helper_.enterLine(meta, false);
        helper_.leaveLine(meta, &tester_);
        return true;
    }

    // A spring: its points and anchors while their handles show, its caps, then the coil's
    // sections; a spring that draws no coil shows the line
    // between its points, which picks its first point (so that it can be selected and mended).
    bool pickSpringContent(TLDSubFile& s) {
        bool any = false;
        // The points by their crosses, the anchors by their boxes, while their handles show.
        if (helper_.handlesShown(&s)) {
            forContentMetas(s, metaSpringPoint, [&](TLDLineBase& line) { any = pickHandle(line) || any; });
            forContentMetas(s, metaSpringAnchor, [&](TLDLineBase& line) { any = pickCrossBox(line) || any; });
        }
        forContentMetas(s, metaSpringCap, [&](TLDLineBase& line) { any = pickCap(line) || any; });
        const TRenderMesh* mesh = renderMeshOf(&s);
        if (!mesh)
            return any;
        tester_.saveHit();
        if (attributeMeshHit(s, mesh->hitTestPolygons(tester_, 0, nullptr), nullptr))
            return true;
        TLDLineBase* first = nullptr;
        forContentMetas(s, metaSpringPoint, [&](TLDLineBase& line) {
            if (!first)
                first = &line;
        });
        tester_.saveHit();
        const bool lineHit = mesh->hitTestLines(tester_, 0, nullptr);
        // Only the place holder line: no cap edge and no coil has its hit near the points' line.
        TLDLineBase* holder = first && lineHit && onPointsLine(s, tester_.hitPointLocal()) ? first : nullptr;
        return attributeMeshHit(s, lineHit, holder) || any;
    }

    // Whether the point lies within an LDU of the segment between the first two spring points.
    bool onPointsLine(TLDSubFile& s, const TVec3& point) {
        std::vector<TPoint3> ends;
        forContentMetas(s, metaSpringPoint, [&](TLDLineBase& line) {
            if (ends.size() < 2 && line.getMatrix())
                ends.push_back(line.getMatrix()->pos());
        });
        if (ends.size() < 2)
            return false;
        const TPoint3 p(point.x, point.y, point.z), d = ends[1] - ends[0];
        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
        const double t = len2 > 0 ? std::clamp(((p - ends[0]).x * d.x + (p - ends[0]).y * d.y + (p - ends[0]).z * d.z) / len2, 0.0, 1.0) : 0;
        return (p - (ends[0] + d * t)).length() <= 1.0;
    }

    // Points and anchors (while their handles show), then caps. With handle precedence a hit
    // handle stays the hit whatever is found nearer among the caps.
    bool pickContent(TLDSubFile& s) {
        if (s.generator()->getContentType() == ckSpring)
            return pickSpringContent(s);
        bool any = false, handleHit = false;
        if (helper_.handlesShown(&s)) {
            for (int id : {int(metaPathPoint), int(metaPathAnchor)})
                forContentMetas(s, id, [&](TLDLineBase& line) { handleHit = pickHandle(line) || handleHit; });
            any = handleHit;
        }
        std::vector<TLDLineBase*> savedPath;
        const bool keep = handleHit && helper_.handlePrecedence();
        if (keep) {
            tester_.saveHit();
            if (helper_.pickPath())
                savedPath = *helper_.pickPath();
        }
        helper_.setGeneratedContent(helper_.handlePrecedence());
        forContentMetas(s, metaPathCap, [&](TLDLineBase& line) { any = pickCap(line) || any; });
        helper_.setGeneratedContent(false);
        if (keep && tester_.restoreSavedHit() && helper_.pickPath())
            *helper_.pickPath() = savedPath;
        // The skins, where neither a handle nor a cap is nearer: by their faces, and a skin
        // without donor by the lines its segments show.
        if (!keep)
            if (const TRenderMesh* mesh = renderMeshOf(&s)) {
                tester_.saveHit();
                if (attributeMeshHit(s, mesh->hitTestPolygons(tester_, 0, nullptr), nullptr))
                    return true;
                tester_.saveHit();
                const bool lineHit = mesh->hitTestLines(tester_, 0, nullptr);
                // The uncovered rest of the curve in the part's own editing view: no line.
                if (lineHit && helper_.handlesShown(&s) && tester_.newHit() && !tester_.hitObject() &&
                    s.generator()->deadSpaceAt(toPoint(tester_.hitPointLocal()))) {
                    tester_.dropSavedHit();
                    tester_.relabelHit(kDeadSpaceHitKind, nullptr);
                    tester_.consumeNewHit();
                    return true;
                }
                any = attributeMeshHit(s, lineHit, nullptr) || any;
            }
        return any;
    }

    // The box of a point meta's cross, placed by the meta.
    bool pickCrossBox(TLDLineBase& line) {
        const auto* point = dynamic_cast<const TGenPointMetaLineBase*>(&line);
        const TMatrix* matrix = line.getMatrix();
        if (!point || !matrix)
            return false;
        const float hx = float(point->crossHalfX()), hy = float(point->crossHalfY()), hz = float(point->crossHalfZ());
        TVec3 c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = TVec3(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        helper_.enterLine(&line, false);
        tester_.pushMatrix(*matrix, true);
        bool hit = false;
        for (const auto& f : faces) {
            hit = tester_.testTriangle(c[f[0]], c[f[1]], c[f[2]], 0, &line, 0) || hit;
            hit = tester_.testTriangle(c[f[0]], c[f[2]], c[f[3]], 0, &line, 0) || hit;
        }
        tester_.popMatrix();
        helper_.leaveLine(&line, &tester_);
        return hit;
    }

    // The handle's lines within kHandlePixels on screen, and its balls.
    bool pickHandle(TLDLineBase& line) {
        const TMatrix* matrix = line.getMatrix();
        if (!matrix)
            return false;
        buildFlexHandleDrawing(line, 0, handleColors_, handle_);
        helper_.enterLine(&line, false);
        tester_.pushMatrix(*matrix, true);
        // Each run of lines under its pick id (a control line picks its control point).
        const std::vector<int>& ids = handle_.linePickIds;
        bool hit = false;
        for (size_t first = 0, end = 0; first < ids.size(); first = end) {
            for (end = first + 1; end < ids.size() && ids[end] == ids[first];)
                ++end;
            hit = tester_.testLineListPixels(handle_.linePositions.data(), handle_.linePositions.size(), first,
                                             end - first, kHandlePixels, ids[first], &line, 0) ||
                  hit;
        }
        const std::vector<TVec3>& t = handle_.balls.positions;
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            hit = tester_.testTriangle(t[i], t[i + 1], t[i + 2], handle_.balls.pickIds[i / 3], &line, 0) || hit;
        tester_.popMatrix();
        helper_.leaveLine(&line, &tester_);
        return hit;
    }

    // A cap's part, placed by the cap, when its mesh is prepared.
    bool pickCap(TLDLineBase& line) {
        TLDSubFile* part = line.getRefSubFile();
        const TMatrix* matrix = line.getMatrix();
        const TRenderMesh* mesh = part && part->loadState() == lsReady ? renderMeshOf(part) : nullptr;
        if (!mesh || !matrix)
            return false;
        helper_.enterLine(&line, false);
        tester_.pushMatrix(*matrix, true);
        const bool hit = mesh->hitTestPolygons(tester_, 0, &line);
        tester_.popMatrix();
        helper_.leaveLine(&line, &tester_);
        return hit;
    }

    // The meta's preview lines, within kSnapPickPixels on screen; the previews of one pick share
    // one budget of lines, as those of a drawing do.
    bool pickSnapMeta(TLDLineBase& line) {
        snapLines_.clear();
        const int lines = appendSnapMetaLines(line, TMatrix(), snapLines_, nullptr, snapBudget_);
        if (lines == 0)
            return false;
        snapBudget_ -= lines;
        helper_.enterLine(&line, false);
        const bool hit = tester_.testLineListPixels(snapLines_.positions.data(), snapLines_.positions.size(), 0,
                                                    size_t(snapLines_.lineCount()), kSnapPickPixels, 0, &line, 0);
        helper_.leaveLine(&line, &tester_);
        return hit;
    }

    // A part (or a placeholder) whose placed box the ray misses, or enters only behind the
    // nearest hit so far, cannot give the pick: the tests below it are its mesh's triangles
    // and box, or the placeholder's faces, all inside that box.
    // Model content is entered, since its markers' handles may reach out of its box.
    bool missesLeaf(TLDLineBase& line, const TLDSubFile& target) {
        if (!stats_->cullByBounds)
            return false;
        const TLDLoadState state = target.loadState();
        const bool leaf = state != lsReady || target.isMeshLevel() || (target.generator() && renderMeshOf(&target));
        if (!leaf || !line.hasBounds())
            return false;
        const TBoundBox* box = nullptr;
        if (!line.getBounds(box) || !box || !box->valid)
            return false;  // still being measured: walk it
        return !tester_.boxMayHoldNearerHit(*box, kCullMargin);
    }

    bool skip(const TLDLineBase& line, bool root) const {
        if (helper_.options().animationMode && !line.renderFlag)
            return true;
        if (helper_.hiddenStamp() != -2 && line.hideStamp == helper_.hiddenStamp())
            return true;
        if (helper_.excludedTag() >= 0 && line.excludeTag == helper_.excludedTag())
            return true;
        const int bit = root && helper_.editorView() ? 2 : 1;
        return (line.visibility & bit) == 0;
    }

    // Keeps primitives on the box's faces inside after the box was turned into this space.
    static constexpr double kCullMargin = 0.01;
    // How far from a snap meta's preview lines (window pixels) the pointer still picks it.
    static constexpr double kSnapPickPixels = 18.0;
    // The same for the lines of path handles.
    static constexpr double kHandlePixels = 6.0;
    TPathHandleDrawing handle_;
    TRenderColors handleColors_;  // geometry only: the colours are not read

    THitTester& tester_;
    TLDSubFileRenderHelper& helper_;
    TPickWalkStats* stats_;  // never null
    std::vector<const TLDSubFile*> path_;
    TSnapInfoDrawing snapLines_;
    const TLDSubFile* clearedOf_ = nullptr;
    std::unordered_set<const TLDLineBase*> cleared_;
    int snapBudget_ = maxSnapPreviewLines;
};

}  // namespace

bool pickSubFileContent(TLDSubFile& subFile, THitTester& tester, TLDSubFileRenderHelper& helper,
                        TPickWalkStats* stats) {
    TPickWalkStats cull;
    return PickWalk(tester, helper, stats ? stats : &cull).pick(subFile, nullptr);
}
