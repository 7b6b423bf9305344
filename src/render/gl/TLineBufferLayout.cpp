/*
 * Checks a mesh's line arrays and arranges them for one of three ways of drawing conditional
 * lines. layoutLines resets the output, lets sourceHolds check the input and hands over to one
 * layout function, which fills the output and writes each group's buffer range. The layout
 * functions index the arrays without checks of their own, so they rely on sourceHolds having
 * passed.
 */
#include "render/gl/TLineBufferLayout.h"

#include <new>

#include "foundation/TLogManager.h"

const char* const conLineAttributeNames[conLineAttributes] = {"in_before", "in_self", "in_next1", "in_next2",
                                                             "in_next3"};

namespace {

bool sourceHolds(const TLineSource& s, const std::vector<TLineGroupLayout>& groups) {
    // Summed in 64 bits so that large counts cannot wrap. 10 lines and 5 conditional lines give 20
    // + 20 = 40 indices.
    const long long indexTotal = (long long)s.lineCount * 2 + (long long)s.conLineCount * 4;
    if (s.vertexCount < 0 || s.lineCount < 0 || s.conLineCount < 0 || (indexTotal > 0 && !s.indices) ||
        (s.vertexCount > 0 && !s.positions))
        return false;
    long long edgeIndices = 0, conLines = 0;
    for (const TLineGroupLayout& g : groups) {
        if (g.first < 0 || g.count < 0 || (long long)g.first + g.count > indexTotal ||
            (g.kind != rgLines && g.kind != rgConLines))
            return false;
        if (g.kind == rgLines && (g.indexCount < 0 || g.indexCount > g.count))
            return false;
        if (g.kind == rgConLines && (g.primitiveCount < 0 || (long long)g.primitiveCount * 4 > g.count))
            return false;
        // Groups that overlap pass one by one, yet together could overrun the copies; the totals
        // catch that. A conditional group's count is rounded down to whole lines: 11 indices make
        // 2.
        edgeIndices += g.kind == rgLines ? g.count : 0;
        conLines += g.kind == rgConLines ? g.count / 4 : 0;
        for (int i = g.first; i < g.first + g.count; ++i)
            if (s.indices[i] < 0 || s.indices[i] >= s.vertexCount)
                return false;
    }
    // The copies hold two indices per line and per conditional line.
    return edgeIndices <= (long long)s.lineCount * 2 && conLines <= s.conLineCount;
}

// Packs the groups' indices one after another in group order and leaves the positions in the
// mesh's own array. An edge group of 6 indices followed by a conditional group of 8 get the ranges
// 0 to 5 and 6 to 9.
void layoutPlain(const TLineSource& s, std::vector<TLineGroupLayout>& groups, TLineBufferLayout& out) {
    out.indexCopy.assign(size_t(s.lineCount + s.conLineCount) * 2, 0);
    out.ownIndices = false;
    out.vertexUsed = s.vertexCount;
    out.floatsUsed = s.vertexCount * 3;
    out.indexUsed = (s.lineCount + s.conLineCount) * 2;
    int offset = 0;
    for (TLineGroupLayout& g : groups) {
        g.bufferFirst = offset;
        if (g.kind == rgConLines) {
            g.bufferCount = g.count / 2;
            for (int k = 0; k + 3 < g.count; k += 4) {
                // Only the two ends are kept: the stored four 7, 3, 4, 9 become the segment 3, 4.
                out.indexCopy[size_t(offset++)] = s.indices[g.first + k + 1];
                out.indexCopy[size_t(offset++)] = s.indices[g.first + k + 2];
            }
        } else {
            g.bufferCount = g.count;
            for (int k = 0; k < g.count; ++k)
                out.indexCopy[size_t(offset++)] = s.indices[g.first + k];
        }
    }
}

void layoutGeometry(const TLineSource& s, std::vector<TLineGroupLayout>& groups, TLineBufferLayout& out) {
    out.vertexUsed = s.vertexCount;
    out.floatsUsed = s.vertexCount * 3;
    out.indexUsed = s.conLineCount * 4 + s.lineCount * 2;
    for (TLineGroupLayout& g : groups) {
        // The mesh's own index array is drawn from, so the ranges carry over unchanged.
        g.bufferFirst = g.first;
        g.bufferCount = g.count;
    }
}

// Works in two passes, edge groups first, because the conditional points can only be placed once
// the number of edge vertices is known. The index copy therefore holds the edge groups before the
// conditional ones, whatever their order in groups.
void layoutVertexShader(const TLineSource& s, std::vector<TLineGroupLayout>& groups, TLineBufferLayout& out) {
    out.vertexCopy.assign(size_t(s.lineCount) * 2 * 3, 0);
    out.indexCopy.assign(size_t(s.lineCount + s.conLineCount) * 2, 0);
    out.ownVertices = out.ownIndices = false;
    // Place of each mesh vertex in the copy, -1 until it is copied, so a shared vertex is stored
    // once. Indices 5, 8, 8, 2 store three vertices and become 0, 1, 1, 2.
    std::vector<int> copied(size_t(s.vertexCount), -1);
    int vertices = 0;
    int offset = 0;
    for (TLineGroupLayout& g : groups) {
        if (g.kind != rgLines)
            continue;
        g.bufferFirst = offset;
        g.bufferCount = g.indexCount;
        for (int k = 0; k < g.indexCount && k < g.count; ++k) {
            const int old = s.indices[g.first + k];
            if (copied[size_t(old)] < 0) {
                copied[size_t(old)] = vertices;
                for (int c = 0; c < 3; ++c)
                    out.vertexCopy[size_t(vertices) * 3 + size_t(c)] = s.positions[size_t(old) * 3 + size_t(c)];
                ++vertices;
            }
            out.indexCopy[size_t(offset++)] = copied[size_t(old)];
        }
    }
    out.vertexUsed = vertices;
    out.floatsUsed = vertices * 3;
    out.conFirst = out.floatsUsed;
    if (s.conLineCount > 0) {
        // A point before the lines and one after them: the attributes reading a point before or
        // after a drawn one stay inside the buffer.
        out.conFirst += conPointFloats;
        // With 10 edge vertices and 2 conditional lines, the edge part ends at float 30, conFirst
        // is 34 and the size is 34 + 9 * 4 = 70.
        out.vertexCopy.resize(size_t(out.conFirst) + (size_t(s.conLineCount) * 4 + 1) * conPointFloats);
    } else {
        out.vertexCopy.resize(size_t(out.floatsUsed));
    }
    // Runs on across the groups and counts from conFirst, not from the buffer's start: the second
    // line's ends are 4 and 5, its controls 6 and 7.
    int points = 0;
    for (TLineGroupLayout& g : groups) {
        if (g.kind != rgConLines)
            continue;
        g.bufferFirst = offset;
        g.bufferCount = g.primitiveCount * 2;
        for (int k = 0; k < g.primitiveCount && k * 4 + 3 < g.count; ++k) {
            const int32_t* q = s.indices + g.first + k * 4;
            const int order[4] = {q[1], q[2], q[0], q[3]};  // end 1, end 2, control 1, control 2
            out.indexCopy[size_t(offset++)] = points;
            out.indexCopy[size_t(offset++)] = points + 1;
            for (int i = 0; i < 4; ++i) {
                float* p = out.vertexCopy.data() + out.conFirst + size_t(points++) * conPointFloats;
                for (int c = 0; c < 3; ++c)
                    p[c] = s.positions[size_t(order[i]) * 3 + size_t(c)];
                // From end 1 the other end lies one point ahead and the controls two and three
                // ahead; from end 2 it lies one back and the controls one and two ahead. The mark
                // tells the two cases apart.
                p[3] = i == 1 ? 1.0f : 0.0f;
            }
        }
    }
    if (s.conLineCount > 0) {
        // Adds 4-float points to 3-float vertices, so floatsUsed is taken from the array's size
        // and not worked out from this count.
        out.vertexUsed += 4 * s.conLineCount + 2;
        out.floatsUsed = int(out.vertexCopy.size());
    }
    // The full size of the copy: slots not filled, as when a group's indexCount is below its
    // count, stay 0.
    out.indexUsed = (s.lineCount + s.conLineCount) * 2;
}

}  // namespace

bool layoutLines(int method, const TLineSource& source, std::vector<TLineGroupLayout>& groups,
                 TLineBufferLayout& out, TLogSink* log) {
    out = TLineBufferLayout();
    if (!sourceHolds(source, groups)) {
        logShouldNotHappen("layoutLines");
        return false;
    }
    try {
        switch (method) {
            case conLineAlways: layoutPlain(source, groups, out); break;
            case conLineVertexShader: layoutVertexShader(source, groups, out); break;
            case conLineGeometryShader: layoutGeometry(source, groups, out); break;
            default: logShouldNotHappen("layoutLines"); return false;
        }
    } catch (const std::bad_alloc&) {
        // An estimate in double, which cannot overflow as int would: 64 bytes of points per
        // conditional line, 24 of vertices per line and 8 of indices for either. It is the same
        // for each method.
        const double bytes = double(source.conLineCount) * 4 * conPointFloats * 4 + double(source.lineCount) * 2 * 12 +
                             (double(source.lineCount) + source.conLineCount) * 8;
        logIf(log ? log : defaultLog(), logLevelError,
              "Failed to allocate memory for the OpenGL mesh data (%.3fMiB), part will not be fully drawn.",
              bytes / (1024.0 * 1024.0));
        // Drops what was partly built; the groups may already hold new ranges, so they must not be
        // used after a failure.
        out = TLineBufferLayout();
        return false;
    }
    return true;
}
