// An editing view on a path part: the box selection asks the generator for the skin, the
// points and the anchor, and the near and far planes keep a handle that lies far outside the
// part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/TAppNotification.h"
#include "edit/EditFixture.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditSelection.h"
#include "edit/TInsertTarget.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "generated/TContentGenerator.h"
#include "generated/path/TGeneratorStartup.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "render/ListDocs.h"
#include "render/TDrawList.h"
#include "render/TSubFileRenderPrep.h"
#include "view/TBoxSelectTool.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"
#include "view/TextDocSource.h"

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

const char* const kViewSpring =
    "0 Spring\r\n"
    "0 !ZARVO CONTENT [type=spring] [addFallBack=always]\r\n"
    "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\r\n"
    "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\r\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\r\n";

struct FlexEditing {
    explicit FlexEditing(const char* path = "\\m\\hose.ldr") : path(path) {
        setNotifyHub(&hub);
        installGenerators();
        source = std::make_unique<zarvo_test::TextDocSource<rendertest::ListDocs>>(docs);
        source->texts["\\m\\hose.ldr"] = kViewHose;
        source->texts["\\m\\model.ldr"] = "0 Model\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 brick.dat\r\n";
        source->texts["\\m\\spring.ldr"] = kViewSpring;
        docs.part("brick.dat", 16);
        manager = std::make_unique<TEditManager>(source.get());
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        window = std::make_unique<TEditWindow>(manager.get());
        session = manager->openFile(TString(path));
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

    const char* path;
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

// Session > "Add new .." > "Path part": the new subfile of the model has its CONTENT meta and
// generator; path points placed into it undo back to the file as the new subfile left it, and
// the block is written at the save. The add itself undoes in the model's session, back to the
// file as read.
TEST(TViewFlexParts, APathPartAddedToAModelIsGenerated) {
    FlexEditing e("\\m\\model.ldr");
    ASSERT_NE(e.session, nullptr);
    TLDFile* file = e.session->subFile()->file();
    const std::string read = zarvo_test::savedText(file);
    TEditManagerSession* hose = e.manager->newSubFileInFile(2, nullptr);
    ASSERT_NE(hose, nullptr);
    TLDSubFile* s = hose->subFile();
    ASSERT_NE(s->generator(), nullptr);
    EXPECT_EQ(s->generator()->getDocKind(), dkPath);
    EXPECT_EQ(zarvo_test::lineTexts(s)[1], "0 !ZARVO CONTENT [type=path] [addFallBack=default]");
    const std::string fresh = zarvo_test::savedText(file);
    for (int k = 0; k < 2; ++k) {
        TLDSubFile* own = e.docs
                              .load("\\tmp\\pt" + std::to_string(k) + ".ldr",
                                    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n")
                              ->mainSubFile();
        e.manager->setWorkPartLine(own->lineAt(0), false);
        TMatrix at;
        at.translate(0, -50.0 * k, 0);
        ASSERT_TRUE(hose->insertWorkPart(&at, nullptr));
    }
    ASSERT_EQ(hose->historyCount(), 2);
    const std::string twoPoints = zarvo_test::savedText(file);
    EXPECT_NE(twoPoints.find("PATH_POINT [type=bezier] [posOri=0 -50 0"), std::string::npos);
    ASSERT_TRUE(hose->undo());
    ASSERT_TRUE(hose->undo());
    EXPECT_EQ(zarvo_test::savedText(file), fresh);
    ASSERT_TRUE(hose->redo());
    ASSERT_TRUE(hose->redo());
    file->regenerateContent(nullptr);
    EXPECT_NE(zarvo_test::savedText(file).find("0 !ZARVO GENERATED"), std::string::npos);
    ASSERT_TRUE(hose->undo());
    ASSERT_TRUE(hose->undo());
    ASSERT_TRUE(e.session->undo());
    EXPECT_EQ(zarvo_test::savedText(file), read);
    EXPECT_EQ(e.manager->sessionOf(s), nullptr);
    ASSERT_TRUE(e.session->redo());
    EXPECT_EQ(file->subFiles().count(), 2);
    EXPECT_NE(e.manager->sessionOf(s), nullptr);
    EXPECT_EQ(s->generator()->getDocKind(), dkPath);
}

// A brick inserted into a spring part becomes a SPRING_CAP, one undo entry that gives back the
// file's text.
TEST(TViewFlexParts, ABrickInsertedIntoASpringBecomesACap) {
    FlexEditing e("\\m\\spring.ldr");
    ASSERT_NE(e.session, nullptr);
    TLDFile* file = e.session->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    TLDSubFile* brick = e.docs.files.front()->mainSubFile();
    ASSERT_EQ(brick->subFileName().toUtf8(), "brick.dat");
    e.manager->setWorkPart(brick, false);
    TMatrix at;
    at.translate(0, -60, 0);
    ASSERT_TRUE(e.session->insertWorkPart(&at, nullptr));
    const std::string after = zarvo_test::savedText(file);
    EXPECT_NE(after.find("\n0 !ZARVO SPRING_CAP [group=start] [color=16] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1] [part="),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("brick.dat] [inlineRef=false]\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("\n1 "), std::string::npos) << "no type 1 line";
    ASSERT_TRUE(e.session->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
}

// The session's content regeneration mode decides what a generator's refresh does: prepared
// again at once, only written at the next save (a forced refresh skipped in "minorDir"), or
// nothing at all.
TEST(TViewFlexParts, TheSessionsRegenerationModeSteersTheGeneratorsRefresh) {
    struct Case {
        const char* mode;
        bool force;
        bool dirty, preparedAgain;
    };
    const Case cases[] = {
        {"majorBG", false, true, true},   {"majorDir", false, true, false},
        {"minorDir", false, true, false}, {"minorDir", true, false, false},
        {"manualBG", false, false, false},
    };
    for (const Case& c : cases) {
        FlexEditing f;
        ASSERT_TRUE(f.session) << c.mode;
        TLDSubFile* part = f.session->subFile();
        auto* generator = dynamic_cast<TContentGenerator*>(part->generator());
        ASSERT_TRUE(generator) << c.mode;
        TString state(("[contentHandlerRegenMode=" + std::string(c.mode) + "]").c_str());
        f.session->stateIO(state, true);
        ASSERT_EQ(part->loadState(), lsReady) << c.mode;
        generator->contentDirty = false;
        {
            TLDChangeGroupScope group(*part->file());
            generator->refresh(c.force);
        }
        EXPECT_EQ(generator->contentDirty, c.dirty) << c.mode << " " << c.force;
        EXPECT_EQ(part->loadState() == lsNeedsPrep, c.preparedAgain) << c.mode << " " << c.force;
    }
}

// An edit of the hose and new header values go through the generator's forced refresh, so the
// session's regeneration mode decides: "majorBG" asks for the part to be prepared again (kind
// 22) and marks the block for the next save, "majorDir" marks it, "minorDir" marks it for an
// edit only (a forced refresh does nothing there), "manualBG" leaves it as it is.
TEST(TViewFlexParts, EditsAndHeaderChangesFollowTheSessionsRegenerationMode) {
    const struct {
        const char* mode;
        bool editDirty, headerDirty, regenerated;
    } cases[] = {
        {"majorBG", true, true, true},
        {"majorDir", true, true, false},
        {"minorDir", true, false, false},
        {"manualBG", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FlexEditing f;
        ASSERT_TRUE(f.session);
        TLDSubFile* part = f.session->subFile();
        auto* generator = dynamic_cast<TContentGenerator*>(part->generator());
        ASSERT_TRUE(generator);
        TString state(("[contentHandlerRegenMode=" + std::string(c.mode) + "]").c_str());
        f.session->stateIO(state, true);
        struct Counter : TLDNotifier {
            Counter() { ldservices::setNotifier(this); }
            ~Counter() override { ldservices::setNotifier(nullptr); }
            void post(TAppNotification& msg) override { n += msg.kind() == nkSubFileRegenerated; }
            int n = 0;
        } regenerated;
        generator->contentDirty = false;
        TPasteTarget target(part, part->getEditableCount());
        ASSERT_TRUE(f.session->pasteText(TString("0 !ZARVO PATH_LENGTH [lenTarget=120]"), &target));
        EXPECT_EQ(generator->contentDirty, c.editDirty);
        EXPECT_EQ(regenerated.n > 0, c.regenerated);

        generator->contentDirty = false;
        regenerated.n = 0;
        {
            TLDChangeGroupScope group(*part->file());
            ldservices::postDocNotice(TLDDocNotice{dnHeaderChanged, part->file(), part});
        }
        EXPECT_EQ(generator->contentDirty, c.headerDirty) << "header";
        EXPECT_EQ(regenerated.n, c.regenerated ? 1 : 0) << "header";
    }
}

// Duplicating both anchors of a hose at a picked place: each copy is checked with the ones
// before it in, so none goes in and the hose keeps two anchors.
TEST(TViewFlexParts, DuplicatedAnchorsAtAPlaceStopAtTwo) {
    FlexEditing f;
    ASSERT_TRUE(f.session);
    TLDSubFile* part = f.session->subFile();
    TPasteTarget target(part, part->getEditableCount());
    ASSERT_TRUE(f.session->pasteText(
        TString("0 !ZARVO PATH_ANCHOR [group=end] [posOri=0 -100 0 1 0 0 0 1 0 0 0 1]"), &target));
    auto anchors = [&] {
        std::vector<TLDLineBase*> out;
        for (int i = 0; i < part->lineCount(); ++i)
            if (part->lineAt(i)->getTextState() == tsParsed && part->lineAt(i)->getMetaID() == metaPathAnchor)
                out.push_back(part->lineAt(i));
        return out;
    };
    ASSERT_EQ(anchors().size(), 2u);
    f.session->selection()->selectLines(anchors(), false, srDuplicate);
    TInsertTarget place;
    place.setFromPath(std::make_unique<std::vector<TLDLineBase*>>(1, anchors().back()), 1);
    EXPECT_FALSE(f.session->duplicateSelectionAt(place));
    EXPECT_EQ(anchors().size(), 2u);
}

// Resolving the hose's references again (its donor is bound as before) is no edit, in every
// regeneration mode: the file stays unchanged, also once its session is left.
TEST(TViewFlexParts, ResolvingAHosesReferencesAgainLeavesItUnchanged) {
    for (const char* mode : {"majorBG", "majorDir", "minorDir", "manualBG"}) {
        SCOPED_TRACE(mode);
        FlexEditing f;
        ASSERT_TRUE(f.session);
        TLDSubFile* part = f.session->subFile();
        TLDFile* file = part->file();
        TString state((std::string("[contentHandlerRegenMode=") + mode + "]").c_str());
        f.session->stateIO(state, true);
        TLDFileNameState saved = file->nameState();
        saved.mainChanged = false;
        file->restoreNameState(saved);  // as after a save
        TLDLineBase* skin = part->lineAt(5);
        ASSERT_EQ(skin->getMetaID(), metaPathSkin);
        TLDSubFile* donor = skin->getRefSubFile();
        ASSERT_NE(donor, nullptr);
        skin->refreshRef();
        part->resolveRefs(nullptr, false);
        EXPECT_EQ(skin->getRefSubFile(), donor);
        EXPECT_FALSE(file->mainChanged());
        f.manager->removeSession(f.session);
        EXPECT_FALSE(file->mainChanged());
    }
}
