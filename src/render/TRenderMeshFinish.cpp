// Finishing a render mesh: vertex normals (flat pairs or smoothing groups), texture
// coordinates, the groups' index lists, instances and the final arrays.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "render/TIndexPairMap.h"
#include "render/TRenderMesh.h"
#include "render/TRenderMeshPrepData.h"

namespace {

constexpr double kSmoothAngle = 1.0471975511965976;  // 60 degrees
// Tolerance per component, not an angle.
constexpr double kSameNormal = 0.0001;

// Not transitive: a may match b and b match c while a and c differ. Callers compare with the
// normals they already hold, so the order in which faces are met can decide what is merged.
bool sameNormal(const TVec3& a, const TVec3& b) {
    return std::fabs(double(a.x) - b.x) < kSameNormal && std::fabs(double(a.y) - b.y) < kSameNormal &&
           std::fabs(double(a.z) - b.z) < kSameNormal;
}

// Expects unit vectors. Rounding can push their dot product just past 1, where acos gives NaN, and
// a NaN would pass the test against kSmoothAngle as if the faces were close; hence the clamp. A
// zero normal counts as 90 degrees from everything.
double angleBetween(const TVec3& a, const TVec3& b) { return std::acos(std::clamp(a.dot(b), -1.0, 1.0)); }

// A multimap of int32 keys 0 .. keyCount - 1, built once into arrays it is given (so that
// their capacity is reused): the values of a key come out newest first, as from a sorted key
// map filled in insertion order.
class TKeyRuns {
public:
    TKeyRuns(std::vector<int32_t>& start, std::vector<int32_t>& values) : start_(start), values_(values) {}
    // Counting sort in two passes, so each must put the same pairs both times, with keys below
    // keyCount and as many pairs as items says. For two keys and the pairs (0,5), (1,6), (0,7),
    // start becomes 0, 2, 3 and values 7, 5, 6: key 0 yields 7 then 5.
    template <class Each>
    void build(int32_t keyCount, int64_t items, std::vector<int32_t>& fill, Each each) {
        start_.assign(size_t(keyCount) + 1, 0);
        each([&](int32_t key, int32_t) { ++start_[size_t(key) + 1]; });
        for (size_t k = 1; k < start_.size(); ++k)
            start_[k] += start_[k - 1];
        values_.assign(size_t(items), 0);
        // Each fill position begins at the end of its key's run and moves down with every value,
        // which is what brings the newest value to the front.
        fill.assign(start_.begin() + 1, start_.end());
        each([&](int32_t key, int32_t value) { values_[size_t(--fill[size_t(key)])] = value; });
    }
    // The pointers lead into the shared value array and hold until that array is built again.
    const int32_t* begin(int32_t key) const { return values_.data() + start_[size_t(key)]; }
    const int32_t* end(int32_t key) const { return values_.data() + start_[size_t(key) + 1]; }
    int32_t size(int32_t key) const { return start_[size_t(key) + 1] - start_[size_t(key)]; }

private:
    // References to the caller's vectors: they must outlive this object, and a copy of it reads
    // the same arrays.
    std::vector<int32_t>& start_;
    std::vector<int32_t>& values_;
};

// The place is counted in vertices, not floats; the array must already have its final size.
void putVec3Float(std::vector<float>& array, int64_t at, const TVec3& v) {
    array[size_t(at) * 3] = v.x;
    array[size_t(at) * 3 + 1] = v.y;
    array[size_t(at) * 3 + 2] = v.z;
}

// A polygon group's range in the final index array and the buffer starts at polyOffset.
void setPolygonRange(TRenderMeshGroup& g, int32_t polyOffset) {
    // Relies on indexCount being final, which finalizeGroups sees to for the mesh's own groups.
    g.first = g.bufferFirst = polyOffset;
    g.count = g.bufferCount = g.indexCount;
}

// Lays one line group out at lineOffset in the final line index array.
void placeLineGroup(TRenderMeshGroup& g, std::vector<int32_t>& lineIndices, int32_t& lineOffset) {
    const std::vector<int32_t>& in = g.indices;
    g.first = lineOffset;
    g.count = g.indexCount;
    g.bufferFirst = g.bufferCount = 0;
    int32_t* out = lineIndices.data() + lineOffset;
    // The third index of each four moves to the front, so that the line's first two stand in the
    // middle: 10, 11, 12, 13 becomes 12, 10, 11, 13. An incomplete four at the end is not written.
    if (g.kind == rgConLines) {
        for (int32_t i = 0; i + 3 < g.indexCount; i += 4) {
            out[i] = in[size_t(i) + 2];
            out[i + 1] = in[size_t(i)];
            out[i + 2] = in[size_t(i) + 1];
            out[i + 3] = in[size_t(i) + 3];
        }
    } else {
        std::copy(in.begin(), in.begin() + g.indexCount, out);
    }
    lineOffset += g.indexCount;
}

// Lays the groups out in list order from the offsets on, each with its range: a polygon
// group's indices through placePolygon(g, offset), a line group's through placeLineGroup. The
// offsets end past the groups; the groups' own index lists are released.
template <class PlacePolygon>
void placeMeshGroups(const std::vector<std::unique_ptr<TRenderMeshGroup>>& groups, std::vector<int32_t>& lineIndices,
                     int32_t& polyOffset, int32_t& lineOffset, const PlacePolygon& placePolygon) {
    for (const auto& gp : groups) {
        TRenderMeshGroup& g = *gp;
        if (g.isPolygon()) {
            // The range starts at the same offset that placePolygon is given, so the offset may
            // advance only after both.
            setPolygonRange(g, polyOffset);
            placePolygon(g, polyOffset);
            polyOffset += g.indexCount;
        } else {
            placeLineGroup(g, lineIndices, lineOffset);
        }
        // Swapping with a temporary frees the memory, which clear() would keep. From here on
        // indexCount is the only record of the group's size.
        std::vector<int32_t>().swap(g.indices);
    }
}

// The runs are a snapshot of cornerVertex: the normal passes redirect corners to new vertices
// while they walk them, and the runs do not change. Their storage lies in d, and a vertex's
// corners come highest number first.
TKeyRuns cornersByVertex(TRenderMeshPrepData& d, int32_t vertexCount) {
    TKeyRuns runs(d.cornerRunStart, d.cornerRunValues);
    const std::vector<int32_t>& cornerVertex = d.cornerVertex;
    runs.build(vertexCount, int64_t(cornerVertex.size()), d.runFill, [&](auto put) {
        for (size_t c = 0; c < cornerVertex.size(); ++c)
            put(cornerVertex[c], int32_t(c));
    });
    return runs;
}

}  // namespace

// Gives 0 where there is no preparation data or no potential, which avoids a division by zero. 250
// vertices of a potential 1000 give 25.
double TRenderMesh::percentOfPotential(int64_t vertices) const {
    const int64_t potential = prepData_ ? prepData_->potential : 0;
    return potential > 0 ? double(vertices) * 100.0 / double(potential) : 0.0;
}

// The order matters: the normal pass redirects corners in cornerVertex, finalizeGroups copies
// these into the groups' index lists, and calcTexCoords then renumbers those lists. Swapping two
// steps would leave indices of vertices that have since been split or merged.
bool TRenderMesh::finishPrep() {
    if (indexing_ && prepData_) {
        if (logWanted(log_, logLevelInfo))
            logMessage(log_, logLevelInfo, "Mesh reduced to %i vertices (%.2f%% of org)",
                       vertexCount_ + lineVertexCount_, percentOfPotential(int64_t(vertexCount_) + lineVertexCount_));
        // A mesh of lines alone has no normals to make, but its groups still need their counts.
        if (vertexCount_ == 0) {
            finalizeGroups();
        } else {
            if (smoothing_)
                smoothNormals();
            else
                generateNormalPairs();
            finalizeGroups();
            if (useTextures_)
                calcTexCoords();
            if (logWanted(log_, logLevelInfo))
                logMessage(log_, logLevelInfo, "Mesh inflated to %i vertices (%.2f%% of org)",
                           vertexCount_ + lineVertexCount_,
                           percentOfPotential(int64_t(vertexCount_) + lineVertexCount_));
        }
    } else {
        finalizeGroups();
    }
    // buildArrays still reads prepData_, so the preparation ends after it, and does so even when
    // the arrays could not be made.
    const bool ok = buildArrays();
    endPrep();
    return ok;
}

// ---------------------------------------------------------------- normals

void TRenderMesh::generateNormalPairs() {
    // Flat shading: a vertex keeps the normal of the first face met, and each further distinct
    // normal splits off a vertex at the same position. A box corner where three faces meet thus
    // becomes three vertices, while coplanar faces go on sharing one.
    logIf(log_, logLevelProgress, "Generating pos/normal pairs");
    TRenderMeshPrepData& d = *prepData_;
    const int32_t original = vertexCount_;
    d.vertexNormals.reserve(d.cornerVertex.size());  // at most one vertex per corner
    d.vertexEntry.reserve(d.cornerVertex.size());
    // A vertex that no corner uses keeps this zero normal.
    d.vertexNormals.assign(size_t(original), TVec3(0, 0, 0));
    const TKeyRuns corners = cornersByVertex(d, original);
    int distinct = 0;
    // The distinct normals of the current vertex, each with the vertex that carries it.
    std::vector<std::pair<TVec3, int32_t>> met;
    for (int32_t k = 0; k < original; ++k) {
        met.clear();
        for (const int32_t* c = corners.begin(k); c != corners.end(k); ++c) {
            const TVec3& n = d.polygonNormals[size_t(d.cornerPolygon[size_t(*c)])];
            auto known = std::find_if(met.begin(), met.end(), [&](const auto& m) { return sameNormal(m.first, n); });
            if (known != met.end()) {
                d.cornerVertex[size_t(*c)] = known->second;
            } else if (met.empty()) {
                // The first normal stays on vertex k itself, and as the corner already points
                // there, cornerVertex needs no change.
                d.vertexNormals[size_t(k)] = n;
                met.emplace_back(n, k);
            } else {
                const int32_t added = vertexCount_++;
                // Position entry and normal are appended together with the count, so that added is
                // the new vertex's index in both arrays.
                d.vertexEntry.push_back(d.vertexEntry[size_t(k)]);
                d.vertexNormals.push_back(n);
                d.cornerVertex[size_t(*c)] = added;
                met.emplace_back(n, added);
            }
        }
        distinct += int(met.size());
    }
    logIf(log_, logLevelInfo, "Generated %i normals", distinct);
}

void TRenderMesh::smoothNormals() {
    // Sorts the corners around each vertex into smoothing groups and gives each group one averaged
    // normal. The first group keeps the vertex, and the others move to vertices appended at the
    // end. The loop stops at the original count, because appended vertices are finished when they
    // are made.
    logIf(log_, logLevelProgress, "Generating normals / smoothing geometry");
    TRenderMeshPrepData& d = *prepData_;
    const int32_t original = vertexCount_;
    d.vertexNormals.reserve(d.cornerVertex.size());
    d.vertexEntry.reserve(d.cornerVertex.size());
    d.vertexNormals.assign(size_t(original), TVec3(0, 0, 0));
    const TKeyRuns corners = cornersByVertex(d, original);
    // Hash entries joined by an edge line, both directions.
    TKeyRuns partners(d.partnerRunStart, d.partnerRunValues);
    // Each edge line has two entries in edgeCorners and makes two pairs, hence the item count.
    // runFill can serve again because the corner runs no longer need it once built.
    partners.build(d.positionHash.count(), int64_t(d.edgeCorners.size()), d.runFill, [&](auto put) {
        for (size_t i = 0; i + 1 < d.edgeCorners.size(); i += 2) {
            // Line vertices and polygon vertices refer to the same position hash, so an edge line
            // is matched to a polygon edge by comparing entries, whatever vertex numbers the two
            // use.
            const int32_t a = d.lineVertexEntry[size_t(d.edgeCorners[i])];
            const int32_t b = d.lineVertexEntry[size_t(d.edgeCorners[i + 1])];
            put(a, b);
            put(b, a);
        }
    });

    // The hash entry of every corner; it stays when a corner moves to a split-off vertex.
    std::vector<int32_t>& cornerEntry = d.cornerEntry;
    cornerEntry.resize(d.cornerVertex.size());
    for (size_t c = 0; c < cornerEntry.size(); ++c)
        cornerEntry[c] = d.vertexEntry[size_t(d.cornerVertex[c])];

    // Scratch of one vertex: its corners, their two neighbour entries, the pairs sorted by
    // neighbour, and the visiting state of the group search.
    std::vector<int32_t> cs, pairNeighbour, byNeighbour, groupOf, members, memberStart;
    std::vector<char> used;
    struct Frame {
        int32_t corner, slot, cursor, end;
    };
    std::vector<Frame> stack;
    std::vector<TVec3> distinct;
    int groupsMade = 0;

    for (int32_t s = 0; s < original; ++s) {
        const int32_t m = corners.size(s);
        // Unused vertices keep their zero normal.
        if (m == 0)
            continue;
        cs.assign(corners.begin(s), corners.end(s));
        // A single corner has nothing to smooth with and takes its face's normal directly.
        if (m == 1) {
            d.vertexNormals[size_t(s)] = d.polygonNormals[size_t(d.cornerPolygon[size_t(cs[0])])];
            continue;
        }
        const int32_t sEntry = d.vertexEntry[size_t(s)];
        // Two slots per corner i of the vertex: i * 2 for the polygon's previous corner and i * 2
        // + 1 for its next one. Here i is the position in cs, not the mesh-wide corner number.
        pairNeighbour.assign(size_t(m) * 2, -1);
        for (int32_t i = 0; i < m; ++i) {
            const int32_t c = cs[size_t(i)];
            const int32_t p = d.cornerPolygon[size_t(c)];
            const int32_t first = d.polygonFirstCorner[size_t(p)];
            const int32_t n = d.polygonEnd(p) - first;
            const int32_t j = c - first;
            // The modulo wraps round the polygon, and adding n keeps the left side from going
            // negative: corner 0 of a quad has the neighbours 3 and 1.
            pairNeighbour[size_t(i) * 2] = cornerEntry[size_t(first + (j + n - 1) % n)];
            pairNeighbour[size_t(i) * 2 + 1] = cornerEntry[size_t(first + (j + 1) % n)];
        }
        byNeighbour.resize(size_t(m) * 2);
        // The pair number alone is sorted, since it tells the rest: pair k belongs to corner k / 2
        // and slot k % 2.
        for (int32_t k = 0; k < m * 2; ++k)
            byNeighbour[size_t(k)] = k;
        // Stable: pairs of one neighbour stay in corner order. Runs are short.
        for (size_t k = 1; k < byNeighbour.size(); ++k) {
            const int32_t moving = byNeighbour[k];
            size_t j = k;
            for (; j > 0 && pairNeighbour[size_t(byNeighbour[j - 1])] > pairNeighbour[size_t(moving)]; --j)
                byNeighbour[j] = byNeighbour[j - 1];
            byNeighbour[j] = moving;
        }
        // Asks whether an edge line runs from this vertex's position to position b.
        auto isPartner = [&](int32_t b) {
            return std::find(partners.begin(sEntry), partners.end(sEntry), b) != partners.end(sEntry);
        };
        auto normalOf = [&](int32_t i) -> const TVec3& {
            return d.polygonNormals[size_t(d.cornerPolygon[size_t(cs[size_t(i)])])];
        };
        used.assign(size_t(m) * 2, 0);
        groupOf.assign(size_t(m), -1);
        members.clear();
        memberStart.clear();

        // Smoothing groups: corners joined across shared edges S-b of faces at most 60 degrees
        // apart, unless an edge line runs along S-b. Depth first in pair order.
        for (int32_t seed = 0; seed < m; ++seed) {
            if (groupOf[size_t(seed)] >= 0)
                continue;
            // Groups are numbered in the order their seeds come up, and memberStart notes where
            // each begins in members.
            const int32_t group = int32_t(memberStart.size());
            memberStart.push_back(int32_t(members.size()));
            // Marks the corner when it is pushed, not when it is done, so no corner enters the
            // stack twice and the search ends after at most m frames.
            auto visit = [&](int32_t i) {
                groupOf[size_t(i)] = group;
                members.push_back(i);
                stack.push_back({i, 0, -1, -1});
            };
            visit(seed);
            while (!stack.empty()) {
                Frame& f = stack.back();
                // A negative cursor means that the run of the current slot has not been looked up
                // yet; otherwise cursor to end is what remains of it.
                if (f.cursor < 0) {
                    if (f.slot >= 2) {
                        stack.pop_back();
                        continue;
                    }
                    const int32_t pair = f.corner * 2 + f.slot;
                    // An edge line only stops the step across this one edge. The two faces can
                    // still end in one group by a way round the other side of the vertex.
                    if (used[size_t(pair)] || isPartner(pairNeighbour[size_t(pair)])) {
                        used[size_t(pair)] = 1;
                        ++f.slot;
                        continue;
                    }
                    used[size_t(pair)] = 1;
                    const int32_t b = pairNeighbour[size_t(pair)];
                    // Binary search of b among the pairs sorted by neighbour.
                    auto lo = std::lower_bound(byNeighbour.begin(), byNeighbour.end(), b, [&](int32_t k, int32_t key) {
                        return pairNeighbour[size_t(k)] < key;
                    });
                    auto hi = std::upper_bound(lo, byNeighbour.end(), b, [&](int32_t key, int32_t k) {
                        return key < pairNeighbour[size_t(k)];
                    });
                    // With the neighbours 7, 3 for corner 0 and 3, 9 for corner 1, the sorted
                    // pairs are 1, 2, 0, 3. Neighbour 3 then has the run 0 to 2, which holds pairs
                    // 1 and 2, that is corners 0 and 1: the two faces on that edge.
                    f.cursor = int32_t(lo - byNeighbour.begin());
                    f.end = int32_t(hi - byNeighbour.begin());
                    continue;
                }
                // The run is used up, so the search goes on with the corner's other edge.
                if (f.cursor >= f.end) {
                    f.cursor = -1;
                    ++f.slot;
                    continue;
                }
                // The cursor moves on before visit can push a frame, because the push may move the
                // stack's storage and f with it.
                const int32_t other = byNeighbour[size_t(f.cursor++)] / 2;
                // The run also contains the pair that it was looked up with, so the corner meets
                // itself here.
                if (other == f.corner || groupOf[size_t(other)] >= 0)
                    continue;
                // The angle is taken between neighbouring faces, not against the seed, so a group
                // can span more than 60 degrees: faces at 0, 50 and 100 degrees join in a chain.
                if (angleBetween(normalOf(f.corner), normalOf(other)) > kSmoothAngle)
                    continue;
                visit(other);  // f is invalid from here on
            }
        }
        // Closing entry, so that group g always reaches from memberStart[g] to memberStart[g + 1],
        // the last one included.
        memberStart.push_back(int32_t(members.size()));

        // One normal per group: the normalised sum of its distinct face normals.
        const int32_t groups = int32_t(memberStart.size()) - 1;
        groupsMade += groups;
        for (int32_t g = 0; g < groups; ++g) {
            distinct.clear();
            double sx = 0, sy = 0, sz = 0;
            for (int32_t k = memberStart[size_t(g)]; k < memberStart[size_t(g) + 1]; ++k) {
                const TVec3& n = normalOf(members[size_t(k)]);
                // Repeated normals are left out so that a flat area cut into several faces weighs
                // no more than one face. Two faces of (0, 0, 1) and one of (0.8, 0, 0.6) give
                // about (0.45, 0, 0.89); counted twice, the first would pull the result to (0.29,
                // 0, 0.96).
                if (std::any_of(distinct.begin(), distinct.end(), [&](const TVec3& o) { return sameNormal(o, n); }))
                    continue;
                distinct.push_back(n);
                sx += n.x;
                sy += n.y;
                sz += n.z;
            }
            const double len = std::sqrt(sx * sx + sy * sy + sz * sz);
            // Normals that cancel out leave a zero normal instead of a division by zero.
            if (len > 0) {
                sx /= len;
                sy /= len;
                sz /= len;
            }
            const TVec3 normal{float(sx), float(sy), float(sz)};
            // The first group's corners already point to s, so only its normal is stored.
            if (g == 0) {
                d.vertexNormals[size_t(s)] = normal;
                continue;
            }
            // The new vertex shares the position entry of s and differs in its normal; the group's
            // corners are then moved over to it.
            const int32_t added = vertexCount_++;
            d.vertexEntry.push_back(sEntry);
            d.vertexNormals.push_back(normal);
            for (int32_t k = memberStart[size_t(g)]; k < memberStart[size_t(g) + 1]; ++k)
                d.cornerVertex[size_t(cs[size_t(members[size_t(k)])])] = added;
        }
    }
    logIf(log_, logLevelInfo, "Generated %i normals", groupsMade);
}

// ---------------------------------------------------------------- groups and texture coordinates

void TRenderMesh::finalizeGroups() {
    if (indexing_ && prepData_) {
        const TRenderMeshPrepData& d = *prepData_;
        // For the moment indexCount counts polygons, just to reserve the index lists in one step:
        // 10 polygons of 4 indices reserve 40. The loop below replaces it with the real index
        // count.
        for (size_t p = 0; p < d.polygonGroup.size(); ++p)
            ++d.polygonGroup[p]->indexCount;
        for (const auto& g : groups_)
            if (g->isPolygon())
                g->indices.reserve(size_t(g->indexCount) * size_t(indicesPerPrimitive(g->kind)));
        // Corners are taken in ascending order, so a polygon's indices keep their sequence in the
        // group. Corners with a negative vertex are left out.
        for (size_t c = 0; c < d.cornerVertex.size(); ++c)
            if (d.cornerVertex[c] >= 0)
                d.polygonGroup[size_t(d.cornerPolygon[c])]->indices.push_back(d.cornerVertex[c]);
    }
    // The index advances only when a group stays, since erasing moves the next group into the same
    // place.
    for (size_t i = 0; i < groups_.size();) {
        TRenderMeshGroup& g = *groups_[i];
        g.indexCount = int32_t(g.indices.size());
        g.primitiveCount = g.indexCount / indicesPerPrimitive(g.kind);
        // Only polygon groups are dropped when empty; an empty line group stays in the list.
        if (g.isPolygon() && g.primitiveCount == 0) {
            if (g.projection)
                --texturedPolyGroups_;
            else
                --untexturedPolyGroups_;
            // lastGroup points to the group about to be destroyed and would dangle after the
            // erase.
            if (prepData_ && prepData_->lastGroup == &g)
                prepData_->lastGroup = nullptr;
            groups_.erase(groups_.begin() + std::ptrdiff_t(i));
            // The starts follow from the counts, as the list holds untextured, textured, line and
            // conditional line groups in this order. With 3, 2 and 4 of the first three the starts
            // are 3, 5 and 9; dropping an untextured group makes them 2, 4 and 8.
            texturedStart_ = untexturedPolyGroups_;
            lineStart_ = texturedStart_ + texturedPolyGroups_;
            conLineStart_ = lineStart_ + lineGroups_;
            continue;
        }
        ++i;
    }
}

void TRenderMesh::calcTexCoords() {
    // Works in two steps: it computes a texture entry for every textured corner, then renumbers
    // the vertices so that one vertex stands for one pair of old vertex and texture entry.
    logIf(log_, logLevelProgress, "Calculating texture coordinates.");
    TRenderMeshPrepData& d = *prepData_;
    const int32_t texEnd = texturedStart_ + texturedPolyGroups_;
    int computed = 0, polygons = 0;
    for (int32_t gi = texturedStart_; gi < texEnd; ++gi) {
        TRenderMeshGroup& g = *groups_[size_t(gi)];
        const int per = indicesPerPrimitive(g.kind);
        // Stays 1 without texture information or a texture, which leaves the coordinates as the
        // projection computes them.
        TVec2 scale(1, 1);
        if (textureInfo_ && g.projection && g.projection->texture())
            scale = textureInfo_->usedFraction(g.projection->texture());
        // Runs parallel to indices: entry k belongs to index k until the pairs are formed below.
        g.texCoordIndices.resize(g.indices.size());
        for (size_t k = 0; k + size_t(per) <= g.indices.size(); k += size_t(per)) {
            TVec3 corner[4];
            const TVec3* cornerPtr[4];
            for (int i = 0; i < per; ++i) {
                corner[i] = d.positionHash.point(d.vertexEntry[size_t(g.indices[k + size_t(i)])]);
                cornerPtr[i] = &corner[i];
            }
            TVec2 uv[4];
            // The projection gets all corners of the primitive in one call, not one point at a
            // time.
            g.projection->computeTexCoords(cornerPtr, per, uv);
            for (int i = 0; i < per; ++i) {
                int32_t entry;
                d.texCoordHash.findOrAdd(TVec2(uv[i].u * scale.u, uv[i].v * scale.v), entry);
                g.texCoordIndices[k + size_t(i)] = entry;
            }
            computed += per;
            ++polygons;
        }
    }

    // Each distinct (vertex, texture entry) becomes a vertex, textured ones first. There are
    // at most as many as vertexes and textured corners together.
    size_t texturedCorners = 0;
    for (int32_t gi = texturedStart_; gi < texEnd; ++gi)
        texturedCorners += groups_[size_t(gi)]->indices.size();
    // The estimate is capped so that its conversion to int cannot overflow.
    TIndexPairMap pairs(int(std::min<size_t>(size_t(vertexCount_) + texturedCorners, INT32_MAX)));
    for (int32_t gi = texturedStart_; gi < texEnd; ++gi) {
        TRenderMeshGroup& g = *groups_[size_t(gi)];
        for (size_t k = 0; k < g.indices.size(); ++k)
            g.indices[k] = pairs.findOrAdd(g.indices[k], g.texCoordIndices[k]);
    }
    // Taken between the two loops: the pairs so far are the textured vertices, and exactly these
    // need a place in the texture coordinate array.
    texCoordCount_ = pairs.count();
    for (int32_t gi = 0; gi < untexturedPolyGroups_; ++gi) {
        TRenderMeshGroup& g = *groups_[size_t(gi)];
        // Untextured corners take entry 0 as a filler. If a textured group already made the pairs
        // (5, 0) and (5, 2), an untextured corner of vertex 5 shares the first; a vertex without
        // such a pair gets a new one behind the textured ones.
        for (int32_t& index : g.indices)
            index = pairs.findOrAdd(index, 0);
    }
    // Rebuilds the vertex data in pair order. A vertex that no polygon group refers to has no pair
    // and disappears here.
    const size_t merged = size_t(pairs.count());
    std::vector<int32_t> newEntry(merged);
    std::vector<TVec3> newNormals(merged);
    for (size_t i = 0; i < merged; ++i) {
        const size_t vertex = size_t(pairs.firsts()[i]);
        newEntry[i] = d.vertexEntry[vertex];
        newNormals[i] = d.vertexNormals[vertex];
    }
    // Covers the untextured vertices too, but buildArrays reads only the first texCoordCount_
    // entries, so their filler is not used.
    std::vector<int32_t> newTexCoord(pairs.seconds());
    vertexCount_ = int32_t(newEntry.size());
    d.vertexEntry.swap(newEntry);
    d.vertexTexCoord.swap(newTexCoord);
    d.vertexNormals.swap(newNormals);
    logIf(log_, logLevelInfo, "Calculated %i (%i unique ones) texture coordinates for %i polygons.", computed,
          d.texCoordHash.count(), polygons);
}

// ---------------------------------------------------------------- final arrays

void TRenderMeshGroup::initFromInstance(TRenderMesh* owner, const TRenderMeshGroup& source,
                                        const TLDrawColor* instanceColor, int32_t polyIndexBase,
                                        int32_t lineIndexBase) {
    // Needs a finished source, whose ranges are taken over and shifted by the instance's base: a
    // polygon group at 12 in the source starts at 312 for a base of 300.
    mesh = owner;
    kind = source.kind;
    edgeColor = source.edgeColor;
    // The group's own colour wins, then the instance's, unless that one is itself inherited. What
    // is left stays at 16, LDraw's main colour, so that it can still be resolved by whatever uses
    // this mesh.
    if (source.color.color) {
        color = source.color;
    } else if (instanceColor && !TLDrawColorRef::isInherited(int32_t(instanceColor->code()))) {
        color.code = int32_t(instanceColor->code());
        color.color = const_cast<TLDrawColor*>(instanceColor);
    } else {
        color = TLDrawColorRef(16);
    }
    // The clone is handed to the owner, so the new group does not refer to the source mesh's
    // projection.
    projection = source.projection ? owner->addProjection(source.projection->clone(TMatrix())) : nullptr;
    indexCount = source.indexCount;
    primitiveCount = source.primitiveCount;
    const int32_t base = isPolygon() ? polyIndexBase : lineIndexBase;
    first = source.first + base;
    count = source.count;
    bufferFirst = source.bufferFirst + base;
    bufferCount = source.bufferCount;
}

bool TRenderMesh::buildArrays() {
    // Stands in for the instance list when there is no preparation data, so the code below needs
    // no special case.
    static const std::vector<TRenderMeshInstance> noInstances;
    const std::vector<TRenderMeshInstance>& instances = prepData_ ? prepData_->instances : noInstances;
    const bool fromHash = indexing_ && prepData_;

    if (!fromHash && instances.empty())
        return finishRawArrays();

    // Own vertex data before the arrays are made to their final size.
    const int32_t ownVertices = vertexCount_, ownTex = texCoordCount_, ownLineVertices = lineVertexCount_;
    // Without the hash the vertices exist only in the member arrays, which are released and made
    // anew below, so they are moved aside first.
    std::vector<float> ownPositions, ownNormals, ownLinePositions;
    if (!fromHash) {
        ownPositions.swap(positions_);
        ownNormals.swap(normals_);
        ownLinePositions.swap(linePositions_);
    }
    int64_t instTex = 0, instVertices = 0, instLineVertices = 0, instPolyIndices = 0, instLineIndices = 0;
    // Sources must be finished meshes: their final arrays and group ranges are read here and
    // below. The sums are 64-bit, so many instances of a large part cannot overflow before the
    // check.
    for (const TRenderMeshInstance& inst : instances) {
        const TRenderMesh& src = *inst.source;
        triangleCount_ += src.triangleCount_;
        quadCount_ += src.quadCount_;
        lineCount_ += src.lineCount_;
        conLineCount_ += src.conLineCount_;
        instTex += src.texCoordCount_;
        instVertices += src.vertexCount_;
        instLineVertices += src.lineVertexCount_;
        instPolyIndices += int64_t(src.polyIndices_.size());
        instLineIndices += int64_t(src.lineIndices_.size());
    }
    const int64_t totalVertices = ownVertices + instVertices;
    const int64_t totalTex = ownTex + instTex;
    const int64_t totalLineVertices = ownLineVertices + instLineVertices;
    int64_t ownPolyIndices = 0, ownLineIndices = 0;
    for (const auto& g : groups_)
        (g->isPolygon() ? ownPolyIndices : ownLineIndices) += g->indexCount;
    // Indices and offsets are 32-bit, so each total has to fit. The 24 bytes a vertex are three
    // position and three normal floats of four bytes each.
    if (totalVertices > INT32_MAX || totalLineVertices > INT32_MAX ||
        ownPolyIndices + instPolyIndices > INT32_MAX || ownLineIndices + instLineIndices > INT32_MAX)
        return allocationFailed(double(totalVertices) * 24.0);
    // Releasing first avoids holding the old and the new arrays in memory together.
    releaseArrays();
    if (!resizeArrays(totalVertices, totalTex, ownPolyIndices + instPolyIndices, totalLineVertices,
                      ownLineIndices + instLineIndices, nullptr))
        return false;
    vertexCount_ = int32_t(totalVertices);
    texCoordCount_ = int32_t(totalTex);
    lineVertexCount_ = int32_t(totalLineVertices);

    // Own vertices: the textured ones first, the others behind every instance's textured ones.
    auto ownPlace = [&](int32_t v) { return v < ownTex ? int64_t(v) : v + instTex; };
    for (int32_t v = 0; v < ownVertices; ++v) {
        const int64_t at = ownPlace(v);
        for (int k = 0; k < 3; ++k) {
            if (fromHash) {
                const TVec3& p = prepData_->positionHash.point(prepData_->vertexEntry[size_t(v)]);
                const TVec3& n = prepData_->vertexNormals[size_t(v)];
                positions_[size_t(at) * 3 + size_t(k)] = k == 0 ? p.x : k == 1 ? p.y : p.z;
                normals_[size_t(at) * 3 + size_t(k)] = k == 0 ? n.x : k == 1 ? n.y : n.z;
            } else {
                positions_[size_t(at) * 3 + size_t(k)] = ownPositions[size_t(v) * 3 + size_t(k)];
                normals_[size_t(at) * 3 + size_t(k)] = ownNormals[size_t(v) * 3 + size_t(k)];
            }
        }
    }
    if (fromHash) {
        for (int32_t v = 0; v < ownTex; ++v) {
            const TVec2& uv = prepData_->texCoordHash.point(prepData_->vertexTexCoord[size_t(v)]);
            texCoords_[size_t(v) * 2] = uv.u;
            texCoords_[size_t(v) * 2 + 1] = uv.v;
        }
        // Own line vertices keep their numbers at the front of the line array, so the indices of
        // the own line groups need no remapping.
        for (int32_t v = 0; v < ownLineVertices; ++v) {
            const TVec3& p = prepData_->positionHash.point(prepData_->lineVertexEntry[size_t(v)]);
            linePositions_[size_t(v) * 3] = p.x;
            linePositions_[size_t(v) * 3 + 1] = p.y;
            linePositions_[size_t(v) * 3 + 2] = p.z;
        }
    } else {
        std::copy(ownLinePositions.begin(), ownLinePositions.begin() + std::ptrdiff_t(ownLineVertices) * 3,
                  linePositions_.begin());
    }

    // Own groups in list order, each with its range.
    int32_t polyOffset = 0, lineOffset = 0;
    placeMeshGroups(groups_, lineIndices_, polyOffset, lineOffset, [&](const TRenderMeshGroup& g, int32_t at) {
        for (int32_t i = 0; i < g.indexCount; ++i)
            polyIndices_[size_t(at + i)] = int32_t(ownPlace(g.indices[size_t(i)]));
    });
    for (const auto& gp : groups_)
        std::vector<int32_t>().swap(gp->texCoordIndices);

    // Instances in the order recorded.
    int64_t texPlace = ownTex, plainPlace = totalTex + (ownVertices - ownTex), linePlace = ownLineVertices;
    for (const TRenderMeshInstance& inst : instances) {
        const TRenderMesh& src = *inst.source;
        // The inverse transpose keeps normals perpendicular to their faces when the matrix scales
        // unevenly or shears.
        TMatrix normalMatrix = inst.matrix;
        normalMatrix.invert();
        normalMatrix.transpose();
        // Fixed copies, because texPlace and plainPlace move on before place is called again for
        // the polygon indices.
        const int64_t texBase = texPlace, plainBase = plainPlace;
        auto place = [&](int32_t v) {
            return v < src.texCoordCount_ ? texBase + v : plainBase + (v - src.texCoordCount_);
        };
        for (int32_t v = 0; v < src.vertexCount_; ++v) {
            TVec3 p = src.position(v), n = src.normal(v);
            p.transform(inst.matrix);
            n.rotateBy(normalMatrix);
            // The bounds grow by the transformed polygon vertices; the instance's line points are
            // not added here.
            extendBounds(p);
            const int64_t at = place(v);
            putVec3Float(positions_, at, p);
            putVec3Float(normals_, at, n);
            if (v < src.texCoordCount_) {
                texCoords_[size_t(at) * 2] = src.texCoords_[size_t(v) * 2];
                texCoords_[size_t(at) * 2 + 1] = src.texCoords_[size_t(v) * 2 + 1];
            }
        }
        texPlace += src.texCoordCount_;
        plainPlace += src.vertexCount_ - src.texCoordCount_;
        for (int32_t v = 0; v < src.lineVertexCount_; ++v) {
            TVec3 p(src.linePositions_[size_t(v) * 3], src.linePositions_[size_t(v) * 3 + 1],
                    src.linePositions_[size_t(v) * 3 + 2]);
            p.transform(inst.matrix);
            putVec3Float(linePositions_, linePlace + v, p);
        }
        // Polygon indices keep their places relative to the instance's base; lines likewise.
        const int32_t polyBase = polyOffset, lineBase = lineOffset;
        for (const auto& sg : src.groups_) {
            if (!sg->isPolygon())
                continue;
            const int per = indicesPerPrimitive(sg->kind);
            for (int32_t k = 0; k + per <= sg->count; k += per)
                for (int i = 0; i < per; ++i) {
                    // Reversed winding reads each primitive backwards within its own slots, so 4,
                    // 5, 6 becomes 6, 5, 4 and the group's range stays the same.
                    const int32_t from = sg->first + k + (inst.reverseWinding ? per - 1 - i : i);
                    polyIndices_[size_t(polyBase + sg->first + k + i)] =
                        int32_t(place(src.polyIndices_[size_t(from)]));
                }
        }
        // A plain shift is enough: the source's line vertices were appended as one block, and its
        // conditional lines already have their final index order.
        for (size_t i = 0; i < src.lineIndices_.size(); ++i)
            lineIndices_[size_t(lineBase) + i] = src.lineIndices_[i] + int32_t(linePlace);
        // Advances by the whole source arrays, in step with the bases that the copied group ranges
        // are shifted by.
        polyOffset += int32_t(src.polyIndices_.size());
        lineOffset += int32_t(src.lineIndices_.size());
        linePlace += src.lineVertexCount_;
        for (const auto& sg : src.groups_) {
            auto group = std::make_unique<TRenderMeshGroup>();
            group->initFromInstance(this, *sg, inst.color, polyBase, lineBase);
            addGroup(std::move(group));
        }
    }
    return true;
}

// Without indexing and instances the arrays written while adding stay: they only get their
// final size, and the groups their ranges.
bool TRenderMesh::finishRawArrays() {
    try {
        positions_.resize(size_t(vertexCount_) * 3);
        normals_.resize(size_t(vertexCount_) * 3);
        texCoords_.clear();
        linePositions_.resize(size_t(lineVertexCount_) * 3);
        int64_t polyIndices = 0, lineIndices = 0;
        // Relies on the counts set by finalizeGroups; the index arrays get exactly the sum of the
        // groups.
        for (const auto& g : groups_)
            (g->isPolygon() ? polyIndices : lineIndices) += g->indexCount;
        polyIndices_.resize(size_t(polyIndices));
        lineIndices_.resize(size_t(lineIndices));
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported through the return value and does not leave this
        // method as an exception.
        return allocationFailed(double(vertexCount_) * 24.0);
    }
    int32_t polyOffset = 0, lineOffset = 0;
    placeMeshGroups(groups_, lineIndices_, polyOffset, lineOffset, [&](const TRenderMeshGroup& g, int32_t at) {
        // The vertices stay where they were written, so the indices are copied unchanged, without
        // the remapping that buildArrays needs.
        std::copy(g.indices.begin(), g.indices.begin() + g.indexCount, polyIndices_.begin() + at);
    });
    return true;
}
