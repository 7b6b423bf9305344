/*
 * Moves a mesh's polygon and line arrays into OpenGL buffers and issues the draw calls that read
 * them, falling back on the client arrays where there is no buffer. A prep function fills the
 * mesh's glData, a bind function sets the array pointers and answers an index base, and the draw
 * functions take that base: null stands for offsets into the bound element buffer, anything else
 * for a client index array. A buffer name of 0 means no buffer throughout. Polygons and lines have
 * their own buffers and states but share groupVertexRange. Uploading, binding, drawing and
 * releasing need a current OpenGL context.
 */
#include "render/gl/TRenderMeshGL.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "render/TRenderMesh.h"
#include "render/gl/TGLBuffer.h"
#include "render/gl/TGLBufferOffset.h"
#include "render/gl/TGLTexture.h"
#include "render/gl/TLineBufferLayout.h"
#include "render/texture/TTexture.h"

namespace {

// Puts count values into name; false (name 0) when the driver refuses. Where the driver can
// read client memory in place the buffer reads values, not a copy (pinned tells): they must
// then stay, unchanged, until the buffer goes.
template <class T>
bool wrapInto(uint32_t& name, bool elements, const T* values, size_t count, bool* pinned = nullptr) {
    TGLBuffer buffer;
    const bool ok = buffer.wrap(elements, values, count, true);
    name = ok ? buffer.name() : 0;
    if (pinned)
        *pinned = ok && buffer.pinned();
    return ok;
}

// Uploads count values into name; false (name 0) when the driver refuses.
template <class T>
bool uploadInto(uint32_t& name, bool elements, const T* values, size_t count) {
    TGLBuffer buffer;
    const bool ok = buffer.upload(elements, values, count, true);
    // The 0 after a failure matters: the bind functions take it as the sign to read client memory.
    name = ok ? buffer.name() : 0;
    return ok;
}

// Uploads count indices into name, as 16-bit values when every one is below vertices and that
// is below 65536 (half the memory, the same draws); shortIndices tells which.
bool uploadIndices(uint32_t& name, const int32_t* values, size_t count, int32_t vertices, bool& shortIndices) {
    shortIndices = false;
    // A mesh of exactly 65536 vertices still qualifies, since its highest index, 65535, is the
    // largest 16-bit value.
    if (vertices > 0 && vertices <= 65536) {
        std::vector<uint16_t> narrow(count);
        for (size_t i = 0; i < count; ++i) {
            // One index out of range sends the whole set as 32-bit values, because narrowing would
            // wrap it: 65537 would become 1.
            if (values[i] < 0 || values[i] >= vertices)
                return uploadInto(name, true, values, count);
            narrow[i] = uint16_t(values[i]);
        }
        // The flag follows the result, so it stays false after a failed upload; no 32-bit upload
        // is tried then.
        shortIndices = uploadInto(name, true, narrow.data(), count);
        return shortIndices;
    }
    return uploadInto(name, true, values, count);
}

// Frees the client copies of the line data (assigning {} would keep their capacity).
void releaseLineCopies(TRenderMeshBuffers& b) {
    std::vector<float>().swap(b.lineVertexCopy);
    std::vector<int32_t>().swap(b.lineIndexCopy);
}

void deleteName(uint32_t& name) {
    if (name == 0)
        return;
    GLuint id = name;
    glDeleteBuffers(1, &id);
    name = 0;
}

// Where a draw call reads indices from: an offset into the bound element buffer (base null) or
// a pointer into the client array.
const GLvoid* indexAt(const int32_t* base, int32_t first, bool shortIndices) {
    // The offset is in bytes: first = 6 gives 12 with 16-bit indices and 24 with 32-bit ones.
    if (!base)
        return bufferOffsetPointer(size_t(first) * (shortIndices ? sizeof(uint16_t) : sizeof(int32_t)));
    return base + first;
}

// Binds the array buffer name (0: none) and answers offset 0 (null) in it or the client array.
template <class T>
const T* arraySource(uint32_t name, const T* clientArray) {
    // The pointer calls record whichever array buffer is bound when they run, so this bind has to
    // come before them. Name 0 is bound as well, or a client address would be taken as an offset
    // into the buffer bound earlier.
    glBindBuffer(GL_ARRAY_BUFFER, name);
    return name != 0 ? nullptr : clientArray;
}

// Writes the smallest and largest of the count indices from first: 7, 3, 9 give 3 and 9. An empty
// group gives 0, 0, which looks like a known range, but the draw functions skip empty groups
// before using it.
void rangeOf(const int32_t* indices, int32_t first, int32_t count, int32_t* out) {
    int32_t lo = 0, hi = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t v = indices[first + k];
        lo = k == 0 || v < lo ? v : lo;
        hi = k == 0 || v > hi ? v : hi;
    }
    out[0] = lo;
    out[1] = hi;
}

// The vertex ranges of the groups of one kind class (polygons, or lines in their drawn layout).
void recordRanges(TRenderMesh& mesh, bool polygons, const int32_t* lineIndexData) {
    TRenderMeshBuffers& b = mesh.glData();
    // Group i owns entries 2i and 2i + 1. Resizing fills only new entries, so recording the
    // polygons keeps the line ranges and the other way round.
    b.groupVertexRange.resize(mesh.groups().size() * 2, 0);
    for (size_t i = 0; i < mesh.groups().size(); ++i) {
        const TRenderMeshGroup& g = *mesh.groups()[i];
        if (g.isPolygon() != polygons)
            continue;
        // Polygon ranges come from the mesh's own indices even when the buffer holds triangles:
        // splitting a quad brings in no other vertices, so one range serves both forms.
        if (polygons)
            rangeOf(mesh.polyIndices().data(), g.first, g.count, &b.groupVertexRange[i * 2]);
        else if (lineIndexData)
            rangeOf(lineIndexData, g.bufferFirst, g.bufferCount, &b.groupVertexRange[i * 2]);
    }
}

// Every polygon group's indices as triangles, in group order, with each group's range.
std::vector<int32_t> polygonsAsTriangles(const TRenderMesh& mesh, std::vector<int32_t>& ranges) {
    std::vector<int32_t> out;
    out.reserve(size_t(mesh.triangleCount()) * 3 + size_t(mesh.quadCount()) * 6);
    // Groups that are not polygons keep 0, 0 here, which drawPolygonGroups reads as nothing to
    // draw.
    ranges.assign(mesh.groups().size() * 2, 0);
    const int32_t* indices = mesh.polyIndices().data();
    for (size_t i = 0; i < mesh.groups().size(); ++i) {
        const TRenderMeshGroup& g = *mesh.groups()[i];
        if (!g.isPolygon())
            continue;
        ranges[i * 2] = int32_t(out.size());
        if (g.kind == rgQuads) {
            // Four indices become six; one to three left over at the end of a group are dropped.
            for (int32_t k = 0; k + 4 <= g.count; k += 4) {
                const int32_t* q = indices + g.first + k;
                // Splits along the diagonal between the second and fourth corner, keeping the
                // winding: 4, 5, 6, 7 becomes 4, 5, 7 and 5, 6, 7.
                out.insert(out.end(), {q[0], q[1], q[3], q[1], q[2], q[3]});
            }
        } else {
            out.insert(out.end(), indices + g.first, indices + g.first + g.count);
        }
        // These pairs are start and count in the new index list, not lowest and highest vertex as
        // in groupVertexRange. Two quads followed by a group of one triangle give 0, 12 and 12, 3.
        ranges[i * 2 + 1] = int32_t(out.size()) - ranges[i * 2];
    }
    return out;
}

}  // namespace

// Records the vertex ranges in either case, as draws from client arrays use them too, then makes
// the buffers if wanted. The buffers are all or nothing: one refusal releases those already made.
void prepPolygonBuffers(TRenderMesh& mesh, bool useBuffers) {
    TRenderMeshBuffers& b = mesh.glData();
    recordRanges(mesh, true, nullptr);
    if (useBuffers && mesh.vertexCount() > 0) {
        const size_t vertexFloats = size_t(mesh.vertexCount()) * 3;
        // The buffers may read the mesh's arrays in place, so these must neither move nor change
        // until releaseBuffers has run.
        bool ok = wrapInto(b.positionBuffer, false, mesh.positions().data(), vertexFloats) &&
                  wrapInto(b.normalBuffer, false, mesh.normals().data(), vertexFloats);
        if (ok && mesh.texCoordCount() > 0)
            ok = wrapInto(b.texCoordBuffer, false, mesh.texCoords().data(), size_t(mesh.texCoordCount()) * 2);
        if (ok && mesh.quadCount() + mesh.triangleCount() > 0) {
            // This list is gone at the end of the block, so it is uploaded as a copy and not
            // wrapped like the vertex arrays.
            const std::vector<int32_t> triangles = polygonsAsTriangles(mesh, b.polyBufferRange);
            ok = uploadIndices(b.polyIndexBuffer, triangles.data(), triangles.size(), mesh.vertexCount(),
                               b.polyIndexShort);
        }
        if (!ok)
            releaseBuffers(mesh);
    }
    // Has to follow releaseBuffers, which resets the state. Ready also covers a mesh drawn from
    // its client arrays, with buffers unwanted or refused.
    b.polyBufferState = mbsReady;
}

// Works in two steps that may come in separate calls: the layout for the conditional-line method
// (mbsNone to mbsClient), then, if upload is set, the buffers (mbsClient to mbsReady). Answers
// false only when the layout fails.
bool prepLineBuffers(TRenderMesh& mesh, int conLineMethod, bool upload, TLogSink* log) {
    TRenderMeshBuffers& b = mesh.glData();
    // The layout is made for one method, so a change of method discards it together with its
    // buffers.
    if (b.lineBufferState != mbsNone && b.lineMethod != conLineMethod)
        releaseVbo(mesh);
    // A failed layout is not tried again for the same method; releaseVbo, called here on a change
    // of method, clears the failure.
    if (b.lineBufferState == mbsFailed)
        return false;
    if (b.lineBufferState == mbsNone) {
        b.lineVertexUsed = b.lineFloatsUsed = b.lineIndexUsed = b.lineConFirst = 0;
        b.lineMethod = conLineMethod;
        std::vector<TLineGroupLayout> layouts;
        std::vector<TRenderMeshGroup*> lineGroups;
        for (const auto& g : mesh.groups()) {
            if (g->isPolygon())
                continue;
            TLineGroupLayout l;
            l.kind = g->kind;
            l.first = g->first;
            l.count = g->count;
            l.indexCount = g->indexCount;
            l.primitiveCount = g->primitiveCount;
            layouts.push_back(l);
            lineGroups.push_back(g.get());
        }
        TLineSource source;
        source.positions = mesh.linePositions().data();
        source.vertexCount = mesh.lineVertexCount();
        source.indices = mesh.lineIndices().data();
        source.lineCount = mesh.lineCount();
        source.conLineCount = mesh.conLineCount();
        TLineBufferLayout out;
        if (!layoutLines(conLineMethod, source, layouts, out, log)) {
            b.lineBufferState = mbsFailed;
            return false;
        }
        // layouts and lineGroups were filled side by side, so entry i of both is the same group;
        // drawLineGroup later draws by these buffer positions.
        for (size_t i = 0; i < layouts.size(); ++i) {
            lineGroups[i]->bufferFirst = layouts[i].bufferFirst;
            lineGroups[i]->bufferCount = layouts[i].bufferCount;
        }
        b.lineVertexCopy = std::move(out.vertexCopy);
        b.lineIndexCopy = std::move(out.indexCopy);
        // The pointers are taken after the moves, from the vectors that now hold the data. Where
        // the layout needs no copy they point into the mesh's own arrays, which must then stay as
        // they are while the pointers are in use.
        b.lineVertexData = out.ownVertices ? mesh.linePositions().data() : b.lineVertexCopy.data();
        b.lineIndexData = out.ownIndices ? mesh.lineIndices().data() : b.lineIndexCopy.data();
        b.lineVertexUsed = out.vertexUsed;
        b.lineFloatsUsed = out.floatsUsed;
        b.lineIndexUsed = out.indexUsed;
        b.lineConFirst = out.conFirst;
        b.lineBufferState = mbsClient;
        recordRanges(mesh, false, b.lineIndexData);
    }
    if (!upload)
        return true;
    // Without vertices or indices no buffer is made, and the state still becomes ready.
    if (b.lineBufferState == mbsClient && b.lineVertexUsed > 0 && b.lineIndexUsed > 0) {
        bool vertexPinned = false;
        const bool ok =
            wrapInto(b.linePositionBuffer, false, b.lineVertexData, size_t(b.lineFloatsUsed), &vertexPinned) &&
            uploadIndices(b.lineIndexBuffer, b.lineIndexData, size_t(b.lineIndexUsed), b.lineVertexUsed,
                          b.lineIndexShort);
        if (ok) {
            // A vertex copy the buffer reads in place stays with it.
            if (!vertexPinned)
                std::vector<float>().swap(b.lineVertexCopy);
            // The index copy can go even when the vertices are pinned, because the indices were
            // uploaded and not wrapped.
            std::vector<int32_t>().swap(b.lineIndexCopy);
            b.lineVertexData = nullptr;
            b.lineIndexData = nullptr;
        } else {
            // Both names go, even if only the indices were refused, so vertices and indices come
            // from the same side; the client pointers are still set and the draws use them.
            deleteName(b.linePositionBuffer);
            deleteName(b.lineIndexBuffer);
        }
    }
    b.lineBufferState = mbsReady;
    return true;
}

// Also handles a partly built set, since deleteName skips names of 0. Emptying polyBufferRange
// sends drawPolygonGroups back to one call per group with the mesh's own indices.
void releaseBuffers(TRenderMesh& mesh) {
    TRenderMeshBuffers& b = mesh.glData();
    deleteName(b.positionBuffer);
    deleteName(b.normalBuffer);
    deleteName(b.polyIndexBuffer);
    b.polyIndexShort = false;
    std::vector<int32_t>().swap(b.polyBufferRange);
    deleteName(b.texCoordBuffer);
    b.polyBufferState = mbsNone;
}

void releaseVbo(TRenderMesh& mesh) {
    TRenderMeshBuffers& b = mesh.glData();
    // The buffers first: they may read the copies.
    deleteName(b.linePositionBuffer);
    deleteName(b.lineIndexBuffer);
    releaseLineCopies(b);
    b.lineVertexData = nullptr;
    b.lineIndexData = nullptr;
    b.lineVertexUsed = b.lineFloatsUsed = b.lineIndexUsed = b.lineConFirst = 0;
    b.lineIndexShort = false;
    b.lineBufferState = mbsNone;
    // No layout has been made, so no method is on record.
    b.lineMethod = -1;
}

// Takes the names collected by takeOrphanedBuffers and deletes them in one call, which has to be
// made with a context current that owns them or shares its objects.
void deleteOrphanedBuffers() {
    const std::vector<uint32_t> names = takeOrphanedBuffers();
    if (!names.empty())
        glDeleteBuffers(GLsizei(names.size()), names.data());
}

const int32_t* bindPolygonArrays(const TRenderMesh& mesh, bool texCoords) {
    const TRenderMeshBuffers& b = mesh.glData();
    glVertexPointer(3, GL_FLOAT, 0, arraySource(b.positionBuffer, mesh.positions().data()));
    glNormalPointer(GL_FLOAT, 0, arraySource(b.normalBuffer, mesh.normals().data()));
    if (texCoords && mesh.texCoordCount() > 0)
        glTexCoordPointer(2, GL_FLOAT, 0, arraySource(b.texCoordBuffer, mesh.texCoords().data()));
    // Binding 0 is needed too: with an element buffer still bound, the client index pointer would
    // be read as an offset into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.polyIndexBuffer);
    return b.polyIndexBuffer != 0 ? nullptr : mesh.polyIndices().data();
}

const int32_t* bindLineArrays(const TRenderMesh& mesh) {
    const TRenderMeshBuffers& b = mesh.glData();
    if (b.lineBufferState != mbsClient && b.lineBufferState != mbsReady)
        return nullptr;
    // Nothing to draw from, as with a mesh without line vertices; the current bindings are left
    // alone.
    if (b.linePositionBuffer == 0 && !b.lineVertexData)
        return nullptr;
    glVertexPointer(3, GL_FLOAT, 0, arraySource(b.linePositionBuffer, b.lineVertexData));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.lineIndexBuffer);
    return b.lineIndexBuffer != 0 ? nullptr : b.lineIndexData;
}

// Expects bindLineArrays to have run for the same mesh: this sets pointers but binds no buffer, so
// the offsets count from whatever array buffer is bound. It does not enable the attribute arrays
// either.
void bindConLineAttributes(const TRenderMesh& mesh, const std::array<int, conLineAttributes>& locations) {
    const TRenderMeshBuffers& b = mesh.glData();
    const float* base = nullptr;
    if (b.linePositionBuffer == 0) {
        if (!b.lineVertexData)
            return;
        base = b.lineVertexData;
    }
    const GLsizei stride = GLsizei(conPointFloats * sizeof(float));
    auto at = [&](int floats) -> const GLvoid* {
        if (!base)
            return bufferOffsetPointer(size_t(floats) * sizeof(float));
        return base + floats;
    };
    glVertexPointer(3, GL_FLOAT, stride, at(b.lineConFirst));
    // The attributes read the same records shifted by one each: for vertex i, attribute 0 reads
    // record i - 1, attribute 1 record i with four floats, attribute 2 record i + 1. A negative
    // location marks an attribute to leave out.
    for (int a = 0; a < conLineAttributes; ++a)
        if (locations[size_t(a)] >= 0)
            glVertexAttribPointer(GLuint(locations[size_t(a)]), a == 1 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                  at(b.lineConFirst + (a - 1) * conPointFloats));
}

namespace {

// Draws count indices from first, limited to the vertex range [lo, hi] when it is known (lo <= hi).
void drawIndices(GLenum mode, int32_t lo, int32_t hi, int32_t count, const int32_t* indexBase, int32_t first,
                 bool shortIndices) {
    // Client index arrays hold 32-bit values, so the flag counts only for indices in a buffer.
    shortIndices = shortIndices && !indexBase;
    const GLenum type = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const GLvoid* indices = indexAt(indexBase, first, shortIndices);
    if (lo <= hi) {
        glDrawRangeElements(mode, GLuint(lo), GLuint(hi), count, type, indices);
        return;
    }
    glDrawElements(mode, count, type, indices);
}

// Draws with the group's vertex range when it is known.
void drawRange(const TRenderMesh& mesh, size_t group, GLenum mode, int32_t count, const int32_t* indexBase,
               int32_t first, bool shortIndices) {
    const std::vector<int32_t>& ranges = mesh.glData().groupVertexRange;
    const bool known = group * 2 + 1 < ranges.size();
    // The pair 0, -1 has lo above hi, which makes drawIndices draw without a range.
    drawIndices(mode, known ? ranges[group * 2] : 0, known ? ranges[group * 2 + 1] : -1, count, indexBase, first,
                shortIndices);
}

}  // namespace

void drawPolygonGroup(const TRenderMesh& mesh, int group, const int32_t* indexBase) {
    drawPolygonGroups(mesh, group, group + 1, indexBase);
}

// Draws the polygon groups from up to, but not including, to and answers the number of draw calls.
// The caller has to give groups that share one state, since the triangle path joins them in a
// single call. There from must be a polygon group: a line group's entry would start the draw at
// index 0.
int drawPolygonGroups(const TRenderMesh& mesh, int from, int to, const int32_t* indexBase) {
    const TRenderMeshBuffers& b = mesh.glData();
    // Only the buffer holds quads as triangles; a client index base still needs GL_QUADS for its
    // quad groups.
    const bool asTriangles = !indexBase && b.polyBufferRange.size() >= size_t(to) * 2;
    if (!asTriangles) {
        int calls = 0;
        for (int i = from; i < to; ++i) {
            const TRenderMeshGroup& g = *mesh.groups()[size_t(i)];
            if (g.count <= 0)
                continue;
            drawRange(mesh, size_t(i), g.kind == rgQuads ? GL_QUADS : GL_TRIANGLES, g.count, indexBase, g.first, false);
            ++calls;
        }
        return calls;
    }
    // Adjacent groups lie one after the other in the buffer: one call, the union of their vertex ranges.
    const std::vector<int32_t>& ranges = b.groupVertexRange;
    const bool rangesKnown = ranges.size() >= size_t(to) * 2;
    int32_t lo = 0, hi = -1, count = 0;
    for (int i = from; i < to; ++i) {
        const size_t at = size_t(i) * 2;
        if (b.polyBufferRange[at + 1] <= 0)
            continue;
        if (rangesKnown && ranges[at] <= ranges[at + 1]) {
            // While count is 0 the group is the first with anything to draw and sets both bounds;
            // later ones only widen them. Ranges 40 to 80 and 10 to 50 give 10 to 80.
            lo = count == 0 || ranges[at] < lo ? ranges[at] : lo;
            hi = count == 0 || ranges[at + 1] > hi ? ranges[at + 1] : hi;
        }
        count += b.polyBufferRange[at + 1];
    }
    if (count <= 0)
        return 0;
    drawIndices(GL_TRIANGLES, rangesKnown ? lo : 0, rangesKnown ? hi : -1, count, nullptr,
                b.polyBufferRange[size_t(from) * 2], b.polyIndexShort);
    return 1;
}

void drawLineGroup(const TRenderMesh& mesh, int group, const int32_t* indexBase, unsigned primitiveMode) {
    const TRenderMeshGroup& g = *mesh.groups()[size_t(group)];
    if (g.bufferCount <= 0)
        return;
    drawRange(mesh, size_t(group), primitiveMode, g.bufferCount, indexBase, g.bufferFirst,
              mesh.glData().lineIndexShort);
}

// Answers false when the group has no texture or it cannot be bound. currentTexture is the
// caller's record of the bound name and has to match the real binding, because a match skips the
// bind.
bool bindGroupTexture(const TRenderMeshGroup& group, uint32_t& currentTexture, const TLDrawColor* color) {
    TLDTexture* entry = group.projection ? group.projection->texture() : nullptr;
    TTexture* texture = entry ? textureOfEntry(*entry) : nullptr;
    if (!texture)
        return false;
    if (texture->glName() == 0 || texture->glName() != currentTexture) {
        if (!bindTexture(*texture, true))
            return false;
        currentTexture = texture->glName();
    }
    // The border colour belongs to the texture object, so it is set even when the bind was
    // skipped: two groups may share a texture but differ in colour.
    if (!texture->imageHasAlpha() && color) {
        const TVec4& c = color->color();
        const float border[4] = {c.x, c.y, c.z, c.w};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    return true;
}
