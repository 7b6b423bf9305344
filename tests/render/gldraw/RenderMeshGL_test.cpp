// A prepared render mesh on the GL side: polygon and line data uploaded into buffer objects and
// drawn, the same drawing from client arrays after a refused upload, release and the orphan
// queue, and textures uploaded from their pictures.
#include "render/gl/TRenderMeshGL.h"

#include "GLDrawFixture.h"

#include "foundation/image/TImageData.h"
#include "ldraw/library/TLDrawColor.h"
#include "render/TRenderMesh.h"
#include "render/gl/TGLTexture.h"
#include "render/gl/TLineBufferLayout.h"
#include "render/texture/TTexture.h"

using gldraw::GLDrawTest;

namespace {

PFNGLBUFFERDATAPROC realBufferData = nullptr;
void GLAPIENTRY refusingBufferData(GLenum target, GLsizeiptr, const void*, GLenum usage) {
    // An invalid size: the driver records GL_INVALID_VALUE and makes no store.
    realBufferData(target, -1, nullptr, usage);
}

// Swaps the driver's buffer upload for one that always fails while it lives.
struct RefuseBufferUploads {
    RefuseBufferUploads() {
        realBufferData = __glewBufferData;
        __glewBufferData = refusingBufferData;
    }
    ~RefuseBufferUploads() { __glewBufferData = realBufferData; }
};

TRenderMeshSettings plainSettings() {
    TRenderMeshSettings s;
    s.vertexProcessingMode = vpmMin;
    s.useTextures = false;
    return s;
}

// A square over the lower half of the view (y -1 .. 0) in colour 4, an edge line across the
// upper half at y 0.5 and a conditional line at y 0.75 whose ends run from x -0.8 to 0.8.
std::unique_ptr<TRenderMesh> makeMesh() {
    auto mesh = std::make_unique<TRenderMesh>(nullptr, true, true, plainSettings());
    EXPECT_TRUE(mesh->beginPrep(0, 1, 1, 1, true, nullptr));
    mesh->addQuad({-1, -1, 0}, {1, -1, 0}, {1, 0, 0}, {-1, 0, 0}, TLDrawColorRef(4), nullptr);
    mesh->addLine({-0.9f, 0.5f, 0}, {0.9f, 0.5f, 0}, TLDrawColorRef(24), true);
    mesh->addConLine({-0.8f, 0.75f, 0}, {0.8f, 0.75f, 0}, {0, 0.9f, 1}, {0, 0.9f, -1}, TLDrawColorRef(24), true);
    EXPECT_TRUE(mesh->finishPrep());
    return mesh;
}

// Draws every polygon group in (red, green, 0) and every line group in blue.
void drawMesh(const TRenderMesh& mesh, float red, float green) {
    GLDrawTest::clearOrtho();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glColor3f(red, green, 0);
    const int32_t* base = bindPolygonArrays(mesh, false);
    for (size_t i = 0; i < mesh.groups().size(); ++i)
        if (mesh.groups()[i]->isPolygon())
            drawPolygonGroup(mesh, int(i), base);
    glDisableClientState(GL_NORMAL_ARRAY);
    glColor3f(0, 0, 1);
    base = bindLineArrays(mesh);
    for (size_t i = 0; i < mesh.groups().size(); ++i)
        if (!mesh.groups()[i]->isPolygon())
            drawLineGroup(mesh, int(i), base, GL_LINES);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnable(GL_DEPTH_TEST);
}

// The brightest blue in a column of rows around y (a line may fall on either row).
int blueNear(int x, int y) {
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        best = std::max(best, GLDrawTest::pixel(x, y + dy)[2]);
    return best;
}

}  // namespace

TEST_F(GLDrawTest, MeshIsDrawnFromBufferObjectsAndFromClientArraysAfterARefusedUpload) {
    auto mesh = makeMesh();
    TRenderMeshBuffers& b = mesh->glData();
    const int mid = gldraw::kSize / 2;

    prepPolygonBuffers(*mesh, true);
    ASSERT_TRUE(prepLineBuffers(*mesh, conLineAlways, true, nullptr));
    EXPECT_EQ(b.polyBufferState, mbsReady);
    EXPECT_EQ(b.lineBufferState, mbsReady);
    // Positions, normals and indices; no texture coordinates, so no fourth buffer.
    EXPECT_NE(b.positionBuffer, 0u);
    EXPECT_NE(b.normalBuffer, 0u);
    EXPECT_NE(b.polyIndexBuffer, 0u);
    EXPECT_EQ(b.texCoordBuffer, 0u);
    // Uploaded line data keeps no client copy.
    EXPECT_NE(b.linePositionBuffer, 0u);
    EXPECT_NE(b.lineIndexBuffer, 0u);
    EXPECT_EQ(b.lineVertexData, nullptr);
    EXPECT_EQ(b.lineIndexCopy.capacity(), 0u);  // freed, not only emptied
    drawMesh(*mesh, 1, 0);
    EXPECT_EQ(pixel(mid, 32), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(mid, 112), (std::vector<int>{0, 0, 0}));
    EXPECT_GT(blueNear(mid, 96), 200);   // the edge line
    EXPECT_GT(blueNear(mid, 112), 200);  // the conditional line as a plain segment
    EXPECT_EQ(blueNear(4, 112), 0);      // ... between its ends only
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const GLuint oldPosition = b.positionBuffer, oldLine = b.linePositionBuffer;
    releaseBuffers(*mesh);
    releaseVbo(*mesh);
    EXPECT_EQ(b.polyBufferState, mbsNone);
    EXPECT_EQ(b.lineBufferState, mbsNone);
    EXPECT_FALSE(b.holdsBufferObjects());
    EXPECT_FALSE(glIsBuffer(oldPosition));
    EXPECT_FALSE(glIsBuffer(oldLine));

    {
        RefuseBufferUploads refuse;
        prepPolygonBuffers(*mesh, true);
        ASSERT_TRUE(prepLineBuffers(*mesh, conLineAlways, true, nullptr));
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_EQ(b.polyBufferState, mbsReady);
    EXPECT_EQ(b.lineBufferState, mbsReady);
    EXPECT_FALSE(b.holdsBufferObjects());
    EXPECT_NE(b.lineIndexData, nullptr);  // the copy stays to draw from
    drawMesh(*mesh, 0, 1);
    EXPECT_EQ(pixel(mid, 32), (std::vector<int>{0, 255, 0}));
    EXPECT_GT(blueNear(mid, 96), 200);
    EXPECT_GT(blueNear(mid, 112), 200);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLDrawTest, LineDataFollowsTheMethodAndClientOnlyDataUploadsLater) {
    auto mesh = makeMesh();
    TRenderMeshBuffers& b = mesh->glData();
    ASSERT_TRUE(prepLineBuffers(*mesh, conLineVertexShader, false, nullptr));
    EXPECT_EQ(b.lineBufferState, mbsClient);
    // One edge line (2 vertices) and one conditional line (4 points and 2 around them), two
    // indices each; the conditional line's number its points.
    EXPECT_EQ(b.lineVertexUsed, 8);
    EXPECT_EQ(b.lineFloatsUsed, 2 * 3 + 6 * conPointFloats);
    EXPECT_EQ(b.lineIndexUsed, 4);
    EXPECT_EQ(std::vector<int32_t>(b.lineIndexData, b.lineIndexData + 4), (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(b.linePositionBuffer, 0u);
    const std::vector<float> built(b.lineVertexData, b.lineVertexData + b.lineFloatsUsed);

    // The buffer holds the built points, read in place where the driver can (the copy then
    // stays with the buffer), else copied (the copy goes).
    ASSERT_TRUE(prepLineBuffers(*mesh, conLineVertexShader, true, nullptr));
    EXPECT_EQ(b.lineBufferState, mbsReady);
    ASSERT_NE(b.linePositionBuffer, 0u);
    std::vector<float> held(built.size());
    glBindBuffer(GL_ARRAY_BUFFER, b.linePositionBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(held.size() * sizeof(float)), held.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(held, built);
    EXPECT_EQ(b.lineVertexCopy.capacity() > 0, bool(GLEW_AMD_pinned_memory));
    EXPECT_EQ(b.lineIndexCopy.capacity(), 0u);

    // Another method builds the data again.
    ASSERT_TRUE(prepLineBuffers(*mesh, conLineGeometryShader, true, nullptr));
    EXPECT_EQ(b.lineMethod, conLineGeometryShader);
    EXPECT_EQ(b.lineIndexUsed, 6);  // 2 + 4 with adjacency
    for (const auto& g : mesh->groups()) {
        if (g->kind == rgConLines) {
            EXPECT_EQ(g->bufferCount, 4);
        }
    }
    releaseVbo(*mesh);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLDrawTest, BuffersOfAMeshResetOrDestroyedAreDeletedOnTheNextFrame) {
    deleteOrphanedBuffers();
    auto mesh = makeMesh();
    prepPolygonBuffers(*mesh, true);
    const GLuint kept = mesh->glData().positionBuffer;
    ASSERT_TRUE(glIsBuffer(kept));
    mesh->reset();
    EXPECT_EQ(mesh->glData().polyBufferState, mbsNone);
    EXPECT_FALSE(mesh->glData().holdsBufferObjects());
    EXPECT_TRUE(glIsBuffer(kept));  // nothing deleted off the GL side

    auto other = makeMesh();
    prepPolygonBuffers(*other, true);
    ASSERT_TRUE(prepLineBuffers(*other, conLineAlways, true, nullptr));
    const GLuint line = other->glData().lineIndexBuffer;
    other.reset();
    deleteOrphanedBuffers();
    EXPECT_FALSE(glIsBuffer(kept));
    EXPECT_FALSE(glIsBuffer(line));
    EXPECT_TRUE(takeOrphanedBuffers().empty());
}

TEST_F(GLDrawTest, TexturesUploadFromTheirPictureAndAFailureIsNotRetried) {
    TImageData image;
    ASSERT_TRUE(image.create(3, 2, false));  // odd width: rows are not 4-byte aligned
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = image.pixels() + size_t(y) * image.rowBytes() + size_t(x) * 3;
            p[0] = uint8_t(x == 2 ? 255 : 0);
            p[1] = uint8_t(y == 1 ? 255 : 0);
            p[2] = 40;
        }
    TTexture texture(&image, false, false, textureLimits());
    ASSERT_TRUE(bindTexture(texture, true));
    ASSERT_NE(texture.glName(), 0u);
    EXPECT_TRUE(glIsTexture(texture.glName()));
    EXPECT_FALSE(texture.imageHasAlpha());

    // Texel (2, 1) of the picture is yellow-ish; (0, 0) dark blue.
    clearOrtho();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(texture.uMax(), 0);
    glVertex2f(1, -1);
    glTexCoord2f(texture.uMax(), texture.vMax());
    glVertex2f(1, 1);
    glTexCoord2f(0, texture.vMax());
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(pixel(120, 120), (std::vector<int>{255, 255, 40}));
    EXPECT_EQ(pixel(6, 6), (std::vector<int>{0, 0, 40}));

    const GLuint name = texture.glName();
    releaseTextureGL(texture);
    EXPECT_EQ(texture.glName(), 0u);
    EXPECT_FALSE(glIsTexture(name));

    TImageData empty;
    TTexture none(&empty, false, false, textureLimits());
    EXPECT_FALSE(bindTexture(none, true));
    EXPECT_TRUE(none.uploadFailed());
    EXPECT_FALSE(bindTexture(none, true));  // not tried again
    EXPECT_EQ(none.glName(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLDrawTest, IndicesTakeSixteenBitsOnlyWhenEveryVertexFits) {
    auto small = makeMesh();
    prepPolygonBuffers(*small, true);
    ASSERT_TRUE(prepLineBuffers(*small, conLineVertexShader, true, nullptr));
    EXPECT_TRUE(small->glData().polyIndexShort);
    EXPECT_TRUE(small->glData().lineIndexShort);

    // More than 65536 vertices: tiny squares right of the view, then the square over the lower
    // half, whose indices would wrap around to the first squares in 16 bits.
    auto big = std::make_unique<TRenderMesh>(nullptr, true, true, plainSettings());
    ASSERT_TRUE(big->beginPrep(0, 1, 1, 1, true, nullptr));
    for (int i = 0; i < 16400; ++i) {
        const float x = 2 + float(i % 128), y = float(i / 128);
        big->addQuad({x, y, 0}, {x + 0.5f, y, 0}, {x + 0.5f, y + 0.5f, 0}, {x, y + 0.5f, 0}, TLDrawColorRef(4),
                     nullptr);
    }
    big->addQuad({-1, -1, 0}, {1, -1, 0}, {1, 0, 0}, {-1, 0, 0}, TLDrawColorRef(4), nullptr);
    ASSERT_TRUE(big->finishPrep());
    ASSERT_GT(big->vertexCount(), 65536);
    prepPolygonBuffers(*big, true);
    EXPECT_NE(big->glData().polyIndexBuffer, 0u);
    EXPECT_FALSE(big->glData().polyIndexShort);
    drawMesh(*big, 1, 0);
    EXPECT_EQ(pixel(gldraw::kSize / 2, 32), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    releaseBuffers(*big);
    releaseBuffers(*small);
    releaseVbo(*small);
}

namespace {

// The whole frame as RGB.
std::vector<unsigned char> framePixels() {
    glFinish();
    std::vector<unsigned char> rgb(size_t(gldraw::kSize) * gldraw::kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gldraw::kSize, gldraw::kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// A blue plane at depth 0, then the caller's drawing in red under the depth test.
template <class Draw>
std::vector<unsigned char> overPlane(Draw draw) {
    GLDrawTest::clearOrtho();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    glColor3f(1, 0, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    draw();
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return framePixels();
}

}  // namespace

// The element buffer holds quads as the rasteriser splits them, so a colour's quads and
// triangles draw as one call with the pixels of the quads drawn as quads.
TEST_F(GLDrawTest, QuadsDrawAsTrianglesWithTheirPixelsAndAColoursGroupsInOneCall) {
    // A saddle (its split decides which half rises through the plane), a triangle in the same
    // colour and one in another.
    auto mesh = std::make_unique<TRenderMesh>(nullptr, true, true, plainSettings());
    ASSERT_TRUE(mesh->beginPrep(2, 1, 0, 0, true, nullptr));
    mesh->addQuad({-0.9f, -0.9f, 0.9f}, {0.9f, -0.8f, -0.9f}, {0.8f, 0.9f, 0.9f}, {-0.8f, 0.7f, -0.9f},
                  TLDrawColorRef(4), nullptr);
    mesh->addTriangle({-1, 0.9f, 0.5f}, {-0.9f, 0.9f, 0.5f}, {-1, 1, 0.5f}, TLDrawColorRef(4), nullptr);
    mesh->addTriangle({0.9f, 0.9f, 0.5f}, {1, 0.9f, 0.5f}, {1, 1, 0.5f}, TLDrawColorRef(2), nullptr);
    ASSERT_TRUE(mesh->finishPrep());
    ASSERT_EQ(mesh->groups().size(), 3u);
    ASSERT_EQ(mesh->groups()[0]->kind, rgQuads);
    const TRenderMeshBuffers& b = mesh->glData();

    prepPolygonBuffers(*mesh, true);
    ASSERT_NE(b.polyIndexBuffer, 0u);
    EXPECT_EQ(b.polyBufferRange, (std::vector<int32_t>{0, 6, 6, 3, 9, 3}));
    std::vector<uint16_t> stored(12);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.polyIndexBuffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 12 * sizeof(uint16_t), stored.data());
    const int32_t* q = mesh->polyIndices().data() + mesh->groups()[0]->first;
    EXPECT_EQ(std::vector<int32_t>(stored.begin(), stored.begin() + 6),
              (std::vector<int32_t>{q[0], q[1], q[3], q[1], q[2], q[3]}));

    int calls = 0;
    const auto asTriangles = overPlane([&] {
        const int32_t* base = bindPolygonArrays(*mesh, false);
        calls = drawPolygonGroups(*mesh, 0, 2, base);
    });
    EXPECT_EQ(calls, 1);

    releaseBuffers(*mesh);
    {
        RefuseBufferUploads refuse;
        prepPolygonBuffers(*mesh, true);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_EQ(b.polyIndexBuffer, 0u);
    EXPECT_TRUE(b.polyBufferRange.empty());
    const auto asQuads = overPlane([&] {
        const int32_t* base = bindPolygonArrays(*mesh, false);
        calls = drawPolygonGroups(*mesh, 0, 2, base);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(asTriangles == asQuads);

    // The other diagonal shows: the comparison sees the split.
    const auto otherSplit = overPlane([&] {
        bindPolygonArrays(*mesh, false);
        const std::vector<GLuint> other{GLuint(q[0]), GLuint(q[1]), GLuint(q[2]),
                                        GLuint(q[0]), GLuint(q[2]), GLuint(q[3])};
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, other.data());
    });
    EXPECT_FALSE(otherSplit == asQuads);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
