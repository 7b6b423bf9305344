/*
 * Builds the position, normal and index arrays of one mesh from primitives handed over one at a
 * time, and keeps its bounds. beginPrep or beginDirect resets the mesh and takes scratch data from
 * a per-thread slot; primitives are then sorted into groups by kind, colour code and projection or
 * edge flag; endPrep gives the scratch back. With indexing on, primitives leave only merged vertex
 * numbers in the scratch, otherwise they are written straight into arrays sized beforehand. The
 * groups lie in one vector as four consecutive ranges, which both the group search and the
 * insertion depend on.
 */
#include "render/TRenderMesh.h"

#include <cmath>
#include <new>
#include <unordered_map>

#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "render/TRenderFrustum.h"
#include "render/TRenderMeshPrepData.h"

namespace {

// Normalised cross product of the edges from p[0] to p[1] and p[2], so a quad's fourth point has
// no influence. Points (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping the last two flips the
// sign. Points on one line give a zero length; the division is then skipped and the result is a
// zero vector instead of NaN.
TVec3 faceNormal(const TVec3* p) {
    const double ax = double(p[1].x) - p[0].x, ay = double(p[1].y) - p[0].y, az = double(p[1].z) - p[0].z;
    const double bx = double(p[2].x) - p[0].x, by = double(p[2].y) - p[0].y, bz = double(p[2].z) - p[0].z;
    double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0) {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    return TVec3(float(nx), float(ny), float(nz));
}

// One slot per thread, so taking and keeping scratch needs no lock. A scratch object lands in the
// slot of the thread that hands it back, whichever thread created it.
thread_local std::unique_ptr<TRenderMeshPrepData> keptScratch;

template <class T>
size_t bytesOf(const std::vector<T>& v) {
    // Capacity rather than size: a cleared vector still holds its memory, and that memory is what
    // the keeping limit is about.
    return v.capacity() * sizeof(T);
}

// The index counts vertices, not floats: vertex 5 fills elements 15 to 17. Nothing is checked
// here, so the caller must have sized the array first.
template <class T>
void putVec3(std::vector<T>& array, int64_t at, const TVec3& v) {
    array[size_t(at) * 3] = v.x;
    array[size_t(at) * 3 + 1] = v.y;
    array[size_t(at) * 3 + 2] = v.z;
}

}  // namespace

// Empties the contents while the vectors keep their capacity, which is what makes reuse
// worthwhile. A field left out here would carry data from one mesh into the next.
void TRenderMeshPrepData::clear() {
    positionHash.clear();
    texCoordHash.clear();
    for (std::vector<int32_t>* v : {&vertexEntry, &vertexTexCoord, &cornerVertex, &cornerPolygon, &entryVertex,
                                    &entryLineVertex, &polygonFirstCorner, &lineVertexEntry, &edgeCorners,
                                    &conLineCorners, &cornerRunStart, &cornerRunValues, &partnerRunStart,
                                    &partnerRunValues, &runFill, &cornerEntry})
        v->clear();
    vertexNormals.clear();
    polygonNormals.clear();
    polygonGroup.clear();
    instances.clear();
    polyIndicesWritten = lineIndicesWritten = 0;
    potential = 0;
    // The pointer refers to a group of the mesh that used the scratch before. findGroup tries it
    // ahead of its own search, so a stale one could send primitives to the wrong mesh.
    lastGroup = nullptr;
}

// Has to cover the same containers as clear(); one missing here would let the kept scratch grow
// past its limit unnoticed.
size_t TRenderMeshPrepData::capacityBytes() const {
    size_t bytes = positionHash.capacityBytes() + texCoordHash.capacityBytes();
    for (const std::vector<int32_t>* v : {&vertexEntry, &vertexTexCoord, &cornerVertex, &cornerPolygon, &entryVertex,
                                          &entryLineVertex, &polygonFirstCorner, &lineVertexEntry, &edgeCorners,
                                          &conLineCorners, &cornerRunStart, &cornerRunValues, &partnerRunStart,
                                    &partnerRunValues, &runFill, &cornerEntry})
        bytes += bytesOf(*v);
    return bytes + bytesOf(vertexNormals) + bytesOf(polygonNormals) + bytesOf(polygonGroup) + bytesOf(instances);
}

// Moving out leaves the slot empty, so a second mesh begun on the same thread before the first has
// finished gets an object of its own.
std::unique_ptr<TRenderMeshPrepData> takePrepScratch() {
    if (keptScratch) {
        keptScratch->clear();
        return std::move(keptScratch);
    }
    return std::make_unique<TRenderMeshPrepData>();
}

// Takes ownership in every case: if the slot is occupied or the scratch exceeds the limit, it is
// destroyed when the parameter goes out of scope. Null is accepted, because reset() passes on
// whatever prepData_ holds.
void keepPrepScratch(std::unique_ptr<TRenderMeshPrepData> scratch) {
    if (scratch && !keptScratch && scratch->capacityBytes() <= kKeptPrepScratchBytes)
        keptScratch = std::move(scratch);
}

void releasePrepScratch() { keptScratch.reset(); }

size_t keptPrepScratchBytes() { return keptScratch ? keptScratch->capacityBytes() : 0; }

TRenderMesh::TRenderMesh(TLDSubFile* owner, bool cullingAllowed, bool noLimits, const TRenderMeshSettings& settings)
    : owner_(owner), cullingAllowed_(cullingAllowed) {
    applySettings(noLimits, settings);
    reset();
}

// Copies settings, counters and arrays. The group ranges and present_ flags are missing from the
// list because addGroup rebuilds them below. A copied group finds its indices through first and
// count in the copied arrays; its own indices list is not taken over.
TRenderMesh::TRenderMesh(const TRenderMesh& source, bool cullingAllowed)
    : owner_(source.owner_),
      indexing_(source.indexing_),
      smoothing_(source.smoothing_),
      useTextures_(source.useTextures_),
      warnThreshold_(source.warnThreshold_),
      limit_(source.limit_),
      autoDisableThreshold_(source.autoDisableThreshold_),
      textureInfo_(source.textureInfo_),
      vertexCount_(source.vertexCount_),
      lineVertexCount_(source.lineVertexCount_),
      texCoordCount_(source.texCoordCount_),
      triangleCount_(source.triangleCount_),
      quadCount_(source.quadCount_),
      lineCount_(source.lineCount_),
      conLineCount_(source.conLineCount_),
      cullingAllowed_(cullingAllowed),
      bounds_(source.bounds_),
      boxMin_(source.boxMin_),
      boxMax_(source.boxMax_),
      boxValid_(source.boxValid_),
      positions_(source.positions_),
      normals_(source.normals_),
      texCoords_(source.texCoords_),
      polyIndices_(source.polyIndices_),
      linePositions_(source.linePositions_),
      lineIndices_(source.lineIndices_) {
    for (int i = 0; i < 4; ++i) {
        listGroupSlot_[i] = -1;
        listGeneration_[i] = -1;
    }
    // The copy keeps its own projections: the source may be freed first (a generated part
    // prepared again while its copy is still being written).
    std::unordered_map<const TTexmapProjection*, TTexmapProjection*> cloned;
    // addGroup appends within each range, so walking the source in order reproduces the same group
    // order.
    for (const auto& g : source.groups_) {
        auto copy = std::make_unique<TRenderMeshGroup>();
        copy->mesh = this;
        copy->kind = g->kind;
        copy->color = g->color;
        if (g->projection) {
            // Groups that shared a projection in the source must share one clone here too, since
            // findGroup compares projections by pointer. The map yields null the first time a
            // projection is met, and the clone is made then.
            TTexmapProjection*& own = cloned[g->projection];
            if (!own)
                own = addProjection(g->projection->clone(TMatrix()));
            copy->projection = own;
        }
        copy->edgeColor = g->edgeColor;
        copy->indexCount = g->indexCount;
        copy->primitiveCount = g->primitiveCount;
        copy->first = g->first;
        copy->count = g->count;
        copy->bufferFirst = g->bufferFirst;
        copy->bufferCount = g->bufferCount;
        addGroup(std::move(copy));
    }
}

// The body runs before the member arrays are destroyed, so buffer objects that read them in place
// are let go first.
TRenderMesh::~TRenderMesh() { glData_.orphan(); }

// The mode is read as a rising scale, each feature being on from its own level upwards. noLimits
// sets limit_ to 0, which checkLimit takes as unlimited, yet it still leaves an automatic cut-off:
// 600000 potential vertices exceed 500000 and turn indexing off.
void TRenderMesh::applySettings(bool noLimits, const TRenderMeshSettings& settings) {
    const int mode = settings.vertexProcessingMode;
    indexing_ = mode >= vpmMin;
    smoothing_ = mode >= vpmSmooth;
    useTextures_ = settings.useTextures && mode > vpmNone;
    warnThreshold_ = settings.vpmPotVCntWarn;
    autoDisableThreshold_ = noLimits ? 500000 : settings.vpmPotVCntAutoDisable;
    limit_ = noLimits ? 0 : settings.vpmPotVCntLimit;
    textureInfo_ = settings.textures;
}

void TRenderMesh::releaseArrays() {
    // Buffer objects may read these arrays in place: they go first.
    if (glData_.holdsBufferObjects())
        glData_.orphan();
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity
    // allocated.
    std::vector<float>().swap(positions_);
    std::vector<float>().swap(normals_);
    std::vector<float>().swap(texCoords_);
    std::vector<int32_t>().swap(polyIndices_);
    std::vector<float>().swap(linePositions_);
    std::vector<int32_t>().swap(lineIndices_);
}

// Returns the mesh to its empty state but leaves the processing flags, limits and log alone, so
// beginPrep can call it without applying the settings again. A null newOwner keeps the present
// owner. Groups hold bare pointers into projections_, so both must be emptied together.
void TRenderMesh::reset(TLDSubFile* newOwner) {
    glData_.orphan();
    bounds_.clear();
    boxValid_ = false;
    releaseArrays();
    groups_.clear();
    triangleCount_ = quadCount_ = lineCount_ = conLineCount_ = 0;
    texturedStart_ = lineStart_ = conLineStart_ = 0;
    untexturedPolyGroups_ = texturedPolyGroups_ = lineGroups_ = conLineGroups_ = 0;
    vertexCount_ = lineVertexCount_ = texCoordCount_ = 0;
    for (auto& half : present_)
        for (bool& flag : half)
            flag = false;
    projections_.clear();
    // Rescues the scratch of a preparation that was never ended. prepData_ is null afterwards, and
    // that is how addPolygon, addLinePrimitive and addInstance know that no preparation is open.
    keepPrepScratch(std::move(prepData_));
    for (int i = 0; i < 4; ++i) {
        listGroupSlot_[i] = -1;
        listGeneration_[i] = -1;
    }
    if (newOwner)
        owner_ = newOwner;
}

TVec3 TRenderMesh::position(int32_t vertex) const {
    const size_t i = size_t(vertex) * 3;
    return TVec3(positions_[i], positions_[i + 1], positions_[i + 2]);
}

TVec3 TRenderMesh::normal(int32_t vertex) const {
    const size_t i = size_t(vertex) * 3;
    return TVec3(normals_[i], normals_[i + 1], normals_[i + 2]);
}

// ---------------------------------------------------------------- limits

void TRenderMesh::logPotential(int64_t potential, int64_t tri, int64_t quad, int64_t line, int64_t con) const {
    if (logWanted(log_, logLevelInfo))
        logMessage(log_, logLevelInfo, "Raw data has %lld potential vertices (tri %lld; quad %lld; norLine %lld; conLine %lld)",
                   (long long)potential, (long long)tri, (long long)quad, (long long)line, (long long)con);
}

// Shared ending for begin calls without any geometry. False means the caller should stop; true
// leaves a preparation open with empty arrays, which the add methods enlarge when something does
// arrive.
bool TRenderMesh::beginEmpty(bool cancelIfEmpty) {
    logIf(log_, logLevelWarning, "Nothing to do.");
    if (cancelIfEmpty) {
        log_ = nullptr;
        return false;
    }
    // Empty scratch data: instances and late primitives still have a place.
    prepData_ = takePrepScratch();
    return true;
}

// A limit of zero or less means none, and the limit itself is still allowed: with 1000 set, 1000
// passes and 1001 is refused. Refusal happens before scratch is taken, so there is none to give
// back and only the log pointer is dropped.
bool TRenderMesh::checkLimit(int64_t potential) {
    if (limit_ <= 0 || potential <= limit_)
        return true;
    if (logWanted(log_, logLevelError))
        logMessage(log_, logLevelError,
                   "Mesh is too large, %lld potential vertices (limit set to %i), render prep canceled.",
                   (long long)potential, limit_);
    logIf(log_, logLevelInfo,
          "Subfile has probably been deemed to be a part while it's a model, you can correct that by fixing the "
          "header for this subfile. But for now the subfile will not be rendered to prevent extremely long loading "
          "times and or memory problems.");
    log_ = nullptr;
    return false;
}

// The counts serve for the limits, the array sizes and the reservations; they do not cap what may
// be added later. When this returns true, the preparation stays open until endPrep. When it
// returns false, the scratch is gone and added primitives are ignored.
bool TRenderMesh::beginPrep(int64_t tri, int64_t quad, int64_t line, int64_t con, bool cancelIfEmpty, TLogSink* log) {
    reset();
    log_ = log;
    const int64_t potential = potentialVertices(tri, quad, line, con);
    logPotential(potential, tri, quad, line, con);
    if (!checkLimit(potential))
        return false;
    if (indexing_ || smoothing_) {
        // Tested before the warning, as a warning about slow vertex processing makes no sense once
        // that processing is off. The flags stay off for later preparations too, until
        // applySettings runs again.
        if (autoDisableThreshold_ > 0 && potential > autoDisableThreshold_) {
            if (logWanted(log_, logLevelWarning))
                logMessage(log_, logLevelWarning,
                           "Large mesh detected, %lld potential vertices (Threshold set to %i), will minimize vertex "
                           "related processing.",
                           (long long)potential, autoDisableThreshold_);
            indexing_ = smoothing_ = useTextures_ = false;
        } else if (indexing_ && warnThreshold_ > 0 && potential > warnThreshold_ && logWanted(log_, logLevelWarning)) {
            logMessage(log_, logLevelWarning,
                       "Large mesh detected, %lld potential vertices (Threshold set to %i), vertex related processing "
                       "could take a while.",
                       (long long)potential, warnThreshold_);
        }
    }
    if (potential == 0)
        return beginEmpty(cancelIfEmpty);
    prepData_ = takePrepScratch();
    prepData_->potential = potential;
    if (!indexing_) {
        logIf(log_, logLevelInfo,
              "Vertex indexing disabled. Will use raw positional information as is, in combination with their 'flat' "
              "normals.");
        // Without merging each corner gets its own vertex, so vertex and index counts are equal.
        // Two triangles and one quad need 6 + 4 = 10 of each; one line and one conditional line
        // need 2 + 4 = 6.
        const int64_t vertices = tri * 3 + quad * 4, lineVertices = line * 2 + con * 4;
        if (!resizeArrays(vertices, 0, vertices, lineVertices, lineVertices, nullptr)) {
            endPrep();
            return false;
        }
    } else {
        // Merging leaves about a quarter of the corners as points in closed surfaces.
        TRenderMeshPrepData& d = *prepData_;
        // Keeps a huge count from reserving enormous blocks up front: a request is cut at 16777216
        // elements. These are only estimates, and the containers still grow past them when needed.
        const auto capped = [](int64_t n) { return size_t(std::min<int64_t>(n, int64_t(1) << 24)); };
        d.positionHash.reserve(capped(potential / 4));
        d.entryVertex.reserve(capped(potential / 4));
        d.entryLineVertex.reserve(capped(potential / 4));
        d.vertexEntry.reserve(capped((tri * 3 + quad * 4) / 3));
        d.cornerVertex.reserve(capped(tri * 3 + quad * 4));
        d.cornerPolygon.reserve(capped(tri * 3 + quad * 4));
        d.polygonNormals.reserve(capped(tri + quad));
        d.polygonGroup.reserve(capped(tri + quad));
        d.polygonFirstCorner.reserve(capped(tri + quad));
        d.lineVertexEntry.reserve(capped((line * 2 + con * 4) / 3));
        d.edgeCorners.reserve(capped(line * 2));
        d.conLineCorners.reserve(capped(con * 4));
    }
    return true;
}

// Closes the preparation: the scratch goes back and later primitives are dropped. The box gathered
// while adding becomes visible in bounds_ only here; if boxValid_ is false, bounds_ stays as
// reset() cleared it.
void TRenderMesh::endPrep() {
    keepPrepScratch(std::move(prepData_));
    log_ = nullptr;
    if (boxValid_)
        bounds_.setBox(boxMin_, boxMax_);
}

// Frees all the arrays, not just the one that failed, since arrays of differing lengths would no
// longer belong together. The result is always false, so callers can return it directly.
bool TRenderMesh::allocationFailed(double bytes) {
    if (logWanted(log_, logLevelError))
        logMessage(log_, logLevelError,
                   "Failed to allocate memory for the base mesh data (%.3fMiB) , will not render this part.",
                   bytes / 1048576.0);
    releaseArrays();
    return false;
}

// A negative count leaves that array untouched, zero empties it, and any other count resizes it
// with its present contents kept. So (-1, -1, -1, n, n, nullptr) changes the line arrays alone.
// With a source, the start of each resized array is overwritten from the source's array, up to the
// shorter of the two. On failure all arrays are gone, including their earlier contents.
bool TRenderMesh::resizeArrays(int64_t vertices, int64_t texCoords, int64_t polyIndices, int64_t lineVertices,
                               int64_t lineIndices, const TRenderMesh* source) {
    // Buffer objects may read these arrays in place: they go before the arrays move.
    if (glData_.holdsBufferObjects())
        glData_.orphan();
    double request = 0;
    auto sizeOne = [&](auto& array, int64_t count, int64_t per, const auto* from) {
        using Item = typename std::remove_reference_t<decltype(array)>::value_type;
        if (count < 0)
            return;
        // Noted before the resize, so that the handlers below can report the size of the array
        // that failed.
        request = double(count) * double(per) * sizeof(Item);
        if (count == 0) {
            array = {};
            return;
        }
        array.resize(size_t(count) * size_t(per));
        if (from) {
            const size_t n = std::min(array.size(), from->size());
            std::copy(from->begin(), from->begin() + std::ptrdiff_t(n), array.begin());
        }
    };
    try {
        sizeOne(positions_, vertices, 3, source ? &source->positions_ : nullptr);
        sizeOne(normals_, vertices, 3, source ? &source->normals_ : nullptr);
        sizeOne(texCoords_, texCoords, 2, source ? &source->texCoords_ : nullptr);
        sizeOne(polyIndices_, polyIndices, 1, source ? &source->polyIndices_ : nullptr);
        sizeOne(linePositions_, lineVertices, 3, source ? &source->linePositions_ : nullptr);
        sizeOne(lineIndices_, lineIndices, 1, source ? &source->lineIndices_ : nullptr);
    } catch (const std::bad_alloc&) {
        return allocationFailed(request);
    } catch (const std::length_error&) {
        // resize throws length_error instead of bad_alloc when the count is beyond what a vector
        // can ever hold; both end the same way.
        return allocationFailed(request);
    }
    return true;
}

// ---------------------------------------------------------------- groups

TRenderMeshGroup* TRenderMesh::findGroup(int32_t kind, const TLDrawColorRef& color, TTexmapProjection* projection,
                                         bool edgeColor) {
    // Polygons are told apart by projection and lines by the edge flag; the other property is
    // ignored, and a new group stores null or false for it. Colours are compared by code alone, so
    // a group keeps the colour reference of the primitive that created it.
    auto matches = [&](const TRenderMeshGroup* g) {
        if (g->kind != kind || g->color.code != color.code)
            return false;
        return g->isPolygon() ? g->projection == projection : g->edgeColor == edgeColor;
    };
    // At most one group matches: the one made when none did.
    if (prepData_ && prepData_->lastGroup && matches(prepData_->lastGroup))
        return prepData_->lastGroup;
    // Only the one range that can contain a match is searched. Triangle and quad groups share the
    // polygon ranges, which is why the kind is still compared.
    int32_t from, to;
    if (kind == rgLines) {
        from = lineStart_;
        to = lineStart_ + lineGroups_;
    } else if (kind == rgConLines) {
        from = conLineStart_;
        to = conLineStart_ + conLineGroups_;
    } else if (projection) {
        from = texturedStart_;
        to = texturedStart_ + texturedPolyGroups_;
    } else {
        from = 0;
        to = untexturedPolyGroups_;
    }
    TRenderMeshGroup* found = nullptr;
    for (int32_t i = from; i < to && !found; ++i)
        if (matches(groups_[size_t(i)].get()))
            found = groups_[size_t(i)].get();
    if (!found) {
        auto group = std::make_unique<TRenderMeshGroup>();
        group->kind = kind;
        group->color = color;
        group->projection = group->isPolygon() ? projection : nullptr;
        group->edgeColor = group->isPolygon() ? false : edgeColor;
        // The bare pointer is taken before ownership moves into groups_. It stays valid when later
        // groups are inserted, because the vector shifts the owning pointers and not the groups
        // themselves.
        found = group.get();
        addGroup(std::move(group));
    }
    // Lets a run of primitives with the same properties skip the search. Without scratch data
    // there is nowhere to remember the group, so each call searches.
    if (prepData_)
        prepData_->lastGroup = found;
    return found;
}

// Order in groups_: untextured polygons, textured polygons, lines, conditional lines. A group goes
// to the end of its range, which is the start of the next, and the starts are then recomputed from
// the counts. With 3, 2 and 4 groups in the first three ranges the starts are 3, 5 and 9; another
// untextured group enters at 3 and moves them to 4, 6 and 10. Positions in the vector therefore
// change while groups are being added.
void TRenderMesh::addGroup(std::unique_ptr<TRenderMeshGroup> group) {
    group->mesh = this;
    size_t at;
    switch (group->kind) {
    case rgLines:
        at = size_t(conLineStart_);
        ++lineGroups_;
        break;
    case rgConLines:
        at = groups_.size();
        ++conLineGroups_;
        break;
    default: {
        const bool textured = group->projection != nullptr;
        const TLDrawColor* c = group->color.color;
        // The first index tells textured from untextured. The second is 0 for a colour with w of 1
        // or more, 1 for w below 1, and 2 when there is no colour object: an untextured colour
        // with w = 0.5 sets present_[0][1].
        present_[textured ? 1 : 0][!c ? 2 : c->color().w < 1.0f ? 1 : 0] = true;
        if (textured) {
            at = size_t(lineStart_);
            ++texturedPolyGroups_;
        } else {
            at = size_t(texturedStart_);
            ++untexturedPolyGroups_;
        }
        break;
    }
    }
    groups_.insert(groups_.begin() + std::ptrdiff_t(at), std::move(group));
    texturedStart_ = untexturedPolyGroups_;
    lineStart_ = texturedStart_ + texturedPolyGroups_;
    conLineStart_ = lineStart_ + lineGroups_;
}

// ---------------------------------------------------------------- adding primitives

void TRenderMesh::addPolygon(const TVec3* points, int n, const TLDrawColorRef& color, TTexmapProjection* projection) {
    // Primitives arriving outside an open preparation, for instance after a refused limit, are
    // silently dropped.
    if (!prepData_)
        return;
    TRenderMeshPrepData& d = *prepData_;
    TRenderMeshGroup* group = findGroup(n == 3 ? rgTriangles : rgQuads, color, projection, false);
    const TVec3 normal = faceNormal(points);
    if (indexing_) {
        const int32_t polygon = d.polygonCount();
        d.polygonNormals.push_back(normal);
        d.polygonGroup.push_back(group);
        // Must be stored before this polygon's corners are pushed, so that it points at the first
        // of them. After one triangle and one quad, the next polygon starts at corner 7.
        d.polygonFirstCorner.push_back(int32_t(d.cornerVertex.size()));
        for (int i = 0; i < n; ++i) {
            const int32_t entry = d.entryFor(points[i]);
            // Taken after entryFor, which may add an entry. A negative value means that no polygon
            // has used this point yet; only then does it get a vertex number and widen the bounds.
            // Two triangles sharing two points thus have 6 corners but only 4 vertices.
            int32_t& vertex = d.entryVertex[size_t(entry)];
            if (vertex < 0) {
                vertex = vertexCount_++;
                d.vertexEntry.push_back(entry);
                extendBounds(points[i]);
            }
            d.cornerVertex.push_back(vertex);
            d.cornerPolygon.push_back(polygon);
        }
    } else {
        // The arrays were sized from the announced counts, so this grows them only when more
        // arrives. With 10 vertices and 10 indices in full arrays, a triangle needs 13 and both
        // are resized to 141, leaving spare room for the next ones. If that fails, the polygon is
        // not counted.
        const int64_t needed = int64_t(vertexCount_) + n;
        if (needed * 3 > int64_t(positions_.size()) || d.polyIndicesWritten + n > int64_t(polyIndices_.size())) {
            const int64_t grown = std::max(needed, d.polyIndicesWritten + n) + 128;
            if (!resizeArrays(grown, -1, grown, -1, -1, nullptr))
                return;
        }
        for (int i = 0; i < n; ++i) {
            const int32_t vertex = vertexCount_++;
            putVec3(positions_, vertex, points[i]);
            putVec3(normals_, vertex, normal);
            polyIndices_[size_t(d.polyIndicesWritten++)] = vertex;
            // The same number goes to two places: polyIndices_ follows the order of arrival, while
            // the group's list gathers the indices that belong together.
            group->indices.push_back(vertex);
            extendBounds(points[i]);
        }
    }
    if (n == 3)
        ++triangleCount_;
    else
        ++quadCount_;
}

void TRenderMesh::addTriangle(const TVec3& p0, const TVec3& p1, const TVec3& p2, const TLDrawColorRef& color,
                              TTexmapProjection* projection) {
    const TVec3 points[3] = {p0, p1, p2};
    addPolygon(points, 3, color, projection);
}

void TRenderMesh::addQuad(const TVec3& p0, const TVec3& p1, const TVec3& p2, const TVec3& p3,
                          const TLDrawColorRef& color, TTexmapProjection* projection) {
    const TVec3 points[4] = {p0, p1, p2, p3};
    addPolygon(points, 4, color, projection);
}

// Lines share the point entries with polygons but have their own numbering through
// entryLineVertex, so one point can be polygon vertex 7 and line vertex 2 at once. Needs an open
// preparation, which addLinePrimitive has checked; the bounds are left to that method as well.
int32_t TRenderMesh::lineVertexFor(const TVec3& point) {
    TRenderMeshPrepData& d = *prepData_;
    const int32_t entry = d.entryFor(point);
    int32_t& vertex = d.entryLineVertex[size_t(entry)];
    if (vertex < 0) {
        vertex = lineVertexCount_++;
        d.lineVertexEntry.push_back(entry);
    }
    return vertex;
}

void TRenderMesh::addLinePrimitive(const TVec3* points, int n, const TLDrawColorRef& color, bool edgeColor) {
    if (!prepData_)
        return;
    TRenderMeshPrepData& d = *prepData_;
    TRenderMeshGroup* group = findGroup(n == 2 ? rgLines : rgConLines, color, nullptr, edgeColor);
    if (indexing_) {
        // Lines add two numbers and conditional lines four, in separate lists, so each list can be
        // read in steps of fixed length.
        std::vector<int32_t>& corners = n == 2 ? d.edgeCorners : d.conLineCorners;
        for (int i = 0; i < n; ++i) {
            const int32_t vertex = lineVertexFor(points[i]);
            corners.push_back(vertex);
            group->indices.push_back(vertex);
        }
    } else {
        const int64_t needed = int64_t(lineVertexCount_) + n;
        if (needed * 3 > int64_t(linePositions_.size()) || d.lineIndicesWritten + n > int64_t(lineIndices_.size())) {
            // Grows like the polygon arrays, but passes -1 for those so they stay as they are.
            // With 6 line vertices in full arrays, a conditional line needs 10 and gets 142.
            const int64_t grown = std::max(needed, d.lineIndicesWritten + n) + (n == 2 ? 130 : 132);
            if (!resizeArrays(-1, -1, -1, grown, grown, nullptr))
                return;
        }
        for (int i = 0; i < n; ++i) {
            const int32_t vertex = lineVertexCount_++;
            putVec3(linePositions_, vertex, points[i]);
            lineIndices_[size_t(d.lineIndicesWritten++)] = vertex;
            group->indices.push_back(vertex);
        }
    }
    // Control points of conditional lines never widen the bounds.
    extendBounds(points[0]);
    extendBounds(points[1]);
    if (n == 2)
        ++lineCount_;
    else
        ++conLineCount_;
}

void TRenderMesh::addLine(const TVec3& p0, const TVec3& p1, const TLDrawColorRef& color, bool edgeColor) {
    const TVec3 points[2] = {p0, p1};
    addLinePrimitive(points, 2, color, edgeColor);
}

void TRenderMesh::addConLine(const TVec3& p0, const TVec3& p1, const TVec3& c0, const TVec3& c1,
                             const TLDrawColorRef& color, bool edgeColor) {
    const TVec3 points[4] = {p0, p1, c0, c1};
    addLinePrimitive(points, 4, color, edgeColor);
}

// Primitives passed this way carry no projection, so their polygons always land in untextured
// groups. An unknown kind is logged and adds nothing.
void TRenderMesh::addPrimitive(const TRenderPrimitive& p) {
    switch (p.kind) {
    case rgTriangles: addTriangle(p.points[0], p.points[1], p.points[2], p.color, nullptr); break;
    case rgQuads: addQuad(p.points[0], p.points[1], p.points[2], p.points[3], p.color, nullptr); break;
    case rgLines: addLine(p.points[0], p.points[1], p.color, p.edgeColor); break;
    case rgConLines: addConLine(p.points[0], p.points[1], p.points[2], p.points[3], p.color, p.edgeColor); break;
    default: logShouldNotHappen("TRenderMesh::addPrimitive"); break;
    }
}

TTexmapProjection* TRenderMesh::addTexmapProjection(const TLDTexMapMetaLine& line, const TMatrix& matrix) {
    // The line only reads itself and asks the library; workers preparing different parts may
    // reach the same line at once.
    return addProjection(line.createProjection(matrix));
}

// The mesh owns the projection; the returned pointer stays good until reset() or destruction,
// however many more are added. A missing projection comes back as null, which findGroup treats as
// untextured.
TTexmapProjection* TRenderMesh::addProjection(std::unique_ptr<TTexmapProjection> projection) {
    if (!projection)
        return nullptr;
    projections_.push_back(std::move(projection));
    return projections_.back().get();
}

// Only notes the instance in the scratch; counts, arrays and bounds do not change here. The source
// is held as a bare pointer, so it must live until the instance has been used. A mesh cannot be an
// instance of itself.
void TRenderMesh::addInstance(const TRenderMesh* source, const TMatrix& matrix, const TLDrawColor* color,
                              bool reverseWinding) {
    if (!prepData_ || !source || source == this)
        return;
    TRenderMeshInstance instance;
    instance.matrix = matrix;
    instance.color = color;
    instance.reverseWinding = reverseWinding;
    instance.source = source;
    prepData_->instances.push_back(instance);
}

// ---------------------------------------------------------------- building from indices

bool TRenderMesh::beginDirect(int32_t vertices, int32_t lineVertices, int32_t tri, int32_t quad, int32_t line,
                              int32_t con, bool cancelIfEmpty, TLogSink* log) {
    // Vertices arrive here already numbered and with their own normals, so merging and smoothing
    // are switched off. reset() does not restore these flags.
    indexing_ = smoothing_ = useTextures_ = false;
    reset();
    log_ = log;
    // Real vertices are counted here, not corners: 24 vertices and 8 line vertices make 32,
    // however many triangles refer to them. The limit is held against that sum.
    const int64_t potential = int64_t(vertices) + lineVertices;
    logPotential(potential, tri, quad, line, con);
    if (!checkLimit(potential))
        return false;
    if (potential == 0)
        return beginEmpty(cancelIfEmpty);
    prepData_ = takePrepScratch();
    prepData_->potential = potential;
    if (!resizeArrays(vertices, 0, int64_t(tri) * 3 + int64_t(quad) * 4, lineVertices,
                      int64_t(line) * 2 + int64_t(con) * 4, nullptr)) {
        endPrep();
        return false;
    }
    return true;
}

// Returns the number to use in the index methods, or -1 if the arrays could not grow. Callers have
// to check for -1, because those methods store whatever they are given. Positions and normals are
// resized together, so one size test covers both.
int32_t TRenderMesh::addVertex(const TVec3& position, const TVec3& normal) {
    if (int64_t(vertexCount_ + 1) * 3 > int64_t(positions_.size()) &&
        !resizeArrays(int64_t(vertexCount_) + 128, -1, -1, -1, -1, nullptr))
        return -1;
    putVec3(positions_, vertexCount_, position);
    putVec3(normals_, vertexCount_, normal);
    extendBounds(position);
    return vertexCount_++;
}

// Numbers run separately from those of addVertex. The flag lets a caller store a point, such as
// the control point of a conditional line, without enlarging the mesh's box.
int32_t TRenderMesh::addLineVertex(const TVec3& position, bool widensBounds) {
    if (int64_t(lineVertexCount_ + 1) * 3 > int64_t(linePositions_.size()) &&
        !resizeArrays(-1, -1, -1, int64_t(lineVertexCount_) + 128, -1, nullptr))
        return -1;
    putVec3(linePositions_, lineVertexCount_, position);
    if (widensBounds)
        extendBounds(position);
    return lineVertexCount_++;
}

// The indices only collect in the group; polyIndices_ is not written at this stage. They are not
// range-checked and must be numbers returned by addVertex.
void TRenderMesh::addTriangleIdx(int32_t a, int32_t b, int32_t c, const TLDrawColorRef& color) {
    TRenderMeshGroup* g = findGroup(rgTriangles, color, nullptr, false);
    g->indices.insert(g->indices.end(), {a, b, c});
    ++triangleCount_;
}

void TRenderMesh::addQuadIdx(int32_t a, int32_t b, int32_t c, int32_t d, const TLDrawColorRef& color) {
    TRenderMeshGroup* g = findGroup(rgQuads, color, nullptr, false);
    g->indices.insert(g->indices.end(), {a, b, c, d});
    ++quadCount_;
}

// Both indices refer to line vertices, as returned by addLineVertex, and not to polygon vertices.
void TRenderMesh::addLineIdx(int32_t a, int32_t b, const TLDrawColorRef& color, bool edgeColor) {
    TRenderMeshGroup* g = findGroup(rgLines, color, nullptr, edgeColor);
    g->indices.insert(g->indices.end(), {a, b});
    ++lineCount_;
}

void TRenderMesh::addConLineIdx(int32_t a, int32_t b, int32_t c, int32_t d, const TLDrawColorRef& color,
                                bool edgeColor) {
    TRenderMeshGroup* g = findGroup(rgConLines, color, nullptr, edgeColor);
    g->indices.insert(g->indices.end(), {a, b, c, d});
    ++conLineCount_;
}

// The scratch must still be present while the groups and arrays are completed, so endPrep comes
// last. It also runs when buildArrays fails, so the preparation is closed either way.
bool TRenderMesh::finishDirect() {
    finalizeGroups();
    const bool ok = buildArrays();
    endPrep();
    return ok;
}

// Clears the box first, so whatever it held before is replaced. Each point is transformed by
// itself, which gives a tighter box than turning the corners of bounds_. Polygon vertices decide
// alone if there are any; otherwise the plain lines are used, without conditional lines. With
// neither, the box stays cleared.
void TRenderMesh::addToBounds(TBoundBox& box, const TMatrix* matrix) const {
    box.clear();
    auto add = [&](const float* p) {
        TVec3 v(p[0], p[1], p[2]);
        if (matrix)
            v.transform(*matrix);
        box.addPoint(v);
    };
    if (vertexCount_ > 0) {
        for (int32_t i = 0; i < vertexCount_; ++i)
            add(&positions_[size_t(i) * 3]);
        return;
    }
    for (const auto& g : groups_) {
        if (g->kind != rgLines)
            continue;
        // A group's range is first up to first + count, so 4 and 6 cover indices 4 to 9. The extra
        // tests stop at the end of lineIndices_ and skip numbers outside the line vertices, so a
        // range that does not fit the arrays is never read past their end.
        for (int32_t k = g->first; k < g->first + g->count && size_t(k) < lineIndices_.size(); ++k) {
            const int32_t v = lineIndices_[size_t(k)];
            if (v >= 0 && v < lineVertexCount_)
                add(&linePositions_[size_t(v) * 3]);
        }
    }
}

// Only polygon vertices count, so a mesh made of lines alone reports false.
bool TRenderMesh::isVisible(const TRenderFrustum& frustum) const {
    if (vertexCount_ <= 0)
        return false;
    if (bounds_.valid)
        return frustum.boxMayBeInside(bounds_.min, bounds_.max);
    // Reached when no stored box is valid, for example while a preparation is still open. The box
    // starts at vertex 0, hence the loop from 1, and it is not stored, so each such call goes
    // through all the vertices again.
    TVec3 lo(positions_[0], positions_[1], positions_[2]);
    TVec3 hi = lo;
    for (int32_t i = 1; i < vertexCount_; ++i) {
        const float* p = &positions_[size_t(i) * 3];
        lo = TVec3(std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2]));
        hi = TVec3(std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2]));
    }
    return frustum.boxMayBeInside(lo, hi);
}
