#include "render/TRenderMesh.h"

#include <string>

#include "foundation/TStringList.h"

namespace {

// Three decimals, trailing zeros and point dropped, "-0" as "0"; not finite as 0.
void appendNumber(std::string& out, float value) {
    std::string text;
    TString::formatDouble(text, double(value), 3, true);
    if (text == "-0")
        text = "0";
    out += text;
}

const char* const kKindNames[4] = {"triangle", "quad", "line", "conLine"};

}  // namespace

bool TRenderMesh::writeJson(const TString& fileName) const {
    TStringList lines;
    lines.add(TString("{"));
    lines.add(TString("\"vertex\": ["));
    std::string row;
    for (int32_t v = 0; v < vertexCount_; ++v) {
        for (int k = 0; k < 3; ++k) {
            if (!row.empty())
                row += ", ";
            appendNumber(row, positions_[size_t(v) * 3 + size_t(k)]);
        }
        for (int k = 0; k < 3; ++k) {
            row += ", ";
            appendNumber(row, normals_[size_t(v) * 3 + size_t(k)]);
        }
    }
    lines.add(TString(row.c_str(), true));
    lines.add(TString("]"));

    lines.add(TString(", \"index\": ["));
    row.clear();
    auto put = [&](int32_t index) {
        if (!row.empty())
            row += ", ";
        row += std::to_string(index);
    };
    struct Entry {
        const TRenderMeshGroup* group;
        int64_t offset, count;
    };
    std::vector<Entry> entries;
    int64_t written = 0;
    for (const auto& g : groups_) {
        if (g->kind != rgTriangles && g->kind != rgQuads)
            continue;
        const int64_t before = written;
        const int32_t* idx = polyIndices_.data() + g->first;
        if (g->kind == rgTriangles) {
            for (int32_t i = 0; i < g->count; ++i)
                put(idx[i]);
            written += g->count;
        } else {
            for (int32_t q = 0; q < g->count / 4; ++q) {
                const int32_t* c = idx + size_t(q) * 4;
                for (int k : {0, 1, 2, 2, 3, 0})
                    put(c[k]);
            }
            written += int64_t(g->count / 4) * 6;
        }
        entries.push_back({g.get(), before, written - before});
    }
    lines.add(TString(row.c_str(), true));
    lines.add(TString("]"));

    lines.add(TString(", \"mesh\": ["));
    bool first = true;
    for (const Entry& e : entries) {
        lines.add(TString(first ? "{" : ",{"));
        first = false;
        lines.add(TString(("\"color\": " + std::to_string(e.group->color.code) + ", ").c_str()));
        lines.add(TString((std::string("\"kind\": \"") + kKindNames[e.group->kind] + "\", ").c_str()));
        lines.add(TString(("\"ofs\": " + std::to_string(e.offset) + ", ").c_str()));
        lines.add(TString(("\"cnt\": " + std::to_string(e.count)).c_str()));
        lines.add(TString("}"));
    }
    lines.add(TString("]"));
    lines.add(TString("}"));
    return lines.saveToFile(fileName);
}
