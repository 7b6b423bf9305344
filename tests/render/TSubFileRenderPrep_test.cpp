// Render preparation of subfiles: the reference tree walked into one mesh, with colours,
// winding, TEXMAP blocks, quad corrections and hostile nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TLDSubFileBfc.h"
#include "render/TSubFileRenderPrep.h"
#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"
#include "support/TestSupport.h"

namespace {

// Documents with real colour objects and one texture file, "tex.png", that can be found.
class RenderDocs : public zarvo_test::DocFixture {
public:
    // There is one colour object per code, made on the first request and kept as long as the
    // fixture. Pointers handed out stay valid, and the same code gives the same object again.
    TLDrawColor* getColor(int code) override {
        auto& c = colors_[code];
        if (!c) {
            c = std::make_unique<TLDrawColor>();
            c->setCode(uint32_t(code));
        }
        return c.get();
    }
    // A null colour is reported as 16, the code that takes its colour from the reference above.
    int colorCode(const TLDrawColor* color) override { return color ? int(color->code()) : 16; }
    // An empty path means that the texture was not found, which sends a TEXMAP block to its
    // fallback geometry.
    TString locateTexture(const TString& name, const TString&) override {
        return name == TString("tex.png") ? TString("\\lib\\textures\\tex.png") : TString();
    }
    // The texture is a mere token: the address of a char, good for being compared and for not
    // being null, but not to be read through.
    TLDTexture* getTexture(const TString& path, bool, bool) override {
        return path.isEmpty() ? nullptr : reinterpret_cast<TLDTexture*>(&texture_);
    }

    // Reads a part (every subfile at part level) with its BFC analysis.
    TLDSubFile* part(const std::string& path, const std::string& text) {
        // The culling and winding results checked below rest on the BFC analysis, and the mesh on
        // level 2: a subfile at level 1 gets none. A test that needs a model therefore sets the
        // level again afterwards.
        TLDFile* f = load(path, text, {0, true});
        for (TLDSubFile* s : f->subFiles()) {
            checkSubFileBfc(s, nullptr, false);
            s->setLevel(2, true);
        }
        return f->mainSubFile();
    }

private:
    std::map<int, std::unique_ptr<TLDrawColor>> colors_;
    char texture_ = 0;
};

TRenderMeshSettings smooth(bool textures = true) {
    TRenderMeshSettings s;
    s.useTextures = textures;
    return s;
}

// The y of every polygon corner of the mesh's groups, per section.
std::multiset<float> cornerYs(const TRenderMesh& mesh, bool textured) {
    // A multiset keeps the count as well as the values: one triangle lying at y 0 gives three
    // zeros, so a triangle drawn twice or left out shows up.
    std::multiset<float> ys;
    const int from = textured ? mesh.texturedStart() : 0;
    const int to = textured ? mesh.texturedStart() + mesh.texturedPolyGroups() : mesh.untexturedPolyGroups();
    for (int g = from; g < to; ++g) {
        // A group is the range from first to first + count in the index array, and each index
        // names a vertex. Corners are counted through the indices, so a vertex shared by two
        // corners counts twice.
        const TRenderMeshGroup& group = *mesh.groups()[size_t(g)];
        for (int i = 0; i < group.count; ++i)
            ys.insert(mesh.position(mesh.polyIndices()[size_t(group.first + i)]).y);
    }
    return ys;
}

// Each triangle has its own y, so the corner heights tell which branch was drawn. The one at y 0
// exists just for the textured case, the one at y 1 is ordinary geometry inside the block and is
// drawn either way, and the one at y 2 is the fallback.
const char* const kTexmapBlock =
    "0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 %s\n"
    "0 !: 3 16 0 0 0 10 0 0 0 0 10\n"
    "3 16 0 1 0 10 1 0 0 1 10\n"
    "0 !TEXMAP FALLBACK\n"
    "3 16 0 2 0 10 2 0 0 2 10\n"
    "0 !TEXMAP END\n";

std::string texmapPart(const char* texture) {
    char text[512];
    std::snprintf(text, sizeof text, kTexmapBlock, texture);
    return text;
}

}  // namespace

// The subfile's 16 and 24 both take the reference's colour 4, the first as the main colour and the
// second as the edge colour, while its own colour 2 stays. With the top part's line of colour 16
// this makes four groups.
TEST(TSubFileRenderPrep, ColoursAreInheritedThroughReferences) {
    RenderDocs docs;
    docs.part("\\lib\\sub.dat", "3 16 0 0 0 1 0 0 0 1 0\n2 24 0 0 0 1 0 0\n3 2 5 0 0 6 0 0 5 1 0\n");
    TLDSubFile* top = docs.part("\\lib\\top.dat", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n2 16 0 0 0 0 0 9\n");
    ASSERT_TRUE(prepSubFileData(top, smooth()));
    const TRenderMesh* mesh = renderMeshOf(top);
    ASSERT_TRUE(mesh);
    std::map<std::pair<int, int>, int> groups;  // (kind, code) -> edge colour flag
    for (const auto& g : mesh->groups())
        groups[{g->kind, g->color.code}] = g->edgeColor;
    EXPECT_EQ(groups.size(), 4u);
    EXPECT_TRUE(groups.count({rgTriangles, 4}));  // 16 below a reference of colour 4
    EXPECT_TRUE(groups.count({rgTriangles, 2}));
    EXPECT_EQ(groups[std::make_pair(int(rgLines), 4)], 1);  // 24: the reference's colour as edge colour
    EXPECT_EQ(groups[std::make_pair(int(rgLines), 16)], 0);
    EXPECT_TRUE(mesh->groups()[0]->color.color);  // resolved through the colour table
}

// The first quad's fourth corner lies at z 15 while the others lie at 10. The second quad has its
// second and third corner in the same place. The third lies flat at z 30.
TEST(TSubFileRenderPrep, QuadCorrectionsGiveTheTrianglesTheyStandFor) {
    RenderDocs docs;
    TLDSubFile* top = docs.part("\\lib\\top.dat",
                                "4 16 0 0 10 10 0 10 10 10 10 0 10 15\n"   // not flat: two triangles
                                "4 16 0 0 20 10 0 20 10 0 20 0 10 20\n"    // a duplicate point: one triangle
                                "4 16 0 0 30 10 0 30 10 10 30 0 10 30\n");  // flat
    TGeometryCount counts;
    countGeometry(top, counts);
    // Counting already takes the quad with the duplicate point as a triangle, but still has the
    // bent one as a quad. The mesh splits that one in two, so 1 triangle and 2 quads become 3
    // triangles and 1 quad.
    EXPECT_EQ(counts.triangles, 1);
    EXPECT_EQ(counts.quads, 2);
    ASSERT_TRUE(prepSubFileData(top, smooth()));
    const TRenderMesh* mesh = renderMeshOf(top);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangleCount(), 3);
    EXPECT_EQ(mesh->quadCount(), 1);
}

// The reference mirrors x, which turns the triangle's corners into (0,0,0), (-1,0,0), (0,1,0) with
// a normal of z -1. Where both files are certified the winding is reversed and the normal is +1
// again. The loose part has no BFC statement, so culling is off and the corners stay in their
// order.
TEST(TSubFileRenderPrep, MirroredCertifiedReferencesKeepTheirFacesOutward) {
    RenderDocs docs;
    docs.part("\\lib\\sub.dat", "0 BFC CERTIFY CCW\n3 16 0 0 0 1 0 0 0 1 0\n");
    TLDSubFile* top = docs.part("\\lib\\top.dat", "0 BFC CERTIFY CCW\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 sub.dat\n");
    TLDSubFile* loose = docs.part("\\lib\\loose.dat", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 sub.dat\n");
    struct Case {
        TLDSubFile* part;
        bool culling;
        float normalZ;  // the mirrored triangle, reversed only under culling
    };
    for (const Case& c : {Case{top, true, 1.0f}, Case{loose, false, -1.0f}}) {
        ASSERT_TRUE(prepSubFileData(c.part, smooth()));
        const TRenderMesh* mesh = renderMeshOf(c.part);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->cullingAllowed(), c.culling);
        const auto& idx = mesh->polyIndices();
        ASSERT_EQ(idx.size(), 3u);
        const TVec3 a = mesh->position(idx[0]), b = mesh->position(idx[1]), d = mesh->position(idx[2]);
        EXPECT_EQ((b - a).cross(d - a).normalized().z, c.normalZ);
    }
}

// A texture that cannot be found and textures switched off must give the same mesh: the fallback
// and the ordinary line, both in the untextured section. With the texture the fallback is left
// out.
TEST(TSubFileRenderPrep, TexmapBlocksDrawTexturedOrFallbackGeometry) {
    struct Case {
        const char* name;
        const char* texture;
        bool texturesOn;
        std::multiset<float> textured, plain;
    };
    const Case cases[] = {
        {"texture found", "tex.png", true, {0, 0, 0, 1, 1, 1}, {}},
        {"texture missing", "none.png", true, {}, {1, 1, 1, 2, 2, 2}},
        {"textures off", "tex.png", false, {}, {1, 1, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderDocs docs;
        TLDSubFile* part = docs.part("\\lib\\t.dat", texmapPart(c.texture));
        ASSERT_TRUE(prepSubFileData(part, smooth(c.texturesOn)));
        const TRenderMesh* mesh = renderMeshOf(part);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(cornerYs(*mesh, true), c.textured);
        EXPECT_EQ(cornerYs(*mesh, false), c.plain);
    }
}

// NEXT covers one line, be it a triangle or a whole reference, whose content at y 5 is then
// textured. A STEP closes a START block early, so the triangle after it is plain although END
// comes later.
TEST(TSubFileRenderPrep, NextTexturesOneLineAndStepEndsAStartBlock) {
    struct Case {
        const char* name;
        const char* text;
        std::multiset<float> textured;
    };
    const Case cases[] = {
        {"NEXT first",
         "0 !TEXMAP NEXT PLANAR 0 0 0 10 0 0 0 0 10 tex.png\n3 16 0 0 0 10 0 0 0 0 10\n3 16 0 1 0 10 1 0 0 1 10\n",
         {0, 0, 0}},
        {"STEP in START",
         "0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 tex.png\n3 16 0 0 0 10 0 0 0 0 10\n0 STEP\n"
         "3 16 0 1 0 10 1 0 0 1 10\n0 !TEXMAP END\n",
         {0, 0, 0}},
        {"NEXT before a reference",
         "0 !TEXMAP NEXT PLANAR 0 0 0 10 0 0 0 0 10 tex.png\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n"
         "3 16 0 1 0 10 1 0 0 1 10\n",
         {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderDocs docs;
        docs.part("\\lib\\tri.dat", "3 16 0 5 0 10 5 0 0 5 10\n");
        TLDSubFile* part = docs.part("\\lib\\t.dat", c.text);
        ASSERT_TRUE(prepSubFileData(part, smooth()));
        const TRenderMesh* mesh = renderMeshOf(part);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(cornerYs(*mesh, true), c.textured);
        // The triangle outside the texture must still be in the mesh, as an untextured one.
        EXPECT_EQ(mesh->triangleCount(), 2);
    }
}

// Three outcomes are told apart. A model at level 1 succeeds without a mesh. A part with nothing
// to draw answers false with a warning, yet has a mesh of no vertices. Level 0 is not expected
// here and logs an error, but the call still answers true.
TEST(TSubFileRenderPrep, ModelsAndEmptyPartsGetNoMesh) {
    zarvo_test::LogCapture log;
    RenderDocs docs;
    TLDSubFile* model = docs.load("\\m\\model.ldr", "3 16 0 0 0 1 0 0 0 1 0\n")->mainSubFile();
    model->setLevel(1, false);
    EXPECT_TRUE(prepSubFileData(model, smooth()));
    EXPECT_FALSE(renderMeshOf(model));

    TLDSubFile* empty = docs.part("\\lib\\empty.dat", "0 Nothing here\n");
    EXPECT_FALSE(prepSubFileData(empty, smooth()));
    EXPECT_TRUE(log.hasWarning("Nothing to do.")) << log.dump();
    ASSERT_TRUE(renderMeshOf(empty));
    EXPECT_EQ(renderMeshOf(empty)->vertexCount(), 0);

    zarvo_test::ExpectShouldNotHappen expected;
    model->setLevel(0, false);
    EXPECT_TRUE(prepSubFileData(model, smooth()));
    EXPECT_TRUE(log.hasError("Should not happen (TLDSubFile::prepData), this should never happen and is probably "
                             "caused by e.g. out of sync enum handling."));
}

// Counting and preparing treat depth differently: countGeometry goes down all 50,000 levels and
// finds the one triangle at the bottom, while the preparation stops at its limit of 1000, logs an
// error and so has no triangle, though it still answers true.
TEST(TSubFileRenderPrep, HostileNestingEndsWithAnErrorAndCyclesDoNotLoop) {
    zarvo_test::LogCapture log(logLevelError);
    RenderDocs docs;
    // subfile i references subfile i + 1, 50,000 levels deep.
    TLDFile* deep = docs.load("\\m\\deep.mpd",
                              zarvo_test::nestedMpd(50000, 1, "", "3 16 0 0 0 1 0 0 0 1 0\n"), {0, true});
    TLDSubFile* top = deep->mainSubFile();
    top->setLevel(2, true);
    TGeometryCount counts;
    countGeometry(top, counts);
    EXPECT_EQ(counts.triangles, 1);
    EXPECT_TRUE(prepSubFileData(top, smooth()));
    EXPECT_TRUE(log.contains("References nested deeper than 1000 levels")) << log.dump();
    EXPECT_EQ(renderMeshOf(top)->triangleCount(), 0);

    TLDFile* loop = docs.load("\\m\\loop.mpd",
                              "0 FILE a.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n"
                              "0 FILE b.ldr\n3 16 0 0 0 1 0 0 0 1 0\n1 16 5 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n",
                              {0, true});
    TLDSubFile* a = loop->mainSubFile();
    ASSERT_TRUE(prepSubFileData(a, smooth()));
    EXPECT_TRUE(log.contains("Circular reference to")) << log.dump();
    // From a the walk enters b and takes its triangle; the way back to a is refused as circular,
    // so the triangle is there once.
    EXPECT_EQ(renderMeshOf(a)->triangleCount(), 1);
}

// Dropping a file's meshes hands their buffer objects to the GL side and keeps the arrays, so
// that the next draw uploads them again.
TEST(TSubFileRenderPrep, DroppedMeshesLetTheirBufferObjectsGo) {
    // Buffers left over by earlier tests are taken out first, so that the list read at the end
    // holds this mesh's buffers alone.
    takeOrphanedBuffers();
    zarvo_test::DocFixture docs;
    TLDSubFile* part = docs.load("\\lib\\parts\\p.dat", "0 p\n", {2, true})->mainSubFile();
    part->startPrep();
    auto data = std::make_unique<TSubFileRenderData>();
    data->mesh = std::make_unique<TRenderMesh>(part, true, true, TRenderMeshSettings());
    // The reference stays good after the data is moved into the part, because moving the owning
    // pointer does not move the mesh.
    TRenderMeshBuffers& gl = data->mesh->glData();
    gl.polyBufferState = mbsReady;
    // The names 7 and 9 are made up; no OpenGL call is needed, since dropping a mesh merely puts
    // its buffer names on a list.
    gl.positionBuffer = 7;
    gl.lineBufferState = mbsReady;
    gl.lineIndexBuffer = 9;
    TSubFileRenderData* kept = data.get();
    part->setRenderData(std::move(data));
    part->setPrepResult(true);

    part->file()->dropMeshes();
    // The same data object is still in place, so what was prepared is kept, while both buffer
    // states are back to none and ask for a new upload.
    EXPECT_EQ(part->renderData(), kept);
    EXPECT_EQ(gl.polyBufferState, mbsNone);
    EXPECT_EQ(gl.lineBufferState, mbsNone);
    EXPECT_FALSE(gl.holdsBufferObjects());
    std::vector<uint32_t> orphans = takeOrphanedBuffers();
    // Sorted first, so that the check does not depend on the order in which the buffers were given
    // up.
    std::sort(orphans.begin(), orphans.end());
    EXPECT_EQ(orphans, (std::vector<uint32_t>{7, 9}));
}

// The mesh dump of a ".jld" save: a model gets one mesh of its whole tree, a part its prepared
// mesh; a file that cannot be made answers false.
TEST(TSubFileRenderPrep, MeshDumpWritesAModelsTreeOrAPartsPreparedMesh) {
    RenderDocs docs;
    TLDSubFile* part = docs.part("\\lib\\sub.dat", "3 16 0 0 0 1 0 0 0 1 0\n2 24 0 0 0 1 0 0\n");
    TLDSubFile* model = docs.part("\\models\\m.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n"
                                                      "1 2 5 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n");
    model->setLevel(0, true);
    ASSERT_FALSE(renderMeshOf(model));
    ASSERT_TRUE(prepSubFileData(part, smooth()));
    zarvo_test::TempDir dir;
    TRenderPrepLink link;
    const TLDrawSettings settings;
    // Read in binary, because the texts compared below contain the dump's \r\n line ends.
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    TString reason;
    ASSERT_TRUE(link.writeMeshJson(model, settings, TString(zplat::fromNativePath(dir.file("m.jld")), true), reason));
    const std::string m = read(dir.file("m.jld"));
    // The tree becomes one vertex array: the copy of colour 4 has its three corners at offset 0
    // and the copy of colour 2 follows at offset 3. The edge lines get no entry that would shift
    // these offsets.
    EXPECT_NE(m.find("\"color\": 4, \r\n\"kind\": \"triangle\", \r\n\"ofs\": 0, \r\n\"cnt\": 3\r\n"), std::string::npos) << m;
    EXPECT_NE(m.find("\"color\": 2, \r\n\"kind\": \"triangle\", \r\n\"ofs\": 3, \r\n\"cnt\": 3\r\n"), std::string::npos) << m;
    // A vertex is written as its position followed by its normal: 5, 0, 0 with 0, 0, 1, then 6, 0,
    // 0. The reference's shift of 5 in x reaches the positions and leaves the normal alone.
    EXPECT_NE(m.find(", 5, 0, 0, 0, 0, 1, 6, 0, 0, "), std::string::npos) << m;  // the second copy moved
    EXPECT_FALSE(renderMeshOf(model));  // the model's mesh was only for the file

    ASSERT_TRUE(link.writeMeshJson(part, settings, TString(zplat::fromNativePath(dir.file("p.jld")), true), reason));
    const std::string p = read(dir.file("p.jld"));
    EXPECT_NE(p.find("\"color\": 16, \r\n\"kind\": \"triangle\", \r\n\"ofs\": 0, \r\n\"cnt\": 3\r\n"), std::string::npos) << p;
    // The part's own mesh keeps colour 16; the 4 given by the model's reference must not leak into
    // it.
    EXPECT_EQ(p.find("\"color\": 4"), std::string::npos) << p;

    EXPECT_FALSE(
        link.writeMeshJson(part, settings, TString(zplat::fromNativePath(dir.file("no/such/x.jld")), true), reason));
    // Just the beginning is compared, since the system's own words for the failure follow the
    // colon.
    EXPECT_EQ(reason.toUtf8().rfind("Could not create or write \"" + dir.file("no/such/x.jld") + "\": ", 0), 0u)
        << reason.toUtf8();
}

// The dump's vertex limit counts the polygons' corners it writes, not the edge lines it leaves
// out; beyond the limit it says why; a model of lines only is an empty, valid dump.
TEST(TSubFileRenderPrep, MeshDumpLimitCountsWhatTheDumpWrites) {
    // One copy of edges.dat has 3 triangle corners and 6 line ends, 9 in all, so two copies have
    // 18 potential vertices, of which 6 are written. A limit of 6 passes, so the limit itself is
    // still allowed, and 5 is refused.
    RenderDocs docs;
    docs.part("\\lib\\edges.dat", "3 16 0 0 0 1 0 0 0 1 0\n2 24 0 0 0 1 0 0\n2 24 0 0 0 0 1 0\n2 24 0 0 0 0 0 1\n");
    docs.part("\\lib\\lines.dat", "2 24 0 0 0 1 0 0\n");
    TLDSubFile* model = docs.part("\\models\\m.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 edges.dat\n"
                                                      "1 2 5 0 0 1 0 0 0 1 0 0 0 1 edges.dat\n");
    model->setLevel(0, true);
    TLDSubFile* bare = docs.part("\\models\\bare.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 lines.dat\n");
    bare->setLevel(0, true);
    zarvo_test::TempDir dir;
    TRenderPrepLink link;
    TLDrawSettings settings;
    settings.vpmPotVCntLimit = 6;  // two triangles: 6 written; with the edges 18 potential
    TString reason;
    EXPECT_TRUE(link.writeMeshJson(model, settings, TString(zplat::fromNativePath(dir.file("m.jld")), true), reason));
    EXPECT_TRUE(reason.isEmpty());
    settings.vpmPotVCntLimit = 5;
    EXPECT_FALSE(link.writeMeshJson(model, settings, TString(zplat::fromNativePath(dir.file("n.jld")), true), reason));
    EXPECT_EQ(reason.toUtf8(), "The mesh dump of \"/models/m.ldr\" would hold 6 vertices, more than the limit of 5 "
                               "(setting \"vpmPotVCntLimit\"); nothing was written.");
    // The limit is checked before the file is made, so a refused dump leaves no file behind.
    EXPECT_FALSE(std::ifstream(dir.file("n.jld")).good());

    TLDSubFile* empty = docs.part("\\models\\empty.ldr", "0 Nothing to draw\n");
    empty->setLevel(0, true);
    // Both rounds write the same file name, so the second dump also has to replace the first one
    // completely. A tree of lines only and a tree without geometry must give the same text with
    // three empty lists.
    for (TLDSubFile* model : {bare, empty}) {
        SCOPED_TRACE(model->subFileName().toUtf8());
        EXPECT_TRUE(link.writeMeshJson(model, settings, TString(zplat::fromNativePath(dir.file("b.jld")), true), reason));
        EXPECT_TRUE(reason.isEmpty());
        std::ifstream in(dir.file("b.jld"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  "{\r\n\"vertex\": [\r\n\r\n]\r\n, \"index\": [\r\n\r\n]\r\n, \"mesh\": [\r\n]\r\n}\r\n");
    }
}
