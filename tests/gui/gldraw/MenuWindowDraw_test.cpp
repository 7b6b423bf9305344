// Menu windows drawn through the draw list with the default GUI colours and the system's
// DejaVu faces: a short menu with every kind of entry and a long one that scrolls. The picture
// of each run is written to the build folder (gui_menu_windows.png).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/TImageData.h"
#include "foundation/image/TPngEncoder.h"
#include "gui/MenuFakes.h"
#include "gui/TGuiFontSet.h"
#include "gui/TMenuGroups.h"
#include "render/THotKeyCode.h"
#include "render/font/TFontManager.h"
#include "render/font/TFontTexture.h"
#include "render/gl/TDrawListGL.h"
#include "render/gl/TFrameBuffer.h"
#include "render/gldraw/GLDrawFixture.h"

using namespace menutest;

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Sets up fonts, a frame buffer and a menu manager for drawing real menu windows, and keeps the
// fake actions alive while menus point to them.
class MenuWindowDraw : public gldraw::GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be checked here
        // before any GL call is made.
        if (IsSkipped())
            return;
        fonts_.init(TStringList());
        if (!fonts_.hasLibrary())
            GTEST_SKIP() << "FreeType could not start";
        ASSERT_TRUE(fbo_.init(kWidth, kHeight, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_.framebuffer());
        manager_ = std::make_unique<TMenuBarManager>(nullptr);
        // Makes this manager the global one for the code that looks it up there.
        setMenuBarManager(manager_.get());
        TMenuLinks links;
        // The face is prepared when a slot is asked for. The lambda uses set_ and fonts_ of this
        // fixture, so the manager must not outlive them.
        links.face = [this](int slot) { return set_.at(slot).prepFace(fonts_); };
        manager_->setLinks(links);
    }
    // The manager goes first because its face link reaches into fonts_. GoogleTest also calls this
    // after a skipped SetUp, when the manager is still null and the frame buffer may never have
    // been created.
    void TearDown() override {
        manager_.reset();
        fbo_.release();
        fonts_.deinit();
    }
    FakeMenuAction* action(const std::string& caption, const char* hotKey = "", bool state = false) {
        // The id comes from the count before the insertion, so the first action gets 900 and the
        // next 901. Growing the vector moves only the owning pointers, so the raw pointers already
        // handed to menus stay valid.
        actions_.push_back(std::make_unique<FakeMenuAction>(caption, 900 + int(actions_.size()),
                                                        *hotKey ? textToHotKey(TString(hotKey)) : noHotKey, state));
        return actions_.back().get();
    }
    // OpenGL counts rows from the bottom and the image from the top, so row y is read from kHeight
    // - 1 - y. Reading row by row also respects the image's own row size.
    TImageData read() {
        glFinish();
        TImageData image;
        image.create(kWidth, kHeight, false);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < kHeight; ++y)
            glReadPixels(0, kHeight - 1 - y, kWidth, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         image.pixels() + size_t(y) * image.rowBytes());
        return image;
    }
    // topY counts from the top, as in the image made by read. A pixel is three bytes because the
    // image has no alpha.
    static std::vector<int> at(const TImageData& image, int x, int topY) {
        const unsigned char* p = image.pixels() + size_t(topY) * image.rowBytes() + size_t(x) * 3;
        return {p[0], p[1], p[2]};
    }

    TFontManager fonts_;
    TGuiFontSet set_;
    TFrameBuffer fbo_;
    std::unique_ptr<TMenuBarManager> manager_;
    std::vector<std::unique_ptr<FakeMenuAction>> actions_;
};

}  // namespace

TEST_F(MenuWindowDraw, EntriesTitleBarAndScrollBarAreDrawnInsideTheWindow) {
    // The lambdas below capture by reference, so current and off are declared before the menus and
    // outlive them.
    int current = 1;
    FakeMenuAction* off = action("Disabled entry");
    off->enabled = false;
    TestMenu shortMenu(nullptr, mgModel, [&](TestMenu& m) {
        m.addChild(new TestMenu(&m, mgGrid));
        m.addChild(new TestMenu(&m, mgViewExport));
        m.addChild(new TGuiMenuItem(&m, action("Save", "CTRL+S")));
        m.addChild(new TGuiMenuItem(&m, action("Lighting", "", true)));
        m.addChild(new TGuiMenuSeparator(&m, TString("Options"), false));
        m.addChild(new TestChoice(&m, action("Rotate"), 0, current));
        m.addChild(new TestChoice(&m, action("Move"), 1, current));
        m.addChild(new TGuiMenuSeparator(&m, TString(), true));
        m.addChild(new TGuiMenuItem(&m, off));
    });
    TestMenu longMenu(nullptr, mgFileRecent, [&](TestMenu& m) {
        for (int i = 0; i < 26; ++i)
            m.addChild(new TGuiMenuItem(&m, action("Recent file " + std::to_string(i + 1) + ".ldr")));
    });
    // With 26 entries and 16 rows the menu has to scroll, which makes its scroll bar part of the
    // picture.
    longMenu.rows = 16;
    // Canvas corners, y up: both windows hang from the top edge.
    TGuiMenuWindow* a = manager_->openMenuAt(&shortMenu, 10, kHeight - 10, true);
    TGuiMenuWindow* b = manager_->openMenuAt(&longMenu, 330, kHeight - 10, true);
    b->setKeepOpen(true);
    // One step down leaves the first entry out of view, so the bar is drawn away from its start
    // position; this is checked as position 1 below.
    b->scrollBy(scrollStepDown);
    // The pointer over the "Save" row of the short menu.
    const TRect save = *a->zones()[a->firstItemZone() + 2];
    TGuiMouseEvent hover;
    hover.kind = mouseMove;
    hover.topX = save.x + 4;
    hover.topY = save.y + 4;
    a->mouseEvent(hover);
    // hotZone is one higher than the index into zones, so index 2 is reported as 3.
    ASSERT_EQ(a->hotZone(), a->firstItemZone() + 3);

    TDrawList list;
    // Covers the whole frame buffer and clears it to a known grey, which the last pixel check
    // relies on.
    list.setViewport(TRect(0, 0, kWidth, kHeight));
    list.clear(TDrawColor{40, 40, 40, 255}, true, true);
    a->renderWindow(list);
    b->renderWindow(list);
    drawDrawList(r(), list);
    const TImageData drawn = read();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::string reason;
    const std::string path = std::string(ZARVO_TEST_OUTPUT_DIR) + "/gui_menu_windows.png";
    ASSERT_TRUE(writePngFile(drawn, path, reason)) << reason;

    // Both windows fit the canvas, the long one shows its bar; the rows stay inside.
    for (TGuiMenuWindow* w : {a, b}) {
        EXPECT_GE(w->bounds().y, 0);
        EXPECT_LE(w->bounds().x + w->bounds().w, kWidth);
        // Row rectangles are relative to the window, so the last visible row is compared with the
        // window's height, leaving at least 5 pixels below it.
        const TRect last = w->rowRect(w->visibleRows() - 1);
        EXPECT_LE(last.y + last.h, w->bounds().h - 5);
    }
    EXPECT_TRUE(b->scroll().scrolls());
    EXPECT_EQ(b->scroll().position(), 1);
    // Outside the windows the canvas colour stays.
    EXPECT_EQ(at(drawn, 5, 5), (std::vector<int>{40, 40, 40}));
    // The test deletes the windows itself, while their menus and the manager still exist.
    delete a;
    delete b;
}
