// The JSON mesh dump of a model with flexible parts: each goes in as the view draws it, its
// prepared mesh placed and coloured by its reference, whatever its generated block holds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>

#include "ExportRunFixture.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/TRenderMesh.h"

using povtest::ExportRun;

namespace {

// The index entries the dump writes for a prepared mesh: a triangle's 3, a quad's 6.
int64_t dumpEntries(const TRenderMesh& mesh) {
    int64_t n = 0;
    for (const auto& g : mesh.groups())
        if (g->isPolygon())
            n += g->kind == rgTriangles ? g->count : g->count / 4 * 6;
    return n;
}

// The dump's "cnt" summed by "color".
std::map<int, int64_t> dumpEntriesByColour(const std::string& dump) {
    std::map<int, int64_t> out;
    static const std::regex entry("\"color\": (\\d+), \r\n\"kind\": \"\\w+\", \r\n\"ofs\": \\d+, \r\n\"cnt\": (\\d+)");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), entry); it != std::sregex_iterator(); ++it)
        out[std::stoi((*it)[1])] += std::stoll((*it)[2]);
    return out;
}

int64_t dumpTotal(const std::map<int, int64_t>& byColour) {
    int64_t n = 0;
    for (const auto& [colour, count] : byColour)
        n += count;
    return n;
}

const povtest::ExtraParts kDumpFlexParts = {
    {"bent.ldr", pathtest::straightHose(60,
                                        "0 !ZARVO PATH_SKIN [donPart=seg.dat] [donPlace=deform] [segSize=10] "
                                        "[segsMaxMerge=1]\n",
                                        "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n")},
};

}  // namespace

// Before the first save (no generated block) and after one (the block written, the part
// prepared again): the same dump, every flexible part in its reference's colour.
TEST(MeshDump, FlexiblePartsGoInAsTheirPreparedMeshes) {
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "after a save" : "before the first save");
        ExportRun run(povtest::modelText("1 14 0 0 -120 1 0 0 0 1 0 0 0 1 bent.ldr\n"), kDumpFlexParts);
        TLDSubFile* root = run.file->mainSubFile();
        std::map<std::string, TLDSubFile*> parts;
        for (int i = 0; i < root->lineCount(); ++i)
            if (TLDSubFile* s = root->lineAt(i)->getRefSubFile())
                parts[s->subFileName().toUtf8()] = s;
        TLDSubFile* brick = parts["3001.dat"];
        ASSERT_TRUE(brick && parts["hose.ldr"] && parts["spring.ldr"] && parts["bent.ldr"]);
        if (saved) {
            for (const char* name : {"hose.ldr", "spring.ldr", "bent.ldr"}) {
                TGeneratorBase* g = parts[name]->generator();
                g->setContentDirty();
                g->regenerate(nullptr);
                ASSERT_GT(g->getContentStart(), 0) << name;
                ExportRun::prep(parts[name]);
            }
        }
        TRenderPrepLink link;
        TString reason;
        ASSERT_TRUE(link.writeMeshJson(root, TLDrawSettings(), TString(zplat::fromNativePath(run.dir.file("m.jld")), true), reason));
        EXPECT_TRUE(reason.isEmpty()) << reason.toUtf8();
        const std::map<int, int64_t> byColour = dumpEntriesByColour(zarvo_test::readBytes(run.dir.file("m.jld")));

        // four bricks (two in the wheels) and the three flexible parts, nothing else
        const TRenderMesh* hose = renderMeshOf(parts["hose.ldr"]);
        const TRenderMesh* spring = renderMeshOf(parts["spring.ldr"]);
        const TRenderMesh* bent = renderMeshOf(parts["bent.ldr"]);
        ASSERT_TRUE(renderMeshOf(brick) && hose && spring && bent);
        ASSERT_GT(dumpEntries(*hose), 0);
        ASSERT_GT(dumpEntries(*bent), 0);
        EXPECT_EQ(dumpTotal(byColour),
                  4 * dumpEntries(*renderMeshOf(brick)) + dumpEntries(*hose) + dumpEntries(*spring) + dumpEntries(*bent));
        EXPECT_EQ(byColour.count(2), 1u) << "the hose in its reference's colour";
        EXPECT_EQ(byColour.count(14), 1u) << "the bent hose in its reference's colour";
    }
}

// A generated part without a prepared mesh is left out, and the result says so.
TEST(MeshDump, AGeneratedPartWithoutAMeshIsNamed) {
    ExportRun run;
    TLDSubFile* root = run.file->mainSubFile();
    TLDSubFile* hose = nullptr;
    for (int i = 0; i < root->lineCount() && !hose; ++i)
        if (TLDSubFile* s = root->lineAt(i)->getRefSubFile(); s && s->generator() && s->subFileName() == TString("hose.ldr"))
            hose = s;
    ASSERT_NE(hose, nullptr);
    hose->setRenderData(nullptr);
    TRenderPrepLink link;
    TString reason;
    EXPECT_TRUE(link.writeMeshJson(root, TLDrawSettings(), TString(zplat::fromNativePath(run.dir.file("m.jld")), true), reason));
    EXPECT_NE(reason.toUtf8().find("written without 1 generated part(s) whose mesh is not prepared: \""),
              std::string::npos)
        << reason.toUtf8();
    EXPECT_NE(reason.toUtf8().find("hose.ldr\"."), std::string::npos) << reason.toUtf8();

    // The same for the part dumped on its own.
    reason.clear();
    EXPECT_TRUE(link.writeMeshJson(hose, TLDrawSettings(), TString(zplat::fromNativePath(run.dir.file("h.jld")), true), reason));
    EXPECT_NE(reason.toUtf8().find("written without 1 generated part(s) whose mesh is not prepared: \""),
              std::string::npos)
        << reason.toUtf8();
}
