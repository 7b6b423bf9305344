// The working part's preview drawn off screen by the model painter: placed 2,000 units behind a
// model that leaves the middle of the view empty, it shows there in perspective and orthographic
// views (the near and far planes keep it).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "render/ModelMeshes.h"
#include "render/TDrawList.h"
#include "render/TGuiMouseEvent.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TModelPainter.h"
#include "render/gl/TRenderListPainter.h"
#include "render/gldraw/GLDrawFixture.h"
#include "support/TestSupport.h"
#include "view/TEditorView.h"

using gldraw::kSize;

namespace {

// Loads a tiny parts library and two models from a temporary folder, then checks the middle pixel
// of an editor view with and without the working part's preview. The fixture writes the files,
// loads them and prepares the meshes before anything is drawn. The test installs global hooks
// around it, lets the view collect its render lists until they are complete, and hands them to the
// painter together with the preview. The hooks are cleared in reverse order, after the view,
// session and painter are gone.
TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// The stream closes on return, so the text is written out before the manager looks for the file.
// Binary mode keeps the line ends as given.
void writeFile(const std::string& path, const char* text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Two red triangles left and right of the middle; a square part for the working part.
struct PreviewModel {
    zarvo_test::TempDir dir;
    // Declared before the manager, which is given a pointer to it, so that it is destroyed after
    // the manager.
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall installed{manager};
    TLDSubFile* top = nullptr;
    TLDSubFile* square = nullptr;

    PreviewModel() {
        std::filesystem::create_directories(dir.file("lib/parts"));
        std::filesystem::create_directories(dir.file("lib/p"));
        writeFile(dir.file("lib/LDConfig.ldr"),
                  "0 !COLOUR Blue CODE 1 VALUE #0000F0 EDGE #000000\n"
                  "0 !COLOUR Red CODE 4 VALUE #E00000 EDGE #000000\n"
                  "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
                  "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n");
        writeFile(dir.file("lib/parts/tri.dat"), "0 Triangle\n3 16 -20 20 0 20 20 0 0 -20 0\n");
        // A cube, each face in both windings: it covers the middle from any side.
        std::string cube = "0 Cube\n";
        // Each face is written twice, which makes 12 quads. The axis coordinate stays at side and
        // a corner pair fills the other two: axis 0, side -300, corner 1 gives "-300 300 -300".
        // The second winding walks the corners backwards through 3 - k.
        for (int axis = 0; axis < 3; ++axis)
            for (int side : {-300, 300}) {
                const int c[4][2] = {{-300, -300}, {300, -300}, {300, 300}, {-300, 300}};
                for (int winding = 0; winding < 2; ++winding) {
                    cube += "4 16";
                    for (int k = 0; k < 4; ++k) {
                        const int* q = c[winding ? 3 - k : k];
                        int v[3];
                        v[axis] = side;
                        v[(axis + 1) % 3] = q[0];
                        v[(axis + 2) % 3] = q[1];
                        for (int x : v)
                            cube += " " + std::to_string(x);
                    }
                    cube += "\n";
                }
            }
        writeFile(dir.file("lib/parts/square.dat"), cube.c_str());
        writeFile(dir.file("model.ldr"),
                  "0 Model\n1 4 -200 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n1 4 200 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n");
        // The model itself must not contain the square, or the middle would not be empty, so a
        // second file refers to it and brings it in as a loaded part.
        writeFile(dir.file("holder.ldr"), "0 Holder\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 square.dat\n");
        TLDManagerLinks links;
        links.preparer = &preparer;
        manager.setLinks(links);
        manager.configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internal(dir.file("lib") + "/"), TString()));
        manager.editSettings().defThreadCount = 1;
        manager.init();
        top = manager.loadFileByPath(internal(dir.file("model.ldr")), true, nullptr);
        TLDSubFile* holder = manager.loadFileByPath(internal(dir.file("holder.ldr")), true, nullptr);
        manager.waitLoadsIdle();
        // If either load fails, square stays null, and the test asserts on both pointers before it
        // uses them.
        if (!top || !holder)
            return;
        std::vector<TLDSubFile*> parts = rendertest::modelParts(top);
        const std::vector<TLDSubFile*> held = rendertest::modelParts(holder);
        parts.insert(parts.end(), held.begin(), held.end());
        square = held.empty() ? nullptr : held.front();
        rendertest::prepareParts(manager, parts);
        manager.processResults();
    }
};

class WorkPartPreviewDraw : public gldraw::GLDrawTest {};

}  // namespace

TEST_F(WorkPartPreviewDraw, ThePreviewBehindTheModelIsDrawnInBothProjections) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        PreviewModel m;
        ASSERT_NE(m.top, nullptr);
        ASSERT_NE(m.square, nullptr);
        TEditManager editing(nullptr);
        setEditManager(&editing);
        TEditViewLinks links;
        // Refers to m and hands out a new copy of the settings at each call, so the link must not
        // be used after m is gone.
        links.settings = [&m] { return std::make_shared<const TLDrawSettings>(m.manager.settings()); };
        setEditViewLinks(links);
        {
            TEditManagerSession session(m.top);
            TEditorView view(nullptr, &session);
            TModelPainter painter(r());
            editing.setWorkPart(m.square, true);
            editing.setWorkColor(m.manager.getColor(1));
            // Draws the view's lists and preview into the test's frame buffer; true when the
            // middle pixel shows the blue preview.
            auto middleIsBlue = [&](bool withPreview) {
                // Starts true to force a first round. A draw can report unfinished work, so its
                // results are waited for and taken in before the next try; ten rounds bound the
                // loop.
                bool incomplete = true;
                for (int round = 0; incomplete && round < 10; ++round) {
                    TDrawList list;
                    view.draw(list, kSize, kSize, incomplete);
                    m.manager.waitIdle();
                    m.manager.processResults();
                }
                glViewport(0, 0, kSize, kSize);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                TViewCamera& cam = view.camera();
                TViewMatrices matrices{cam.projectionMatrix(), cam.modelView()};
                painter.paint(view.renderHelper(), matrices, passOptionsFrom(m.manager.settings(), true, r()),
                              withPreview ? view.preparePreview() : nullptr);
                glFinish();
                const std::vector<int> p = pixel(kSize / 2, kSize / 2);
                // Colour 1 has a blue of 240; the limit of 150 leaves room for shading, while 60
                // rules out the red triangles (224) and the grey main colour (127).
                return p[2] > 150 && p[0] < 60 && p[1] < 60;
            };
            for (bool perspective : {true, false}) {
                SCOPED_TRACE(perspective ? "perspective" : "orthographic");
                TViewCamera& cam = view.camera();
                cam.setPerspective(perspective, false);
                cam.fitToModel(view.modelBounds(), false);
                session.enterToolMode(tmNone);
                // The baseline: without it, blue from some other source could pass for the
                // preview.
                EXPECT_FALSE(middleIsBlue(false)) << "the model leaves the middle empty";
                session.enterToolMode(tmDropWorkPart);
                TGuiMouseEvent move;
                move.kind = mouseMove;
                move.topX = kSize / 2;
                move.topY = kSize / 2;
                view.onPointerEvent(move);
                // 2,000 units along the view direction, behind the model's centre.
                const TMatrix& mv = cam.modelView();
                // These entries are the eye's z axis in model coordinates, pointing towards the
                // viewer, so the negative factor leads away from it. Dividing by the length
                // cancels the view's scale: (0, 0, 0.5) times -4000 gives (0, 0, -2000).
                TPoint3 away(mv.m[0][2], mv.m[1][2], mv.m[2][2]);
                away *= -2000 / away.length();
                TMatrix at;
                at.translate(away.x, away.y, away.z);
                session.setSelCenter(&at, nullptr, nullptr, false);
                EXPECT_TRUE(middleIsBlue(true));
                session.enterToolMode(tmNone);
            }
            painter.releaseGL();
        }
        // Must happen inside this block: the settings link still refers to m, which is destroyed
        // at its end.
        setEditViewLinks(TEditViewLinks());
        setEditManager(nullptr);
    }
    setNotifyHub(nullptr);
}
