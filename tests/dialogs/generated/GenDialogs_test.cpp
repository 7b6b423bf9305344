// The path and spring property dialogs on a display: run through their runners over an edit
// session, driven while up, and the lines, the committed kinds and undo checked afterwards.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <deque>
#include <string>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "app/TEnvQuestionAdapters.h"
#include "app/TEnvironmentManager.h"
#include "app/shell/TSystemClipboard.h"
#include "dialogs/common/DialogDisplay.h"
#include "dialogs/generated/TGenAnchorPropsDlg.h"
#include "dialogs/generated/TGenDialogStartup.h"
#include "dialogs/generated/TPathCapPropsDlg.h"
#include "dialogs/generated/TPathLenConstrPanel.h"
#include "dialogs/generated/TPathPointPropsDlg.h"
#include "dialogs/generated/TPathSkinPropsDlg.h"
#include "dialogs/generated/TSpringPropsPanel.h"
#include "dialogs/generated/TSpringSectionDlg.h"
#include "dialogs/meta/TEditHeaderDlg.h"
#include "dialogs/placement/TPlacementPanel.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "foundation/TNotifyKinds.h"
#include "foundation/wx/WxString.h"
#include "generated/path/TGeneratorStartup.h"
#include "generated/path/TPathGenerator.h"
#include "render/TRenderMesh.h"
#include "generated/spring/TSpringGenerator.h"
#include "ldraw/meta/TSpringMetas.h"
#include "ldraw/model/TLDServices.h"
#include "support/TestSupport.h"

namespace {

// The donor part that the skin in kHose names: a single triangle in colour 16, from y -10 to y 10.
// The fixture loads it as seg.dat, so the donPart reference has a document to find.
const char* const kSeg = "0 seg\n3 16 -4 -10 0 4 -10 0 4 10 0\n";
// The cap part, one triangle lying in the plane y 0. It is loaded under two names, end.dat and
// s\end2.dat, so that a cap can be moved from one reference to another.
const char* const kEnd = "0 end\n3 16 -5 0 -5 5 0 -5 0 0 5\n";

// Points 2 to 4, skin 5, cap 6, anchor 7.
const char* const kHose =
    "0 Hose\n"
    "0 !ZARVO CONTENT [type=path]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=12.34567]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_POINT [type=bezier] [posOri=0 -120 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO PATH_SKIN [donPart=seg.dat] [donCol=33554432] [donOri=0 0 0 -1 0 0 0 1 0 0 0 1] [donYSize=50%] "
    "[segSize=12mm] [segSizeTol=8] [segsCnt=7] [segsGrp=3] [segsMaxMerge=2] [segsMrgAng=10] [segsMrgRollAng=20] "
    "[segsEdgeDelKind=keepAll] [donCen=absYCen] [donCenYOfs=2mm] [donPlace=deform] [donInline=true] "
    "[donFinScale=none] [donYAlign=-1]\n"
    "0 !ZARVO PATH_CAP [group=start] [color=16] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [part=end.dat]\n"
    "0 !ZARVO PATH_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n";

// Points 2 and 3, section 4, cap 5, anchor 6.
const char* const kSpring =
    "0 Spring\n"
    "0 !ZARVO CONTENT [type=spring] [cRes=16] [wCol=16]\n"
    "0 !ZARVO SPRING_POINT [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_POINT [group=end] [posOri=0 -60 0 1 0 0 0 1 0 0 0 1]\n"
    "0 !ZARVO SPRING_SECTION [windingCnt=5] [proportion=1]\n"
    "0 !ZARVO SPRING_CAP [group=start] [color=4] [posOri=0 0 0 1 0 0 0 1 0 0 0 1] [part=end.dat]\n"
    "0 !ZARVO SPRING_ANCHOR [group=start] [posOri=0 0 0 1 0 0 0 1 0 0 0 1]\n";

// Answers for the standard dialogs, so that no real message box stops a test. Questions and
// messages are recorded in the order they come; the file, text and folder dialogs report false and
// leave their output arguments as they were.
struct Answers : TStdDialogs {
    // Only the message is kept; the title and the last argument are ignored. The answer depends on
    // yes at the moment of the question, so a test must set it before the dialog runs.
    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int) override {
        asked.push_back(message.toUtf8());
        return yes ? qaYes : qaNo;
    }
    void runMessageBox(const TString& message, const TString&) override { messages.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    bool yes = true;
    std::vector<std::string> asked, messages;
};

// Each test builds one as a local variable after the display check. The constructor sets pointers
// and registrations that outlive a single test, and the destructor takes them back, so that the
// next test starts without them.
struct GenDialogs : zarvo_test::EditFixture {
    GenDialogs() {
        installGenerators();
        installGeneratorPages();
        // The names in the last argument are the ones the PATH_SKIN, PATH_CAP and SPRING_CAP lines
        // use, so they have to stay in step with kHose and kSpring.
        docs.load("\\lib\\parts\\seg.dat", kSeg, {2, true, nullptr, "seg.dat"});
        docs.load("\\lib\\parts\\end.dat", kEnd, {2, true, nullptr, "end.dat"});
        docs.load("\\lib\\parts\\s\\end2.dat", kEnd, {2, true, nullptr, "s\\end2.dat"});
        setPlacementPanelFactory([](wxWindow* parent, wxWindowID id) -> TPlacementPanelBase* {
            return new TPlacementPanel(parent, id);
        });
        // The links carry the addresses of members, which last as long as the fixture. Question
        // and message boxes raised by a dialog therefore end in answers, where a test can read
        // them.
        TEnvDialogLinks links;
        links.standard = &answers;
        links.clipboard = &clipboard;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
        setEditManager(&manager);
    }
    // The sessions go first, while the managers, the factory and the generators they may use are
    // still installed. The generators were installed first and go last. Members are destroyed only
    // after this body, so the global pointers are cleared while their targets still exist.
    ~GenDialogs() {
        sessions.clear();
        setEditManager(nullptr);
        setPlacementPanelFactory(nullptr);
        setEnvironmentManager(nullptr);
        removeGeneratorPages();
        removeGenerators();
    }
    // Keeps the session and its saved text for the later checks. The reference is what saving
    // gives right after loading, not the literal passed in, so a difference in formatting between
    // the two cannot fail an undo check. The parameter hides the method text(), hence this->.
    TEditManagerSession* openText(const char* text, const char* path) {
        session = open(path, text);
        before = this->text();
        return session;
    }
    std::string text() const { return zarvo_test::savedText(session->subFile()->file()); }
    TLDLineBase* line(int i) const { return session->subFile()->lineAt(i); }
    std::string lineText(int i) const {
        TString t;
        line(i)->getFileText(t);
        return t.toUtf8();
    }
    void select(TLDLineBase* l) { session->selection()->selectLines({l}, false, 0); }
    // Select a line first: the reference comes from dereferencing the main item, which must not be
    // null.
    const TSelItem& mainItem() const { return *session->selection()->mainItem(); }
    // The kinds of the forward changes in the order they came, repeats included. Entries recorded
    // with forward false are left out. The recorder goes on collecting over several dialogs, so a
    // test that looks at one dialog alone clears it before that dialog.
    std::vector<int> changes() const {
        std::vector<int> kinds;
        for (const auto& [kind, forward] : recorder.changes)
            if (forward)
                kinds.push_back(kind);
        return kinds;
    }

    TEnvironmentManager env;
    Answers answers;
    // Declared before the clipboard, so it is constructed before it and destroyed after it; the
    // lock covers the clipboard's whole life.
    zarvo_test::ClipboardLock clipboardLock;
    TWxClipboard clipboard;
    TEditManager manager;
    zarvo_test::ChangeRecorder recorder;
    // Null until openText has run; text(), line() and select() all go through it.
    TEditManagerSession* session = nullptr;
    std::string before;
};

// ChangeValue sends no wxEVT_TEXT, unlike SetValue. A typed value is thus seen only when the
// dialog reads the field, on Accept or in the handler of another control.
void setText(wxTextCtrl* field, const char* text) { field->ChangeValue(wxString::FromUTF8(text)); }
std::string textOf(wxTextCtrl* field) { return std::string(field->GetValue().utf8_str()); }

// Finds the first button with this label, depth first, or null. The label is compared whole, so a
// mnemonic ampersand in it would have to be part of the caption.
wxButton* button(wxWindow* w, const char* caption) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxString::FromUTF8(caption))
            return b;
        // Buttons may sit in nested panels, so each child's own subtree is searched before the
        // next sibling.
        if (wxButton* inner = button(child, caption))
            return inner;
    }
    return nullptr;
}
// Closes either kind of dialog with its confirming button. The identifier wxID_OK is tried first;
// a dialog without such a window is searched for a button labelled Accept.
void accept(wxDialog* d) {
    wxWindow* ok = d->FindWindow(wxID_OK);  // the header dialog's
    dialogtest::press(ok ? ok : button(d, "Accept"));
}
void discard(wxDialog* d) { dialogtest::press(d->FindWindow(wxID_CANCEL)); }

// Selects the choice item as a user does, with its event.
void choose(wxChoice* choice, int index) {
    // SetSelection alone sends no event, so the dialog would not notice the new item. ProcessEvent
    // runs the handler before it returns, which lets a caller check the result on the next line,
    // including a handler that puts the old item back.
    choice->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
    e.SetEventObject(choice);
    e.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(e);
}

// ---------------------------------------------------------------- reaching the dialogs

// Each meta's properties command reaches its dialog through the runner name it asks for.
TEST(GenDialogs, EveryMetaOpensItsDialogByName) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    TEnvDocUi ui(f.env);
    // The dialogs get a null parent here, as they do in the tests that call the runners directly.
    registerGeneratedDialogs(ui, [] { return static_cast<wxWindow*>(nullptr); });
    // The services keep a pointer to this local object, so it is taken back at the end of the
    // test, before ui goes out of scope.
    ldservices::setUi(&ui);
    struct Case {
        const char* text;
        int line;
        const char* title;
    };
    const Case cases[] = {
        {kHose, 3, "Path point / selection properties"},  {kHose, 5, "Path skin properties"},
        {kHose, 6, "Path cap / selection properties"},    {kHose, 7, "Path anchor / selection properties"},
        {kSpring, 2, "Spring point / selection properties"}, {kSpring, 4, "Spring section properties"},
        {kSpring, 5, "Spring cap / selection properties"},  {kSpring, 6, "Spring anchor / selection properties"},
    };
    for (const Case& c : cases) {
        // Comparing the pointers is enough, since the table holds kHose and kSpring themselves and
        // not copies of their text.
        f.openText(c.text, c.text == kHose ? "\\m\\hose.ldr" : "\\m\\spring.ldr");
        f.select(f.line(c.line));
        // Stays empty unless a dialog really opens, so a properties command that reaches no dialog
        // fails the title comparison.
        std::string title;
        // The callback has to be set before the call that shows the dialog, because that call
        // returns only when the dialog is closed. It works on the running dialog and must close it
        // itself. For the same reason it may capture locals by reference.
        dialogtest::whenModal([&title](wxDialog* d) {
            title = std::string(d->GetTitle().utf8_str());
            discard(d);
        });
        // False is the result of a discarded dialog. The title printed on failure tells which case
        // of the table it was.
        EXPECT_FALSE(f.session->editMainItemProps(true)) << c.title;
        EXPECT_EQ(title, c.title);
    }
    ldservices::setUi(nullptr);
}

// ---------------------------------------------------------------- path point

TEST(GenDialogs, PathPointEnablingFollowsTypeAndPlace) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    f.select(f.line(2));
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathPointPropsDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->GetTitle(), wxS("Path point / selection properties"));
        // The line holds 12.34567, and the field shows it rounded to three decimals. The next test
        // shows what that means for Accept.
        EXPECT_EQ(textOf(dlg->prevDistField()), "12.346");
        // The first point of an open path, bezier.
        EXPECT_FALSE(dlg->radiusField()->IsEnabled());
        EXPECT_FALSE(dlg->directionChoice()->IsEnabled());
        EXPECT_FALSE(dlg->prevDistField()->IsEnabled());
        EXPECT_TRUE(dlg->nextDistField()->IsEnabled());
        EXPECT_FALSE(dlg->nextRollField()->IsEnabled());
        // Item 1 is the circle type. It frees the radius, the direction and the next roll; the
        // previous roll stays disabled, because this is still the first point of an open path.
        choose(dlg->typeChoice(), 1);
        EXPECT_TRUE(dlg->radiusField()->IsEnabled());
        EXPECT_TRUE(dlg->directionChoice()->IsEnabled());
        EXPECT_TRUE(dlg->nextRollField()->IsEnabled());
        EXPECT_FALSE(dlg->prevRollField()->IsEnabled());
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "gen_path_point.png");
        // Going back to bezier disables the radius again, so the enabling follows each change of
        // type and not just the first.
        choose(dlg->typeChoice(), 0);
        EXPECT_FALSE(dlg->radiusField()->IsEnabled());
        discard(d);
    });
    EXPECT_FALSE(runPathPointPropsDlg(nullptr, f.mainItem(), f.session));
    // The type was switched twice in the dialog, yet neither the line nor the history may show it:
    // choices stay in the dialog until Accept.
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);
}

// Untouched values of at most three decimals commit only the placement; more decimals go back
// as shown; unreadable and out-of-range texts arrive as the line clamps them; undo restores.
TEST(GenDialogs, PathPointAcceptCommitsWhatDiffers) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    auto* middle = dynamic_cast<TPathPointMetaLine*>(f.line(3));
    f.select(middle);
    dialogtest::whenModal([](wxDialog* d) { accept(d); });
    EXPECT_TRUE(runPathPointPropsDlg(nullptr, f.mainItem(), f.session));
    // The values of this point survive the trip through the fields unchanged, so no
    // nkChangePathPoint is posted.
    EXPECT_EQ(f.changes(), (std::vector<int>{89}));

    f.recorder.changes.clear();
    auto* first = dynamic_cast<TPathPointMetaLine*>(f.line(2));
    f.select(first);
    dialogtest::whenModal([](wxDialog* d) { accept(d); });
    EXPECT_TRUE(runPathPointPropsDlg(nullptr, f.mainItem(), f.session));
    // Accept reads back the shown 12.346, which differs from the stored 12.34567. The point
    // therefore counts as changed although nobody typed anything.
    EXPECT_EQ(f.changes(), (std::vector<int>{nkChangePathPoint, 89}));
    EXPECT_DOUBLE_EQ(first->prevCPDist, 12.346);

    f.select(middle);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathPointPropsDlg*>(d);
        choose(dlg->typeChoice(), 1);
        setText(dlg->radiusField(), "abc");
        setText(dlg->prevDistField(), "-5");
        setText(dlg->nextRollField(), "400");
        accept(d);
    });
    EXPECT_TRUE(runPathPointPropsDlg(nullptr, f.mainItem(), f.session));
    // Each text takes its own way to a valid value: "abc" ends as radius 2, "-5" as distance 1 and
    // "400" as roll 360. The type comes from item 1 of the choice.
    EXPECT_EQ(middle->type, pptCircle);
    EXPECT_EQ(middle->cirR, 2);
    EXPECT_EQ(middle->prevCPDist, 1);
    EXPECT_EQ(middle->nextYRoll, 360);
    // Three accepted dialogs make three entries: the first with just the placement, the last with
    // the type and three values together.
    EXPECT_EQ(f.session->historyCount(), 3);
    // The body is empty on purpose: undo() does the work and returns false once nothing is left to
    // undo.
    while (f.session->undo()) {
    }
    EXPECT_EQ(f.text(), f.before);
}

TEST(GenDialogs, PathPointOutsideEditingModesChangesNothing) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    f.select(f.line(3));
    // The mode does not keep the dialog from opening. The refusal comes only when Accept tries to
    // commit, as one message.
    ASSERT_TRUE(f.session->setIntMode(imView));
    dialogtest::whenModal([](wxDialog* d) {
        setText(dynamic_cast<TPathPointPropsDlg*>(d)->nextDistField(), "40");
        accept(d);
    });
    // True means that the dialog was accepted, not that something was written; the empty history
    // and the unchanged text below show that nothing was.
    EXPECT_TRUE(runPathPointPropsDlg(nullptr, f.mainItem(), f.session));
    EXPECT_EQ(f.answers.messages, (std::vector<std::string>{"Editing is disabled in the current interaction mode."}));
    EXPECT_EQ(f.session->historyCount(), 0);
    EXPECT_EQ(f.text(), f.before);
}

// ---------------------------------------------------------------- anchors and spring points

TEST(GenDialogs, AnchorTitlesAndTheSwapQuestion) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kSpring, "\\m\\spring.ldr");
    auto* first = dynamic_cast<TSpringPointMetaLine*>(f.line(2));
    auto* second = dynamic_cast<TSpringPointMetaLine*>(f.line(3));
    f.select(first);
    // No: the choice goes back, Accept commits only the placement.
    f.answers.yes = false;
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TGenAnchorPropsDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->GetTitle(), wxS("Spring point / selection properties"));
        // The question is asked and answered inside this call, while the dialog is still up. With
        // the answer No, the selection is back at 0 when the call returns.
        choose(dlg->groupChoice(), 1);
        EXPECT_EQ(dlg->groupChoice()->GetSelection(), 0);
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "gen_anchor.png");
        accept(d);
    });
    EXPECT_TRUE(runAnchorPropsDlg(nullptr, f.mainItem(), f.session));
    EXPECT_EQ(f.answers.asked,
              (std::vector<std::string>{"There are two points, and groups may only be used once. Swap groups?"}));
    EXPECT_EQ(f.changes(), (std::vector<int>{89}));
    // Yes: both swap in one entry.
    f.answers.yes = true;
    // Drops the 89 of the first dialog, so that the comparison below covers the swap alone.
    f.recorder.changes.clear();
    dialogtest::whenModal([](wxDialog* d) {
        choose(dynamic_cast<TGenAnchorPropsDlg*>(d)->groupChoice(), 1);
        accept(d);
    });
    EXPECT_TRUE(runAnchorPropsDlg(nullptr, f.mainItem(), f.session));
    EXPECT_EQ(first->group, gegEnd);
    EXPECT_EQ(second->group, gegStart);
    // Two lines change their group, but nkChangeSpringPoint comes only once.
    EXPECT_EQ(f.changes(), (std::vector<int>{nkChangeSpringPoint, 89}));
    // Two undos for two accepted dialogs: one for the swap and one for the earlier placement.
    // After both, the text must be the loaded one.
    ASSERT_TRUE(f.session->undo());
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);

    // One anchor of its kind: no question.
    f.answers.asked.clear();
    // kSpring has a single SPRING_ANCHOR, so its group can change without touching another line.
    // The answer is still set to yes, which means the empty list has to come from no question
    // being asked.
    f.select(f.line(6));
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxS("Spring anchor / selection properties"));
        choose(dynamic_cast<TGenAnchorPropsDlg*>(d)->groupChoice(), 1);
        accept(d);
    });
    EXPECT_TRUE(runAnchorPropsDlg(nullptr, f.mainItem(), f.session));
    EXPECT_TRUE(f.answers.asked.empty());
    EXPECT_EQ(dynamic_cast<TSpringAnchorMetaLine*>(f.line(6))->group, gegEnd);
}

TEST(GenDialogs, PathAnchorTitle) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    // A path anchor goes through runAnchorPropsDlg just as spring points and spring anchors do,
    // and the selected line decides the title.
    f.openText(kHose, "\\m\\hose.ldr");
    f.select(f.line(7));
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxS("Path anchor / selection properties"));
        discard(d);
    });
    EXPECT_FALSE(runAnchorPropsDlg(nullptr, f.mainItem(), f.session));
}

// ---------------------------------------------------------------- caps

TEST(GenDialogs, CapExtraLengthColourAndPart) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    auto* cap = dynamic_cast<TPathCapMetaLine*>(f.line(6));
    f.select(cap);
    // A text for the extra length and the value with its unit that the cap must hold after Accept.
    struct Case {
        const char* typed;
        TUnitValue want;
    };
    // The cases run on the same cap, each starting from what the last one left. A bare 12 is taken
    // as LDU and "5mm" keeps its unit. The empty text is expected as 0 mm here, whereas the empty
    // offset of a skin further down is expected as 0 LDU.
    for (const Case& c : {Case{"12", {12, unitLdu}}, Case{"5mm", {5, unitMm}}, Case{"", {0, unitMm}}}) {
        dialogtest::whenModal([&c](wxDialog* d) {
            auto* dlg = dynamic_cast<TPathCapPropsDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(d->GetTitle(), wxS("Path cap / selection properties"));
            EXPECT_TRUE(dlg->extraLengthField()->IsShown());
            setText(dlg->extraLengthField(), c.typed);
            accept(d);
        });
        EXPECT_TRUE(runPathCapPropsDlg(nullptr, f.mainItem(), f.session));
        EXPECT_EQ(cap->extraLen, c.want) << c.typed;
    }
    // The colour form: ticking shows hexadecimal, the text is read in the form last written.
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathCapPropsDlg*>(d);
        EXPECT_EQ(textOf(dlg->colorField()), "16");
        EXPECT_FALSE(dlg->hexBox()->GetValue());
        // Read as decimal, since the field was last written that way. Ticking the box then
        // rewrites it padded to eight digits.
        setText(dlg->colorField(), "4");
        dialogtest::tick(dlg->hexBox(), true);
        EXPECT_EQ(textOf(dlg->colorField()), "00000004");
        // The field was last written in hexadecimal, so unticking reads 1F as 1 * 16 + 15 = 31 and
        // writes 31 back.
        setText(dlg->colorField(), "1F");
        dialogtest::tick(dlg->hexBox(), false);
        EXPECT_EQ(textOf(dlg->colorField()), "31");
        // Typed with a forward slash; the cap must give the name back with a backslash, the form
        // under which the fixture loaded the part.
        setText(dlg->referenceField(), "s/end2.dat");
        accept(d);
    });
    EXPECT_TRUE(runPathCapPropsDlg(nullptr, f.mainItem(), f.session));
    EXPECT_EQ(cap->colorCode(), 31);
    TString name;
    cap->getRefName(name);
    EXPECT_EQ(name.toUtf8(), "s\\end2.dat");
    // Takes back all four accepted dialogs, the three lengths as well as the colour and the part.
    while (f.session->undo()) {
    }
    EXPECT_EQ(f.text(), f.before);
}

TEST(GenDialogs, SpringCapHidesTheExtraLengthAndDirectColoursStartInHex) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    std::string text = kSpring;
    // The 9 is the length of "[color=4]", which occurs once in kSpring, in the cap line. If that
    // line is reworded, find() yields npos and replace() throws.
    text.replace(text.find("[color=4]"), 9, "[color=0x2FF0000]");
    f.openText(text.c_str(), "\\m\\spring.ldr");
    f.select(f.line(5));
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathCapPropsDlg*>(d);
        EXPECT_EQ(d->GetTitle(), wxS("Spring cap / selection properties"));
        // Path and spring caps share one dialog class. For a spring cap the extra length is
        // hidden, not merely disabled, while the path cap test expects to see it.
        EXPECT_FALSE(dlg->extraLengthField()->IsShown());
        EXPECT_EQ(dlg->groupChoice()->GetCount(), 2u);
        EXPECT_TRUE(dlg->hexBox()->GetValue());
        // 0x2FF0000 has seven digits and is shown padded to eight.
        EXPECT_EQ(textOf(dlg->colorField()), "02FF0000");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "gen_spring_cap.png");
        discard(d);
    });
    EXPECT_FALSE(runPathCapPropsDlg(nullptr, f.mainItem(), f.session));
    EXPECT_EQ(f.text(), f.before);
}

// ---------------------------------------------------------------- skins

TEST(GenDialogs, SkinLoadsEveryValueAndWarnsOnAMirror) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    auto* skin = dynamic_cast<TZRVPathSkinMetaLine*>(f.line(5));
    ASSERT_NE(skin, nullptr);
    f.select(skin);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathSkinPropsDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->GetTitle(), wxS("Path skin properties"));
        EXPECT_EQ(textOf(dlg->partField()), "seg.dat");
        // The file gives 33554432 in decimal, which is 0x2000000. The dialog starts in hexadecimal
        // because of the value, not because of how the file wrote it.
        EXPECT_EQ(textOf(dlg->colorField()), "02000000");
        EXPECT_TRUE(dlg->hexBox()->GetValue());
        // The donor rotation has the rows -1 0 0, 0 1 0 and 0 0 1. Its determinant is -1, which is
        // what brings up the warning checked below.
        EXPECT_EQ(textOf(dlg->rotationField(0, 0)), "-1");
        EXPECT_EQ(textOf(dlg->baseSizeField()), "50%");
        EXPECT_EQ(textOf(dlg->segmentSizeField()), "12mm");
        // LDU values are shown without a unit, whereas percent and millimetres keep theirs, as in
        // 50% and 12mm above.
        EXPECT_EQ(textOf(dlg->toleranceField()), "8");
        EXPECT_EQ(dlg->countSpin()->GetValue(), 7);
        EXPECT_EQ(dlg->groupSpin()->GetValue(), 3);
        EXPECT_EQ(dlg->maxMergeSpin()->GetValue(), 2);
        EXPECT_EQ(textOf(dlg->angleField()), "10");
        EXPECT_EQ(textOf(dlg->rollField()), "20");
        EXPECT_EQ(dlg->edgesChoice()->GetStringSelection(), wxS("Keep all"));
        EXPECT_EQ(dlg->centerChoice()->GetStringSelection(), wxS("Absolute Y only center"));
        EXPECT_EQ(textOf(dlg->offsetField()), "2mm");
        EXPECT_EQ(dlg->typeChoice()->GetCount(), 2u);
        EXPECT_EQ(dlg->typeChoice()->GetStringSelection(), wxS("Deform donor mesh"));
        EXPECT_TRUE(dlg->inlineBox()->GetValue());
        EXPECT_EQ(dlg->finalScaleChoice()->GetStringSelection(), wxS("None (keep final donor size)"));
        EXPECT_EQ(textOf(dlg->alignmentField()), "-1");
        EXPECT_TRUE(dlg->warningLabel()->IsShown());
        EXPECT_EQ(dlg->warningLabel()->GetLabel(), wxS("Determinant is negative"));
        EXPECT_EQ(dlg->warningLabel()->GetToolTipText(),
                  wxS("The donor rotation is mirrored and/or scaled, this could hurt performance and/or "
                      "portability of the fallback code."));
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "gen_path_skin.png");
        // The action is called directly, without the menu. Reset puts 1 in the first field, and
        // the warning has to disappear at once, without waiting for Accept.
        dlg->onClipAction(TPosOriClipAction(4));  // reset
        EXPECT_FALSE(dlg->warningLabel()->IsShown());
        EXPECT_EQ(textOf(dlg->rotationField(0, 0)), "1");
        discard(d);
    });
    EXPECT_FALSE(runPathSkinPropsDlg(nullptr, skin, f.session));
    EXPECT_EQ(f.text(), f.before);
}

TEST(GenDialogs, SkinUnitsAndOrientationThroughTheClipboard) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    auto* skin = dynamic_cast<TZRVPathSkinMetaLine*>(f.line(5));
    f.select(skin);
    // A quarter turn about the Y axis with determinant 1, so pasting it must not raise the mirror
    // warning. Its entries are whole numbers, which come through the text fields exactly and can
    // be compared with ==.
    const double rotation[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    dialogtest::whenModal([&rotation](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathSkinPropsDlg*>(d);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                setText(dlg->rotationField(r, c), std::to_string(rotation[r][c]).c_str());
        // Copies what the fields hold now, before anything is accepted.
        dlg->onClipAction(TPosOriClipAction(5));  // copy
        setText(dlg->baseSizeField(), "50%");
        // The space between number and unit is allowed; the value arrives as 12 mm.
        setText(dlg->segmentSizeField(), "12 mm");
        setText(dlg->toleranceField(), "8");
        setText(dlg->offsetField(), "");
        setText(dlg->colorField(), "FF");
        dialogtest::tick(dlg->hexBox(), false);  // read as hexadecimal, written as decimal
        choose(dlg->typeChoice(), 0);
        accept(d);
    });
    EXPECT_TRUE(runPathSkinPropsDlg(nullptr, skin, f.session));
    EXPECT_EQ(skin->donYSize, TUnitValue(50, unitPercent));
    EXPECT_EQ(skin->segSize, TUnitValue(12, unitMm));
    EXPECT_EQ(skin->segSizeTol, TUnitValue(8, unitLdu));
    EXPECT_EQ(skin->donCenYOfs, TUnitValue(0, unitLdu));
    EXPECT_EQ(skin->donCol, 255);
    EXPECT_EQ(skin->donPlace, 0);
    // The colour has its own kind and comes before the skin group. The placement kind 89 of the
    // point and anchor dialogs does not appear.
    EXPECT_EQ(f.changes(), (std::vector<int>{nkChangeColor, nkChangePathSkin}));
    // Pasted in another dialog: the same nine numbers.
    dialogtest::whenModal([&rotation](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathSkinPropsDlg*>(d);
        // Reset first: the accepted skin already has this rotation, so without the reset a paste
        // that did nothing would pass as well.
        dlg->onClipAction(TPosOriClipAction(4));
        dlg->onClipAction(TPosOriClipAction(6));  // paste
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(std::stod(textOf(dlg->rotationField(r, c))), rotation[r][c]) << r << c;
        EXPECT_FALSE(dlg->warningLabel()->IsShown());
        discard(d);
    });
    EXPECT_FALSE(runPathSkinPropsDlg(nullptr, skin, f.session));
    // Accept without a change still commits the skin group.
    f.recorder.changes.clear();
    dialogtest::whenModal([](wxDialog* d) { accept(d); });
    EXPECT_TRUE(runPathSkinPropsDlg(nullptr, skin, f.session));
    EXPECT_EQ(f.changes(), (std::vector<int>{nkChangePathSkin}));
}

// A right click over the dialog's free area, inside a titled box as much as between them, opens
// the orientation menu.
TEST(GenDialogs, SkinOrientationMenuOverTheBoxes) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kHose, "\\m\\hose.ldr");
    auto* skin = dynamic_cast<TZRVPathSkinMetaLine*>(f.line(5));
    f.select(skin);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TPathSkinPropsDlg*>(d);
        int opened = 0;
        bool closing = false;
        // Counts openings of the orientation menu only. While an Escape is under way, closing
        // makes further open events pass uncounted and keeps a second Escape from being queued.
        dlg->Bind(wxEVT_MENU_OPEN, [&opened, &closing, dlg](wxMenuEvent& e) {
            if (e.GetMenu() != &dlg->clipCtrl()->menu() || closing)
                return;
            ++opened;
            // The popup keeps the keyboard: Escape closes it (once).
            closing = true;
            // The popup holds up the code that opened it until it is closed, so the key has to be
            // queued from here to be sent while the menu is up. Without it the loop below would
            // not get past its first place.
            wxTheApp->CallAfter([&closing] {
                wxUIActionSimulator().Char(WXK_ESCAPE);
                closing = false;
            });
        });
        std::vector<wxWindow*> places{dlg};
        for (wxWindow* child : dlg->GetChildren())
            if (dynamic_cast<wxStaticBox*>(child))
                places.push_back(child);
        // Only direct children were searched. The count makes sure that no box was missed, which
        // would otherwise leave the loop with less to check and still passing.
        ASSERT_EQ(places.size(), 7u);  // the dialog and its six boxes
        for (wxWindow* place : places) {
            const int before = opened;
            // Mouse events do not travel from a child window to its parent by themselves, so a
            // click on a box reaches the dialog only if something passes it on. That is why every
            // box gets its own event.
            wxMouseEvent up(wxEVT_RIGHT_UP);
            up.SetEventObject(place);
            // Three pixels in from the lower left corner of the window under test.
            up.SetPosition(wxPoint(3, place->GetSize().GetHeight() - 3));
            place->GetEventHandler()->ProcessEvent(up);
            dialogtest::pump(150);  // the closed popup lets go of the pointer
            EXPECT_EQ(opened, before + 1) << fromWxString(place->GetLabel()).toUtf8();
        }
        // Queued calls refer to closing, a local of this callback, so they must have run before
        // the callback ends.
        dialogtest::pump();
        discard(d);
    });
    EXPECT_FALSE(runPathSkinPropsDlg(nullptr, skin, f.session));
}

// ---------------------------------------------------------------- sections

TEST(GenDialogs, SpringSectionDefaultsAndKind) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.openText(kSpring, "\\m\\spring.ldr");
    auto* section = dynamic_cast<TSpringSectionMetaLine*>(f.line(4));
    f.select(section);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = dynamic_cast<TSpringSectionDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(d->GetTitle(), wxS("Spring section properties"));
        EXPECT_EQ(textOf(dlg->windingsField()), "5");
        EXPECT_EQ(textOf(dlg->proportionField()), "1");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "gen_spring_section.png");
        // Neither number is usable for a section. After Accept the line holds 5 and 1, the same as
        // before, and the section kind is posted all the same.
        setText(dlg->windingsField(), "0");
        setText(dlg->proportionField(), "-1");
        accept(d);
    });
    EXPECT_TRUE(runSpringSectionDlg(nullptr, section, f.session));
    EXPECT_EQ(section->windingCnt, 5);
    EXPECT_EQ(section->proportion, 1);
    EXPECT_EQ(f.changes(), (std::vector<int>{nkChangeSpringSection}));
    dialogtest::whenModal([](wxDialog* d) {
        // A usable value this time, but the dialog is discarded, so the line must keep its 5
        // windings.
        setText(dynamic_cast<TSpringSectionDlg*>(d)->windingsField(), "2.5");
        discard(d);
    });
    EXPECT_FALSE(runSpringSectionDlg(nullptr, section, f.session));
    EXPECT_EQ(section->windingCnt, 5);
}

// ---------------------------------------------------------------- header pages

template <class Panel>
Panel* pageOf(wxDialog* d, const char* caption) {
    // Looks up a page by the caption of its tab. The result is null if the dialog is not the
    // header dialog, if no tab has the caption, or if the page under it is of another class than
    // Panel.
    auto* header = dynamic_cast<TEditHeaderDlg*>(d);
    if (!header)
        return nullptr;
    wxNotebook* book = header->notebook();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (book->GetPageText(i) == wxString::FromUTF8(caption))
            return dynamic_cast<Panel*>(book->GetPage(i));
    return nullptr;
}

// The text of the PATH_LENGTH lines in file order, limited to those in the state tsParsed.
// Comparing the whole list checks the number and the order of the lines together with their
// content.
std::vector<std::string> genDialogsLengthLines(TLDSubFile* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->lineCount(); ++i)
        if (s->lineAt(i)->getMetaID() == metaPathLength && s->lineAt(i)->getTextState() == tsParsed) {
            TString t;
            s->lineAt(i)->getFileText(t);
            out.push_back(t.toUtf8());
        }
    return out;
}

TEST(GenDialogs, PathPageListsDeletesAndWritesByPosition) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.manager.settings().defAuthor = TString("x");
    std::string text = kHose;
    text += "0 !ZARVO PATH_LENGTH [lenTarget=200] [lenMargin=5%] [partName=3L] [partDescr=Hose]\n";
    // Adds P2 to P5 with targets 200 to 500, which makes five records with the first one. The
    // first two share the target 200 and differ in margin and name.
    for (int i = 2; i <= 5; ++i)
        text += "0 !ZARVO PATH_LENGTH [lenTarget=" + std::to_string(i * 100) + "] [lenMargin=0] [partName=P" +
                std::to_string(i) + "]\n";
    f.openText(text.c_str(), "\\m\\hose.ldr");
    dialogtest::whenModal([](wxDialog* d) {
        auto* page = pageOf<TPathLenConstrPanel>(d, "Path");
        ASSERT_NE(page, nullptr);
        // The page is brought to the front and laid out before it is measured and photographed; a
        // page behind another tab may not have its final size yet.
        dynamic_cast<TEditHeaderDlg*>(d)->notebook()->SetSelection(
            size_t(dynamic_cast<TEditHeaderDlg*>(d)->notebook()->FindPage(page)));
        dialogtest::pump();
        wxListCtrl* list = page->list();
        ASSERT_EQ(list->GetItemCount(), 5);
        EXPECT_EQ(list->GetItemText(0, 0), wxS("200 ~ 5%"));
        EXPECT_EQ(list->GetItemText(0, 1), wxS("3L / Hose"));
        EXPECT_EQ(page->rows().current(), 0);
        EXPECT_EQ(textOf(page->targetField()), "200");
        dialogtest::expectNothingCut(page);
        dialogtest::screenshot(d, "gen_path_page.png");
        // Row 1 is P2. After its deletion the current index stays 1, which is now P3, and the
        // fields must have moved on to that record.
        page->selectItem(1);
        dialogtest::press(page->deleteButton());
        EXPECT_EQ(list->GetItemCount(), 4);
        EXPECT_EQ(page->rows().current(), 1);
        EXPECT_EQ(textOf(page->partNameField()), "P3");
        page->loopedBox()->SetValue(true);
        // Unreadable as a number; the generator ends up with a curve step of 0.
        setText(page->curveStepField(), "abc");
        accept(d);
    });
    EXPECT_TRUE(runEditHeaderDlg(nullptr, f.session));
    EXPECT_EQ(genDialogsLengthLines(f.session->subFile()),
              (std::vector<std::string>{
                  "0 !ZARVO PATH_LENGTH [lenTarget=200] [lenMargin=5%] [partName=3L] [partDescr=Hose]",
                  "0 !ZARVO PATH_LENGTH [lenTarget=300] [lenMargin=0] [partName=P3]",
                  "0 !ZARVO PATH_LENGTH [lenTarget=400] [lenMargin=0] [partName=P4]",
                  "0 !ZARVO PATH_LENGTH [lenTarget=500] [lenMargin=0] [partName=P5]"}));
    // The looped flag and the curve step belong to the generator, not to a length line, so they
    // are checked there.
    auto* g = dynamic_cast<TPathGenerator*>(f.session->subFile()->generator());
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->pathSettings()->looped);
    EXPECT_EQ(g->pathSettings()->curveStep, 0);
    while (f.session->undo()) {
    }
    EXPECT_EQ(f.text(), f.before);
}

TEST(GenDialogs, PathPageNewOnAnEmptyList) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.manager.settings().defAuthor = TString("x");
    f.openText(kHose, "\\m\\hose.ldr");
    dialogtest::whenModal([](wxDialog* d) {
        auto* page = pageOf<TPathLenConstrPanel>(d, "Path");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->list()->GetItemCount(), 0);
        EXPECT_FALSE(page->deleteButton()->IsEnabled());
        EXPECT_FALSE(page->targetField()->IsEnabled());
        // A new record goes into the list at once, becomes the current one and is selected, which
        // enables the fields and the Delete button.
        dialogtest::press(page->newButton());
        EXPECT_EQ(page->list()->GetItemCount(), 1);
        EXPECT_EQ(page->rows().current(), 0);
        EXPECT_TRUE(page->deleteButton()->IsEnabled());
        EXPECT_EQ(textOf(page->targetField()), "0");
        EXPECT_EQ(page->list()->GetItemState(0, wxLIST_STATE_SELECTED), long(wxLIST_STATE_SELECTED));
        // The space does not reach the file: the line is written with 12.5mm. The margin, left
        // alone, is written as 0, and the empty description is not written at all.
        setText(page->targetField(), "12.5 mm");
        setText(page->partNameField(), "3L");
        accept(d);  // the current record is stored first
    });
    EXPECT_TRUE(runEditHeaderDlg(nullptr, f.session));
    EXPECT_EQ(genDialogsLengthLines(f.session->subFile()),
              (std::vector<std::string>{"0 !ZARVO PATH_LENGTH [lenTarget=12.5mm] [lenMargin=0] [partName=3L]"}));
}

TEST(GenDialogs, SpringPageStoresAsTypedAndPostsOnlyChanges) {
    ZARVO_NEED_DISPLAY();
    GenDialogs f;
    f.manager.settings().defAuthor = TString("x");
    f.openText(kSpring, "\\m\\spring.ldr");
    // What the generator tells the session of its part (kind 86).
    struct Told {
        // The old hook is read in the initializer, before the body replaces it. The counter is
        // static and has to be set to 0 by hand.
        Told() : previous(ldservices::pendingChangesHook()) {
            count() = 0;
            ldservices::setPendingChangesHook([](TLDSubFile*) { ++count(); });
        }
        ~Told() { ldservices::setPendingChangesHook(previous); }
        // A function holds the counter because a local class cannot have static data members, and
        // the hook captures nothing through which it could reach the object.
        static int& count() {
            static int n = 0;
            return n;
        }
        ldservices::TPendingChangesHook previous;
    } collected;
    auto* g = dynamic_cast<TSpringGenerator*>(f.session->subFile()->generator());
    ASSERT_NE(g, nullptr);
    // "0x10" for the stored 16 and nothing else: no change.
    dialogtest::whenModal([](wxDialog* d) {
        auto* page = pageOf<TSpringPropsDlg>(d, "Spring");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(textOf(page->colorField()), "16");
        EXPECT_EQ(textOf(page->coilResField()), "16");
        dynamic_cast<TEditHeaderDlg*>(d)->notebook()->SetSelection(
            size_t(dynamic_cast<TEditHeaderDlg*>(d)->notebook()->FindPage(page)));
        dialogtest::pump();
        dialogtest::expectNothingCut(page);
        dialogtest::screenshot(d, "gen_spring_page.png");
        // 0x10 is 16, the colour already stored. The comparison goes by value and not by text, so
        // Accept succeeds without a single call of the hook.
        setText(page->colorField(), "0x10");
        accept(d);
    });
    EXPECT_TRUE(runEditHeaderDlg(nullptr, f.session));
    EXPECT_EQ(collected.count(), 0);
    // Discard writes nothing.
    dialogtest::whenModal([](wxDialog* d) {
        setText(pageOf<TSpringPropsDlg>(d, "Spring")->coilResField(), "7");
        discard(d);
    });
    EXPECT_FALSE(runEditHeaderDlg(nullptr, f.session));
    EXPECT_EQ(g->springSettings()->settings.cRes, 16);
    // "abc" stores 0; the coil is built and saved with 4.
    dialogtest::whenModal([](wxDialog* d) {
        setText(pageOf<TSpringPropsDlg>(d, "Spring")->coilResField(), "abc");
        accept(d);
    });
    EXPECT_TRUE(runEditHeaderDlg(nullptr, f.session));
    // One call over all three dialogs: neither the equal value nor the discarded 7 added to the
    // count.
    EXPECT_EQ(collected.count(), 1);
    // The settings keep the 0 as entered, and only effective() turns it into the usable 4. Code
    // that builds the coil has to take the effective value.
    EXPECT_EQ(g->springSettings()->settings.cRes, 0);
    EXPECT_EQ(g->currentSettings().effective().cRes, 4);
    // Preparing the spring must still succeed with 0 stored.
    EXPECT_TRUE(g->prepSpring(nullptr));
}

}  // namespace
