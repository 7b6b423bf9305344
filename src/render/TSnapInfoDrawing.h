// The snap points of the placed parts as coloured lines, for the "showSnapInfo" editing option:
// per snap point a white cross at its start, then its axis and section crosses (cylinders,
// clips, fingers) or its box and axes (generic points) in the colours of its kind and gender.
// The lines of each subfile's points are made once per drawing, in the subfile's space, and
// drawn at every placement of it; the GL side draws them with line width 2.5 and lighting off.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/meta/TSnapMetaLine.h"

class TLDLineBase;
class TLDSubFile;
class TLDSubFileRenderHelper;
class TSnapInfo;
class TSnapInfoList;

struct TSnapInfoDrawing {
    // Two vertices per line: positions (in the space of the matrix given, or of the subfile)
    // and RGB colours.
    std::vector<TVec3> positions;
    std::vector<TVec3> colors;
    // A run of those vertices drawn under a matrix (a part's final matrix).
    struct Placed {
        TMatrix matrix;
        int firstVertex = 0;
        int vertexCount = 0;
    };
    std::vector<Placed> placed;

    int lineCount() const { return int(positions.size() / 2); }
    // The lines drawn: every placement's run.
    int placedLineCount() const {
        int n = 0;
        for (const Placed& p : placed)
            n += p.vertexCount / 2;
        return n;
    }
    void clear() {
        positions.clear();
        colors.clear();
        placed.clear();
        runs_.clear();
    }

private:
    friend void buildSnapInfoDrawing(const TLDSubFileRenderHelper&, bool, TSnapInfoDrawing&);
    // The vertex run of each snap list met in this drawing.
    std::unordered_map<const TSnapInfoList*, std::pair<int, int>> runs_;
};

// Appends the lines of one snap point placed by at (the part's matrix).
void appendSnapInfoLines(const TSnapInfo& info, const TMatrix& at, TSnapInfoDrawing& out);

// Fills the drawing (its arrays keep their capacity) with the snap points of every shown item
// of the helper's edge lists whose subfile has snap points: each subfile's lines once, placed
// by each of its items' final matrices; empty when showSnapInfo is off.
void buildSnapInfoDrawing(const TLDSubFileRenderHelper& helper, bool showSnapInfo, TSnapInfoDrawing& out);

// A parsed snap meta that places snap points (SNAP_CYL, SNAP_CLP, SNAP_FGR, SNAP_GEN, SNAP_INCL):
// the editing views draw and pick those of the session's own subfile.
bool isPlacedSnapMeta(const TLDLineBase& line);
// A walk's cleared-ID list: a parsed SNAP_CLEAR appends its ID index (-1 without ID) and
// answers true; any other line leaves it and answers false.
bool noteSnapClear(const TLDLineBase& line, std::vector<int32_t>& clearedIds);
// Whether a SNAP_CLEAR met before on the walk clears the snap meta (false for other lines).
bool snapMetaCleared(const TLDLineBase& line, const std::vector<int32_t>& clearedIds);
// The snap metas of s that a SNAP_CLEAR after them clears (walked from the last line, as the
// drawing walk does; lines skip answers true for are not walked).
void clearedSnapMetas(const TLDSubFile& s, const std::function<bool(const TLDLineBase&)>& skip,
                      std::unordered_set<const TLDLineBase*>& out);
// The snap meta previews of one drawing (an include meta's too) hold at most this many lines
// together; the rest is cut with a warning.
inline constexpr int maxSnapPreviewLines = TSnapMetaLineBase::maxPreviewLines;
// Appends the meta's preview lines (an include meta: those of the snap metas it includes, on
// its grid, built once and again only when the meta, an included snap meta or the colours change)
// at the meta's placement, the whole in the space of at; with a highlight colour the second group
// of each preview takes it. At most limit lines (capped at maxSnapPreviewLines); the number of
// lines appended (0 for other lines).
int appendSnapMetaLines(TLDLineBase& meta, const TMatrix& at, TSnapInfoDrawing& out,
                        const TVec3* highlight = nullptr, int limit = maxSnapPreviewLines);

// The highlight colours of the session's own snap metas (RGB).
struct TSnapMetaColours {
    TVec3 hot{1, 1, 0};
    TVec3 selected{1, 0, 0};
};

// Fills the drawing with the previews of the snap metas among the helper's shown meta items (the
// editing view's subfile's own metas), one run each under its item's final matrix: in their own
// colours, with the second group in the hot colour for the session's hot line or in the
// selection colour when selected. All of them hold at most maxSnapPreviewLines lines together:
// the metas beyond are left out.
// Empty when showSnapInfo is off.
void buildSnapMetaDrawing(const TLDSubFileRenderHelper& helper, bool showSnapInfo, const TSnapMetaColours& colours,
                          TSnapInfoDrawing& out);
