// An editing view on a path part: the box selection asks the generator for the skin, the
// points and the anchor, and the near and far planes keep a handle that lies far outside the
// part.
#include <gtest/gtest.h>

#include <algorithm>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "generated/path/TGeneratorStartup.h"
#include "ldraw/model/TLDLineBase.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TextDocSource.h"
#include "app/TAppNotification.h"

namespace {

// A hose from the origin down to y -100 whose donor is missing (its segments are plain lines);
// the second point's previous control point lies 3000 above it.
const char* const kViewHose =
    "0 Hose\r\n"
    "0 !ZARVO CONTENT [type=path] [addFallBack=always]\r\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=10] [nextCPDist=10]\r\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1] [prevCPDist=3000] [nextCPDist=10]\r\n"
    "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\r\n"
    "0 !ZARVO PATH_SKIN [donPart=nothere.dat]\r\n";

struct FlexEditing {
    FlexEditing() {
        setNotifyHub(&hub);
        installGenerators();
        source = std::make_unique<zarvo_test::TextDocSource<rendertest::ListDocs>>(docs);
        source->texts["\\m\\hose.ldr"] = kViewHose;
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString("\\m\\hose.ldr"));
        // Prepared as the library does it.
        TLDSubFile* s = session ? session->subFile() : nullptr;
        if (s && s->startPrep())
            s->setPrepResult(prepSubFileData(s, TRenderMeshSettings()));
        view = window->currentView();
    }
    ~FlexEditing() {
        window.reset();
        manager.reset();
        removeGenerators();
        setNotifyHub(nullptr);
    }
    void redraw() {
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
    }

    TNotifyHub hub;
    rendertest::ListDocs docs;
    std::unique_ptr<zarvo_test::TextDocSource<rendertest::ListDocs>> source;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEditWindow> window;
    TEditManagerSession* session = nullptr;
    TEditorView* view = nullptr;
};

}  // namespace

TEST(TViewFlexParts, ABoxOverTheHoseCatchesItsPointsAnchorAndSkin) {
    FlexEditing e;
    ASSERT_NE(e.view, nullptr);
    TLDSubFile* s = e.session->subFile();
    ASSERT_EQ(s->loadState(), lsReady);
    e.view->camera().setPerspective(false, false);
    e.view->camera().setEditPlane(TEditPlane::xy, true);
    e.view->camera().fitToModel(e.view->modelBounds(), false);
    e.redraw();
    TBoxSelectTool box(*e.view);
    box.begin(0, 0);
    ASSERT_TRUE(box.move(399, 299));
    std::vector<TLDLineBase*> found;
    for (const auto& chain : box.foundChains())
        found.push_back(chain.back());
    const std::vector<TLDLineBase*> expected = {s->lineAt(2), s->lineAt(3), s->lineAt(4), s->lineAt(5)};
    EXPECT_EQ(found, expected);
}

TEST(TViewFlexParts, TheNearAndFarPlanesKeepAFarHandle) {
    FlexEditing e;
    ASSERT_NE(e.view, nullptr);
    TViewCamera& cam = e.view->camera();
    // Seen from the top the far control ball lies 2900 above the hose along the view axis.
    const TPoint3 ball(0, 2900, 0);
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        cam.setPerspective(perspective, false);
        cam.setEditPlane(TEditPlane::xz, true);
        cam.fitToModel(e.view->modelBounds(), false);
        e.redraw();
        TPoint3 eye = ball;
        eye.transform(cam.modelView());
        EXPECT_GE(-eye.z, cam.frustum().zNear - 1e-3);
        EXPECT_LE(-eye.z, cam.frustum().zFar + 1e-3);
    }
}
