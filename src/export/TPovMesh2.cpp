// The mesh2 object of a prepared render mesh.
#include "export/TPovRayExporter.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileRenderPrep.h"

namespace {

// The item already stands at the end of line: closes it as appendArrayItem does.
bool closeItem(std::string& line, int index, int count, int perLine) {
    // The last item gets no comma and completes the line however short it is. With 12 items at 10
    // per line, index 9 returns true with a trailing comma and index 11 returns true without one.
    if (index == count - 1)
        return true;
    line += ',';
    return (index + 1) % perLine == 0;
}

void startItem(std::string& line, int index, int perLine) {
    // The line is emptied when the next one starts, not when it is written, so a caller can reuse
    // one string for several lists: index 0 drops whatever the previous list left behind.
    if (index % perLine == 0)
        line.clear();
}

// The number text of a float (six decimals, trailing zeros trimmed, "C" form). Values whose
// millionths lie near a tie take the exact path of the string class.
void appendNumber(std::string& out, float value) {
    const double v = double(value);
    const double scaled = v * 1000000.0;
    const double frac = scaled - std::floor(scaled);
    // The negated comparison also sends NaN to the string class. Below 9.0e15 a double still holds
    // whole numbers exactly and llround can not overflow. Close to a tie, the rounding of the
    // multiplication above could tip the last decimal the wrong way.
    if (!(std::fabs(scaled) < 9.0e15) || std::fabs(frac - 0.5) < 1e-3) {
        TString::formatDouble(out, v, 6, true);
        return;
    }
    long long n = std::llround(scaled);
    // Tested after rounding, so a tiny negative such as -0.0000001 becomes "0" and never "-0".
    if (n == 0) {
        out += '0';
        return;
    }
    if (n < 0) {
        out += '-';
        n = -n;
    }
    const long long whole = n / 1000000;
    int part = int(n % 1000000);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, whole);
    out.append(buf, r.ptr);
    if (part == 0)
        return;
    int digits = 6;
    // Ends because part is not zero here. 1.25 gives n = 1250000, whole 1 and part 250000, which
    // shrinks to 25 with two digits left.
    while (part % 10 == 0) {
        part /= 10;
        --digits;
    }
    out += '.';
    char frac6[6];
    // Filled from the right over the full digit count, so zeros after the point survive: 0.05
    // leaves part 5 with two digits and gives "05".
    for (int i = digits - 1; i >= 0; --i) {
        frac6[i] = char('0' + part % 10);
        part /= 10;
    }
    out.append(frac6, size_t(digits));
}

void appendNumbers(std::string& out, const float* v, int n) {
    out += '<';
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out += ',';
        appendNumber(out, v[i]);
    }
    out += '>';
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The LDraw codes for the main and the edge colour, which take their value from the place where a
// part is used. Faces with them can therefore not be given a fixed colour here.
bool inherited(uint32_t code) { return code == 16 || code == 24; }

// One entry of a mesh's texture list.
struct TTexEntry {
    const TLDrawColor* colour;
    uint32_t code;
    int png;  // position in the export's texture images; -1 for none
    bool operator==(const TTexEntry& o) const {
        // The code counts only when there is no colour object. Two groups with the same object and
        // image share an entry, and the code of the first one met is the one written.
        return colour == o.colour && png == o.png && (colour || code == o.code);
    }
};

const TLDTexture* groupTexture(const TRenderMeshGroup& g) {
    return g.projection ? g.projection->texture() : nullptr;
}

// The number of triangles a group adds to the mesh. A quad counts as two, so 8 quad indices give 4
// faces; an incomplete last polygon is dropped by the integer division, and other kinds give 0.
int faceCount(const TRenderMeshGroup& g) {
    if (g.kind == rgTriangles)
        return g.count / 3;
    if (g.kind == rgQuads)
        return (g.count / 4) * 2;
    return 0;
}

// The vertex indices of face j of a polygon group.
void faceOf(const TRenderMesh& mesh, const TRenderMeshGroup& g, int j, int& a, int& b, int& c) {
    // Indices of the group start at first in the mesh's shared index list. There is no range
    // check, so j must be below faceCount of the same group.
    const int32_t* idx = mesh.polyIndices().data() + g.first;
    if (g.kind == rgTriangles) {
        a = idx[3 * j];
        b = idx[3 * j + 1];
        c = idx[3 * j + 2];
        return;
    }
    // Faces 2k and 2k + 1 are the halves of quad k, cut along the corners 0 and 2. Face 5 is the
    // second half of quad 2, and both halves keep the quad's winding.
    const int32_t* q = idx + 4 * (j / 2);
    if (j % 2 == 0) {
        a = q[0];
        b = q[1];
        c = q[2];
    } else {
        a = q[2];
        b = q[3];
        c = q[0];
    }
}

}  // namespace

bool TPovRayExporter::appendVectorItem(std::string& line, float x, float y, float z, int index, int count) {
    // The items per line must be the same here and in the closing call, otherwise lines would be
    // cleared before they were reported complete.
    startItem(line, index, 10);
    const float v[3] = {x, y, z};
    appendNumbers(line, v, 3);
    return closeItem(line, index, count, 10);
}

bool TPovRayExporter::appendUvItem(std::string& line, float u, float v, int index, int count) {
    startItem(line, index, 15);
    // POV-Ray counts v from the bottom edge of an image, so the coordinate is turned over: 0.25 is
    // written as 0.75.
    const float uv[2] = {u, 1.0f - v};
    appendNumbers(line, uv, 2);
    return closeItem(line, index, count, 15);
}

bool TPovRayExporter::appendFaceItem(std::string& line, int a, int b, int c, int t, int index, int count) {
    startItem(line, index, 10);
    line += '<';
    appendInt(line, a);
    line += ", ";
    appendInt(line, b);
    line += ", ";
    appendInt(line, c);
    line += '>';
    // A negative t writes the indices alone. In face_indices such a face takes the texture of the
    // whole object; uv_indices uses the same form because its entries have no texture number.
    if (t >= 0) {
        line += ',';
        appendInt(line, t);
    }
    return closeItem(line, index, count, 10);
}

void TPovRayExporter::writeMesh2(const TRenderMesh& mesh, const TString& leading, bool withBounds) {
    const auto& groups = mesh.groups();
    // One projected polygon group makes the whole mesh textured, which changes how the texture
    // entries of all its groups are chosen and written.
    bool anyPolygonGroup = false, textured = false;
    for (const auto& g : groups)
        if (g->isPolygon()) {
            anyPolygonGroup = true;
            textured = textured || g->projection;
        }
    // The empty union completes the statement that leading began, so the script still parses.
    // Bounds and seam call are left out as well, even when withBounds is set.
    if (!anyPolygonGroup) {
        writeLine(leading + TString("union {"), 1);
        writeComment(TString("subfile has no polygons, nothing to export"), false);
        writeCharLine(u'}', -1);
        return;
    }

    // The texture list and the entry of each group (-1: the faces carry none).
    std::vector<TTexEntry> entries;
    std::vector<int> groupEntry(groups.size(), -1);
    bool uvIndicesNeeded = false;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const TRenderMeshGroup& g = *groups[gi];
        if (!g.isPolygon())
            continue;
        TTexEntry e{g.color.color, uint32_t(g.color.code), -1};
        // Without textures, code 16 is replaced by the current main colour if there is one. Groups
        // that still have an inherited code, or no colour object, keep -1 and leave the choice to
        // the object using the mesh.
        if (!textured) {
            if (g.color.code == 16)
                if (const TLDrawColor* main = mainColor())
                    e = {main, main->code(), -1};
            if (inherited(e.code) || !e.colour)
                continue;
        } else {
            // In a textured mesh an inherited code is kept, because the texture macro can be given
            // it as a script variable. An image missing from textureImages_ counts as no image.
            const TLDTexture* tex = groupTexture(g);
            e.png = tex ? textureImages_.indexOfObject(tex) : -1;
            if (e.png < 0 && faceCount(g) > 0)
                uvIndicesNeeded = true;
            if (e.png < 0 && inherited(e.code))
                continue;
            if (!e.colour && !inherited(e.code))
                continue;
        }
        size_t k = 0;
        // Entries are listed in the order they are first met, and the position found here is the
        // number the faces write, so the list must not be reordered afterwards.
        while (k < entries.size() && !(entries[k] == e))
            ++k;
        if (k == entries.size())
            entries.push_back(e);
        groupEntry[gi] = int(k);
    }

    writeLine(leading + TString("mesh2 {"), 1);
    if (withBounds) {
        const TBoundBox& box = mesh.bounds();
        const float lo[3] = {box.extMin().x, box.extMin().y, box.extMin().z};
        const float hi[3] = {box.extMax().x, box.extMax().y, box.extMax().z};
        writeLocal(TString("sfMin"), vectorText(lo, 3, false), TString());
        writeLocal(TString("sfMax"), vectorText(hi, 3, false), TString());
    }

    const int n = mesh.vertexCount();
    std::string line;
    for (int pass = 0; pass < 2; ++pass) {
        writeLine(TString(pass == 0 ? "vertex_vectors {" : "normal_vectors {"), 1);
        // POV-Ray expects the item count ahead of the list, followed by a comma.
        writeLine(std::to_string(n) + ",", 0);
        const std::vector<float>& v = pass == 0 ? mesh.positions() : mesh.normals();
        for (int i = 0; i < n; ++i)
            if (appendVectorItem(line, v[size_t(3 * i)], v[size_t(3 * i + 1)], v[size_t(3 * i + 2)], i, n))
                writeLine(line, 0);
        writeCharLine(u'}', -1);
    }

    const int uvCount = mesh.texCoordCount();
    if (uvCount > 0) {
        // A copy, since the mesh is const and its coordinates must stay as they are for its other
        // users.
        std::vector<float> uv(mesh.texCoords().begin(), mesh.texCoords().begin() + 2 * size_t(uvCount));
        // Coordinates of padded textures reach only into the used part: back to the image's.
        std::vector<unsigned char> done(size_t(uvCount), 0);
        static const TLibraryTextureInfo library;
        for (const auto& gp : groups) {
            const TRenderMeshGroup& g = *gp;
            const TLDTexture* tex = g.isPolygon() ? groupTexture(g) : nullptr;
            if (!tex)
                continue;
            const TVec2 f = library.usedFraction(tex);
            // Fractions of 1 or more in both directions leave nothing to undo, and zero or
            // negative ones can not be divided by. With a used part of 0.75, a stored u of 0.75
            // becomes 1, the edge of the real image.
            if (!(f.u < 1 || f.v < 1) || f.u <= 0 || f.v <= 0)
                continue;
            for (int32_t i = g.first; i < g.first + g.count; ++i) {
                const int32_t vtx = mesh.polyIndices()[size_t(i)];
                // Faces share vertices, so each coordinate pair may be divided only once: 0.375 /
                // 0.75 gives 0.5, but a second pass would make it 0.667. Indices beyond the
                // texture coordinates are passed over.
                if (vtx < 0 || vtx >= uvCount || done[size_t(vtx)])
                    continue;
                done[size_t(vtx)] = 1;
                uv[size_t(2 * vtx)] /= f.u;
                uv[size_t(2 * vtx + 1)] /= f.v;
            }
        }
        writeLine(TString("uv_vectors {"), 1);
        writeLine(std::to_string(uvCount), 0);
        for (int i = 0; i < uvCount; ++i)
            if (appendUvItem(line, uv[size_t(2 * i)], uv[size_t(2 * i + 1)], i, uvCount))
                writeLine(line, 0);
        writeCharLine(u'}', -1);
    }

    if (!entries.empty()) {
        writeLine(TString("texture_list {"), 1);
        writeLine(std::to_string(entries.size()), 0);
        for (size_t k = 0; k < entries.size(); ++k) {
            const TTexEntry& e = entries[k];
            std::string text = "texture {";
            // An untextured entry names a declared texture. A textured one calls the macro with
            // colour and image number, so code 4 with image 0 ends in "(4, 0, false)", while an
            // inherited code passes the script's ldCode.
            if (!textured) {
                text += getTexName(e.code).toUtf8();
            } else {
                text += getTexMacroName(1).toUtf8() + "(";
                text += inherited(e.code) ? std::string("ldCode") : std::to_string(e.code);
                text += ", " + std::to_string(e.png) + ", false)";
            }
            text += "}";
            if (k + 1 < entries.size())
                text += ",";
            writeLine(text, 0);
        }
        writeCharLine(u'}', -1);
    }

    // Summed up front because the count precedes the list and the last face must be known to leave
    // out its comma.
    int faces = 0;
    for (const auto& g : groups)
        faces += faceCount(*g);
    writeLine(TString("face_indices {"), 1);
    writeLine(std::to_string(faces) + ",", 0);
    // Runs on across the groups, since line breaks and the final comma depend on the position in
    // the whole list.
    int f = 0;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const TRenderMeshGroup& g = *groups[gi];
        const int fc = faceCount(g);
        for (int j = 0; j < fc; ++j, ++f) {
            int a, b, c;
            faceOf(mesh, g, j, a, b, c);
            if (appendFaceItem(line, a, b, c, groupEntry[gi], f, faces))
                writeLine(line, 0);
        }
    }
    writeCharLine(u'}', -1);

    // Without this block POV-Ray uses the face indices for the uv vectors too, which is enough
    // when every face has an image.
    if (textured && uvIndicesNeeded) {
        writeLine(TString("uv_indices {"), 1);
        writeLine(std::to_string(faces) + ",", 0);
        f = 0;
        for (const auto& gp : groups) {
            const TRenderMeshGroup& g = *gp;
            const int fc = faceCount(g);
            for (int j = 0; j < fc; ++j, ++f) {
                // Faces without a projection still need an entry, as the list is matched to
                // face_indices by position. They point at uv vector 0.
                int a = 0, b = 0, c = 0;
                if (g.projection)
                    faceOf(mesh, g, j, a, b, c);
                if (appendFaceItem(line, a, b, c, -1, f, faces))
                    writeLine(line, 0);
            }
        }
        writeCharLine(u'}', -1);
    }

    // Uses the two locals written at the top of the mesh, so both places must depend on the same
    // flag.
    if (withBounds)
        writeLine(TString("#if (doSeams) sfSeam(sfMin, sfMax) #end"), 0);
    writeCharLine(u'}', -1);
}
