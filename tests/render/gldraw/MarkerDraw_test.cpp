// Markers of an editing view drawn off screen: a permanent and a temporary marker side by side,
// the temporary one selected. The picture is written to the build folder
// (render_markers.png); the checks read the colours at chosen points of the front view.
#include "render/gl/TRenderListPainter.h"

#include "GLDrawFixture.h"

#include <GL/glew.h>

#include <string>
#include <vector>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"

using gldraw::GLDrawTest;
using gldraw::kSize;

namespace {

// A permanent marker and a temporary one, both at the origin, 30 units to each face.
const char* const kMarkerDrawModel =
    "0 Markers\n"
    "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30] [isTemp=false]\n"
    "0 !ZARVO MARKER [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [lengths=30 30 30 30 30 30] [isTemp=true]\n";

constexpr int kUnits = 40;  // LDraw units from the centre to the picture's edge

// Pixel of the LDraw point (x, y) in the front view: x to the right, -y up.
std::vector<int> at(int x, int y) {
    return GLDrawTest::pixel(kSize / 2 + x * kSize / (2 * kUnits), kSize / 2 - y * kSize / (2 * kUnits));
}

// How far channel c of the pixel leads the other two.
int lead(const std::vector<int>& p, int c) {
    return p[size_t(c)] - std::max(p[size_t((c + 1) % 3)], p[size_t((c + 2) % 3)]);
}

// Pixels of the picture in the selection colour "editor_partSel" (0 1 1).
int selectionPixels() {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::vector<int> p = GLDrawTest::pixel(x, y);
            n += p[0] < 30 && p[1] > 220 && p[2] > 220 ? 1 : 0;
        }
    return n;
}

void markerDrawSavePicture(const char* name) {
    TImageData image;
    ASSERT_TRUE(image.create(kSize, kSize, false));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < kSize; ++y)
        glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE, image.pixels() + size_t(y) * image.rowBytes());
    std::string reason;
    EXPECT_TRUE(writePngFile(image, std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + name, reason)) << reason;
}

class MarkerDrawTest : public GLDrawTest {
protected:
    void drawFrame(TLDSubFileRenderHelper& lists) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TMatrix view, projection;
        view.setScale(1.0 / kUnits, -1.0 / kUnits, -1.0 / kUnits);
        projection.setScale(1, 1, -1);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {0, 0, 1, 0};  // from the viewer
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        lists.setRendererHasVbo(r().vboInUse());
        lists.setBaseMatrix(view);
        lists.setView(projection, 0);
        TRenderListPainter painter(r());
        TRenderPassOptions options;
        options.useVbo = r().vboInUse();
        painter.render(lists, options);
    }
};

}  // namespace

TEST_F(MarkerDrawTest, MarkersShowHandlesFramesAndTheSelectionOutline) {
    zarvo_test::DocFixture docs;
    TLDSubFile* top = docs.load("\\tmp\\markers.ldr", kMarkerDrawModel)->mainSubFile();
    ASSERT_NE(top, nullptr);
    TLDLineBase* stat = top->lineAt(1);
    TLDLineBase* temp = top->lineAt(2);
    TLDSubFileRenderHelper::Flags flags;
    flags.editorView = true;
    TLDSubFileRenderHelper lists(top, flags);
    TRenderSessionState session;
    session.hasSession = true;
    session.interactionMode = 1;
    session.selectionStamp = 7;
    session.hiddenStamp = 3;
    lists.setSessionState(session);

    const struct {
        const char* name;
        TLDLineBase* hidden;  // the other marker, hidden
        bool selected;
        int frameChannel;     // the leading channel of the frame: 0 red (frameStat 0.4 0 0.4), 1 (frameTemp 0 0.4 0.4)
        const char* picture;
    } cases[] = {
        {"permanent", temp, false, 0, "render_markers_stat.png"},
        {"temporary, selected", stat, true, 1, "render_markers_temp_selected.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stat->hideStamp = temp->hideStamp = 0;
        c.hidden->hideStamp = 3;
        (c.hidden == temp ? stat : temp)->selectStamp = c.selected ? 7 : 0;
        lists.invalidate();
        drawFrame(lists);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ASSERT_EQ(lists.metaItems().size(), 1u);
        markerDrawSavePicture(c.picture);

        // The frame's arm along +X (Z = 0 plane, facing the viewer): red and blue equal, green low
        // for the permanent marker; green and blue for the temporary one.
        const std::vector<int> arm = at(14, 0);
        EXPECT_GT(arm[2], 40);
        EXPECT_GT(arm[size_t(c.frameChannel)], 40);
        EXPECT_LT(arm[size_t(1 - c.frameChannel)], 20);
        // Face handles: +X red ("xAxis"), -Y (up on the screen) green ("yAxis"), -Z (towards
        // the viewer, over the origin) blue ("zAxis"). The outline of a selected marker runs
        // over their middles.
        if (!c.selected) {
            EXPECT_GT(lead(at(27, 0), 0), 100);
            EXPECT_GT(lead(at(0, -27), 1), 100);
            EXPECT_GT(lead(at(0, 0), 2), 100);
        }
        // Off the arms nothing is drawn.
        EXPECT_EQ(at(-15, -15), (std::vector<int>{0, 0, 0}));
        // The outline in the selection colour only on the selected marker.
        if (c.selected)
            EXPECT_GT(selectionPixels(), 60);
        else
            EXPECT_EQ(selectionPixels(), 0);
    }
}
