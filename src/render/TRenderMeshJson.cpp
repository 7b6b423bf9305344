/*
 * Writes the mesh as JSON text with three arrays: six numbers per vertex (position, then normal),
 * the indices, and one object per triangle or quad group naming its run in the index array. Quads
 * are split into triangles on the way, so the runs are counted as the indices are written and not
 * copied from the groups. The text gathers in a buffer that goes to the file writer block by
 * block. A failed write is remembered and stops the loops, and the commit comes last, only when
 * the blocks before it were written.
 */
#include "render/TRenderMesh.h"

#include <new>
#include <string>

#include "foundation/platform/FileSys.h"

namespace {

// Indexed by a group's kind, so the order must match the kind's values.
const char* const kKindNames[4] = {"triangle", "quad", "line", "conLine"};

// The dump's text goes to the temporary file in blocks, never whole in memory.
class TJsonOut {
public:
    // A block is checked only after text was added, so the extra 512 bytes let it run a little
    // past kBlock without a reallocation.
    explicit TJsonOut(zplat::AtomicFileWriter& writer) : writer_(writer) { buf_.reserve(kBlock + 512); }
    std::string& text() { return buf_; }
    // Ends a line ("\r\n") and writes the block once it is full.
    void endLine() {
        buf_ += "\r\n";
        spill();
    }
    void line(const char* text) {
        buf_ += text;
        endLine();
    }
    void spill() {
        if (buf_.size() >= kBlock)
            flush();
    }
    bool flush() {
        // After the first failure nothing more is written, but the buffer is still emptied, so it
        // can't keep growing.
        ok_ = ok_ && writer_.write(buf_.data(), buf_.size());
        buf_.clear();
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static constexpr size_t kBlock = 256 * 1024;
    zplat::AtomicFileWriter& writer_;
    std::string buf_;
    bool ok_ = true;
};

// Three decimals, trailing zeros and point dropped, "-0" as "0"; not finite as 0.
void appendNumber(std::string& out, float value) {
    // Remembers where this number starts, since the buffer already holds earlier text: -0.0004
    // comes out as "-0" and loses its sign.
    const size_t at = out.size();
    TString::formatDouble(out, double(value), 3, true);
    if (out.size() - at == 2 && out[at] == '-' && out[at + 1] == '0')
        out.erase(at, 1);
}

}  // namespace

bool TRenderMesh::writeJson(const TString& fileName, std::string* why) const {
    try {
        zplat::AtomicFileWriter writer(fileName.toUtf8());
        auto failed = [&] {
            if (why)
                *why = writer.error().empty() ? "the file could not be written" : writer.error();
            return false;
        };
        if (!writer.isOpen())
            return failed();
        TJsonOut out(writer);
        // The reference stays good across flushes, because the buffer is cleared and never
        // replaced.
        std::string& text = out.text();
        out.line("{");
        out.line("\"vertex\": [");
        for (int32_t v = 0; v < vertexCount_ && out.ok(); ++v) {
            for (int k = 0; k < 3; ++k) {
                if (v > 0 || k > 0)
                    text += ", ";
                appendNumber(text, positions_[size_t(v) * 3 + size_t(k)]);
            }
            for (int k = 0; k < 3; ++k) {
                text += ", ";
                appendNumber(text, normals_[size_t(v) * 3 + size_t(k)]);
            }
            out.spill();
        }
        out.endLine();
        out.line("]");

        out.line(", \"index\": [");
        bool firstIndex = true;
        auto put = [&](int32_t index) {
            if (!firstIndex)
                text += ", ";
            firstIndex = false;
            text += std::to_string(index);
        };
        struct Entry {
            const TRenderMeshGroup* group;
            int64_t offset, count;
        };
        std::vector<Entry> entries;
        // Counts indices as written, which is what the "ofs" and "cnt" values refer to.
        int64_t written = 0;
        for (const auto& g : groups_) {
            if (g->kind != rgTriangles && g->kind != rgQuads)
                continue;
            const int64_t before = written;
            const int32_t* idx = polyIndices_.data() + g->first;
            if (g->kind == rgTriangles) {
                for (int32_t i = 0; i < g->count && out.ok(); ++i) {
                    put(idx[i]);
                    out.spill();
                }
                written += g->count;
            } else {
                // The division drops an incomplete last quad, here and in the count below, so that
                // the two agree.
                for (int32_t q = 0; q < g->count / 4 && out.ok(); ++q) {
                    const int32_t* c = idx + size_t(q) * 4;
                    // Corners 0 1 2 3 become the triangles 0 1 2 and 2 3 0. A group of 8 quad
                    // indices therefore writes 12, and the next group's offset is 12 higher.
                    for (int k : {0, 1, 2, 2, 3, 0})
                        put(c[k]);
                    out.spill();
                }
                written += int64_t(g->count / 4) * 6;
            }
            entries.push_back({g.get(), before, written - before});
        }
        out.endLine();
        out.line("]");

        out.line(", \"mesh\": [");
        bool first = true;
        for (const Entry& e : entries) {
            out.line(first ? "{" : ",{");
            first = false;
            out.line(("\"color\": " + std::to_string(e.group->color.code) + ", ").c_str());
            out.line((std::string("\"kind\": \"") + kKindNames[e.group->kind] + "\", ").c_str());
            out.line(("\"ofs\": " + std::to_string(e.offset) + ", ").c_str());
            out.line(("\"cnt\": " + std::to_string(e.count)).c_str());
            out.line("}");
        }
        out.line("]");
        out.line("}");
        // The flush writes the last partial block and also reports a failure from any earlier
        // block, so a broken dump is not committed.
        if (!out.flush() || !writer.commit())
            return failed();
        return true;
    } catch (const std::bad_alloc&) {
        if (why)
            *why = kJsonOutOfMemory;
        return false;
    }
}
