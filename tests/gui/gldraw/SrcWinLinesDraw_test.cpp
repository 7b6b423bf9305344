// The source window's rows of a real model drawn through the draw list into a 480 x 224 frame
// buffer with DejaVu Sans Mono: background, current-step band, selection highlight, the
// expand buttons, the text runs in their highlighting colours and a hidden row. The picture is
// written to the build folder (gui_srcwin_lines.png).
#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/EditFixture.h"
#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TScrollState.h"
#include "gui/TSrcWinRunWriter.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "render/font/platform/FontLookup.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gldraw/GLDrawFixture.h"
#include "view/TSrcWinLineList.h"

namespace {

// Builds the rows of a small nested model, draws them into a frame buffer of its own and checks
// single pixels. The session supplies the lines and the current step, and the line list lays them
// out and is opened and clicked by row index. Background, band, selection, buttons, text and
// scroll bar are appended to one draw list in that order, so later ones cover earlier ones. GL
// sees the list only once it is complete.
constexpr int W = 480, H = 224;

// The band check needs an owner that shows the current step. Redraw requests are dropped, since
// the test draws its single frame itself.
struct Owner : TSrcWinOwner {
    void redraw() override {}
    bool showsCurrentStep() const override { return true; }
};

// Assumes three bytes a pixel and rows stored top first: x = 461 starts 1,383 bytes into its row.
// The coordinates are not checked, so callers must stay inside the picture.
std::vector<int> srcWinLinesDrawAt(const TImageData& image, int x, int topY) {
    const unsigned char* p = image.pixels() + size_t(topY) * image.rowBytes() + size_t(x) * 3;
    return {p[0], p[1], p[2]};
}

std::vector<int> rgb(const char* key) {
    const TDrawColor c = guiDrawColor(key);
    return {c.r, c.g, c.b};
}

}  // namespace

class SrcWinLinesDraw : public gldraw::GLDrawTest {};

TEST_F(SrcWinLinesDraw, RowsStepBandSelectionAndHiddenLine) {
    if (IsSkipped())
        return;
    const std::string mono = zplat::findFontFileForFamily("DejaVu Sans Mono");
    if (mono.empty())
        GTEST_SKIP() << "DejaVu Sans Mono is not installed; skipping";
    // The library must outlive the font texture built on it. The inner block ends the texture
    // before FT_Done_FreeType, which destroys any face still open.
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    {
        TFontTexture face(ft, TString(mono.c_str()), 12);
        face.loadFont(nullptr);
        ASSERT_TRUE(face.hasFace());

        zarvo_test::EditFixture fx;
        fx.docs.load("\\lib\\parts\\3001.dat", "0 Brick 2 x 4\n3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
        TEditManagerSession* session = fx.open("\\tmp\\car.mpd",
                                               "0 FILE car.ldr\n"
                                               "0 Name: car.ldr\n"
                                               "1 4 0 0 0 1 0 0 0 1 0 0 0 1 wheel.ldr\n"
                                               "1 14 40 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                               "0 STEP\n"
                                               "1 1 0 -48 20 0 0 1 0 1 0 -1 0 0 3001.dat\n"
                                               "1 15 20 -72 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                               "0 STEP\n"
                                               "0 // roof\n"
                                               "1 0 0 -96 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                               "0 FILE wheel.ldr\n"
                                               "1 0 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                               "1 71 0 8 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
        session->setIntMode(imNested);
        session->setCurStep(2, false);
        Owner owner;
        TSrcWinLineList view(&owner, session);
        TSrcWinTextBatch batch;
        TSrcWinRunWriter writer(&batch, &face);
        const int rowHeight = writer.lineHeight();
        const int indent = 16;
        // With W = 480 and H = 224 this is 460 x 200 at (4, 4): the text ends at x = 464, leaving
        // 16 pixels on the right for the scroll bar.
        const TRect text(4, 4, W - 4 - 16, H - 8 - 16);
        TGuiMouseEvent e;
        // Opening this row moves the later ones down by three, and the indices from here on count
        // the opened rows: 3 to 5 belong to wheel.ldr, 6 is the colour 14 brick, 7 the STEP line,
        // 8 and 9 the bricks of step 2.
        ASSERT_TRUE(view.toggleRow(2, &e));  // open wheel.ldr
        view.layout(text, W - 16, H - 16, 16, 12, rowHeight, writer.charWidth());
        view.getRow(6)->line->visibility = 1;  // hidden while the car is edited
        TGuiMouseEvent add;
        add.ctrlDown = true;
        view.clickRow(4, add);  // the black wheel brick
        view.clickRow(9, add);  // the white brick

        TDrawList list;
        list.setViewport(TRect(0, 0, W, H));
        list.clear(guiDrawColor("sourceWin_BG"), true, true);
        // Until popWindow, coordinates are relative to the text area, so local starts at (0, 0)
        // and the pixel checks below add text.x and text.y back.
        list.pushWindow(text);
        const TRect local(0, 0, text.w, text.h);
        ASSERT_TRUE(view.drawStepBand(list, local));
        ASSERT_TRUE(view.drawSelection(list, local, indent));
        std::vector<TSrcWinLineView::TRowButton> buttons;
        view.buildZones(buttons, local, indent, 9);
        for (const auto& b : buttons) {
            list.addFrame(b.rect, guiDrawColor("LDrawHL_default"));
            list.addRect(TRect(b.rect.x + 2, b.rect.y + 4, 5, 1), guiDrawColor("LDrawHL_default"));
            // A collapsed row gets an upright stroke that turns the minus into a plus. Both
            // strokes are centred in a 9 pixel square: 2 + 5 + 2 along, 4 + 1 + 4 across.
            if (!b.expanded)
                list.addRect(TRect(b.rect.x + 4, b.rect.y + 2, 1, 5), guiDrawColor("LDrawHL_default"));
        }
        writer.begin();
        batch.widthLimit = float(text.w);
        view.drawText(writer, indent, session->subFile());
        ASSERT_TRUE(writer.flush());
        batch.draw(list);
        list.popWindow();
        drawScrollBar(list, view.vScroll,
                      {guiDrawColor("sourceWin_scrollBarBG"), guiDrawColor("sourceWin_scrollBarBtn"),
                       guiDrawColor("sourceWin_scrollBarBtnBorder")});

        TFrameBuffer fbo;
        ASSERT_TRUE(fbo.init(W, H, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebuffer());
        glViewport(0, 0, W, H);
        drawDrawList(r(), list);
        glFinish();
        TImageData image;
        image.create(W, H, false);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL counts rows from the bottom, so picture row 0 comes from GL row 223. Reading row by
        // row lets the picture keep its own row length.
        for (int y = 0; y < H; ++y)
            glReadPixels(0, H - 1 - y, W, 1, GL_RGB, GL_UNSIGNED_BYTE, image.pixels() + size_t(y) * image.rowBytes());
        fbo.release();
        // The fixture's frame buffer is bound again so that later drawing does not aim at the
        // released one.
        glBindFramebuffer(GL_FRAMEBUFFER, gldraw::glEnv().fbo.framebuffer());
        std::string reason;
        ASSERT_TRUE(writePngFile(image, std::string(ZARVO_TEST_OUTPUT_DIR) + "/gui_srcwin_lines.png", reason))
            << reason;

        // Right edge of the text area, clear of text: row 0 plain, rows of step 2 banded.
        const int x = text.x + text.w - 3;
        const int step2Row = 8;  // FILE, Name, wheel (+3 open), brick, STEP | brick ...
        ASSERT_EQ(view.getRow(step2Row)->step, 2);
        EXPECT_EQ(srcWinLinesDrawAt(image, x, text.y + rowHeight / 2), rgb("sourceWin_BG"));
        EXPECT_EQ(srcWinLinesDrawAt(image, x, text.y + step2Row * rowHeight + rowHeight / 2), rgb("sourceWin_curStepBG"));
        // Row 7, the STEP line, still belongs to step 1, so the band must begin exactly at row 8.
        EXPECT_EQ(srcWinLinesDrawAt(image, x, text.y + (step2Row - 1) * rowHeight + rowHeight / 2), rgb("sourceWin_BG"));
        // The selected white brick: the band under the selection's translucent colour.
        const std::vector<int> sel = srcWinLinesDrawAt(image, x, text.y + (step2Row + 1) * rowHeight + rowHeight / 2);
        // Row 9 is both banded and selected. The exact blend is not computed; it only has to
        // differ from the bare band and carry more green.
        EXPECT_NE(sel, rgb("sourceWin_curStepBG"));
        EXPECT_GT(sel[1], rgb("sourceWin_curStepBG")[1]);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    FT_Done_FreeType(ft);
}
