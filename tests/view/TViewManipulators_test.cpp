// When the editing view shows its pin (perspective) or edit rectangle (orthographic): while
// editing, in tool mode 0 or a manipulator drag, with a main selected item that has properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/TNotifyHub.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TManipulatorBase.h"
#include "view/TextDocSource.h"

namespace {

using rendertest::ListDocs;

TEST(TViewManipulators, ShownOnlyWhileEditingIdleOrDraggingAMainItemWithProperties) {
    zarvo_test::AnimationAllowed animation;
    struct Case {
        int intMode, toolMode;
        bool props, shown;
    };
    const Case cases[] = {
        {imNormal, 0, true, true},
        {imNested, 0, true, true},
        {imNormal, tmMoveDrag, true, true},
        {imNormal, tmCentreDrag, true, true},
        {imNormal, tmRotateDrag, true, true},
        {imNormal, 0, false, false},  // a comment, a step: nothing to place
        {imView, 0, true, false},
        {imAnimation, 0, true, false},
        {imNone, 0, true, false},
        {imNormal, 1, true, false},  // placing the working part
        {imNormal, 3, true, false},  // the selection follows the tool
        {imNormal, 7, true, false},
        {imNormal, 9, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manipulatorMayShow(c.intMode, c.toolMode, c.props), c.shown)
            << "mode " << c.intMode << " tool " << c.toolMode << " props " << c.props;
}

TEST(TViewManipulators, ASelectedCommentShowsNeitherPinNorRectangle) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        ListDocs docs;
        docs.part("plate.dat", 16);
        zarvo_test::TextDocSource<ListDocs> source(docs);
        source.texts["\\m\\one.ldr"] = "0 Model\n0 a comment\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 plate.dat\n";
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        TEditManagerSession* session = manager.openFile(TString("\\m\\one.ldr"));
        ASSERT_NE(session, nullptr);
        session->setIntMode(imNormal);
        auto window = std::make_unique<TEditWindow>(&manager);
        TEditorView* view = window->currentView();
        ASSERT_NE(view, nullptr);
        bool incomplete = false;
        TDrawList list;
        view->draw(list, 400, 300, incomplete);
        TLDSubFile* s = session->subFile();
        for (bool perspective : {true, false}) {
            SCOPED_TRACE(perspective ? "pin" : "rectangle");
            view->camera().setPerspective(perspective, false);
            session->selection()->selectLines({s->lineAt(1)}, false, 0);
            ASSERT_EQ(session->selection()->totalLines(), 1);
            EXPECT_EQ(view->shownManipulator(), nullptr);
            session->selection()->selectLines({s->lineAt(2)}, false, 0);
            EXPECT_NE(view->shownManipulator(), nullptr);
            session->enterToolMode(3);
            EXPECT_EQ(view->shownManipulator(), nullptr);
            session->enterToolMode(0);
        }
        window.reset();
    }
    setNotifyHub(nullptr);
}

}  // namespace
