// The stepping panel drawn by the editing-area panel container through the draw list into a
// frame buffer, over an editing area that does not start at the canvas corner, in the GUI
// template's default colours with the placeholder face, hovered. Compared with a reference
// picture (tests/data/gui/edit_area_panel.png); each run's picture is written to the build
// folder (gui_edit_area_panel.png).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/TNotifyHub.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngDecoder.h"
#include "foundation/image/TPngEncoder.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "render/gl/TDrawListGL.h"
#include "render/gldraw/GLDrawFixture.h"
#include "view/TEditAreaPanels.h"
#include "view/TPanelSessionSource.h"
#include "view/TSteppingPanel.h"

using gldraw::kSize;

namespace {

struct Source : TPanelSessionSource {
    TPanelSessionInfo currentSession() override {
        TPanelSessionInfo info;
        info.current = true;
        info.curStep = 3;
        info.stepCount = 12;
        return info;
    }
    TString envHint() const override { return TString(); }
};

struct Host : TGuiPanelHost {
    TRect editAreaRect() const override { return TRect(8, 4, 116, 100); }  // bottom-left origin
    void redrawRect(const TRect&) override {}
};

bool readPng(const std::string& path, TImageData& image, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        reason = "no picture at " + path;
        return false;
    }
    return decodePng(bytes.data(), bytes.size(), image, reason);
}

class EditAreaPanelsDraw : public gldraw::GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped())
            return;
        setNotifyHub(&hub_);
        face_.loadFont(nullptr);
    }
    void TearDown() override { setNotifyHub(nullptr); }

    TNotifyHub hub_;
    TFontTexture face_{nullptr, TString(), 7};
};

std::vector<int> at(const TImageData& image, int x, int topY) {
    const unsigned char* p = image.pixels() + size_t(topY) * image.rowBytes() + size_t(x) * 3;
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(EditAreaPanelsDraw, HoveredSteppingPanelMatchesTheReferencePicture) {
    Source source;
    Host host;
    TEditAreaPanels panels(&source, &face_, &host);
    auto* stepping = static_cast<TSteppingPanel*>(panels.panels()[0].get());
    ASSERT_TRUE(stepping->visible());
    ASSERT_EQ(stepping->lineText(0).toUtf8(), "Step 3/12");
    TGuiMouseEvent move;
    move.kind = mouseMove;
    panels.mouseInput(move, 12, 12);
    ASSERT_TRUE(stepping->hot());
    const TRect box = stepping->localRect();
    ASSERT_EQ(box.x, 10);
    ASSERT_EQ(box.y, 10);
    ASSERT_LE(box.x + box.w, 116) << "the text is wider than the test's editing area";

    // The canvas dark grey, the editing area black (as a view would leave it), then the panels.
    TDrawList list;
    list.setViewport(TRect(0, 0, kSize, kSize));
    list.clear(TDrawColor{40, 40, 40, 255}, true, true);
    list.setScissor(host.editAreaRect());
    list.clear(TDrawColor{0, 0, 0, 255}, true, true);
    panels.drawOverlay(list, host.editAreaRect(), kSize, kSize);
    drawDrawList(r(), list);
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    TImageData drawn;
    drawn.create(kSize, kSize, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < kSize; ++y)
        glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE, drawn.pixels() + size_t(y) * drawn.rowBytes());
    std::string reason;
    const std::string actualPath = std::string(ZARVO_TEST_OUTPUT_DIR) + "/gui_edit_area_panel.png";
    ASSERT_TRUE(writePngFile(drawn, actualPath, reason)) << reason;

    // The area's top-left corner is canvas pixel (8, 128 - 104 = 24) counted from the top.
    const int ox = 8, oy = kSize - 104;
    EXPECT_EQ(at(drawn, 2, 2), (std::vector<int>{40, 40, 40}));
    EXPECT_EQ(at(drawn, ox + 5, oy + 5), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(drawn, ox + 10, oy + 10 + box.h / 2), (std::vector<int>{255, 255, 255}));  // border
    EXPECT_EQ(at(drawn, ox + 12, oy + 10 + box.h / 2), (std::vector<int>{26, 230, 26}));    // hot outline
    // The background, 0.75 of "editor_infoPanelBG" over black, inside the hot outline.
    EXPECT_EQ(at(drawn, ox + 11, oy + 10 + box.h / 2), (std::vector<int>{58, 86, 124}));

    TImageData golden;
    const bool haveGolden = readPng(std::string(ZARVO_TEST_DATA_DIR) + "/gui/edit_area_panel.png", golden, reason);
    ASSERT_TRUE(haveGolden && golden.width() == kSize && golden.height() == kSize &&
                golden.rowBytes() == drawn.rowBytes())
        << "no usable reference picture (" << reason << "); this run's picture is at " << actualPath;
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        differing += std::memcmp(golden.pixels() + size_t(y) * golden.rowBytes(),
                                 drawn.pixels() + size_t(y) * drawn.rowBytes(), size_t(kSize) * 3) != 0;
    EXPECT_EQ(differing, 0) << "rows differ from the reference picture; this run's picture is at " << actualPath;
}
