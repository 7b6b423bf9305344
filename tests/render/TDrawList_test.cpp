// The GUI draw list built without a display: commands, clip rectangles, vertices and indices.
#include "render/TDrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TString.h"
#include "render/font/TFontTexture.h"

namespace {

const TDrawColor red{255, 0, 0, 255};
const TDrawColor green{0, 255, 0, 255};

// Paints nothing: the tests look only at the recorded command, and paint3D needs some painter to
// refer to.
class NoPainter : public TDrawPainter3D {
public:
    void paint3D(const TRect&, int) override {}
} noPainter;

// One line per command: its kind, rectangle, texture, index count and the box of its vertices.
std::string describe(const TDrawList& list) {
    std::ostringstream out;
    for (const TDrawCommand& c : list.commands()) {
        const TRect& r = c.rect;
        const std::string rect =
            std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
        switch (c.op) {
        case TDrawOp::viewport: out << "viewport " << rect; break;
        case TDrawOp::scissor: out << "scissor " << rect; break;
        case TDrawOp::clear:
            out << "clear " << (c.clearColorBuffer ? "c" : "") << (c.clearDepthBuffer ? "d" : "");
            break;
        case TDrawOp::copyFront: out << "front " << rect; break;
        case TDrawOp::paint3D: out << "3d " << rect << " view " << c.viewId; break;
        case TDrawOp::triangles:
        case TDrawOp::lines: {
            // Starts inside out, so that the first vertex sets all four sides.
            float l = 1e9f, t = 1e9f, rr = -1e9f, b = -1e9f;
            for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
                // An index counts from its command's baseVertex, so the two are added to find the
                // vertex. The box covers the vertices as recorded and may reach beyond the clip
                // rectangle printed beside it.
                const TDrawVertex& v = list.vertices()[size_t(c.baseVertex) + list.index(i)];
                l = std::min(l, v.x), t = std::min(t, v.y), rr = std::max(rr, v.x), b = std::max(b, v.y);
            }
            out << (c.op == TDrawOp::lines ? "lines" : "tri") << " clip " << rect
                << (c.texture.glyphPage ? " glyph"
                    : c.texture.picture ? " picture"
                                        : "")
                << " n" << c.indexCount << " box " << l << "," << t << "-" << rr << "," << b;
            // Printed only when it differs from 1, so the expected texts of ordinary lines leave
            // it out.
            if (c.lineWidth != 1)
                out << " width " << c.lineWidth;
            break;
        }
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace

TEST(TDrawList, BuiltCommands) {
    struct Case {
        const char* name;
        std::function<void(TDrawList&)> build;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a filled rectangle",
         [](TDrawList& l) {
             l.setViewport(TRect(0, 0, 100, 50));
             l.clear(TDrawColor{0, 0, 0, 255}, true, true);
             // A rectangle is two triangles, hence six indices, and its box ends at x + w and y +
             // h: 30 and 15.
             l.addRect(TRect(10, 5, 20, 10), red);
         },
         "viewport 0,0,100,50\nclear cd\ntri clip 0,0,100,50 n6 box 10,5-30,15\n"},
        {"equal state merges, a new clip or texture does not",
         [](TDrawList& l) {
             l.setViewport(TRect(0, 0, 100, 50));
             l.addRect(TRect(0, 0, 10, 10), red);
             l.addRect(TRect(20, 0, 10, 10), green);  // colour is per vertex: same command
             // With the two rectangles before it this makes six, so the merged command has 36
             // indices and its box ends at 40 + 10 = 50.
             l.addFrame(TRect(40, 0, 10, 10), red);   // four more rectangles
             l.pushClip(TRect(0, 0, 50, 50));
             l.addRect(TRect(0, 20, 5, 5), red);
             l.popClip();
             l.addRect(TRect(0, 40, 5, 5), red);  // back to the first clip, but not consecutive
             // The two lines follow each other with equal state and share a command of four
             // indices.
             l.addLine(0, 0, 10, 10, red);
             l.addLine(10, 10, 20, 0, red);
         },
         "viewport 0,0,100,50\ntri clip 0,0,100,50 n36 box 0,0-50,10\ntri clip 0,0,50,50 n6 box 0,20-5,25\n"
         "tri clip 0,0,100,50 n6 box 0,40-5,45\nlines clip 0,0,100,50 n4 box 0,0-20,10\n"},
        {"a line of another width starts a command of its own",
         [](TDrawList& l) {
             l.setViewport(TRect(0, 0, 100, 50));
             l.addLine(0, 0, 10, 0, red);
             l.addLine(0, 5, 10, 5, red, 1.5f);
             l.addLine(0, 8, 10, 8, red, 1.5f);
             // Back at width 1, yet it cannot join the first line, because the wider ones lie
             // between them in drawing order.
             l.addLine(0, 9, 10, 9, red);
         },
         "viewport 0,0,100,50\nlines clip 0,0,100,50 n2 box 0,0-10,0\nlines clip 0,0,100,50 n4 box 0,5-10,8 width 1.5\n"
         "lines clip 0,0,100,50 n2 box 0,9-10,9\n"},
        {"a filled triangle goes with the rectangles",
         [](TDrawList& l) {
             l.setViewport(TRect(0, 0, 100, 50));
             l.addRect(TRect(0, 0, 10, 10), red);
             // Three indices join the rectangle's six in one command, and the corners at x = 25
             // and y = 15 widen its box.
             l.addTriangle(5, 5, 25, 5, 5, 15, green);
         },
         "viewport 0,0,100,50\ntri clip 0,0,100,50 n9 box 0,0-25,15\n"},
        {"a clipped nested window",
         [](TDrawList& l) {
             l.setViewport(TRect(100, 200, 80, 60));
             // Clips are relative to the viewport's corner, so 100,200 does not appear in them.
             // The 80 by 60 viewport leaves 80 - 50 = 30 by 60 - 40 = 20 of this window.
             l.pushWindow(TRect(50, 40, 50, 50));  // reaches beyond the viewport
             l.addRect(TRect(0, 0, 10, 10), red);
             // Placed within the outer window, it starts at 50 + 5, 40 + 5; its width of 100 is
             // cut to 80 - 55 = 25.
             l.pushWindow(TRect(5, 5, 100, 3));  // inside the inner window
             // Negative coordinates reach out of the window: the vertices lie at 50,40 to 70,60
             // and only the clip confines them.
             l.addRect(TRect(-5, -5, 20, 20), green);
             l.popWindow();
             l.popWindow();
             // After both pops the origin is the viewport's corner again, and so is the full clip.
             l.addRect(TRect(0, 0, 1, 1), red);
         },
         "viewport 100,200,80,60\ntri clip 50,40,30,20 n6 box 50,40-60,50\ntri clip 55,45,25,3 n6 box 50,40-70,60\n"
         "tri clip 0,0,80,60 n6 box 0,0-1,1\n"},
        {"nothing is recorded where the clip leaves nothing",
         [](TDrawList& l) {
             l.setViewport(TRect(0, 0, 10, 10));
             // Lies wholly outside the 10 by 10 viewport, so the clip is empty and neither the
             // rectangle nor the line leaves a command.
             l.pushWindow(TRect(20, 20, 5, 5));
             l.addRect(TRect(0, 0, 5, 5), red);
             l.addLine(0, 0, 1, 1, red);
             l.popWindow();
             l.addRect(TRect(0, 0, 0, 5), red);  // no area
             l.addFrame(TRect(0, 0, 5, 5), red, 0);
         },
         "viewport 0,0,10,10\n"},
        {"a 3D rectangle goes to canvas pixels, y up, clipped",
         [](TDrawList& l) {
             l.setViewport(TRect(10, 20, 100, 50));
             l.pushWindow(TRect(60, 10, 60, 30));
             l.clear(TDrawColor(), false, true);
             // The window leaves 40 by 30 at 60,10. In canvas pixels x is 10 + 60 = 70; with y
             // counted upwards, the lower edge at 40 is 50 - 40 = 10 above the viewport's bottom,
             // so y is 20 + 10 = 30.
             l.paint3D(TRect(0, 0, 60, 30), noPainter, 7);
             l.paint3D(TRect(100, 0, 5, 5), noPainter, 8);  // clipped away
             l.popWindow();
             l.copyFromFront(TRect(10, 20, 100, 50));
         },
         "viewport 10,20,100,50\nclear d\n3d 70,30,40,30 view 7\nfront 10,20,100,50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These lists are far too small to run out of 16-bit indices, so both widths must give the
        // same commands.
        for (TDrawIndexWidth width : {TDrawIndexWidth::bits16, TDrawIndexWidth::bits32}) {
            TDrawList list(width);
            c.build(list);
            EXPECT_EQ(describe(list), c.expected);
            // Commands, vertices and indices must all go, or the next build would add to what is
            // left of this one.
            list.reset();
            EXPECT_TRUE(list.commands().empty() && list.vertices().empty() && list.indexCount() == 0);
        }
    }
}

TEST(TDrawList, SixteenBitIndicesStartANewCommandBeforeTheyOverflow) {
    // A 16-bit index reaches 65535, so 16384 quads with their 65536 vertices just fit; the last
    // quad is the one that forces the split.
    const int quads = 16385;  // 65540 vertices
    for (TDrawIndexWidth width : {TDrawIndexWidth::bits16, TDrawIndexWidth::bits32}) {
        TDrawList list(width);
        list.setViewport(TRect(0, 0, 100, 100));
        for (int i = 0; i < quads; ++i)
            list.addRect(TRect(i % 100, 0, 1, 1), red);
        const auto& cmds = list.commands();
        // The viewport command counts as well, which is why the loop below starts at 1.
        ASSERT_EQ(cmds.size(), width == TDrawIndexWidth::bits16 ? 3u : 2u);
        int indices = 0;
        for (size_t i = 1; i < cmds.size(); ++i) {
            indices += cmds[i].indexCount;
            // Every index of a command reaches a vertex of its own range.
            for (int k = cmds[i].firstIndex; k < cmds[i].firstIndex + cmds[i].indexCount; ++k)
                ASSERT_LT(cmds[i].baseVertex + int(list.index(k)), int(list.vertices().size()));
        }
        // Six indices per quad over all commands: none is lost or doubled at the split.
        EXPECT_EQ(indices, quads * 6);
        if (width == TDrawIndexWidth::bits16) {
            // The last quad's command starts behind the first 65536 vertices, and its indices
            // begin again at 0.
            EXPECT_EQ(cmds[2].baseVertex, 65536);
            EXPECT_EQ(list.index(cmds[2].firstIndex), 0u);
        }
    }
}

TEST(TDrawList, TextRunOneCommandPerGlyphPage) {
    // The dummy face draws every character as a crossed box on a page of its own.
    TFontTexture face(nullptr, TString(), 10);
    face.loadFont(nullptr);
    TDynArray<int32_t> slots;
    face.toGlyphs(TString("ABA"), slots);
    TDrawList list;
    list.setViewport(TRect(0, 0, 100, 50));
    // The pen puts the glyphs at x = 5, 17 and 29, each 10 wide. The command of the two A quads
    // thus spans 5 to 39 with 12 indices, and B, though it stands between them, has its own from
    // 17 to 27.
    EXPECT_EQ(list.addText(face, slots, 5, 20, green), 3);
    // Both A quads share their page's command; the pen moves 12 pixels per glyph.
    EXPECT_EQ(describe(list),
              "viewport 0,0,100,50\ntri clip 0,0,100,50 glyph n12 box 5,20-39,30\n"
              "tri clip 0,0,100,50 glyph n6 box 17,20-27,30\n");
    // Command 0 is the viewport, so the text starts at 1.
    const TDrawCommand& a = list.commands()[1];
    const TDrawVertex& first = list.vertices()[size_t(a.baseVertex) + list.index(a.firstIndex)];
    EXPECT_EQ(first.color, green);
    EXPECT_NE(a.texture.glyphPage, list.commands()[2].texture.glyphPage);

    // Clipped to a window: the text keeps its place relative to the window.
    TDrawList clipped;
    clipped.setViewport(TRect(0, 0, 100, 50));
    // Only 8 wide, less than one glyph: the clip rectangle does the cutting, while the first
    // vertex stays at the window's left edge, 30.
    clipped.pushWindow(TRect(30, 10, 8, 40));
    clipped.addText(face, slots, 0, 0, green);
    EXPECT_EQ(clipped.commands()[1].rect, TRect(30, 10, 8, 40));
    EXPECT_EQ(clipped.vertices()[0].x, 30);
}
