// The text-list window inside the window manager: wheel, thumb drag and track clicks arrive
// through its input path (processInput) and scroll the lines; each move asks for a redraw.
#include "gui/TGuiTextListWindow.h"

#include <gtest/gtest.h>

#include "app/EnvWindowsFixture.h"
#include "render/font/TFontTexture.h"

namespace {

class TextListWindowInput : public envtest::EnvWindows {
protected:
    void SetUp() override {
        EnvWindows::SetUp();
        env.initLayouts();
        env.resize(800, 600, false);
        face_.loadFont(nullptr);
        window_ = new TGuiTextListWindow(&face_);
        window_->setBounds(kBounds, true);
        env.addWindow(window_);
        std::vector<TString> lines;
        for (int i = 0; i < 40; ++i)
            lines.push_back(TString("line"));
        window_->setLines(lines);
        TDrawList list;
        env.drawWindows(list);  // nothing pending afterwards
    }
    // A record at window coordinates (top-left origin, y down) as the canvas gives it.
    TGuiTextListWindow* window_ = nullptr;
    TGuiMouseEvent at(int kind, int topX, int topY, bool left) {
        return mouse(kind, kBounds.x + topX, kBounds.y + kBounds.h - topY, left);
    }
    static inline const TRect kBounds{100, 50, 112, 112};
    TFontTexture face_{nullptr, TString(), 12};
};

}  // namespace

TEST_F(TextListWindowInput, WheelDragAndTrackClickScrollThroughTheWindowManager) {
    const TScrollState& s = window_->scroll();
    ASSERT_EQ(s.page(), 6);
    ASSERT_EQ(s.maxPosition(), 34);
    const int barX = kBounds.w - 2 - 8;  // middle of the bar

    // The wheel turned toward the user moves one line on; the window asks for a redraw.
    TGuiMouseEvent e = at(mouseWheel, 40, 40, false);
    e.wheel = -1;
    send(e);
    EXPECT_EQ(window_->firstLine(), 1);
    EXPECT_TRUE(window_->redrawPending());
    window_->clearPending();

    // A press on the thumb, a drag down by 30 pixels, the release elsewhere.
    const TRect thumb = s.thumbRect();
    send(at(mouseLeftDown, barX, thumb.y + 5, true));
    EXPECT_TRUE(s.dragging());
    send(at(mouseMove, barX + 40, thumb.y + 35, true));
    const int dragged = window_->firstLine();
    EXPECT_GT(dragged, 1 + 5);
    EXPECT_TRUE(window_->redrawPending());
    send(at(mouseLeftUp, barX + 40, thumb.y + 35, false));
    send(at(mouseMove, barX, 5, false));
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(window_->firstLine(), dragged);

    // A click on the track near the bottom centres the thumb there; one near the top goes back.
    send(at(mouseLeftDown, barX, kBounds.h - 6, true));
    send(at(mouseLeftUp, barX, kBounds.h - 6, false));
    EXPECT_EQ(window_->firstLine(), s.maxPosition());
    send(at(mouseLeftDown, barX, 6, true));
    send(at(mouseLeftUp, barX, 6, false));
    EXPECT_EQ(window_->firstLine(), 0);

    // Presses on the lines do not scroll.
    send(at(mouseLeftDown, 30, 30, true));
    send(at(mouseLeftUp, 30, 30, false));
    EXPECT_EQ(window_->firstLine(), 0);
}

TEST_F(TextListWindowInput, ResizingKeepsThePositionWithinTheNewRange) {
    TGuiMouseEvent e = at(mouseWheel, 40, 40, false);
    for (int i = 0; i < 50; ++i) {
        e = at(mouseWheel, 40, 40, false);
        e.wheel = -1;
        send(e);
    }
    EXPECT_EQ(window_->firstLine(), 34);
    window_->setBounds(TRect(100, 50, 112, 300), true);
    TDrawList list;
    window_->renderWindow(list);
    EXPECT_EQ(window_->scroll().page(), 18);  // (300 - 8) / 16
    EXPECT_EQ(window_->firstLine(), 22);
    // All lines fit: no bar, every line from the first.
    window_->setLines(std::vector<TString>(3, TString("x")));
    EXPECT_EQ(window_->firstLine(), 0);
    EXPECT_FALSE(window_->scroll().scrolls());
}
