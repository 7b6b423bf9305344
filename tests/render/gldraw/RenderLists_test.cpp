// A small model loaded through the library manager from a fixture library, its meshes prepared
// on the workers, a view's render lists drawn into a frame buffer object at a fixed camera:
// pixel checks at chosen points (robust to the software rasteriser's rounding), for every
// conditional-line method, plus placeholders, rebuilds and the stipple transparency method.
#include "render/gl/TRenderListPainter.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/TString.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TRenderMesh.h"
#include "render/TSubFileMeasure.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TGLHelpers.h"
#include "render/gl/TLibraryGLData.h"
#include "render/gl/TLineBufferLayout.h"
#include "support/TestSupport.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

// A 20 LDU cube, certified counter-clockwise, with its twelve edges and two conditional lines
// along the diagonals of its front face (z = -10): the first with both control points on one
// side (shown), the second with them on opposite sides (hidden by the shader methods).
const char* const kBox =
    "0 Box\n0 BFC CERTIFY CCW\n"
    "4 16 -10 10 -10 10 10 -10 10 -10 -10 -10 -10 -10\n"
    "4 16 10 -10 10 10 10 10 -10 10 10 -10 -10 10\n"
    "4 16 -10 -10 10 -10 10 10 -10 10 -10 -10 -10 -10\n"
    "4 16 10 10 -10 10 10 10 10 -10 10 10 -10 -10\n"
    "4 16 10 -10 -10 10 -10 10 -10 -10 10 -10 -10 -10\n"
    "4 16 -10 10 10 10 10 10 10 10 -10 -10 10 -10\n"
    "2 24 -10 -10 -10 10 -10 -10\n2 24 10 -10 -10 10 10 -10\n2 24 10 10 -10 -10 10 -10\n"
    "2 24 -10 10 -10 -10 -10 -10\n2 24 -10 -10 10 10 -10 10\n2 24 10 -10 10 10 10 10\n"
    "2 24 10 10 10 -10 10 10\n2 24 -10 10 10 -10 -10 10\n2 24 -10 -10 -10 -10 -10 10\n"
    "2 24 10 -10 -10 10 -10 10\n2 24 10 10 -10 10 10 10\n2 24 -10 10 -10 -10 10 10\n"
    "5 24 -10 -10 -10 10 10 -10 10 -10 -10 10 -10 10\n"
    "5 24 -10 10 -10 10 -10 -10 10 10 -10 -10 -10 -10\n";

const char* const kRenderListsColors =
    "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #000000\n"
    "0 !COLOUR Green CODE 2 VALUE #00A000 EDGE #333333\n"
    "0 !COLOUR Red CODE 4 VALUE #E00000 EDGE #000000\n"
    "0 !COLOUR Yellow CODE 14 VALUE #F0D000 EDGE #333333\n"
    "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n"
    "0 !COLOUR Trans_Blue CODE 33 VALUE #0000E0 EDGE #000064 ALPHA 128\n";

// Red box at x -60; a green box at x 0 seen through a transparent blue one in front of it;
// a yellow box at x 60; a missing part at x -60, y 60 (below the red box on the screen).
const char* const kRenderListsModel =
    "0 Fixture\n"
    "1 4 -60 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
    "1 2 0 0 60 1 0 0 0 1 0 0 0 1 box.dat\n"
    "1 33 0 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
    "1 14 60 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
    "1 4 -60 60 0 1 0 0 0 1 0 0 0 1 nosuchpart.dat\n";

// A square facing the viewer, its picture projected along x: red on the left, blue on the right.
const char* const kRenderListsTile =
    "0 Tile\n0 BFC CERTIFY CCW\n"
    "0 !TEXMAP START PLANAR -10 -10 -10 10 -10 -10 -10 10 -10 tex.png\n"
    "4 16 -10 10 -10 10 10 -10 10 -10 -10 -10 -10 -10\n"
    "0 !TEXMAP END\n";

void writeFile(const std::string& path, const char* text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The GUI colour of selected parts: pure green, so that it is told apart from the black edges.
class GreenSelection : public TRenderColorSource {
public:
    bool color(const char* key, TVec4& rgba) const override {
        if (std::string(key) != "editor_partSel")
            return false;
        rgba = TVec4(0, 1, 0, 1);
        return true;
    }
};

TString renderListsInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// The program measures parts by their prepared meshes; so do the fixtures.
struct MeasureInstalled {
    MeasureInstalled() { ldservices::setPartMeasure(&measure); }
    ~MeasureInstalled() { ldservices::setPartMeasure(nullptr); }
    TSubFileMeasure measure;
};

struct FixtureModel {
    MeasureInstalled measured;
    zarvo_test::TempDir dir;
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDSubFile* top = nullptr;
    std::unique_ptr<TLDSubFileRenderHelper> lists;

    explicit FixtureModel(const char* model = kRenderListsModel) {
        std::filesystem::create_directories(dir.file("lib/parts/textures"));
        std::filesystem::create_directories(dir.file("lib/p"));
        writeFile(dir.file("lib/LDConfig.ldr"), kRenderListsColors);
        writeFile(dir.file("lib/parts/box.dat"), kBox);
        writeFile(dir.file("lib/parts/tile.dat"), kRenderListsTile);
        TImageData picture;
        picture.create(2, 1, false);
        picture.pixels()[0] = 255;  // red, then blue
        picture.pixels()[5] = 255;
        std::string reason;
        writePngFile(picture, dir.file("lib/parts/textures/tex.png"), reason);
        writeFile(dir.file("model.ldr"), model);
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, renderListsInternal(dir.file("lib") + "/"), TString()));
        manager.editSettings().defThreadCount = 1;
        manager.init();
        top = manager.loadFileByPath(renderListsInternal(dir.file("model.ldr")), true, nullptr);
        manager.waitLoadsIdle();
        prepareModelMeshes(manager, top);
        lists = std::make_unique<TLDSubFileRenderHelper>(top, TLDSubFileRenderHelper::Flags());
        lists->setSettings(std::make_shared<TLDrawSettings>(manager.settings()));
        lists->setFixedColor(manager.getCurMainColor());
    }
};

// Front view: LDraw x to the right, -y up, -z towards the viewer; x and y from -100 to 100.
void setCamera(TMatrix& view, TMatrix& projection) {
    view.setScale(0.01, -0.01, -0.01);
    projection.setScale(1, 1, -1);  // glOrtho(-1, 1, -1, 1, -1, 1)
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(&projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.3f, 0.5f, 1, 0};  // off the view axis: no highlight on front faces
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

// Pixel of the LDraw point (x, y) in the front view.
std::vector<int> renderListsAt(int x, int y) { return GLDrawTest::pixel(kSize / 2 + x * kSize / 200, kSize / 2 - y * kSize / 200); }

// The darkest pixel (smallest channel sum) in a 5 x 5 square around the LDraw point.
int darkestNear(int x, int y) {
    int best = 3 * 255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const std::vector<int> p =
                GLDrawTest::pixel(kSize / 2 + x * kSize / 200 + dx, kSize / 2 - y * kSize / 200 + dy);
            best = std::min(best, p[0] + p[1] + p[2]);
        }
    return best;
}

class RenderListsTest : public GLDrawTest {
protected:
    // Answers whether the lists were complete.
    bool drawFrame(FixtureModel& m, const TRenderPassOptions& options) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TMatrix view, projection;
        setCamera(view, projection);
        m.lists->setRendererHasVbo(r().vboInUse());
        m.lists->setBaseMatrix(view);
        m.lists->setView(projection, 0);
        return painter().render(*m.lists, options);
    }
    TRenderListPainter& painter() {
        static TRenderListPainter* p = new TRenderListPainter(r());
        return *p;
    }
    void savePicture(const char* name) {
        TImageData image;
        ASSERT_TRUE(image.create(kSize, kSize, false));
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < kSize; ++y)
            glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         image.pixels() + size_t(y) * image.rowBytes());
        std::string reason;
        EXPECT_TRUE(writePngFile(image, std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + name, reason)) << reason;
    }
};

}  // namespace

TEST_F(RenderListsTest, FixtureModelIsDrawnInItsColoursWithEdgesTransparencyAndPlaceholders) {
    FixtureModel m;
    ASSERT_NE(m.top, nullptr);
    // Four boxes and the missing part's placeholder; the missing part does not keep the lists waiting.
    EXPECT_TRUE(drawFrame(m, TRenderPassOptions()));
    const TLDSubFileRenderHelper& lists = *m.lists;
    ASSERT_EQ(lists.itemCount(), 5);
    // One mesh: the three opaque boxes share one group; the box placed in a transparent colour
    // draws its faces only in the transparent pass.
    ASSERT_EQ(lists.groupCount(rlFaces), 1);
    EXPECT_EQ(lists.group(rlFaces, 0).items.size(), 3u);
    EXPECT_EQ(lists.transparentItems().size(), 1u);
    EXPECT_EQ(lists.group(rlEdges, 0).items.size(), 4u);
    EXPECT_EQ(lists.placeholderItems().size(), 1u);

    const struct {
        const char* name;
        int method;
    } methods[] = {{"always", conLineAlways}, {"vertexShader", conLineVertexShader},
                   {"geometryShader", conLineGeometryShader}};
    for (const auto& c : methods) {
        SCOPED_TRACE(c.name);
        if (!r().conLineMethodAvailable(c.method))
            continue;
        TRenderPassOptions options;
        options.useVbo = r().vboInUse();
        options.conLineMethod = c.method;
        drawFrame(m, options);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Red, yellow: their own colours, lit from the front.
        const std::vector<int> red = renderListsAt(-64, 0), yellow = renderListsAt(56, 0);
        EXPECT_GT(red[0], 180);
        EXPECT_LT(red[1], 60);
        EXPECT_GT(yellow[0], 180);
        EXPECT_GT(yellow[1], 150);
        EXPECT_LT(yellow[2], 60);
        // Green seen through transparent blue: both show.
        const std::vector<int> mix = renderListsAt(4, 0);
        EXPECT_GT(mix[1], 50);
        EXPECT_GT(mix[2], 80);
        EXPECT_LT(mix[0], 40);
        // Background between the boxes.
        EXPECT_EQ(renderListsAt(-30, 0), (std::vector<int>{255, 255, 255}));
        // The left edge of the red box and the shown conditional line across its front face;
        // the other one only where the method draws conditional lines as plain segments.
        EXPECT_LT(darkestNear(-70, 0), 120);
        EXPECT_LT(darkestNear(-65, -5), 120);
        if (c.method == conLineAlways)
            EXPECT_LT(darkestNear(-65, 5), 120);
        else
            EXPECT_GT(darkestNear(-65, 5), 200);
        // The missing part's placeholder: a cross in place of the part.
        EXPECT_LT(darkestNear(-60, 60), 300);
        EXPECT_EQ(renderListsAt(-52, 60), (std::vector<int>{255, 255, 255}));
        if (c.method == conLineAlways)
            savePicture("render_lists_fixture.png");
    }
}

TEST_F(RenderListsTest, StippleTransparencyDrawsInTheOpaquePassAndSteadyFramesRepeatThePicture) {
    FixtureModel m;
    TRenderPassOptions options;
    options.alphaTransparency = false;
    drawFrame(m, options);
    // Stippled blue over green: neighbouring pixels alternate between the two.
    int blueish = 0, greenish = 0;
    for (int dx = 0; dx < 4; ++dx) {
        const std::vector<int> p = GLDrawTest::pixel(kSize / 2 + dx, kSize / 2 + 2);
        blueish += p[2] > p[1] ? 1 : 0;
        greenish += p[1] > p[2] ? 1 : 0;
    }
    EXPECT_GT(blueish, 0);
    EXPECT_GT(greenish, 0);
    EXPECT_FALSE(r().capOn(TGLCap::blend));  // no transparent pass ran

    // The same frame twice gives the same picture (state left by one frame does not leak).
    options.alphaTransparency = true;
    drawFrame(m, options);
    const std::vector<int> first = renderListsAt(4, 0);
    drawFrame(m, options);
    EXPECT_EQ(renderListsAt(4, 0), first);
}

TEST_F(RenderListsTest, ALineDeletedBetweenTwoFramesIsGoneFromTheNext) {
    FixtureModel m;
    EXPECT_TRUE(drawFrame(m, TRenderPassOptions()));
    EXPECT_GT(renderListsAt(56, 0)[0], 180);
    // The lists are rebuilt before the next frame is drawn, so no item points at the deleted
    // line (AddressSanitizer would catch a read of it).
    TLDLineBase* yellowLine = nullptr;
    for (int i = 0; i < m.top->lineCount(); ++i)
        if (m.top->lineAt(i)->getColor() && m.top->lineAt(i)->getColor()->code() == 14)
            yellowLine = m.top->lineAt(i);
    ASSERT_NE(yellowLine, nullptr);
    m.top->delLineObj(yellowLine);
    EXPECT_TRUE(drawFrame(m, TRenderPassOptions()));
    EXPECT_EQ(m.lists->itemCount(), 4);
    for (int i = 0; i < m.lists->itemCount(); ++i)
        EXPECT_NE(m.lists->item(i).line, yellowLine);
    EXPECT_EQ(renderListsAt(56, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_GT(renderListsAt(-64, 0)[0], 180);
}

// The green of the selection colour near a model point: the greenest pixel that is not also
// red or blue, in a 5 x 5 square.
int selectionGreenNear(int x, int y) {
    int best = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const std::vector<int> p =
                GLDrawTest::pixel(kSize / 2 + x * kSize / 200 + dx, kSize / 2 - y * kSize / 200 + dy);
            if (p[0] < 60 && p[2] < 60)
                best = std::max(best, p[1]);
        }
    return best;
}

TEST_F(RenderListsTest, SelectedPartsOfAnEditingViewShowByBoxesOrByEdges) {
    GreenSelection green;
    setRenderColorSource(&green);
    const struct {
        const char* name;
        int method;  // "selectionIndicationMethod"
    } cases[] = {{"bounding box", 0}, {"edges", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureModel m;
        TLDrawSettings settings = m.manager.settings();
        settings.selectionIndicationMethod = c.method;
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = true;
        m.lists = std::make_unique<TLDSubFileRenderHelper>(m.top, flags);
        m.lists->setSettings(std::make_shared<TLDrawSettings>(settings));
        m.lists->setFixedColor(m.manager.getCurMainColor());
        TRenderSessionState session;
        session.hasSession = true;
        session.interactionMode = 1;
        session.selectionStamp = 7;
        m.lists->setSessionState(session);
        TLDLineBase* redLine = nullptr;
        for (int i = 0; i < m.top->lineCount(); ++i)
            if (m.top->lineAt(i)->getColor() && m.top->lineAt(i)->getColor()->code() == 4 &&
                m.top->lineAt(i)->getMatrix()->pos().y == 0)
                redLine = m.top->lineAt(i);
        ASSERT_NE(redLine, nullptr);

        drawFrame(m, TRenderPassOptions());
        EXPECT_LT(selectionGreenNear(-70, 0), 100);  // nothing selected: black edges only
        redLine->selectStamp = 7;
        drawFrame(m, TRenderPassOptions());
        EXPECT_GT(selectionGreenNear(-70, 0), 200);  // the red part's frame or edges in the selection colour
        EXPECT_LT(selectionGreenNear(50, 0), 100);   // the yellow part is not selected
        EXPECT_GT(renderListsAt(-60, 6)[0], 180);               // the part itself still drawn filled
        if (c.method == 1) {
            EXPECT_GT(selectionGreenNear(-65, -5), 200);  // edges include the conditional line
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        if (c.method == 0)
            savePicture("render_lists_selection.png");
    }
    setRenderColorSource(nullptr);
}

// Notes whether multisampling is on when the selection boxes take their colour.
class MultisampleProbe : public TRenderColorSource {
public:
    mutable int asked = 0;
    mutable bool multisampling = false;
    bool color(const char* key, TVec4& rgba) const override {
        if (std::string(key) != "editor_partSel")
            return false;
        ++asked;
        multisampling = glIsEnabled(GL_MULTISAMPLE);
        rgba = TVec4(0, 1, 0, 1);
        return true;
    }
};

TEST_F(RenderListsTest, SelectionBoxesAreDrawnBeforeMultisamplingIsSwitchedOff) {
    MultisampleProbe probe;
    setRenderColorSource(&probe);
    FixtureModel m;
    TLDrawSettings settings = m.manager.settings();
    settings.selectionIndicationMethod = 0;
    TLDSubFileRenderHelper::Flags flags;
    flags.editorView = true;
    m.lists = std::make_unique<TLDSubFileRenderHelper>(m.top, flags);
    m.lists->setSettings(std::make_shared<TLDrawSettings>(settings));
    m.lists->setFixedColor(m.manager.getCurMainColor());
    TRenderSessionState session;
    session.hasSession = true;
    session.interactionMode = 1;
    session.selectionStamp = 7;
    m.lists->setSessionState(session);
    m.top->lineAt(1)->selectStamp = 7;
    TRenderPassOptions options;
    options.msaa = true;
    drawFrame(m, options);
    EXPECT_GT(probe.asked, 0);
    EXPECT_TRUE(probe.multisampling);
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    setRenderColorSource(nullptr);
}

TEST_F(RenderListsTest, TexturedFacesShowTheirPicture) {
    FixtureModel m("0 Textured\n1 14 0 0 0 1 0 0 0 1 0 0 0 1 tile.dat\n");
    EXPECT_TRUE(drawFrame(m, TRenderPassOptions()));
    ASSERT_EQ(m.lists->groupCount(rlTexturedFaces), 1);
    const std::vector<int> left = renderListsAt(-7, 0), right = renderListsAt(7, 0);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 60);
    EXPECT_EQ(renderListsAt(-30, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_FALSE(r().capOn(TGLCap::texture2D));  // the pass leaves texturing off
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Counts the releases the manager asks for, doing the real one.
class CountingGLData : public TLDGLDataLink {
public:
    explicit CountingGLData(TGLRenderer& renderer) : real(renderer) {}
    bool buffersInUse() const override { return real.buffersInUse(); }
    int releaseGLData(TLDrawManager& manager) override {
        const int n = real.releaseGLData(manager);
        meshesReleased += n;
        ++calls;
        return n;
    }
    void redrawAll() override { ++redraws; }
    TLibraryGLData real;
    int meshesReleased = 0, calls = 0, redraws = 0;
};

TEST_F(RenderListsTest, ReleasedGLDataOfTheLibrarysMeshesIsUploadedAgainByTheNextFrame) {
    FixtureModel m;
    CountingGLData gl(r());
    TLDManagerLinks links = m.manager.links();
    links.glData = &gl;
    m.manager.setLinks(links);
    EXPECT_TRUE(drawFrame(m, TRenderPassOptions()));
    const std::vector<int> red = renderListsAt(-64, 0);
    ASSERT_GT(red[0], 180);
    ASSERT_EQ(m.lists->groupCount(rlFaces), 1);
    TRenderMesh& box = *m.lists->group(rlFaces, 0).items.front()->mesh;
    EXPECT_EQ(box.glData().polyBufferState, mbsReady);

    // "drawConEdges": the one drawn mesh lets go of its buffers, stays prepared, and the next
    // frame uploads it again and draws the same picture.
    m.manager.onOptionChanged(loConEdges);
    EXPECT_EQ(gl.calls, 1);
    EXPECT_EQ(gl.meshesReleased, 1);
    EXPECT_EQ(gl.redraws, 1);
    EXPECT_EQ(box.glData().polyBufferState, mbsNone);
    EXPECT_EQ(box.glData().lineBufferState, mbsNone);
    EXPECT_EQ(box.glData().positionBuffer, 0u);
    EXPECT_TRUE(drawFrame(m, TRenderPassOptions()));
    EXPECT_EQ(box.glData().polyBufferState, mbsReady);
    EXPECT_EQ(renderListsAt(-64, 0), red);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Kind 16 without subject releases only with buffer objects in use; a released mesh is not
    // counted twice.
    m.manager.onRenderSettings(false);
    EXPECT_EQ(gl.calls, r().vboInUse() ? 2 : 1);
    const int afterFirst = gl.meshesReleased;
    if (r().vboInUse()) {
        EXPECT_EQ(afterFirst, 2);
        EXPECT_EQ(gl.real.releaseGLData(m.manager), 0);  // nothing left to release
    }
}

namespace {

// The GUI colour of hot parts: pure blue.
class BlueHot : public TRenderColorSource {
public:
    bool color(const char* key, TVec4& rgba) const override {
        if (std::string(key) != "editor_partHot")
            return false;
        rgba = TVec4(0, 0, 1, 1);
        return true;
    }
};

// The bluest pixel that is neither red nor green, in a 7 x 7 square around the LDraw point.
int hotBlueNear(int x, int y) {
    int best = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const std::vector<int> p =
                GLDrawTest::pixel(kSize / 2 + x * kSize / 200 + dx, kSize / 2 - y * kSize / 200 + dy);
            if (p[0] < 60 && p[1] < 60)
                best = std::max(best, p[2]);
        }
    return best;
}

}  // namespace

TEST_F(RenderListsTest, ANestedPreviewDrawsItsPartAndABoxAroundItsParentsContent) {
    BlueHot blue;
    setRenderColorSource(&blue);
    FixtureModel m;
    TLDSubFile* box = nullptr;
    for (int i = 0; i < m.top->lineCount() && !box; ++i)
        box = m.top->lineAt(i)->getRefSubFile();
    ASSERT_NE(box, nullptr);
    TLDSubFileRenderHelper::Flags flags;
    flags.editorView = true;
    TRenderSessionState session;
    session.hasSession = true;
    session.interactionMode = 1;
    session.selectionStamp = 7;
    // Selection shown by boxes: the preview draws the box of its parent's content.
    TLDrawSettings settings = m.manager.settings();
    settings.selectionIndicationMethod = 0;
    m.lists = std::make_unique<TLDSubFileRenderHelper>(m.top, flags);
    m.lists->setSettings(std::make_shared<TLDrawSettings>(settings));
    m.lists->setFixedColor(m.manager.getCurMainColor());
    m.lists->setSessionState(session);
    TRenderWorkPart part;
    part.subFile = box;
    TLDSubFileRenderHelper preview(part, flags);
    preview.setSettings(std::make_shared<TLDrawSettings>(settings));
    preview.setFixedColor(m.manager.getCurMainColor());
    preview.setSessionState(session);

    // Without the preview nothing lies at the right side of the model's box, or above it.
    drawFrame(m, TRenderPassOptions());
    EXPECT_LT(hotBlueNear(73, 0), 100);
    EXPECT_GT(renderListsAt(0, -50)[0] + renderListsAt(0, -50)[1] + renderListsAt(0, -50)[2], 700);

    // The preview placed 50 LDU above (y -50): its box drawn in the main colour, and the
    // model's box, 5 % larger about the origin (x to 73.5), in the hot colour.
    TMatrix view, projection;
    setCamera(view, projection);
    TMatrix place;
    place.setPos(TPoint3(0, -50, 0));
    preview.setRendererHasVbo(r().vboInUse());
    preview.setBaseMatrix(place * view);
    preview.setView(projection, 0);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.lists->setRendererHasVbo(r().vboInUse());
    m.lists->setBaseMatrix(view);
    m.lists->setView(projection, 0);
    EXPECT_TRUE(painter().render(*m.lists, TRenderPassOptions(), &preview));
    EXPECT_GT(hotBlueNear(73, 0), 200) << "the right side of the parent box";
    EXPECT_GT(hotBlueNear(-73, 0), 200) << "its left side";
    EXPECT_LT(hotBlueNear(66, 0), 100) << "a line, not a filled face";
    EXPECT_LT(renderListsAt(0, -50)[0] + renderListsAt(0, -50)[1] + renderListsAt(0, -50)[2], 600) << "the preview's part";
    EXPECT_GT(renderListsAt(-60, 6)[0], 180) << "the model still drawn";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    savePicture("render_lists_nested_preview.png");
    setRenderColorSource(nullptr);
}

// In nested mode a selected part inside a submodel shows its own box at its place in the
// model; outside nested mode only whole top-level references are boxed.
TEST_F(RenderListsTest, NestedModeBoxesASelectedPartInsideASubmodel) {
    GreenSelection green;
    setRenderColorSource(&green);
    const char* const nestedModel =
        "0 FILE main.ldr\n"
        "1 16 40 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
        "0 FILE sub.ldr\n"
        "1 4 -20 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
        "1 14 20 0 0 1 0 0 0 1 0 0 0 1 box.dat\n";
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 2 ? "nested" : "normal");
        FixtureModel m(nestedModel);
        ASSERT_NE(m.top, nullptr);
        TLDSubFile* sub = nullptr;
        for (int i = 0; i < m.top->lineCount() && !sub; ++i)
            sub = m.top->lineAt(i)->getRefSubFile();
        ASSERT_NE(sub, nullptr);
        TLDLineBase* inner = nullptr;
        for (int i = 0; i < sub->lineCount() && !inner; ++i)
            if (sub->lineAt(i)->getRefSubFile())
                inner = sub->lineAt(i);
        ASSERT_NE(inner, nullptr);
        TLDrawSettings settings = m.manager.settings();
        settings.selectionIndicationMethod = 0;
        TLDSubFileRenderHelper::Flags flags;
        flags.editorView = true;
        m.lists = std::make_unique<TLDSubFileRenderHelper>(m.top, flags);
        m.lists->setSettings(std::make_shared<TLDrawSettings>(settings));
        m.lists->setFixedColor(m.manager.getCurMainColor());
        TRenderSessionState session;
        session.hasSession = true;
        session.interactionMode = mode;
        session.selectionStamp = 7;
        m.lists->setSessionState(session);
        inner->selectStamp = 7;
        drawFrame(m, TRenderPassOptions());
        // The red part sits at x 20 (-20 inside the submodel placed at 40); its box edge at
        // x 20 - 10.5.
        if (mode == 2) {
            EXPECT_GT(selectionGreenNear(9, 0), 200) << "the inner part's box";
            savePicture("render_lists_nested_mode.png");
        } else {
            EXPECT_LT(selectionGreenNear(9, 0), 100) << "no box for a line inside a reference";
        }
        EXPECT_LT(selectionGreenNear(49, 0), 100) << "the unselected yellow part at x 60";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    setRenderColorSource(nullptr);
}
