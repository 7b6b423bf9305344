// The manager's reactions to the display options (kinds 16 and 27): which release the GL data,
// which also drop every prepared mesh so that it is prepared again, and which do nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ManagerFixture.h"
#include "ldraw/model/TLDRenderData.h"

using namespace mantest;

namespace {

// Gives every subfile it is asked for render data of its own.
class CountingPreparer : public TLDPrepLink {
public:
    bool prepData(TLDSubFile* subFile, const TLDrawSettings&) override {
        // Real render data is attached so that the tests can see a dropped mesh as a null
        // renderData().
        subFile->setRenderData(std::make_unique<TLDRenderData>());
        ++prepared;
        return true;
    }
    // Atomic because the workers raise it while the test thread reads it.
    std::atomic<int> prepared{0};
};

class FakeGLData : public TLDGLDataLink {
public:
    // Tells the manager whether buffer objects exist that a release could free.
    bool buffersInUse() const override { return buffers; }
    int releaseGLData(TLDrawManager&) override {
        ++releases;
        return 0;
    }
    void redrawAll() override { ++redraws; }
    bool buffers = true;
    int releases = 0;
    int redraws = 0;
};

// A model with two parts of one triangle each, loaded through a real manager with the counting
// fakes linked in. The parts have geometry, so they need preparation before they are ready.
struct PreparedModel {
    explicit PreparedModel(bool withGLData = true) : lib({"lib/parts/"}) {
        lib.tree.add("lib/parts/a.dat", "0 a\r\n3 16 0 0 0 1 0 0 0 1 0\r\n");
        lib.tree.add("lib/parts/b.dat", "0 b\r\n3 16 0 0 0 2 0 0 0 2 0\r\n");
        lib.tree.add("model.ldr",
                     "0 model\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\r\n");
        lib.start({{TLDSearchPathEntry::sptOfficial, "lib/"}}, 2, [this, withGLData](TLDManagerLinks& links) {
            links.preparer = &preparer;
            // Without the GL data the link is null, and the manager has to do without it.
            links.glData = withGLData ? &gl : nullptr;
        });
        top = lib.open("model.ldr");
        // Lines that reference nothing, such as the title, give null and are skipped, which leaves
        // the two parts.
        for (int i = 0; i < top->lineCount(); ++i)
            if (TLDSubFile* part = top->lineAt(i)->getRefSubFile())
                parts.push_back(part);
    }
    // Has every part that needs it prepared; answers how many were.
    int prepareAll() {
        // The counter is never reset, so the answer is the difference between before and after.
        const int before = preparer.prepared;
        for (TLDSubFile* p : parts)
            if (p->loadState() == lsNeedsPrep)
                lib.manager->requestPrep(p);
        // Waiting lets the workers finish, and processResults takes in what they made. Taking in
        // results can start further work, so the loop ends only when a round finds nothing new.
        do {
            lib.manager->waitIdle();
        } while (lib.manager->processResults());
        return preparer.prepared - before;
    }

    // The workers call the preparer until the manager stops them: it goes after the library.
    CountingPreparer preparer;
    FakeGLData gl;
    ManagedLibrary lib;
    TLDSubFile* top = nullptr;
    std::vector<TLDSubFile*> parts;
};

}  // namespace

TEST(TLDrawManagerGLData, OptionsReleaseGLDataAndOnlyTheMeshOptionsDropThePreparedMeshes) {
    const struct {
        const char* name;
        int option;
        bool releases;
        bool dropsMeshes;
    } cases[] = {
        {"vertexProcessingMode", loVertexProcessing, true, true},
        {"useShadowFiles", loShadowFiles, true, true},
        {"useTextures", loTextures, true, true},
        {"drawConEdges", loConEdges, true, false},
        {"conEdgesRenderMethod", loConEdgeMethod, true, false},
        {"useStaticEdgeCol", loStaticEdgeColor, false, false},
        {"drawEdges", loEdges, false, false},
        {"an unknown number", 99, false, false},
    };
    // All cases run on one model, so each must leave its parts prepared for the next.
    PreparedModel m;
    ASSERT_EQ(m.parts.size(), 2u);
    ASSERT_EQ(m.prepareAll(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int releases = m.gl.releases, redraws = m.gl.redraws;
        m.lib.manager->onOptionChanged(c.option);
        // The counters run on from case to case, so only the difference to the value before the
        // change counts.
        EXPECT_EQ(m.gl.releases - releases, c.releases ? 1 : 0);
        EXPECT_EQ(m.gl.redraws - redraws, c.releases ? 1 : 0);
        for (TLDSubFile* p : m.parts) {
            EXPECT_EQ(p->loadState(), c.dropsMeshes ? lsNeedsPrep : lsReady);
            EXPECT_EQ(p->renderData() == nullptr, c.dropsMeshes);
        }
        // Prepares again what the option dropped. It gives 2 after a mesh option and 0 when the
        // meshes were kept, and it restores the starting state for the next case.
        EXPECT_EQ(m.prepareAll(), c.dropsMeshes ? 2 : 0);
    }
}

TEST(TLDrawManagerGLData, RenderSettingsReleaseOnlyWithoutSubjectAndWithBufferObjects) {
    PreparedModel m;
    ASSERT_EQ(m.prepareAll(), 2);
    // Both conditions are needed for a release: no subject is given and buffer objects are in use.
    // Each of the other rows breaks one of them.
    const struct {
        const char* name;
        bool hasSubject;
        bool buffers;
        bool releases;
    } cases[] = {
        {"no subject, buffer objects", false, true, true},
        {"a subject", true, true, false},
        {"no buffer objects", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.gl.buffers = c.buffers;
        const int releases = m.gl.releases, redraws = m.gl.redraws;
        m.lib.manager->onRenderSettings(c.hasSubject);
        EXPECT_EQ(m.gl.releases - releases, c.releases ? 1 : 0);
        EXPECT_EQ(m.gl.redraws - redraws, c.releases ? 1 : 0);
        for (TLDSubFile* p : m.parts)
            EXPECT_EQ(p->loadState(), lsReady);  // never regenerated
    }
}

TEST(TLDrawManagerGLData, WithoutAGLLinkOptionsStillDropTheMeshes) {
    PreparedModel m(false);
    ASSERT_EQ(m.prepareAll(), 2);
    // Would release the GL data if there were a link; here it must simply do nothing.
    m.lib.manager->onRenderSettings(false);
    m.lib.manager->onOptionChanged(loTextures);
    // Both parts had to be prepared again, so the mesh drop does not depend on the GL link.
    EXPECT_EQ(m.prepareAll(), 2);
}
