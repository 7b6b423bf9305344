/*
 * Carries what the snap metas share: reading and writing their common keys, fitting a shape to a
 * mirrored or scaled part matrix, and building preview lines and bounds. A concrete meta describes
 * its lines once in emitPreview, and the sink counts them, writes them to a buffer or hands them
 * to a visitor. Counting must come before filling, since the buffer is sized from the counts.
 * Preview and bounds are built lazily behind previewDirty and boundsDirty, so a change to what is
 * drawn has to set those flags before the next request.
 */
#include "ldraw/meta/TSnapMetaLine.h"

#include <algorithm>
#include <cmath>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TStrPool.h"

// The position of a word is the mode's number, so both arrays must keep the order of
// TSnapScaleMode and TSnapMirrorMode.
const char* const snapScaleNames[4] = {"none", "YOnly", "ROnly", "YandR"};
const char* const snapMirrorNames[5] = {"none", "cor", "corX", "corY", "corZ"};

namespace {

const TString idKey("ID");
const TString groupKey("group");
const TString posKey("pos");
const TString oriKey("ori");
const TString scaleKey("scale");
const TString mirrorKey("mirror");

}  // namespace

// IDs and groups are numbered by separate pools, so an index from one means nothing in the other.
int snapIdIndex(const TString& text) { return TStrPool::textIndex(text); }
int snapGroupIndex(const TString& text) { return TStrPool::nameIndex(text); }
TString snapIdText(int index) { return TStrPool::textOf(index); }
TString snapGroupText(int index) { return TStrPool::nameOf(index); }

// The comparison is by pool index, so an ID that differs only in letter case from the current one
// counts as unchanged and does not touch the line.
void TSnapMetaLineCore::setIdText(const TString& text) {
    const int index = snapIdIndex(text);
    if (index != idIndex) {
        idIndex = index;
        touch(true);
    }
}

void TSnapMetaLineCore::setGroupText(const TString& text) {
    const int index = snapGroupIndex(text);
    if (index != groupIndex) {
        groupIndex = index;
        touch(true);
    }
}

void TSnapMetaLineCore::ioCoreKeys(TIniValueIO& store, bool reading) {
    if (isClearable()) {
        if (reading)
            idIndex = snapIdIndex(store.getValue(idKey, TString()));
        else
            store.setValue(idKey, idText());
    }
    if (hasGroupKey()) {
        if (reading)
            groupIndex = snapGroupIndex(store.getValue(groupKey, TString()));
        else
            store.setValue(groupKey, groupText());
    }
}

// The state is set even when nobody wants the message. The text goes through "%s", so a percent
// sign in it is not taken as a format.
void TSnapMetaLineCore::refuse(TLDTextState state, TLogSink* log, int level, const char* message) {
    textState = state;
    if (logWanted(log, level))
        logMessage(log, level, "%s", message);
}

void TSnapMetaLineBase::setMatrix(const TMatrix& matrix) {
    placement = matrix;
    previewDirty = boundsDirty = true;
    markChanged();
}

// The position travels in a local copy and is put back after the rotation has been read, so it
// holds whatever ioRotation leaves in the position row.
void TSnapMetaLineBase::ioCommonKeys(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    const int decimals = getDecimals(forFile);
    TPoint3 pos = placement.pos();
    store.ioPoint3(reading, posKey, pos, TPoint3(), decimals);
    store.ioRotation(reading, oriKey, placement, TMatrix(), decimals);
    if (reading)
        placement.setPos(pos);
}

void TSnapShapeMetaLine::ioCommonKeys(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    TSnapMetaLineBase::ioCommonKeys(store, reading, log, forFile);
    // When the scale key fails, the || skips the mirror key and mirrorMode keeps its value.
    if (!ioEnumKept(store, reading, scaleKey, scaleMode, snapScaleNames, 4, smNone) ||
        !ioEnumKept(store, reading, mirrorKey, mirrorMode, snapMirrorNames, 5, mmCor))
        textState = tsUnsupported;
}

bool TSnapShapeMetaLine::ioGender(TIniValueIO& store, bool reading, TLogSink* log, const char* key, int& gender) {
    const TString k(key);
    if (!reading) {
        store.setValue(k, TString(gender == 1 ? "F" : "M"));
        return true;
    }
    const TString value = store.getValue(k, TString());
    if (value.isEmpty() || value == TString("M")) {
        gender = 0;
    } else if (value == TString("F")) {
        gender = 1;
    } else {
        refuse(tsUnsupported, log, logLevelError, "Unknown gender, skipping line.");
        return false;
    }
    return true;
}

// Callers must test accepted first: a refused result may already carry a matrix or a scale flag.
TSnapPlacement TSnapShapeMetaLine::evaluatePlacement(const TMatrix& partMatrix) const {
    TSnapPlacement out;
    const double d = partMatrix.rotDeterminant();
    const bool mirrored = d < 0;
    // The determinant leaves room for rounding and slight scaling: a uniform 1.03 gives about
    // 1.093 and passes as unscaled in any scale mode, while 1.04 gives about 1.125 and goes
    // through the scale rules.
    const bool isScaled = std::fabs(d) <= 0.9 || std::fabs(d) >= 1.1;
    TMatrix p = placement;
    if (mirrored) {
        if (mirrorMode == mmNone)
            return out;
        // Negating one of the shape's own axes before the product cancels the part's mirroring.
        // With an identity placement and a part matrix diag(-1, 1, 1), flipping X gives the
        // identity again. mmCor and mmCorX both flip X.
        const int axis = mirrorMode == mmCorY ? 1 : mirrorMode == mmCorZ ? 2 : 0;
        for (int c = 0; c < 3; ++c)
            p.m[axis][c] = -p.m[axis][c];
    }
    out.matrix = p * partMatrix;
    if (!isScaled) {
        out.accepted = true;
        return out;
    }
    const double eps = 0.0001;
    double sx, sy, sz;
    out.matrix.getAxisLengths(sx, sy, sz);
    // X and Z span the round section, so their lengths must agree. Lengths 2 and 2 give factorR 2,
    // lengths 1 and 1 need no factor, and 2 and 1 would make an ellipse, which is refused.
    auto radiusRule = [&]() {
        if (std::fabs(sx - 1) < eps && std::fabs(sz - 1) < eps)
            return true;
        if (std::fabs(sx - sz) >= eps)
            return false;
        out.scaleR = true;
        out.factorR = sx;
        return true;
    };
    // A part stretched by diag(1, 2, 1) passes under smYOnly with factorY 2 and is refused under
    // smROnly. smNone lands in the default branch, which refuses anything scaled.
    switch (scaleMode) {
    case smYOnly:
        if (std::fabs(sx - 1) >= eps || std::fabs(sz - 1) >= eps)
            return out;
        out.scaleY = true;
        out.factorY = sy;
        break;
    case smROnly:
        if (std::fabs(sy - 1) >= eps || !radiusRule())
            return out;
        break;
    case smYandR:
        out.scaleY = true;
        out.factorY = sy;
        if (!radiusRule())
            return out;
        break;
    default: return out;
    }
    out.accepted = true;
    // The scale now lives in the factors, so it is taken out of the axes; leaving it in would
    // apply it twice. The position is saved with the part's scaling included.
    if (out.scaleY || out.scaleR) {
        const TPoint3 pos = out.matrix.pos();
        TPoint3 axes[3];
        for (int r = 0; r < 3; ++r)
            axes[r] = out.matrix.row(r).normalized();
        // Scaling a turned shape can skew its axes. Y keeps its direction, X is rebuilt at right
        // angles to Y and Z, and Z then follows from those two.
        axes[0] = axes[1].cross(axes[2]).normalized();
        axes[2] = axes[0].cross(axes[1]).normalized();
        if (mirrored && TMatrix(axes[0], axes[1], axes[2]).rotDeterminant() < 0)
            axes[0] = -axes[0];
        out.matrix.setAxes(axes[0], axes[1], axes[2]);
        out.matrix.setPos(pos);
    }
    return out;
}

void TSnapShapeMetaLine::fillCommonProps(TSnapShapeProps& props) const {
    props.scaleMode = scaleMode;
    props.mirrorMode = mirrorMode;
    props.idText = idText();
    props.groupText = groupText();
}

void TSnapShapeMetaLine::assignCommonProps(const TSnapShapeProps& props) {
    setIdText(props.idText);
    setGroupText(props.groupText);
    // A mode outside the name table falls back to its default, which keeps later lookups in the
    // name arrays within bounds.
    scaleMode = props.scaleMode >= 0 && props.scaleMode < 4 ? props.scaleMode : int(smNone);
    mirrorMode = props.mirrorMode >= 0 && props.mirrorMode < 5 ? props.mirrorMode : int(mmCor);
}

// ---- preview line buffer ----

void TSnapLineBuffer::resize(int first, int second) {
    firstCount = std::max(first, 0);
    secondCount = std::max(second, 0);
    totalCount = firstCount + secondCount;
    // Two vertices of six floats per line: 3 lines take 36 floats, all zero until written.
    vertices.assign(size_t(totalCount) * 2 * floatsPerVertex, 0.0f);
    // Assigning zero elements keeps the capacity; swapping with an empty vector gives the memory
    // back.
    if (totalCount == 0)
        std::vector<float>().swap(vertices);
}

void TSnapLineBuffer::setVertex(int index, const TVec3& position, const TVec3& colour) {
    if (index < 0 || index >= totalCount * 2)
        return;
    float* v = vertices.data() + size_t(index) * floatsPerVertex;
    v[0] = position.x, v[1] = position.y, v[2] = position.z;
    v[3] = colour.x, v[4] = colour.y, v[5] = colour.z;
}

void TSnapLineBuffer::setLine(int index, const TVec3& a, const TVec3& b, const TVec3& colour) {
    if (index < 0 || index >= totalCount)
        return;
    setVertex(2 * index, a, colour);
    setVertex(2 * index + 1, b, colour);
}

// Unlike the setters, the two readers do not check the index; it must be below 2 * totalCount.
TVec3 TSnapLineBuffer::position(int vertex) const {
    const float* v = vertices.data() + size_t(vertex) * floatsPerVertex;
    return TVec3(v[0], v[1], v[2]);
}

TVec3 TSnapLineBuffer::colour(int vertex) const {
    const float* v = vertices.data() + size_t(vertex) * floatsPerVertex + 3;
    return TVec3(v[0], v[1], v[2]);
}

TVec3 TSnapPreviewSink::colour(const char* key) const {
    return colours_ ? colours_->colour(key) : TVec3(1, 1, 1);
}

void TSnapPreviewSink::line(bool firstGroup, const TVec3& a, const TVec3& b, const TVec3& colour) {
    if (full()) {
        // Lines arriving after the visitor answered true are not a cut; only those beyond the
        // limit are.
        cut = !found;
        return;
    }
    if (visit_) {
        found = (*visit_)(a, b);
        // Visited lines are counted too, otherwise the limit would never stop a visit.
        ++(firstGroup ? first : second);
        return;
    }
    if (firstGroup) {
        // A group holds only what was counted for it.
        if (buffer_ && first < buffer_->firstCount)
            buffer_->setLine(first, a, b, colour);
        // The index advances even when nothing was stored, so counting and filling passes reach
        // the limit at the same line.
        ++first;
    } else {
        if (buffer_ && second < buffer_->secondCount)
            buffer_->setLine(buffer_->firstCount + second, a, b, colour);
        ++second;
    }
}

void TSnapPreviewSink::addAxes(float sizeX, float sizeY, float sizeZ, bool positiveOnly) {
    static const char* const keys[3] = {"xAxis", "yAxis", "zAxis"};
    const float sizes[3] = {sizeX, sizeY, sizeZ};
    for (int axis = 0; axis < 3; ++axis) {
        const float size = sizes[axis];
        // Written as a negation so that a NaN size is skipped as well.
        if (!(size > 0))
            continue;
        const TVec3 c = colour(keys[axis]);
        // Indexing from &p.x relies on x, y and z lying next to each other in TVec3 as floats.
        auto at = [axis](float along, float across) {
            // Across Z for X and Y, across X for Z.
            TVec3 p;
            (&p.x)[axis] = along;
            (&p.x)[axis == 2 ? 0 : 2] = across;
            return p;
        };
        if (!positiveOnly)
            line(false, at(-size, 0), at(size, 0), c);
        // For size 10 the two strokes run from 9 along and 1 to either side to the tip at 10.
        line(true, at(size - 1, 1), at(size, 0), c);
        line(true, at(size - 1, -1), at(size, 0), c);
    }
}

// The incoming counts are the starting point and use up the limit: with 150 lines already counted
// and a limit of 200, this meta may add 50.
bool TSnapMetaLineBase::countPreviewLines(int& first, int& second, int limit) const {
    TSnapPreviewSink sink(nullptr, nullptr, first, second, limit);
    emitPreview(sink);
    first = sink.first;
    second = sink.second;
    return sink.cut;
}

void TSnapMetaLineBase::fillPreview(TSnapLineBuffer& buffer, const TSnapPreviewColours* colours, int& first,
                                    int& second, int limit) const {
    TSnapPreviewSink sink(&buffer, colours, first, second, limit);
    emitPreview(sink);
    first = sink.first;
    second = sink.second;
}

bool TSnapMetaLineBase::anyPreviewLine(const TSnapPreviewSink::Visitor& visit, int limit) const {
    TSnapPreviewSink sink(visit, limit);
    emitPreview(sink);
    return sink.found;
}

bool TSnapMetaLineBase::calcBounds() {
    bounds.clear();
    // Answering false keeps the visit going to the last line within the limit.
    anyPreviewLine([this](const TVec3& a, const TVec3& b) {
        bounds.addPoint(a);
        bounds.addPoint(b);
        return false;
    });
    placedBounds.setTransformedBox(&bounds, placement);
    boundsDirty = false;
    return bounds.valid;
}

// An override of calcBounds has to clear boundsDirty itself, or the box is computed again on each
// call.
const TBoundBox& TSnapMetaLineBase::ownBounds() {
    if (boundsDirty)
        calcBounds();
    return bounds;
}

// The pointer refers to this meta's own member, whose contents change with the next recalculation.
bool TSnapMetaLineBase::getBounds(const TBoundBox*& out) {
    ownBounds();
    out = &placedBounds;
    return true;
}

// Both passes start from zero with the same limit, so they drop the same lines and each group
// fills exactly the room counted for it.
void TSnapMetaLineBase::rebuildPreview(const TSnapPreviewColours* colours, int limit) {
    limit = std::max(0, std::min(limit, int(maxPreviewLines)));
    int first = 0, second = 0;
    previewCut = countPreviewLines(first, second, limit);
    previewLimit = limit;
    preview.resize(first, second);
    first = second = 0;
    fillPreview(preview, colours, first, second, limit);
}

const TSnapLineBuffer& TSnapMetaLineBase::currentPreview(const TSnapPreviewColours* colours, int limit) {
    limit = std::max(0, std::min(limit, int(maxPreviewLines)));
    const unsigned stamp = colours ? colours->stamp() : 0;
    const bool changed = previewDirty || stamp != previewStamp;
    // An uncut preview of 500 lines serves any limit from 500 up. A cut one fits only its own
    // limit, since a larger one could show more lines and a smaller one fewer.
    const bool fits = previewCut ? limit == previewLimit : preview.totalCount <= limit;
    if (!changed && fits)
        return preview;
    // Must be read before rebuildPreview overwrites previewCut.
    const bool wasCut = previewCut;
    rebuildPreview(colours, limit);
    previewDirty = false;
    previewStamp = stamp;
    // Once per change: a preview cut again at another share of a shared limit says nothing new.
    if (previewCut && (changed || !wasCut)) {
        // A lower limit means the caller gave this meta only a share, so the message speaks of the
        // previews together.
        if (limit == maxPreviewLines)
            logMessage(defaultLog(), logLevelWarning, "Snap meta preview has more than %i lines, the rest is not shown.",
                       int(maxPreviewLines));
        else
            logMessage(defaultLog(), logLevelWarning,
                       "Snap meta previews have more than %i lines together, the rest is not shown.",
                       int(maxPreviewLines));
    }
    return preview;
}

// Without a list nothing counts as cleared. A meta with no ID of its own is cleared only by an
// entry of -1.
bool TSnapMetaLineCore::isActive(const std::vector<int32_t>* clearedIds) const {
    if (!isClearable() || !clearedIds)
        return true;
    // A clear without ID clears every meta, wherever it stands in the list.
    for (const int32_t id : *clearedIds)
        if (id == -1 || (idIndex >= 0 && id == idIndex))
            return false;
    return true;
}

bool TSnapMetaLineCore::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    // A document read whole (not only its header) whose content is one mesh; a part made in
    // memory is one before its level is analysed.
    const TLDFile* file = subFile ? subFile->file() : nullptr;
    // A null subfile, or one without a file, ends in the refusal below.
    if (file && !file->headerOnly() && (subFile->isMeshLevel() || subFile->isPartLevel()))
        return true;
    if (error)
        *error = TString("This kind of item is only allowed in native parts.");
    return false;
}

int TSnapMetaLineCore::getDecimals(bool forFile) const {
    if (!forFile)
        return TZarvoMetaLine::getDecimals(false);
    const TLDFile* file = getFile();
    // A line that belongs to no file takes the program-wide document settings.
    return (file ? file->docSettings() : *ldservices::docSettings()).numbers.snapMetaDecCnt;
}

// A new kind of snap meta needs its case here; otherwise it gets the dialog of the base class.
bool TSnapMetaLineCore::showPropsDialog(TEditManagerSession* session) {
    const char* runner = nullptr;
    switch (getMetaID()) {
        case metaSnapClip: runner = "runClipSnapPropsDlg"; break;
        case metaSnapClear: runner = "runClearSnapPropsDlg"; break;
        case metaSnapCyl: runner = "runCylSnapPropsDlg"; break;
        case metaSnapFgr: runner = "runFgrSnapPropsDlg"; break;
        case metaSnapGen: runner = "runGenSnapPropsDlg"; break;
        case metaSnapIncl: runner = "runInclSnapPropsDlg"; break;
        default: return TZarvoMetaLine::showPropsDialog(session);
    }
    return ldservices::runLineDialog(runner, this, session);
}
