// A text-list window (bevelled frame, scroll bar, text lines of the placeholder face) drawn
// through the draw list into a frame buffer in the GUI template's default colours, compared
// with a reference picture (tests/data/gui/text_list_window.png). The picture of each run is
// written to the build folder (gui_text_list_window.png).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngDecoder.h"
#include "foundation/image/TPngEncoder.h"
#include "gui/TGuiTextListWindow.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderColors.h"
#include "render/font/TFontTexture.h"
#include "render/gl/TDrawListGL.h"
#include "render/gldraw/GLDrawFixture.h"

using gldraw::kSize;

namespace {

// The defaults of the GUI colour table for the keys the window draws with.
class TemplateColors : public TRenderColorSource {
public:
    bool color(const char* key, TVec4& rgba) const override {
        static const struct {
            const char* key;
            float r, g, b;
        } table[] = {{"sourceWin_BG", 0.3f, 0.45f, 0.65f},
                     {"LDrawHL_default", 0.75f, 0.75f, 0.75f},
                     {"sourceWin_scrollBarBG", 0.439216f, 0.572549f, 0.745098f},
                     {"sourceWin_scrollBarBtn", 0.2f, 0.3f, 0.5f},
                     {"sourceWin_scrollBarBtnBorder", 0.7f, 0.7f, 0.7f}};
        for (const auto& e : table)
            if (std::strcmp(e.key, key) == 0) {
                rgba = TVec4(e.r, e.g, e.b, 1);
                return true;
            }
        return false;
    }
};

bool textListWindowDrawReadPng(const std::string& path, TImageData& image, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        reason = "no picture at " + path;
        return false;
    }
    return decodePng(bytes.data(), bytes.size(), image, reason);
}

class TextListWindowDraw : public gldraw::GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped())
            return;
        saved_ = renderColors().source();
        renderColors().setSource(&colors_);
        face_.loadFont(nullptr);
    }
    void TearDown() override { renderColors().setSource(saved_); }

    // The canvas cleared to dark grey, then the window; rows top first.
    TImageData draw(TGuiTextListWindow& window) {
        TDrawList list;
        list.setViewport(TRect(0, 0, kSize, kSize));
        list.clear(TDrawColor{40, 40, 40, 255}, true, true);
        window.renderWindow(list);
        drawDrawList(r(), list);
        glFinish();
        TImageData image;
        image.create(kSize, kSize, false);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < kSize; ++y)
            glReadPixels(0, kSize - 1 - y, kSize, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         image.pixels() + size_t(y) * image.rowBytes());
        return image;
    }
    static std::vector<int> at(const TImageData& image, int x, int topY) {
        const unsigned char* p = image.pixels() + size_t(topY) * image.rowBytes() + size_t(x) * 3;
        return {p[0], p[1], p[2]};
    }

    TemplateColors colors_;
    const TRenderColorSource* saved_ = nullptr;
    TFontTexture face_{nullptr, TString(), 12};
};

}  // namespace

TEST_F(TextListWindowDraw, FrameScrollBarAndLinesMatchTheReferencePicture) {
    TGuiTextListWindow window(&face_);
    // Canvas rectangle, bottom-left origin: the window's top-left corner is at (8, 8) from the
    // canvas's top-left.
    window.setBounds(TRect(8, 8, 112, 112), true);
    std::vector<TString> lines;
    for (int i = 1; i <= 12; ++i)
        lines.push_back(TString(std::string(size_t(i % 5 + 1), 'x')));
    window.setLines(lines);
    ASSERT_EQ(window.scroll().page(), 6);  // (112 - 8) / 16
    ASSERT_EQ(window.scroll().maxPosition(), 6);
    TGuiMouseEvent wheel;
    wheel.kind = mouseWheel;
    wheel.wheel = -1;
    window.mouseEvent(wheel);  // one line on
    ASSERT_EQ(window.firstLine(), 1);
    const TImageData drawn = draw(window);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::string reason;
    const std::string actualPath = std::string(ZARVO_TEST_OUTPUT_DIR) + "/gui_text_list_window.png";
    ASSERT_TRUE(writePngFile(drawn, actualPath, reason)) << reason;

    // Spot checks in window pixels (x + 8, y + 8 on the canvas): outside, the bevels, the
    // background, the bar's track and thumb, and a cross of the first shown line.
    EXPECT_EQ(at(drawn, 2, 2), (std::vector<int>{40, 40, 40}));
    EXPECT_EQ(at(drawn, 8 + 50, 8 + 0), (std::vector<int>{153, 153, 153}));   // bevel0
    EXPECT_EQ(at(drawn, 8 + 50, 8 + 111), (std::vector<int>{179, 179, 179}));  // bevel1
    EXPECT_EQ(at(drawn, 8 + 50, 8 + 1), (std::vector<int>{77, 77, 77}));       // bevel2
    EXPECT_EQ(at(drawn, 8 + 50, 8 + 110), (std::vector<int>{230, 230, 230}));  // bevel3
    EXPECT_EQ(at(drawn, 8 + 70, 8 + 100), (std::vector<int>{77, 115, 166}));   // sourceWin_BG
    const TRect thumb = window.scroll().thumbRect();
    EXPECT_EQ(at(drawn, 8 + thumb.x + thumb.w / 2, 8 + thumb.y + thumb.h / 2), (std::vector<int>{51, 77, 128}));
    EXPECT_EQ(at(drawn, 8 + thumb.x, 8 + thumb.y + 2), (std::vector<int>{179, 179, 179}));  // thumb border
    EXPECT_EQ(at(drawn, 8 + thumb.x + 4, 8 + 104), (std::vector<int>{112, 146, 190}));    // track
    EXPECT_EQ(at(drawn, 8 + 4, 8 + 4), (std::vector<int>{191, 191, 191}));                // a cross's corner

    TImageData golden;
    const bool haveGolden = textListWindowDrawReadPng(std::string(ZARVO_TEST_DATA_DIR) + "/gui/text_list_window.png", golden, reason);
    ASSERT_TRUE(haveGolden && golden.width() == kSize && golden.height() == kSize &&
                golden.rowBytes() == drawn.rowBytes())
        << "no usable reference picture (" << reason << "); this run's picture is at " << actualPath;
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        differing += std::memcmp(golden.pixels() + size_t(y) * golden.rowBytes(),
                                 drawn.pixels() + size_t(y) * drawn.rowBytes(), size_t(kSize) * 3) != 0;
    EXPECT_EQ(differing, 0) << "rows differ from the reference picture; this run's picture is at " << actualPath;
}

namespace {

// A plain window that keeps the viewport it finds.
class SharedViewportWindow : public TGuiWindow {
public:
    void drawContent(TDrawList& list) override { list.addRect(TRect(0, 0, 4, 4), TDrawColor{255, 255, 0, 255}); }
    TDrawColor clearColor() const override { return TDrawColor{0, 0, 255, 255}; }
    bool usesWindowViewport() const override { return false; }
};

}  // namespace

TEST_F(TextListWindowDraw, AWindowWithoutItsOwnViewportIsClippedAndClearedToItsRectangle) {
    SharedViewportWindow window;
    window.setBounds(TRect(40, 30, 20, 10), true);  // bottom-left origin
    TDrawList list;
    list.setViewport(TRect(0, 0, kSize, kSize));
    list.clear(TDrawColor{40, 40, 40, 255}, true, true);
    window.renderWindow(list);
    drawDrawList(r(), list);
    const std::vector<int> grey{40, 40, 40}, blue{0, 0, 255}, yellow{255, 255, 0};
    EXPECT_EQ(pixel(39, 35), grey);
    EXPECT_EQ(pixel(60, 35), grey);
    EXPECT_EQ(pixel(50, 29), grey);
    EXPECT_EQ(pixel(50, 40), grey);
    EXPECT_EQ(pixel(50, 30), blue);
    EXPECT_EQ(pixel(59, 39), (std::vector<int>{0, 0, 255}));
    // The content's top-left corner is the window's: rows 36 .. 39 from the bottom.
    EXPECT_EQ(pixel(40, 39), yellow);
    EXPECT_EQ(pixel(43, 36), yellow);
    EXPECT_EQ(pixel(44, 39), blue);
    EXPECT_EQ(pixel(40, 35), blue);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kSize);  // the canvas viewport stayed
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
