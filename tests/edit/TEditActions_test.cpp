// The command tables of the whole program as registered, and the editing commands run through
// their hot keys on a session of a document read from text.
#include "edit/TEditActions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/TActionRegistry.h"
#include "app/TEnvActions.h"
#include "app/TEnvironmentManager.h"
#include "app/THotKeyGroup.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/THiddenLines.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLocationKind.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/THotKeyCode.h"

namespace {

using zarvo_test::EditFixture;

// The id ranges of every owner, inclusive. Ranges of owners built elsewhere (the menu manager,
// the edit windows, the source windows) are listed so that their actions fit too.
struct IdRange {
    int first, last;
    const char* owner;
};
constexpr IdRange idRanges[] = {
    {7, 12, "colour-bin views"},
    {10000, 10013, "window manager"},
    {20000, 20020, "library manager"},
    {30000, 33041, "menu manager"},
    {40000, 40001, "colour bin"},
    {41000, 41006, "colour-bin window"},
    {43000, 43007, "colour-bin menu"},
    {44000, 44005, "colour wheel"},
    {50000, 50001, "part bin"},
    {51000, 51019, "part-bin window"},
    {52000, 52005, "part-bin views"},
    {53000, 53007, "part-bin navigation"},
    {60000, 60030, "editing manager"},
    {61000, 61130, "edit session"},
    {62000, 62008, "rotation presets"},
    {62010, 62018, "position presets"},
    {62500, 62503, "interaction modes"},
    {63000, 63999, "edit window"},
    {64000, 64999, "placement"},
    {65000, 65999, "pins: 65000 + 14 * mode + k"},
    {66000, 66999, "edit window, second"},
    {67000, 67999, "edit window, third"},
    {68000, 68999, "path points"},
    {70000, 70017, "animation"},
    {80000, 80999, "source window"},
    {81000, 81007, "source-window navigation"},
    {90000, 90002, "script manager"},
    {100001, 1 << 30, "macros"},
};

const IdRange* rangeOf(int id) {
    for (const IdRange& r : idRanges)
        if (id >= r.first && id <= r.last)
            return &r;
    return nullptr;
}

std::string text(const TAction& a, void (TAction::*get)(TString&) const) {
    TString out;
    (a.*get)(out);
    return out.toUtf8();
}

// The editing manager, the library manager and the groups of the window manager in one
// registry, as the program makes them.
struct Program : EditFixture {
    Program() {
        setEnvironmentManager(&env);
        manager = std::make_unique<TEditManager>();
        setEditManager(manager.get());
        setOpenSessions(manager.get());
        groups = std::make_unique<TEnvActionGroups>(env.actionRegistry(), &library, TEnvActionLinks());
    }
    ~Program() {
        groups.reset();
        manager.reset();
        setEnvironmentManager(nullptr);
    }
    TAction* action(const char* id) { return env.actionRegistry().findAction(TString(id)); }

    TEnvironmentManager env;
    TLDrawManager library;
    std::unique_ptr<TEditManager> manager;
    std::unique_ptr<TEnvActionGroups> groups;
};

TGuiInputEvent key(char c, bool ctrl = false, bool shift = false) {
    TGuiInputEvent k;
    k.kind = TGuiInputEvent::keyInput;
    k.keyChar = c;
    k.keyCharUpper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    k.ctrl = ctrl;
    k.shift = shift;
    return k;
}

TGuiInputEvent namedKey(int keyCode) {
    TGuiInputEvent k;
    k.kind = TGuiInputEvent::keyInput;
    k.keyNameIndex = keyNameIndexOfKeyCode(keyCode);
    return k;
}

const char* const kModel =
    "0 model\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
    "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";

}  // namespace

TEST(TEditActions, EveryRegisteredActionHasAUniqueIdInItsRangeAndTheTableTexts) {
    Program p;
    std::set<int> ids;
    std::set<std::string> names;
    std::map<int, int> perContext;
    for (THotKeyGroup* g : p.env.actionRegistry().groups())
        for (int i = 0; i < g->count(); ++i) {
            const TAction* a = g->at(i);
            const std::string name = text(*a, &TAction::getName);
            SCOPED_TRACE(name);
            EXPECT_TRUE(ids.insert(a->getId()).second) << "id " << a->getId() << " twice";
            EXPECT_TRUE(names.insert(name).second);
            EXPECT_NE(rangeOf(a->getId()), nullptr) << "id " << a->getId() << " outside every range";
            EXPECT_FALSE(text(*a, &TAction::getCaption).empty());
            EXPECT_FALSE(text(*a, &TAction::getCategory).empty());
            EXPECT_EQ(a->hotKey(), a->getDefaultHotKey());
            ++perContext[g->getKind()];
        }
    // Global: 31 editing-manager, 13 window-manager, 21 library commands (the script manager,
    // the animation manager, the part bin and the colour bin bring their own).
    EXPECT_EQ(perContext[hkcGlobal], 31 + 13 + 21);
    EXPECT_EQ(perContext[hkcEditSession], 131 + 4 + 18);
    EXPECT_EQ(perContext[hkcPartBinWin], 0);
    EXPECT_EQ(perContext[hkcColorBinWin], 0);
    EXPECT_EQ(perContext[hkcAnimation], 0);

    struct Row {
        const char* id;
        int number;
        const char* caption;
        const char* hotKey;  // file form, empty for none
        const char* category;
    };
    const Row rows[] = {
        {"file_new", 60000, "New ..", "", "File"},
        {"file_reload", 60003, "Reload", "F05", "File"},
        {"file_save", 60004, "Save", "CTRL+S", "File"},
        {"file_saveAll", 60006, "Save all", "CTRL+SHIFT+S", "File"},
        {"srcWin_new", 60013, "New source window", "", "Windows"},
        {"render_flipSnapInfo", 60015, "Show active snap info", "F11", "Config"},
        {"edit_flipShadowAddLicense", 60030, "Add shadow license", "", "Config"},
        {"editSes_selAll", 61017, "All", "CTRL+A", "Select"},
        {"editSes_selDel", 61038, "Delete", "DEL", "Mutation"},
        {"edtiSes_selRemoveRedir", 61050, "Remove redirects", "", "Mutation"},
        {"editSes_SelRotXNeg", 61056, "?", "", "Rotation"},
        {"editSes_editUndo", 61097, "Undo", "CTRL+Z", "Mutation"},
        {"editSes_editRedo", 61098, "Redo", "CTRL+SHIFT+Z", "Mutation"},
        {"editSes_reGenConRec", 61128, "?", "CTRL+SHIFT+F05", "State"},
        {"editSes_sesSelRef", 61130, "?", "SHIFT+END", "Session navigation"},
        {"editSes_gridRotStep1", 62000, "", "CTRL+1", "Rotation"},
        {"editSes_gridMoveStep1", 62010, "", "1", "Movement"},
        {"editSes_gridMoveStep9", 62018, "", "9", "Movement"},
        {"editSes_modeSetNest", 62502, "Nested editing", "N", "State"},
        {"editSes_modeSetAni", 62503, "Animation", "A", "State"},
        {"misc_aboutDlg", 10000, "About ..", "F01", "Misc"},
        {"env_flipZoomEditArea", 10008, "Zoom edit area", "CTRL+SPACE", "Config"},
        {"renMan_toggleMSAASampleCnt", 10013, "MSAA", "", "Rendering"},
        {"ldraw_configFilesDlg", 20000, "Configuration files ..", "", "Config"},
        {"ldraw_flipIseShadowFiles", 20006, "Shadow files", "", "Mesh"},
        {"ldraw_flipDoTwoSidedTrans", 20020, "Two sided transparency", "", "Rendering"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        const TAction* a = p.action(r.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getId(), r.number);
        if (*r.caption) {  // the preset captions come from the preset lists
            EXPECT_EQ(text(*a, &TAction::getCaption), r.caption);
        }
        EXPECT_EQ(hotKeyToText(a->getDefaultHotKey(), false, false).toUtf8(), r.hotKey);
        EXPECT_EQ(text(*a, &TAction::getCategory), r.category);
    }
}

TEST(TEditActions, SaveIsEnabledOnlyWhileTheFileHasUnsavedChanges) {
    Program p;
    TEditManagerSession* s = p.manager->addSession(p.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
    TAction* save = p.action("file_save");
    TAction* saveAll = p.action("file_saveAll");
    ASSERT_EQ(p.manager->currentSession(), s);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(saveAll->isEnabled());
    EXPECT_TRUE(p.action("file_saveAs")->isEnabled());
    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[0], false, 0));
    ASSERT_TRUE(s->deleteSelection());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(saveAll->isEnabled());
    // Without a session nothing can be saved, and no session command runs.
    p.manager->removeSession(s);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(p.action("editSes_selAll")->isEnabled());
}

TEST(TEditActions, CyclicOptionsStepBothWaysAndAnUnchangedStepPostsNothing) {
    Program p;
    struct Options : TNotifyClient {
        Options() { subscribe(nkEditOption); }
        void onNotify(TAppNotification* msg) override {
            if (auto* o = notificationCast<TEditOptionNotification>(msg))
                codes.push_back(o->payload().option);
        }
        std::vector<int> codes;
    } options;
    TEditSettings& s = p.manager->settings();
    TAction* zoom = p.action("edit_toggleZoomMode");
    s.zoomMode = 0;
    EXPECT_EQ(text(*zoom, &TAction::getStateText), "center");
    EXPECT_TRUE(zoom->execute(-1));
    EXPECT_EQ(text(*zoom, &TAction::getStateText), "selection or center");
    EXPECT_EQ(options.codes, std::vector<int>{escZoomMode});
    // A step of 0 or of the count leaves the option and posts nothing, and still succeeds.
    options.codes.clear();
    EXPECT_TRUE(zoom->execute(0));
    EXPECT_TRUE(zoom->execute(4));
    EXPECT_EQ(s.zoomMode, 3);
    EXPECT_TRUE(options.codes.empty());
    // Two steps of a two-value option return to the first value with two notifications.
    TAction* init = p.action("edit_toggleNewSesOptionsInitKind");
    s.newSesOptionsInitKind = 0;
    EXPECT_TRUE(init->execute(1));
    EXPECT_EQ(text(*init, &TAction::getStateText), "Default state");
    EXPECT_TRUE(init->execute(1));
    EXPECT_EQ(s.newSesOptionsInitKind, 0);
    EXPECT_EQ(options.codes, (std::vector<int>{escNewSessionState, escNewSessionState}));
    // A flag: "Left" while the left view angle is the default.
    TAction* angle = p.action("edit_flipLeftViewAngleIsDef");
    s.leftViewAngleIsDef = true;
    EXPECT_EQ(text(*angle, &TAction::getStateText), "Left");
    EXPECT_TRUE(angle->execute(1));
    EXPECT_EQ(text(*angle, &TAction::getStateText), "Right");
}

TEST(TEditActions, KeysSelectAllDeleteAndUndoThroughTheSessionContext) {
    Program p;
    TEditManagerSession* s = p.manager->addSession(p.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
    THotKeyGroup* session = p.manager->contextOfKind(hkcEditSession);
    const size_t before = EditFixture::placed(s).size();

    // With nothing selected nothing is copied: Cut deletes nothing and passes the key on.
    TGuiInputEvent cut = key('x', true);
    session->handleKey(cut);
    EXPECT_FALSE(cut.handled);
    EXPECT_EQ(EditFixture::placed(s).size(), before);

    TGuiInputEvent ctrlA = key('a', true);
    session->handleKey(ctrlA);
    EXPECT_TRUE(ctrlA.handled);
    EXPECT_EQ(s->selection()->count(), 3);

    TGuiInputEvent del = namedKey(guiKeyDelete);
    session->handleKey(del);
    EXPECT_TRUE(del.handled);
    EXPECT_EQ(EditFixture::placed(s).size(), before - 3);

    TGuiInputEvent ctrlZ = key('z', true);
    session->handleKey(ctrlZ);
    EXPECT_TRUE(ctrlZ.handled);
    EXPECT_EQ(EditFixture::placed(s).size(), before);

    // Nothing to redo after a redo: the key stays unhandled for the next receiver.
    TGuiInputEvent redo = key('z', true, true);
    session->handleKey(redo);
    EXPECT_TRUE(redo.handled);
    TGuiInputEvent again = key('z', true, true);
    session->handleKey(again);
    EXPECT_FALSE(again.handled);
}

TEST(TEditActions, SessionViewOptionsAndSteppingPresets) {
    Program p;
    TEditManagerSession* s = p.manager->addSession(p.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
    // Grid snapping steps backward from "Disabled" to "Absolute".
    TAction* snap = p.action("editSes_toggleGridSnapMode");
    ASSERT_TRUE(snap->isEnabled());
    s->setViewOption(svoGridSnapMode, 0);
    EXPECT_EQ(text(*snap, &TAction::getStateText), "Disabled");
    EXPECT_TRUE(snap->execute(-1));
    EXPECT_EQ(text(*snap, &TAction::getStateText), "Absolute");
    TAction* trans = p.action("editSes_flipTrGen");
    ASSERT_TRUE(trans->isEnabled());
    const bool was = s->viewOption(svoDynPartTransparency) != 0;
    EXPECT_TRUE(trans->execute(1));
    EXPECT_EQ(text(*trans, &TAction::getStateText), was ? "No" : "Yes");

    // Position preset 9 with five presets selects the fifth.
    TGridStepping& moves = p.manager->settings().movePresets;
    moves.clear();
    for (int i = 1; i <= 5; ++i)
        moves.addFromText(TString("P" + std::to_string(i) + "->" + std::to_string(i) + ",1,1, 1,1,1, 1"));
    TAction* ninth = p.action("editSes_gridMoveStep9");
    ASSERT_TRUE(ninth->isEnabled());
    EXPECT_TRUE(ninth->execute(1));
    EXPECT_EQ(s->stepMoveIndex(), 4);
    EXPECT_EQ(text(*p.action("editSes_gridMoveStep2"), &TAction::getCaption).rfind("P2", 0), 0u);
    TString hint;
    ninth->getHint(hint, false);
    EXPECT_EQ(hint, TString("Set position stepping #9."));

    // Nested editing is offered wherever the subfile can nest, also with nothing selected.
    TAction* nest = p.action("editSes_modeSetNest");
    EXPECT_TRUE(nest->isEnabled());
    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[0], false, 0));
    EXPECT_TRUE(nest->isEnabled());
    EXPECT_TRUE(nest->execute(1));
    EXPECT_EQ(s->intMode(), imNested);
}

// The mode actions are offered wherever the session can use the mode, the one in force too;
// a run answers what setting the mode answered and announces a change once.
TEST(TEditActions, ModeActionsFollowWhatTheSessionCanUseAndAnnounceOnce) {
    struct ModeCount : TNotifyClient {
        ModeCount() { subscribe(nkIntMode); }
        void onNotify(TAppNotification*) override { ++posted; }
        int posted = 0;
    };
    zarvo_test::AnimationAllowed animation;
    Program p;
    TEditManagerSession* s = p.manager->addSession(p.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
    const char* ids[] = {"editSes_modeSetView", "editSes_modeSetNorm", "editSes_modeSetNest", "editSes_modeSetAni"};
    ModeCount count;
    // Each mode asked for twice: entered the first time, refused (nothing announced) the second.
    const struct {
        int kind;
        bool ran;
    } steps[] = {{imView, true},      {imView, false},       {imNormal, true},
                 {imNormal, false},   {imNested, true},      {imNested, false},
                 {imAnimation, true}, {imAnimation, false},  {imNormal, true}};
    for (const auto& st : steps) {
        for (const char* id : ids)
            EXPECT_TRUE(p.action(id)->isEnabled()) << id << " in mode " << s->intMode();
        count.posted = 0;
        EXPECT_EQ(p.action(ids[st.kind])->execute(1), st.ran) << ids[st.kind];
        EXPECT_EQ(s->intMode(), st.kind) << ids[st.kind];
        EXPECT_EQ(count.posted, st.ran ? 1 : 0) << ids[st.kind];
    }
    // A part's session edits, but neither nests nor animates.
    p.manager->addSession(
        p.docs.load("\\m\\part.dat", "0 a part\n0 !LDRAW_ORG Part\n4 16 0 0 0 1 0 0 1 1 0 0 1 0\n")->mainSubFile(),
        false);
    const bool offered[] = {true, true, false, false};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(p.action(ids[kind])->isEnabled(), offered[kind]) << ids[kind];
}

TEST(TEditActions, CloseAndReloadWaitWhileTheLibraryLoads) {
    struct BusySource : TEditDocSource {
        TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
        TLDSubFile* openDocument(const TString&) override { return nullptr; }
        void waitPrepIdle() override {}
        bool loadingBusy() override { return busy; }
        bool busy = true;
    } source;
    EditFixture docs;
    TEnvironmentManager env;
    setEnvironmentManager(&env);
    {
        TEditManager manager(&source);
        setEditManager(&manager);
        setOpenSessions(&manager);
        manager.addSession(docs.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
        TActionRegistry& r = env.actionRegistry();
        for (const char* id : {"file_close", "file_closeAll", "file_closeAllNonChg", "file_reload"})
            EXPECT_FALSE(r.findAction(TString(id))->isEnabled()) << id;
        source.busy = false;
        for (const char* id : {"file_close", "file_closeAll", "file_closeAllNonChg", "file_reload"})
            EXPECT_TRUE(r.findAction(TString(id))->isEnabled()) << id;
    }
    setEnvironmentManager(nullptr);
}

// A library file comes back through its reference name (the library finds it), any other
// file through its path.
TEST(TEditActions, ReloadFindsALibraryFileByItsReferenceNameAndAModelByItsPath) {
    struct Source : TEditDocSource {
        TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
        TLDSubFile* openDocument(const TString& path) override {
            opened.push_back(path.toUtf8());
            return byPath;
        }
        void waitPrepIdle() override {}
        bool closeFiles(const std::vector<TLDFile*>& files) override {
            manager->onFilesClosed(files);
            return true;
        }
        TEditManager* manager = nullptr;
        TLDSubFile* byPath = nullptr;
        std::vector<std::string> opened;
    };
    struct Case {
        const char* path;
        zarvo_test::DocOptions options;
        std::vector<std::string> opened;
    };
    zarvo_test::DocOptions libraryPart;
    libraryPart.locationKind = 2;
    libraryPart.part = true;
    libraryPart.sourceName = "s\\3001s01.dat";
    const Case cases[] = {
        {"\\lib\\parts\\s\\3001s01.dat", libraryPart, {}},
        {"\\m\\model.ldr", {}, {"\\m\\model.ldr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EditFixture docs;
        TEnvironmentManager env;
        setEnvironmentManager(&env);
        Source source;
        {
            TEditManager manager(&source);
            source.manager = &manager;
            setEditManager(&manager);
            setOpenSessions(&manager);
            TLDSubFile* subFile = docs.docs.load(c.path, kModel, c.options)->mainSubFile();
            source.byPath = subFile;
            manager.addSession(subFile, false);
            EXPECT_TRUE(reloadCurrentFile(manager, true));
            EXPECT_EQ(source.opened, c.opened);
            ASSERT_NE(manager.currentSession(), nullptr);
            EXPECT_EQ(manager.currentSession()->subFile(), subFile);
            EXPECT_EQ(manager.sessionOf(subFile), manager.currentSession());
        }
        setEnvironmentManager(nullptr);
    }
}

TEST(TEditActions, DuplicateAndMoveToCurrentLevelAreOneUndoableChangeEach) {
    struct Case {
        const char* id;
        size_t placedAfter;
        int toolModeAfter;   // the duplicate copies wait for their placement
        bool orderChanged;   // the first line moved behind the others
    };
    const Case cases[] = {
        {"editSes_selDup", 4, 7, false},
        {"editSes_selMove2Top", 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Program p;
        TAction* action = p.action(c.id);
        EXPECT_FALSE(action->isEnabled());
        TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
        TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
        s->setIntMode(imNested);  // the current level is the nest destination's
        const std::string before = zarvo_test::savedText(file);
        // Enabled with a session; with nothing selected there is nothing to do.
        ASSERT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->execute(1));
        EXPECT_EQ(s->historyCount(), 0);

        TLDLineBase* first = EditFixture::placed(s)[0];
        const TString firstText = first->text();
        ASSERT_TRUE(s->selection()->selectLine(first, false, 0));
        ASSERT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->execute(1));
        EXPECT_EQ(EditFixture::placed(s).size(), c.placedAfter);
        EXPECT_EQ(s->toolMode(), c.toolModeAfter);
        if (c.toolModeAfter == 7) {
            EXPECT_EQ(s->historyCount(), 0);
            EXPECT_TRUE(s->finishDuplicatePlacement(false, false));
        }
        EXPECT_EQ(s->historyCount(), 1);
        EXPECT_NE(zarvo_test::savedText(file), before);
        if (c.orderChanged) {
            EXPECT_NE(EditFixture::placed(s)[0]->text(), firstText);
            EXPECT_EQ(EditFixture::placed(s).back()->text(), firstText);
        }
        TAction* undo = p.action("editSes_editUndo");
        ASSERT_TRUE(undo->isEnabled());
        EXPECT_TRUE(undo->execute(1));
        EXPECT_EQ(zarvo_test::savedText(file), before);
    }
}

TEST(TEditActions, EscapeTakesAPendingDuplicateOutAndThenClearsTheSelection) {
    Program p;
    TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
    TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
    const std::string before = zarvo_test::savedText(file);
    THotKeyGroup* session = p.manager->contextOfKind(hkcEditSession);
    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[1], false, 0));

    TGuiInputEvent dup = key('d', true);
    session->handleKey(dup);
    EXPECT_TRUE(dup.handled);
    EXPECT_EQ(s->toolMode(), 7);
    EXPECT_EQ(EditFixture::placed(s).size(), 4u);

    // The copies go again and nothing is recorded.
    TGuiInputEvent esc = namedKey(guiKeyEscape);
    session->handleKey(esc);
    EXPECT_TRUE(esc.handled);
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(zarvo_test::savedText(file), before);
    EXPECT_EQ(s->historyCount(), 0);

    // Idle, Escape deselects; with nothing selected it passes the key on.
    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[0], false, 0));
    TGuiInputEvent deselect = namedKey(guiKeyEscape);
    session->handleKey(deselect);
    EXPECT_TRUE(deselect.handled);
    EXPECT_EQ(s->selection()->count(), 0);
    TGuiInputEvent idle = namedKey(guiKeyEscape);
    session->handleKey(idle);
    EXPECT_FALSE(idle.handled);
}

TEST(TEditActions, GroupingAndHidingCommandsGoThroughTheSessionGuards) {
    Program p;
    TEditManagerSession* s = p.manager->addSession(p.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[0], false, 0));
    // Without a grouping layer manager grouping is refused with its message.
    TAction* group = p.action("editSes_grpNewFromSel");
    ASSERT_TRUE(group->isEnabled());
    EXPECT_FALSE(group->execute(1));
    EXPECT_EQ(s->lastMessage(), TString("Grouping is currently disabled, choose an active layer to enable it."));
    EXPECT_EQ(s->historyCount(), 0);

    // Undoing hides keeps a selection the user made; only an empty one takes the lines that
    // show again.
    const std::vector<TLDLineBase*> lines = EditFixture::placed(s);
    TAction* hide = p.action("editSes_hideSel");
    ASSERT_TRUE(hide->isEnabled());
    EXPECT_TRUE(hide->execute(1));
    EXPECT_EQ(s->selection()->count(), 0);
    // A selection that is hidden already is refused: no second hide step, the selection stays.
    ASSERT_TRUE(s->selection()->selectLine(lines[0], false, 0));
    EXPECT_FALSE(hide->execute(1));
    EXPECT_EQ(s->hideList()->stepCount(), 1);
    EXPECT_EQ(s->selection()->count(), 1);
    ASSERT_TRUE(s->selection()->selectLine(lines[1], false, 0));
    EXPECT_TRUE(hide->execute(1));
    ASSERT_TRUE(s->selection()->selectLine(lines[2], false, 0));
    TAction* undoLast = p.action("editSes_hideUndo");
    ASSERT_TRUE(undoLast->isEnabled());
    EXPECT_TRUE(undoLast->execute(1));
    EXPECT_EQ(s->selection()->count(), 1);
    EXPECT_GE(s->selection()->indexOfTarget(lines[2]), 0);
    s->selection()->clear(4);
    TAction* showAll = p.action("editSes_hideUndoAll");
    ASSERT_TRUE(showAll->isEnabled());
    EXPECT_TRUE(showAll->execute(1));
    EXPECT_EQ(s->selection()->count(), 1);
    EXPECT_GE(s->selection()->indexOfTarget(lines[0]), 0);
}

TEST(TEditActions, SelectionStepAndSelectionSessionNavigation) {
    Program p;
    TLDFile* file = p.docs.load("\\m\\car.mpd",
                                "0 FILE main.ldr\n"
                                "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                "0 STEP\n"
                                "1 4 0 0 0 1 0 0 0 1 0 0 0 1 nothere.dat\n"
                                "0 STEP\n"
                                "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                "0 FILE sub.ldr\n"
                                "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
    const std::vector<TLDLineBase*> lines = EditFixture::placed(s);
    ASSERT_EQ(lines.size(), 3u);
    TAction* toStep = p.action("editSes_selGoToMainStep");
    TAction* toRef = p.action("editSes_sesSelRef");
    TAction* toOwn = p.action("editSes_sesSelSf");
    // Enabled with a session; without a main item nothing happens.
    for (TAction* a : {toStep, toRef, toOwn}) {
        ASSERT_TRUE(a->isEnabled());
        EXPECT_FALSE(a->execute(1));
    }
    EXPECT_EQ(s->getCurStep(), 3);
    ASSERT_TRUE(s->selection()->selectLine(lines[0], false, 0));
    EXPECT_TRUE(toStep->execute(1));
    EXPECT_EQ(s->getCurStep(), 1);
    EXPECT_FALSE(toStep->execute(1));  // already there

    // The main item's own subfile is this session's: nothing to go to.
    ASSERT_TRUE(toOwn->isEnabled());
    EXPECT_FALSE(toOwn->execute(1));
    // A missing part has no session.
    ASSERT_TRUE(s->selection()->selectLine(lines[1], false, 0));
    ASSERT_TRUE(toRef->isEnabled());
    EXPECT_FALSE(toRef->execute(1));
    EXPECT_EQ(p.manager->currentSession(), s);
    // The referenced submodel's session becomes current.
    ASSERT_TRUE(s->selection()->selectLine(lines[2], false, 0));
    ASSERT_TRUE(toRef->isEnabled());
    EXPECT_TRUE(toRef->execute(1));
    ASSERT_NE(p.manager->currentSession(), s);
    EXPECT_EQ(p.manager->currentSession()->subFile()->subFileName(), TString("sub.ldr"));
}

// F11 flips "showSnapInfo" both ways; each flip announces the option and asks the canvas for a
// full redraw, so the views draw the snap points at once.
TEST(TEditActions, F11FlipsTheSnapInfoAndRedrawsEveryWindow) {
    Program p;
    struct Canvas : TModalCanvas {
        void dropInput() override {}
        void takeFocus() override {}
        void requestRedraw(int window) override { windows.push_back(window); }
        std::vector<int> windows;
    } canvas;
    TEnvDialogLinks links;
    links.canvas = &canvas;
    p.env.setDialogLinks(links);
    struct Options : TNotifyClient {
        Options() { subscribe(nkEditOption); }
        void onNotify(TAppNotification* msg) override {
            if (auto* o = notificationCast<TEditOptionNotification>(msg))
                codes.push_back(o->payload().option);
        }
        std::vector<int> codes;
    } options;
    const TEditSettings& s = p.manager->settings();
    ASSERT_FALSE(s.showSnapInfo);
    for (bool expected : {true, false}) {
        TGuiInputEvent f11 = namedKey(guiKeyF1 + 10);
        EXPECT_TRUE(p.env.actionRegistry().dispatchGlobalKey(f11));
        EXPECT_EQ(s.showSnapInfo, expected);
    }
    EXPECT_EQ(options.codes, (std::vector<int>{escShowSnapInfo, escShowSnapInfo}));
    EXPECT_EQ(canvas.windows, (std::vector<int>{-1, -1}));
    p.env.setDialogLinks(TEnvDialogLinks());
}

// Nesting through its keys: N nests into the selected submodel and then makes the main item's
// subfile the destination, E excludes, Ctrl+Shift+E clears, Shift+N ends nesting; Shift+C
// moves the selection's centre to the origin as one entry.
TEST(TEditActions, NestingKeysAndShiftToOrigin) {
    Program p;
    const char* mpd = "0 FILE main.ldr\r\n"
                      "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                      "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                      "0 FILE wheel.ldr\r\n"
                      "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n";
    TLDFile* file = p.docs.load("\\m\\n.mpd", mpd);
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    p.manager->addSession(subFiles[1], true);
    TEditManagerSession* s = p.manager->addSession(subFiles[0], false);
    THotKeyGroup* session = p.manager->contextOfKind(hkcEditSession);
    TLDLineBase* wheelRef = subFiles[0]->lineAt(2);
    ASSERT_TRUE(s->selection()->selectLine(wheelRef, false, 0));
    TGuiInputEvent n = key('n');
    session->handleKey(n);
    EXPECT_TRUE(n.handled);
    EXPECT_EQ(s->intMode(), imNested);

    TLDRefChain chain;
    chain.add(wheelRef);
    chain.add(subFiles[1]->lineAt(1));
    s->selection()->clear(0);
    s->selection()->addChainCopy(chain, true, true);
    s->selection()->markDirty();
    TGuiInputEvent again = key('n');
    session->handleKey(again);
    EXPECT_EQ(s->nestInsertSubFile(), subFiles[1]);
    TGuiInputEvent e = key('e');
    session->handleKey(e);
    ASSERT_NE(s->nestExclusion(), nullptr);
    EXPECT_EQ(*s->nestExclusion(), std::vector<TLDLineBase*>{wheelRef});
    TGuiInputEvent clear = key('e', true, true);
    session->handleKey(clear);
    EXPECT_EQ(s->nestExclusion(), nullptr);
    TGuiInputEvent end = key('n', false, true);
    session->handleKey(end);
    EXPECT_EQ(s->intMode(), imNormal);

    ASSERT_TRUE(s->selection()->selectLine(subFiles[0]->lineAt(1), false, 0));
    const int entries = s->historyCount();
    TGuiInputEvent zero = key('c', false, true);
    session->handleKey(zero);
    EXPECT_TRUE(zero.handled);
    EXPECT_EQ(s->historyCount(), entries + 1);
    const TPoint3 at = subFiles[0]->lineAt(1)->getMatrix()->pos();
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.z, 0);
}

namespace {

TGuiInputEvent insKey(bool shift = false) {
    TGuiInputEvent k = namedKey(guiKeyInsert);
    k.shift = shift;
    return k;
}

}  // namespace

// INS: the working part waits in tool mode 2 for the click that inserts it (one entry); Esc
// leaves nothing; two selected items are cloned instead; outside the editing modes nothing.
TEST(TEditActions, InsertKeyPlacesTheWorkingPartOrClonesAMultiSelection) {
    Program p;
    const std::string text = std::string(kModel) + "0 !ZARVO SNAP_CYL [gender=M] [secs=R 6 4] [ori=0 0 -1 0 1 0 1 0 0]\n";
    TLDFile* file = p.docs.load("\\m\\model.ldr", text.c_str());
    TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
    const std::string before = zarvo_test::savedText(file);
    THotKeyGroup* session = p.manager->contextOfKind(hkcEditSession);
    TAction* insert = p.action("editSes_insert");
    ASSERT_TRUE(insert->isEnabled());
    // No working part: nothing to insert, and the hint line says where one comes from.
    EXPECT_FALSE(insert->execute(1));
    EXPECT_EQ(s->toolMode(), 0);
    TString noPart;
    ASSERT_TRUE(s->getHintText(noPart));
    EXPECT_EQ(noPart.toUtf8(), noWorkPartHint);

    // A working line with its own matrix: the insertion takes its orientation.
    TLDLineBase* snap = file->mainSubFile()->lineAt(file->mainSubFile()->lineCount() - 1);
    ASSERT_NE(snap->getMatrix(), nullptr);
    p.manager->setWorkPartLine(snap, false);
    TGuiInputEvent ins = insKey();
    session->handleKey(ins);
    EXPECT_TRUE(ins.handled);
    EXPECT_EQ(s->toolMode(), 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(s->insertOri().m[r][c], snap->getMatrix()->m[r][c], 1e-9) << r << c;
    TString hint;
    EXPECT_TRUE(s->getHintText(hint));
    p.env.setBusyText(true, TString("Loading"));
    ASSERT_TRUE(s->getHintText(hint));
    EXPECT_EQ(hint.toUtf8(), "Loading");
    p.env.setBusyText(false, TString());
    TGuiInputEvent esc = namedKey(guiKeyEscape);
    session->handleKey(esc);
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_FALSE(s->getHintText(hint));
    EXPECT_EQ(zarvo_test::savedText(file), before);
    EXPECT_EQ(s->historyCount(), 0);

    // The click of the view: the placement under the pointer.
    const int lines = file->mainSubFile()->lineCount();
    p.manager->setWorkPartLine(EditFixture::placed(s)[1], false);
    ASSERT_TRUE(insert->execute(1));
    TMatrix at;
    at.translate(100, 0, 20);
    ASSERT_TRUE(s->insertWorkPart(&at, nullptr));
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(s->historyCount(), 1);
    ASSERT_EQ(file->mainSubFile()->lineCount(), lines + 1);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);

    // Two selected items are cloned and wait for their placement.
    ASSERT_TRUE(s->selection()->selectLines({EditFixture::placed(s)[0], EditFixture::placed(s)[2]}, false, 0));
    TGuiInputEvent clone = insKey();
    const size_t placedBefore = EditFixture::placed(s).size();
    session->handleKey(clone);
    EXPECT_EQ(s->toolMode(), 7);
    EXPECT_EQ(EditFixture::placed(s).size(), placedBefore + 2);
    s->cancelToolMode();
    EXPECT_EQ(zarvo_test::savedText(file), before);

    // Outside the editing modes the command is refused.
    s->selection()->clear(0);
    s->setIntMode(imView);
    EXPECT_FALSE(insert->execute(1));
    EXPECT_EQ(s->toolMode(), 0);
}

// SHIFT+INS: the last used session's subfile becomes the working part and follows the pointer;
// a subfile that uses this one is refused with a message.
TEST(TEditActions, ShiftInsertReferencesTheLastUsedSessionUnlessThatClosesACycle) {
    Program p;
    const char* mpd = "0 FILE main.ldr\r\n"
                      "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 wheel.ldr\r\n"
                      "0 FILE wheel.ldr\r\n"
                      "1 2 80 0 0 1 0 0 0 1 0 0 0 1 3004.dat\r\n"
                      "0 FILE hub.ldr\r\n"
                      "1 2 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\r\n";
    TLDFile* file = p.docs.load("\\m\\s.mpd", mpd);
    std::vector<TLDSubFile*> subFiles;
    file->getSubFiles(subFiles);
    const std::string before = zarvo_test::savedText(file);
    TAction* insLast = p.action("editSes_insLstSes");
    p.manager->addSession(subFiles[0], false);
    TEditManagerSession* wheel = p.manager->addSession(subFiles[1], false);
    ASSERT_EQ(p.manager->currentSession(), wheel);
    ASSERT_TRUE(insLast->isEnabled());
    EXPECT_FALSE(insLast->execute(1));  // main uses wheel
    EXPECT_FALSE(wheel->lastMessage().isEmpty());
    EXPECT_EQ(wheel->toolMode(), 0);

    p.manager->addSession(subFiles[2], false);
    TEditManagerSession* main = p.manager->addSession(subFiles[0], false);
    ASSERT_TRUE(insLast->isEnabled());
    ASSERT_TRUE(insLast->execute(1));
    EXPECT_EQ(main->toolMode(), 2);
    EXPECT_TRUE(p.manager->workPart().isSubFile(subFiles[2]));
    ASSERT_TRUE(main->insertWorkPart(nullptr, nullptr));
    TString text;
    subFiles[0]->lineAt(subFiles[0]->lineCount() - 1)->getFileText(text);
    EXPECT_NE(text.toUtf8().find("hub.ldr"), std::string::npos) << text.toUtf8();
    ASSERT_TRUE(main->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
}

// The nested mode is offered where the subfile can nest, whatever is selected; a new grouping
// layer drops the selection.
TEST(TEditActions, NestedModeFollowsCanNestAndAGroupLayerChangeClearsTheSelection) {
    Program p;
    TEditManagerSession* s = p.manager->addSession(p.docs.load("\\m\\model.ldr", kModel)->mainSubFile(), false);
    TAction* nested = p.action("editSes_modeSetNest");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(s->selection()->count(), 0);
    EXPECT_TRUE(nested->isEnabled());
    TEditManagerSession* part =
        p.manager->addSession(p.docs.load("\\m\\part.dat", "0 a part\n0 !LDRAW_ORG Part\n4 16 0 0 0 1 0 0 1 1 0 0 1 0\n")
                                  ->mainSubFile(),
                              false);
    ASSERT_EQ(p.manager->currentSession(), part);
    EXPECT_FALSE(nested->isEnabled());

    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[0], false, 0));
    EXPECT_FALSE(s->setGroupLayer(s->activeGroupLayer()));
    EXPECT_EQ(s->selection()->count(), 1);
    EXPECT_TRUE(s->setGroupLayer(s->activeGroupLayer() + 1));
    EXPECT_EQ(s->selection()->count(), 0);
    const int kept = s->activeGroupLayer();
    for (int outside : {-1, 33})
        EXPECT_FALSE(s->setGroupLayer(outside)) << outside;
    EXPECT_EQ(s->activeGroupLayer(), kept);
}

TEST(TEditActions, GroupLayerCaptionNamesTheLayerOrSaysGroupingIsOff) {
    const std::pair<int, const char*> cases[] = {
        {-3, "none/disabled"}, {0, "none/disabled"}, {1, "Layer 1"}, {32, "Layer 32"}};
    for (const auto& [layer, caption] : cases)
        EXPECT_EQ(TEditManagerSession::groupLayerCaption(layer).toUtf8(), caption) << layer;
}

// "Paste" right after a source window was activated waits for a place picked there (tool mode
// 10, nothing added yet); after an editing window, or with no focus, it pastes at once.
TEST(TEditActions, PasteWaitsForAPickedPlaceOnlyAfterASourceWindow) {
    struct Clipboard : TSystemClipboard {
        bool hasText() override { return true; }
        bool setText(const TString&) override { return false; }
        bool getText(TString& t) override {
            t = TString("1 2 80 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
            return true;
        }
    };
    static char window;
    for (int focus : {afNone, afEditWindow, afSourceWindow}) {
        SCOPED_TRACE(focus);
        Program p;
        Clipboard clipboard;
        TEnvDialogLinks links;
        links.clipboard = &clipboard;
        p.env.setDialogLinks(links);
        TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
        TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
        if (focus == afEditWindow)
            p.manager->setActiveEditWindow(reinterpret_cast<TEditWindow*>(&window));
        else if (focus == afSourceWindow)
            p.manager->setActiveSrcWin(reinterpret_cast<TSourceWindow*>(&window));
        TAction* paste = p.action("editSes_editPaste");
        ASSERT_TRUE(paste->isEnabled());
        EXPECT_TRUE(paste->execute(1));
        const bool picks = focus == afSourceWindow;
        EXPECT_EQ(s->toolMode(), picks ? 10 : 9);
        EXPECT_EQ(EditFixture::placed(s).size(), picks ? 3u : 4u);
    }
}

// After a source window, "Select all" takes hidden lines too and "Duplicate" waits for a picked
// place; after an editing window they keep to what the views show and copy at once.
TEST(TEditActions, SelectAllAndDuplicateFollowTheWindowThatHadTheInputLast) {
    static char window;
    for (int focus : {afEditWindow, afSourceWindow, afNone}) {
        SCOPED_TRACE(focus);
        Program p;
        TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
        TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
        if (focus == afEditWindow)
            p.manager->setActiveEditWindow(reinterpret_cast<TEditWindow*>(&window));
        else if (focus == afSourceWindow)
            p.manager->setActiveSrcWin(reinterpret_cast<TSourceWindow*>(&window));
        ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[2], false, 0));
        ASSERT_TRUE(s->hideList()->hideSelection());
        s->selection()->clear(4);

        TAction* all = p.action("editSes_selAll");
        ASSERT_TRUE(all->isEnabled());
        EXPECT_TRUE(all->execute(1));
        const bool viewsOnly = focus == afEditWindow;
        EXPECT_EQ(s->selection()->totalLines(), viewsOnly ? 2 : 3);

        TAction* dup = p.action("editSes_selDup");
        ASSERT_TRUE(dup->isEnabled());
        EXPECT_TRUE(dup->execute(1));
        const bool picks = focus == afSourceWindow;
        EXPECT_EQ(s->toolMode(), picks ? tmPickDuplicatePoint : tmPlaceDuplicates);
        EXPECT_EQ(EditFixture::placed(s).size(), picks ? 3u : 3u + s->selection()->totalLines());
    }
}

namespace {

// A generated part's generator that counts the requests to write its block anew.
struct CountingGenerator : TGeneratorBase {
    using TGeneratorBase::TGeneratorBase;
    TLDDocKind getDocKind() const override { return dkPath; }
    int getContentType() const override { return 1; }
    void setContentDirty() override { ++dirtied; }
    int dirtied = 0;
};

}  // namespace

// Ctrl+F5 regenerates the session's own generated part; Ctrl+Shift+F5 every generated part of
// the session's file and of the files it uses.
TEST(TEditActions, RegenerateCommandsReachTheSessionsPartAndEveryPartItsFileUses) {
    Program p;
    TLDSubFile* hose = p.docs.load("\\m\\hose.ldr", "0 Hose\n0 !ZARVO PATH_POINT [type=bezier]\n")->mainSubFile();
    auto owned = std::make_unique<CountingGenerator>(hose);
    CountingGenerator* gen = owned.get();
    hose->setGenerator(std::move(owned));
    TLDSubFile* model = p.docs.load("\\m\\model.ldr", "0 Model\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\n")->mainSubFile();
    ASSERT_EQ(model->lineAt(1)->getRefSubFile(), hose);
    TAction* own = p.action("editSes_reGenCon");
    TAction* all = p.action("editSes_reGenConRec");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(all, nullptr);

    p.manager->addSession(model, false);
    ASSERT_TRUE(own->isEnabled());
    ASSERT_TRUE(all->isEnabled());
    EXPECT_FALSE(own->execute(1));  // the model has no generated content
    EXPECT_EQ(gen->dirtied, 0);
    EXPECT_TRUE(all->execute(1));
    EXPECT_EQ(gen->dirtied, 1);
    EXPECT_TRUE(hose->file()->mainChanged());

    TEditManagerSession* hoseSession = p.manager->addSession(hose, false);
    ASSERT_NE(hoseSession, nullptr);
    ASSERT_EQ(p.manager->currentSession(), hoseSession);
    EXPECT_TRUE(own->execute(1));
    EXPECT_EQ(gen->dirtied, 2);
}

namespace {

// Answers the template question with a fixed choice and remembers the offered entries.
class TemplateChoiceUi : public TLDDocUi {
public:
    explicit TemplateChoiceUi(int answer) : answer_(answer) { ldservices::setUi(this); }
    ~TemplateChoiceUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString& text, const TString&) override { messages.push_back(text.toUtf8()); }
    bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override {
        return false;
    }
    int choose(const TString& text, const std::vector<TString>& items) override {
        question = text.toUtf8();
        offered = int(items.size());
        return answer_;
    }
    std::string question;
    int offered = 0;
    std::vector<std::string> messages;

private:
    int answer_;
};

// Counts the property dialogs shown; each is discarded.
class DiscardingDialogUi : public TLDDocUi {
public:
    DiscardingDialogUi() { ldservices::setUi(this); }
    ~DiscardingDialogUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string& dialog, TLDLineBase*, TEditManagerSession*, const TString&) override {
        shown.push_back(dialog);
        return false;
    }
    std::vector<std::string> shown;
};

const char* const kTemplate = "0 Two bricks\n0 Name: pair.ldr\n0 Author: Zarvo\n"
                              "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 16 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n";

}  // namespace

// A template is never referenced where it lies: inserting it asks how to use it. Its parts
// copied in, or a new subfile made from it with a reference to that (a loose model becomes a
// multi-part one); cancelling adds nothing, and one undo takes the insertion back, the new
// subfile and its session included; redo brings them back.
TEST(TEditActions, InsertingATemplateAsksHowToUseItAndNeverReferencesTheTemplate) {
    struct Case {
        int answer;
        std::vector<std::string> refs;  // the names of the references added to the model
        bool newSubFile;                // the model's file gained a subfile made from the template
    };
    const Case cases[] = {{-1, {}, false}, {0, {"3001.dat", "3001.dat"}, false}, {1, {"pair.ldr"}, true}};
    auto refsOf = [](TLDSubFile* s) {
        std::vector<std::string> names;
        for (int i = 0; i < s->lineCount(); ++i)
            if (s->lineAt(i)->getCategory() == lcRef && s->lineAt(i)->getTextState() == tsParsed) {
                TString name;
                s->lineAt(i)->getRefName(name);
                names.push_back(name.toUtf8());
            }
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Program p;
        TemplateChoiceUi ui(c.answer);
        TLDFile* tpl = p.docs.load("\\data\\templates\\pair.ldr", kTemplate, {lkDefTemplate});
        TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
        TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
        const std::string before = zarvo_test::savedText(file);
        const std::vector<std::string> original = refsOf(file->mainSubFile());
        std::vector<std::string> expected = original;
        expected.insert(expected.end(), c.refs.begin(), c.refs.end());
        p.manager->setWorkPart(tpl->mainSubFile(), false);
        EXPECT_EQ(s->insertWorkPart(nullptr, nullptr), c.answer >= 0);
        EXPECT_EQ(ui.question, "How do you want to use this template");
        EXPECT_EQ(ui.offered, 3);  // model content: its parts may be copied in
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(refsOf(file->mainSubFile()), expected);
        for (int i = 0; i < file->mainSubFile()->lineCount(); ++i)
            EXPECT_NE(file->mainSubFile()->lineAt(i)->getRefSubFile(), tpl->mainSubFile());
        std::vector<TLDSubFile*> subFiles;
        file->getSubFiles(subFiles);
        ASSERT_EQ(subFiles.size(), c.newSubFile ? 2u : 1u);
        if (c.newSubFile) {
            EXPECT_EQ(refsOf(subFiles[1]), std::vector<std::string>({"3001.dat", "3001.dat"}));
            EXPECT_EQ(file->mainSubFile()->lineAt(0)->getMetaID(), metaFile);
        }
        EXPECT_EQ(s->historyCount(), c.answer >= 0 ? 1 : 0);
        if (c.answer < 0) {
            EXPECT_EQ(zarvo_test::savedText(file), before);
            continue;
        }
        const std::string inserted = zarvo_test::savedText(file);
        // The made subfile's session, or the model's own.
        TLDSubFile* made = subFiles.back();
        EXPECT_NE(p.manager->sessionOf(made), nullptr);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(refsOf(file->mainSubFile()), original);
        EXPECT_EQ(zarvo_test::savedText(file), before);
        file->getSubFiles(subFiles);
        EXPECT_EQ(subFiles.size(), 1u);
        EXPECT_EQ(p.manager->sessionOf(made) == nullptr, c.newSubFile);
        ASSERT_TRUE(s->redo());
        EXPECT_EQ(zarvo_test::savedText(file), inserted);
        EXPECT_NE(p.manager->sessionOf(made), nullptr);
    }
}

// Session > "Add new submodel ..": the new subfile's session becomes current; the add is an
// entry of the session it was given in, whose undo gives back the file as read (a single file
// again) and closes the new session, and whose redo brings both back.
TEST(TEditActions, AddingANewSubmodelUndoesInTheSessionItWasGivenIn) {
    Program p;
    TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
    TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
    const std::string before = zarvo_test::savedText(file);
    ASSERT_TRUE(p.action("editSes_newSubModel")->execute(1));
    TEditManagerSession* added = p.manager->currentSession();
    ASSERT_NE(added, s);
    TLDSubFile* sub = added->subFile();
    const std::string withSub = zarvo_test::savedText(file);
    EXPECT_NE(withSub.find("0 FILE subModel.ldr"), std::string::npos);
    p.manager->setCurrentSession(s, false);
    EXPECT_TRUE(p.action("editSes_editUndo")->execute(1));
    EXPECT_EQ(zarvo_test::savedText(file), before);
    EXPECT_EQ(p.manager->sessionOf(sub), nullptr);
    EXPECT_FALSE(file->isMPD());
    EXPECT_TRUE(p.action("editSes_editRedo")->execute(1));
    EXPECT_EQ(zarvo_test::savedText(file), withSub);
    EXPECT_NE(p.manager->sessionOf(sub), nullptr);
    EXPECT_EQ(p.manager->currentSession(), s);
}

// ENTER opens the main item's dialog once: discarding it ends the key, it does not go on to
// "Properties" and a second dialog of the same line.
TEST(TEditActions, EnterShowsTheMainItemsDialogOnceEvenWhenItIsDiscarded) {
    Program p;
    DiscardingDialogUi ui;
    TLDFile* file = p.docs.load("\\m\\model.ldr", kModel);
    TEditManagerSession* s = p.manager->addSession(file->mainSubFile(), false);
    ASSERT_TRUE(s->selection()->selectLine(EditFixture::placed(s)[0], false, 0));
    TGuiInputEvent enter = namedKey(guiKeyReturn);
    p.manager->contextOfKind(hkcEditSession)->handleKey(enter);
    EXPECT_TRUE(enter.handled);
    EXPECT_EQ(ui.shown.size(), 1u);
}
