/*
 * Turns snap points and snap metas into coloured line vertices. For the parts in the edge lists,
 * the lines of a snap list are made once and each placement refers to the same vertex run. For
 * snap metas, each shown item gets its own run, taken from the meta's preview under a line budget
 * shared by the drawing. Include metas go through a cache whose key is a hash of what they show,
 * so their grids are expanded again only when needed. A separate walk from the last line upwards
 * finds the metas that a SNAP_CLEAR removes.
 */
#include "render/TSnapInfoDrawing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapRefMetas.h"
#include "ldraw/model/TLDLineStates.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderColors.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"

namespace {

const TVec3 white(1, 1, 1);

// Holds references only, so the matrix and the drawing must outlive it. Each line adds two
// positions and two colours, which keeps the two arrays in step.
struct LineSink {
    const TMatrix& m;
    TSnapInfoDrawing& out;

    void line(double x0, double y0, double z0, double x1, double y1, double z1, const TVec3& color) {
        TPoint3 a(x0, y0, z0), b(x1, y1, z1);
        a.transform(m);
        b.transform(m);
        out.positions.emplace_back(float(a.x), float(a.y), float(a.z));
        out.positions.emplace_back(float(b.x), float(b.y), float(b.z));
        out.colors.push_back(color);
        out.colors.push_back(color);
    }
    // Two lines of length 2r across the axis at height y, along X and along Z.
    void cross(double y, double r, const TVec3& color) {
        line(-r, y, 0, r, y, 0, color);
        line(0, y, -r, 0, y, r, color);
    }
};

// An axial point of sections stacked towards -Y from y0: the white cross, then per section its
// axis piece and the cross at its bottom.
void stack(LineSink& sink, double y0, const std::vector<std::pair<double, double>>& sections, const TVec3& color) {
    if (sections.empty())
        return;
    // The start cross takes the first section's radius, which is why an empty list has to leave
    // before this.
    sink.cross(y0, sections[0].first, white);
    // With y0 = 0 and section lengths 8 and 4, the coloured crosses come at -8 and -12, after the
    // white one at 0.
    double y = y0;
    for (const auto& [radius, length] : sections) {
        sink.line(0, y, 0, 0, y - length, 0, color);
        y -= length;
        sink.cross(y, radius, color);
    }
}

}  // namespace

void appendSnapInfoLines(const TSnapInfo& info, const TMatrix& at, TSnapInfoDrawing& out) {
    // The point's own placement applies first, then the matrix given.
    const TMatrix m = info.placement * at;
    LineSink sink{m, out};
    switch (info.kind) {
    case skCyl: {
        const auto& c = static_cast<const TCylSnapInfo&>(info);
        std::vector<std::pair<double, double>> sections;
        // Snap sizes are kept in hundredths of the drawing's unit, hence the division by 100 here
        // and in the other cases.
        for (const TCylSection& s : c.sections)
            sections.emplace_back(s.radius / 100.0, s.length / 100.0);
        // Dividing by 200 gives half the length in drawing units: a centred cylinder of total
        // length 1600 starts at 8 and runs down to -8.
        stack(sink, c.center ? c.totalLength / 200.0 : 0, sections,
              c.male ? TVec3(0.3f, 0.3f, 1.0f) : TVec3(1.0f, 0.3f, 0.3f));
        break;
    }
    case skClip: {
        const auto& c = static_cast<const TClipSnapInfo&>(info);
        const double r = c.radius / 100.0, L = c.length / 100.0, y0 = c.center ? L / 2 : 0;
        sink.cross(y0, r, white);
        const TVec3 red(1.0f, 0.3f, 0.3f);
        sink.line(0, y0, 0, 0, y0 - L, 0, red);
        sink.cross(y0 - L, r, red);
        break;
    }
    case skFgr: {
        const auto& f = static_cast<const TFgrSnapInfo&>(info);
        std::vector<std::pair<double, double>> sections;
        // Each width is one section along the axis, and they share the one radius.
        for (int w : f.widths)
            sections.emplace_back(f.radius / 100.0, w / 100.0);
        stack(sink, f.center ? f.totalLength / 200.0 : 0, sections,
              f.male ? TVec3(0.2f, 0.8f, 1.0f) : TVec3(1.0f, 0.8f, 0.2f));
        break;
    }
    case skGen:
    case skSph: {
        // Null when the point is not a TGenSnapInfo; it then gets a blue box and no axes.
        const auto* g = dynamic_cast<const TGenSnapInfo*>(&info);
        TBoundBox box;
        info.getBounds(box);
        if (box.valid) {
            const TVec3 color = g && !g->male ? TVec3(1, 0, 0) : TVec3(0, 0, 1);
            const TVec3 lo = box.extMin(), hi = box.extMax();
            // The twelve edges of the box.
            for (int axis = 0; axis < 3; ++axis)
                for (int a = 0; a < 2; ++a)
                    for (int b = 0; b < 2; ++b) {
                        // An edge runs along axis from low to high, while a and b pick the side on
                        // the other two axes, which makes 3 * 2 * 2 edges. With axis 0, a = 1 and
                        // b = 0 it lies along X at high Y and low Z.
                        double p0[3], p1[3];
                        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                        const double los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
                        p0[axis] = los[axis];
                        p1[axis] = his[axis];
                        p0[u] = p1[u] = a ? his[u] : los[u];
                        p0[v] = p1[v] = b ? his[v] : los[v];
                        sink.line(p0[0], p0[1], p0[2], p1[0], p1[1], p1[2], color);
                    }
        }
        if (g) {
            sink.line(0, 0, 0, g->shape.x / 100.0, 0, 0, TVec3(1, 0, 0));
            sink.line(0, 0, 0, 0, g->shape.y / 100.0, 0, TVec3(0, 1, 0));
            sink.line(0, 0, 0, 0, 0, g->shape.z / 100.0, TVec3(0, 0, 1));
        }
        break;
    }
    }
}

void buildSnapInfoDrawing(const TLDSubFileRenderHelper& helper, bool showSnapInfo, TSnapInfoDrawing& out) {
    out.clear();
    if (!showSnapInfo)
        return;
    const TMatrix identity;
    for (int g = 0; g < helper.groupCount(rlEdges); ++g)
        for (const TRenderListItem* item : helper.group(rlEdges, g).items) {
            if (!item->visible || !item->mesh || !item->mesh->owner())
                continue;
            const TSnapInfoList* points = item->mesh->owner()->snapInfoList();
            if (!points || points->count() == 0)
                continue;
            // Runs are found by the address of the snap list, so three placements of a part with
            // 10 lines store 20 vertices and three placed entries.
            auto run = out.runs_.find(points);
            if (run == out.runs_.end()) {
                const int first = int(out.positions.size());
                for (int i = 0; i < points->count(); ++i)
                    appendSnapInfoLines(*points->at(i), identity, out);
                // The count is what the array grew by since first was taken. A list that gave no
                // lines is remembered too, with count 0, so it is not tried again for the next
                // item.
                run = out.runs_.emplace(points, std::make_pair(first, int(out.positions.size()) - first)).first;
            }
            if (run->second.second > 0)
                out.placed.push_back({item->finalMatrix, run->second.first, run->second.second});
        }
}

bool isPlacedSnapMeta(const TLDLineBase& line) {
    const TLDMetaID id = line.getMetaID();
    // The range test relies on the placed snap metas having consecutive IDs from metaSnapCyl to
    // metaSnapIncl. The class check is what allows the static casts to TSnapMetaLineBase elsewhere
    // in this file.
    return id >= metaSnapCyl && id <= metaSnapIncl && line.getTextState() == tsParsed &&
           dynamic_cast<const TSnapMetaLineBase*>(&line) != nullptr;
}

bool noteSnapClear(const TLDLineBase& line, std::vector<int32_t>& clearedIds) {
    if (line.getMetaID() != metaSnapClear || line.getTextState() != tsParsed)
        return false;
    const auto* clear = dynamic_cast<const TSnapClearMetaLine*>(&line);
    if (!clear)
        return false;
    clearedIds.push_back(clear->idIndex);
    return true;
}

bool snapMetaCleared(const TLDLineBase& line, const std::vector<int32_t>& clearedIds) {
    // With nothing cleared so far the answer is known without looking at the line.
    if (clearedIds.empty() || !isPlacedSnapMeta(line))
        return false;
    const auto* meta = dynamic_cast<const TSnapMetaLineCore*>(&line);
    return meta && !meta->isActive(&clearedIds);
}

void clearedSnapMetas(const TLDSubFile& s, const std::function<bool(const TLDLineBase&)>& skip,
                      std::unordered_set<const TLDLineBase*>& out) {
    out.clear();
    std::vector<int32_t> clearedIds;
    for (int i = s.lineCount() - 1; i >= 0; --i) {
        const TLDLineBase* line = s.lineAt(i);
        if (line->getTextState() != tsParsed || skip(*line))
            continue;
        // The order matters: a SNAP_CLEAR is noted and goes no further, and only other lines are
        // checked against the list.
        if (!noteSnapClear(*line, clearedIds) && snapMetaCleared(*line, clearedIds))
            out.insert(line);
    }
}

namespace {

// The previews' colours: the GUI colour table's.
class GuiPreviewColours : public TSnapPreviewColours {
public:
    TVec3 colour(const char* key) const override {
        const TVec4 c = renderColors().color(key);
        return TVec3(c.x, c.y, c.z);
    }
    // The hash is taken once, at construction, so an object kept across a colour change would
    // still report the old stamp.
    GuiPreviewColours() : stamp_(hashColours()) {}
    unsigned stamp() const override { return stamp_; }

private:
    // A hash of every colour a preview uses.
    static unsigned hashColours() {
        // A colour that previews use but this list lacks would not change the stamp, and a cached
        // include preview would keep showing the old one.
        static const char* const keys[] = {"xAxis", "yAxis", "zAxis", "snap_static", "snap_cylMaleRing",
                                           "snap_cylFemaleRing", "snap_cylMaleBody", "snap_cylFemaleBody",
                                           "snap_cylLockBody", "snap_clipRing", "snap_clipBody", "snap_fgrRing",
                                           "snap_fgrBody", "snap_genMaleBody", "snap_genFemaleBody"};
        unsigned h = 2166136261u;
        for (const char* key : keys) {
            const TVec4 c = renderColors().color(key);
            // The fourth component is left out because colour() drops it too.
            for (float f : {c.x, c.y, c.z}) {
                unsigned bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                h = (h ^ bits) * 16777619u;
            }
        }
        return h;
    }

    unsigned stamp_;
};

// Include metas nested deeper than this (or in a circle) add nothing more.
constexpr int kMaxIncludeDepth = 8;

// Multiplying after each xor makes the result depend on the order of the values. Unsigned overflow
// simply wraps.
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

uint64_t mixText(uint64_t h, const TString& text) {
    for (char16_t c : text.str())
        h = mix(h, uint64_t(c));
    return h;
}

uint64_t mixMatrix(uint64_t h, const TMatrix& m) {
    uint64_t bits = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            std::memcpy(&bits, &m.m[r][c], sizeof bits);
            h = mix(h, bits);
        }
    return h;
}

// What an include's preview is made of: the meta, and the snap metas of the parts it includes
// at any depth (their objects, texts and placements).
uint64_t includeKey(const TSnapInclMetaLine& incl, int depth, uint64_t h) {
    // The top meta's placement matrix is not mixed in, since the cached lines are in the space
    // before it; nested metas do add theirs below.
    h = mixText(mix(h, reinterpret_cast<uintptr_t>(&incl)), incl.getRawText());
    h = mix(mixText(h, incl.grid.toText()), reinterpret_cast<uintptr_t>(incl.refSubFile));
    const TLDSubFile* ref = incl.refSubFile;
    // Must stop at the same depth as expandInclude: a level that is expanded but not hashed could
    // change unnoticed. It also ends an include that leads back to itself.
    if (!ref || depth >= kMaxIncludeDepth)
        return h;
    h = mix(h, uint64_t(ref->lineCount()));
    for (int i = 0; i < ref->lineCount(); ++i) {
        TLDLineBase* line = ref->lineAt(i);
        // Other lines add nothing to the preview, so they reach the key only through the line
        // count.
        if (!isPlacedSnapMeta(*line))
            continue;
        auto& meta = static_cast<TSnapMetaLineBase&>(*line);
        h = mixMatrix(mixText(mix(h, reinterpret_cast<uintptr_t>(line)), line->getRawText()), meta.placement);
        if (auto* nested = dynamic_cast<TSnapInclMetaLine*>(&meta))
            h = includeKey(*nested, depth + 1, h);
    }
    return h;
}

// An include meta's preview in its own space (before its placement), with the vertices of
// each included preview's second group marked; cut at limit lines.
struct IncludePreview {
    // The three arrays run in step, one element per vertex. The key and the limit record what the
    // preview was built from, and includePreview compares both before using it again.
    uint64_t key = 0;
    std::vector<TVec3> positions;
    std::vector<TVec3> colors;
    std::vector<char> second;
    int limit = maxSnapPreviewLines;
    bool cut = false;
    int lineCount() const { return int(positions.size() / 2); }
};

// GUI thread only. Entries of metas gone stay until the cache is cleared when large; a new meta
// at an old address has another key unless it previews the same.
std::unordered_map<const TSnapInclMetaLine*, IncludePreview>& includeCache() {
    static std::unordered_map<const TSnapInclMetaLine*, IncludePreview> cache;
    return cache;
}

// The include's cells in the frame m (the space its placement leads into).
void expandInclude(const TSnapInclMetaLine& incl, const TMatrix& m, IncludePreview& out,
                   const GuiPreviewColours& colours, int depth) {
    TLDSubFile* ref = incl.refSubFile;
    if (!ref || depth >= kMaxIncludeDepth)
        return;
    incl.grid.forEachCellWhile([&](const TPoint3& cell) {
        const TMatrix cellMatrix = snapCellMatrix(cell, m);
        // The cut flag is tested for each line because a nested include may have set it during the
        // previous one.
        for (int i = 0; i < ref->lineCount() && !out.cut; ++i) {
            TLDLineBase* line = ref->lineAt(i);
            if (!isPlacedSnapMeta(*line))
                continue;
            auto& meta = static_cast<TSnapMetaLineBase&>(*line);
            if (auto* nested = dynamic_cast<TSnapInclMetaLine*>(&meta)) {
                // The nested meta's placement leads into this cell, so its own grid is laid out in
                // the cell's space.
                expandInclude(*nested, nested->placement * cellMatrix, out, colours, depth + 1);
                continue;
            }
            // Whole previews only: one that does not fit in what is left ends the include.
            const TSnapLineBuffer& preview = meta.currentPreview(&colours, out.limit);
            // With a limit of 100 and 90 lines held, a preview of 12 is left out whole and the
            // include ends at 90, even if a later preview would have fitted.
            if (out.lineCount() + preview.totalCount > out.limit) {
                out.cut = true;
                break;
            }
            const TMatrix placed = meta.placement * cellMatrix;
            for (int v = 0; v < preview.totalCount * 2; ++v) {
                TPoint3 p(preview.position(v));
                p.transform(placed);
                out.positions.emplace_back(float(p.x), float(p.y), float(p.z));
                out.colors.push_back(preview.colour(v));
                // The counts are in lines and v is in vertices: with firstCount 3, vertices 0 to 5
                // are the first group and the second starts at 6.
                out.second.push_back(v >= preview.firstCount * 2);
            }
        }
        // False tells the grid walk to stop, so the remaining cells are not visited after a cut.
        return !out.cut;
    });
}

// At most limit lines; built again when what it shows changed, or when it holds more than limit
// lines or was cut at another limit.
const IncludePreview& includePreview(TSnapInclMetaLine& incl, const GuiPreviewColours& colours, int limit) {
    auto& cache = includeCache();
    const uint64_t key = includeKey(incl, 0, mix(14695981039346656037ull, colours.stamp()));
    auto found = cache.find(&incl);
    bool wasCut = false;
    if (found != cache.end() && found->second.key == key) {
        const IncludePreview& kept = found->second;
        // A complete preview serves any limit it fits in: 40 lines do for a limit of 50 but not
        // for 30. A cut one is right only for the limit it was cut at, since another could let in
        // more or fewer lines.
        if (kept.cut ? kept.limit == limit : kept.lineCount() <= limit)
            return kept;
        // Set only when the key is unchanged, so a preview with new content that is cut warns
        // again.
        wasCut = kept.cut;
    }
    // Done before the new entry is added, and only when one is needed. It ends the life of
    // references returned earlier, so callers must use a preview at once and not hold it across
    // another call.
    if (found == cache.end() && cache.size() >= 256)
        cache.clear();
    IncludePreview& entry = cache[&incl];
    entry = IncludePreview();
    entry.key = key;
    entry.limit = limit;
    // Expanded under the identity; appendPreview applies the include's own placement afterwards.
    expandInclude(incl, TMatrix(), entry, colours, 0);
    // Once per change: cut again at another share of the frame's lines says nothing new.
    if (entry.cut && !wasCut)
        logMessage(defaultLog(), logLevelWarning, "SNAP_INCL preview of \"%s\" has more than %i lines, the rest is not shown.",
                   incl.refSubFile ? incl.refSubFile->subFilePath().toUtf8().c_str() : "", limit);
    return entry;
}

void appendPreview(TSnapMetaLineBase& meta, const TMatrix& at, const TVec3* highlight, TSnapInfoDrawing& out,
                   const GuiPreviewColours& colours, int limit) {
    // Leads from the meta's space through its placement into the space of at, for plain previews
    // and includes alike.
    const TMatrix m = meta.placement * at;
    if (auto* incl = dynamic_cast<TSnapInclMetaLine*>(&meta)) {
        // The included parts' own snap metas at every cell of the grid, built once.
        const IncludePreview& preview = includePreview(*incl, colours, limit);
        for (size_t v = 0; v < preview.positions.size(); ++v) {
            TPoint3 p(preview.positions[v].x, preview.positions[v].y, preview.positions[v].z);
            p.transform(m);
            out.positions.emplace_back(float(p.x), float(p.y), float(p.z));
            // Only vertices marked as second group take the highlight; the marks were stored with
            // the cache entry, so highlighting doesn't need a rebuild.
            out.colors.push_back(highlight && preview.second[v] ? *highlight : preview.colors[v]);
        }
        return;
    }
    const TSnapLineBuffer& preview = meta.currentPreview(&colours, limit);
    for (int v = 0; v < preview.totalCount * 2; ++v) {
        TPoint3 p(preview.position(v));
        p.transform(m);
        out.positions.emplace_back(float(p.x), float(p.y), float(p.z));
        // The first group keeps its colours when highlighted.
        out.colors.push_back(highlight && v >= preview.firstCount * 2 ? *highlight : preview.colour(v));
    }
}

}  // namespace

int appendSnapMetaLines(TLDLineBase& meta, const TMatrix& at, TSnapInfoDrawing& out, const TVec3* highlight,
                        int limit) {
    // Beyond this test the meta is known to be a TSnapMetaLineBase, which the cast below depends
    // on.
    if (!isPlacedSnapMeta(meta) || limit <= 0)
        return 0;
    const int before = out.lineCount();
    // Made anew for each call, so the stamp follows the current colour table.
    const GuiPreviewColours colours;
    appendPreview(static_cast<TSnapMetaLineBase&>(meta), at, highlight, out, colours,
                  std::min(limit, maxSnapPreviewLines));
    return out.lineCount() - before;
}

void buildSnapMetaDrawing(const TLDSubFileRenderHelper& helper, bool showSnapInfo, const TSnapMetaColours& colours,
                          TSnapInfoDrawing& out) {
    out.clear();
    if (!showSnapInfo)
        return;
    const TMatrix identity;
    // Null when hot tracking is off. It can't match an item then, because items without a meta
    // line are skipped before the comparison.
    const TLDLineBase* hot = helper.options().hotTracking ? helper.sessionState().hotLine : nullptr;
    const bool showSelection = helper.options().showSelection;
    // One budget for all previews of the drawing.
    int budget = maxSnapPreviewLines;
    for (const TRenderListItem* item : helper.metaItems()) {
        if (budget <= 0)
            break;
        if (!item->visible || !item->metaLine)
            continue;
        // The hot line wins over the selection when a meta is both.
        const TVec3* highlight = item->metaLine == hot                       ? &colours.hot
                                 : showSelection && helper.isSelected(*item) ? &colours.selected
                                                                             : nullptr;
        const int first = int(out.positions.size());
        // The lines stay in the subfile's space, hence the identity; the item's final matrix goes
        // into the placed run. What is left of the budget is the limit, so an include may be cut
        // here although it would fit in a drawing of its own.
        const int lines = appendSnapMetaLines(*item->metaLine, identity, out, highlight, budget);
        if (lines == 0)
            continue;
        // If 1000 lines are left and this meta took 300, the next may use 700. Metas that gave no
        // lines cost nothing and get no run.
        budget -= lines;
        out.placed.push_back({item->finalMatrix, first, int(out.positions.size()) - first});
    }
}
