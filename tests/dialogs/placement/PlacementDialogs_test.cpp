// The placement dialogs on a display: each is run by its runner the way the program runs it,
// driven while it is up, and its change checked in the session; screenshots go to the build
// folder.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicebk.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "app/shell/TSystemClipboard.h"
#include "dialogs/common/DialogDisplay.h"
#include "dialogs/placement/TGridSteppingDlg.h"
#include "dialogs/placement/TManualMoveDlg.h"
#include "dialogs/placement/TPlacementDlgRunners.h"
#include "dialogs/placement/TPlacementPanel.h"
#include "dialogs/placement/TRefPropsDlg.h"
#include "dialogs/placement/TRotateDlg.h"
#include "dialogs/placement/TSelCenterDlg.h"
#include "dialogs/placement/BoxMeasure.h"
#include "edit/EditFixture.h"
#include "edit/TSteppingPresets.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDDocKind.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "view/TEditorView.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::EditFixture;

// Runs the placement dialogs through their runners, drives them from a callback while they are
// modal, and then checks the lines, the selection centre and the undo history. The callback is
// handed to dialogtest::whenModal before the runner, which blocks until the dialog ends. Dialogs
// supplies a session with three selected boxes, a view and the global hooks the dialogs depend on;
// the grid stepping test needs no session and sets up its own environment manager. Accepted runs
// are checked by exact line text, cancelled ones against the text saved at the start.
const char* const kBoxPart = "0 box\n3 16 0 -4 0 20 0 0 0 4 0\n";
// Three unturned references at (0, 0, 0), (100, 0, 0) and (0, 0, 40), with colours 4, 14 and 1.
// The offsets lie on different axes, so a turn or a move shows up in a different number of each
// line.
const char* const kThree = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
                           "1 14 100 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
                           "1 1 0 0 40 1 0 0 0 1 0 0 0 1 box.dat\n";

// A session over three boxes, all selected with the first as main, a view on it and the
// environment manager with the real clipboard.
struct Dialogs : zarvo_test::BoxMeasure, EditFixture {
    // BoxMeasure is the first base, so the measure is installed before the fixture is built and
    // removed only after the fixture and all members are gone.
    Dialogs() {
        docs.load("\\lib\\box.dat", kBoxPart, {1, true});
        session = open("\\m\\a.ldr", kThree);
        lines = placed(session);
        // Index 0 makes the box at the origin the main part, the one whose position and
        // orientation the dialogs show.
        session->selection()->selectLines(lines, false, 0);
        view = std::make_unique<TEditorView>(nullptr, session);
        // The reference dialog gets its placement panel from this factory; the tests that use the
        // panel fail when it is not installed.
        setPlacementPanelFactory([](wxWindow* parent, wxWindowID id) -> TPlacementPanelBase* {
            return new TPlacementPanel(parent, id);
        });
        TEnvDialogLinks links;
        links.clipboard = &clipboard;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
        before = zarvo_test::savedText(session->subFile()->file());
    }
    // The factory and the environment manager are global, and the latter points at a member, so
    // both are reset before the members are destroyed.
    ~Dialogs() {
        setPlacementPanelFactory(nullptr);
        setEnvironmentManager(nullptr);
        view.reset();
    }
    std::string text() const { return zarvo_test::savedText(session->subFile()->file()); }
    // The numbers of the line, without the name.
    std::string line(int i) const {
        TString t;
        lines[size_t(i)]->getFileText(t);
        const std::string text = t.toUtf8();
        return text.substr(0, text.rfind(' '));
    }
    std::string name(int i) const {
        TString t;
        lines[size_t(i)]->getRefName(t);
        return t.toUtf8();
    }

    TEnvironmentManager env;
    zarvo_test::ClipboardLock clipboardLock;
    TWxClipboard clipboard;
    TEditManagerSession* session = nullptr;
    // Collected once during setup and read again after edits and undo, so the tests rely on the
    // same line objects staying in the subfile.
    std::vector<TLDLineBase*> lines;
    std::unique_ptr<TEditorView> view;
    std::string before;
};

// ChangeValue sends no text event, so handlers that react to typing don't run. Where a test needs
// them, it calls updateInfo or fieldsEdited itself.
void setText(wxTextCtrl* field, const char* text) { field->ChangeValue(wxString::FromUTF8(text)); }
std::string textOf(wxTextCtrl* field) { return std::string(field->GetValue().utf8_str()); }
void pressOk(wxDialog* d) { dialogtest::press(d->FindWindow(wxID_OK)); }

// Casts the modal dialog to the class the test expects and records a failure when another dialog
// came up.
template <class Dlg>
Dlg* as(wxDialog* d) {
    auto* dlg = dynamic_cast<Dlg*>(d);
    EXPECT_NE(dlg, nullptr);
    return dlg;
}

// Escape and the close box end every dialog with false and change nothing.
TEST(PlacementDialogs, EscapeAndCloseChangeNothing) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    TGridStepping moves;
    moves.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
    TRotationStepping rotations;
    rotations.addFromText(TString("15,6"));
    // Runners are wrapped as callables without arguments, so the same two ways of leaving can be
    // tried on each of them.
    std::vector<std::function<bool()>> runs = {
        [&] { return runManualMoveDlg(nullptr, f.view.get()); },
        [&] { return runRotateDlg(nullptr, f.view.get()); },
        [&] { return runSelCenterDlg(nullptr, f.view.get()); },
        [&] { return runGridSteppingDlg(nullptr, moves, rotations); },
        [&] { return runRefPropsDlg(nullptr, *f.session->selection()->mainItem(), f.session); },
    };
    for (size_t i = 0; i < runs.size(); ++i)
        for (bool escape : {true, false}) {
            dialogtest::whenModal([escape](wxDialog* d) {
                if (escape)
                    dialogtest::escape(d);
                else
                    d->Close();
            });
            // All ten runs share one session, so the checks after the loop catch a change left
            // behind by any one of them.
            EXPECT_FALSE(runs[i]()) << i << " escape " << escape;
        }
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);
    EXPECT_EQ(moves.count(), 1);
}

TEST(PlacementDialogs, MovementToAPositionAndByAVector) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TManualMoveDlg>(d);
        EXPECT_TRUE(dlg->newPositionButton()->GetValue());
        // In position mode the fields start with the current position, here the main part at the
        // origin.
        EXPECT_EQ(textOf(dlg->field(0)), "0");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "placement_move.png");
        setText(dlg->field(0), "10");
        pressOk(d);
    });
    ASSERT_TRUE(runManualMoveDlg(nullptr, f.view.get()));
    EXPECT_EQ(f.line(0), "1 4 10 0 0 1 0 0 0 1 0 0 0 1");
    // Only the main part's target was typed, but the whole selection moves by the difference: 10 -
    // 0 = 10, so 100 becomes 110.
    EXPECT_EQ(f.line(1), "1 14 110 0 0 1 0 0 0 1 0 0 0 1");
    EXPECT_EQ(f.session->historyCount(), 1);

    // A custom centre moves along with a vector, and one undo takes both back.
    f.session->moveSelectionCenter(TPoint3(50, 0, 0), false);
    ASSERT_TRUE(f.session->selection()->hasCustomCenter());
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TManualMoveDlg>(d);
        // With a custom centre the position shown is the centre's, not the main part's, which is
        // at x = 10 by now.
        EXPECT_EQ(textOf(dlg->field(0)), "50");
        dlg->vectorButton()->SetValue(true);
        // SetValue on a radio button sends no event, so the switch to vector mode has to be
        // announced by hand.
        wxCommandEvent e(wxEVT_RADIOBUTTON, dlg->vectorButton()->GetId());
        dlg->vectorButton()->GetEventHandler()->ProcessEvent(e);
        // A vector starts at zero; keeping the 50 from position mode would move the selection on
        // Accept.
        EXPECT_EQ(textOf(dlg->field(0)), "0");
        setText(dlg->field(2), "20");
        pressOk(d);
    });
    ASSERT_TRUE(runManualMoveDlg(nullptr, f.view.get()));
    // The vector (0, 0, 20) takes this box from z = 40 to 60 and the custom centre from 0 to 20.
    EXPECT_EQ(f.line(2), "1 1 10 0 60 1 0 0 0 1 0 0 0 1");
    TPoint3 c;
    f.session->selection()->getCustomCenter(c);
    EXPECT_NEAR(c.z, 20, 1e-9);
    ASSERT_TRUE(f.session->undo());
    f.session->selection()->getCustomCenter(c);
    EXPECT_NEAR(c.z, 0, 1e-9);
    EXPECT_EQ(f.line(2), "1 1 10 0 40 1 0 0 0 1 0 0 0 1");
}

TEST(PlacementDialogs, RotationMatrixCheckAndAccept) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TRotateDlg>(d);
        EXPECT_EQ(d->GetTitle(), wxS("Manual rotation "));
        EXPECT_TRUE(dlg->absoluteCheck()->IsEnabled());
        EXPECT_FALSE(dlg->centreField(0)->IsEnabled());
        // Visits every page for the layout check and ends on page 4, the advanced options, where
        // Accept is off.
        for (int page = 0; page < 5; ++page) {
            dlg->book()->SetSelection(page);
            dialogtest::pump(50);
            dialogtest::expectNothingCut(d);
            dialogtest::screenshot(d, "placement_rotate_" + std::to_string(page) + ".png");
        }
        EXPECT_FALSE(dlg->acceptButton()->IsEnabled());  // "Advanced options"
        // Two rows swapped: mirrored, refused on every page until corrected.
        dlg->book()->SetSelection(rpMatrix);
        // Swapping the first two rows of the identity gives the determinant -1.
        setText(dlg->matrixField(0, 0), "0");
        setText(dlg->matrixField(0, 1), "1");
        setText(dlg->matrixField(1, 0), "1");
        setText(dlg->matrixField(1, 1), "0");
        // Called directly because setText raises no event; it returns whether the matrix is
        // acceptable and updates the info line.
        EXPECT_FALSE(dlg->updateInfo());
        EXPECT_EQ(dlg->infoLine()->GetLabel(), wxS("Determinant is negative"));
        dlg->book()->SetSelection(rpRollPitchYaw);
        // The bad matrix blocks Accept on another page too, so an error can't be bypassed by
        // changing pages.
        EXPECT_FALSE(dlg->acceptButton()->IsEnabled());
        dlg->book()->SetSelection(rpMatrix);
        // Restores the identity, so the accepted turn comes from the roll field alone.
        setText(dlg->matrixField(0, 0), "1");
        setText(dlg->matrixField(0, 1), "0");
        setText(dlg->matrixField(1, 0), "0");
        setText(dlg->matrixField(1, 1), "1");
        EXPECT_TRUE(dlg->updateInfo());
        dlg->book()->SetSelection(rpRollPitchYaw);
        EXPECT_TRUE(dlg->acceptButton()->IsEnabled());
        setText(dlg->rpyField(0), "90");
        pressOk(d);
    });
    ASSERT_TRUE(runRotateDlg(nullptr, f.view.get()));
    ASSERT_EQ(f.session->historyCount(), 1);
    // Roll 90 about the main part's origin: the part at x = 100 swings onto the Y axis.
    EXPECT_EQ(f.line(1), "1 14 0 100 0 0 -1 0 1 0 0 0 0 1");
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);

    // With a custom centre "Absolute rotation" is refused with its tooltip.
    f.session->moveSelectionCenter(TPoint3(50, 0, 0), false);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TRotateDlg>(d);
        EXPECT_FALSE(dlg->absoluteCheck()->IsEnabled());
        EXPECT_EQ(dlg->absoluteCheck()->GetToolTipText(),
                  wxS("Absolute rotation is not supported while an custom center is active."));
        d->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(runRotateDlg(nullptr, f.view.get()));
}

TEST(PlacementDialogs, CentreSpacesUseEntriesAndDropping) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    TMatrix turned;
    turned.setRotation(90, 0, 1, 0, true);
    // The grid is shifted and turned a quarter about Y, so its X and Z differ from the model's and
    // a missing conversion between the spaces would show in the fields.
    f.session->setGridFrame(TPoint3(0, 0, 10), turned);
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TSelCenterDlg>(d);
        EXPECT_FALSE(dlg->useCustomCheck()->GetValue());
        EXPECT_FALSE(dlg->field(0)->IsEnabled());
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "placement_centre.png");
        // "Selection absolute center": the boxes span x 0 .. 120 and z 0 .. 40, shown in the grid.
        dlg->useEntry(0);
        EXPECT_TRUE(dlg->useCustomCheck()->GetValue());
        EXPECT_TRUE(dlg->field(0)->IsEnabled());
        // In main-part space the same point is (60, -2, 20) for the unturned main part at 0.
        dlg->mainPartSpaceButton()->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, dlg->mainPartSpaceButton()->GetId());
        dlg->mainPartSpaceButton()->GetEventHandler()->ProcessEvent(e);
        // The middle of 0 .. 120 is 60 and the middle of 0 .. 40 is 20. The main part sits
        // unturned at the origin, so its space equals model space.
        EXPECT_EQ(textOf(dlg->field(0)), "60");
        EXPECT_EQ(textOf(dlg->field(2)), "20");
        pressOk(d);
    });
    ASSERT_TRUE(runSelCenterDlg(nullptr, f.view.get()));
    TPoint3 c;
    ASSERT_TRUE(f.session->selection()->hasCustomCenter());
    f.session->selection()->getCustomCenter(c);
    EXPECT_NEAR(c.x, 60, 1e-3);
    EXPECT_NEAR(c.z, 20, 1e-3);

    // Unticking drops the custom centre.
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TSelCenterDlg>(d);
        EXPECT_TRUE(dlg->useCustomCheck()->GetValue());
        dialogtest::tick(dlg->useCustomCheck(), false);
        pressOk(d);
    });
    ASSERT_TRUE(runSelCenterDlg(nullptr, f.view.get()));
    EXPECT_FALSE(f.session->selection()->hasCustomCenter());
    // Setting the centre and dropping it are undoable, one entry each.
    EXPECT_EQ(f.session->historyCount(), 2);
}

TEST(PlacementDialogs, CopiedInOneDialogPastedInAnother) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TManualMoveDlg>(d);
        setText(dlg->field(0), "1.5");
        setText(dlg->field(1), "-2");
        setText(dlg->field(2), "3");
        dlg->clipCtrl()->runMenuId(TPosOriClipCtrl::menuId(2));  // Copy coordinates
        // Leaving with Cancel does not take back the copied text; the clipboard is the only link
        // between the two dialogs.
        d->EndModal(wxID_CANCEL);
    });
    runManualMoveDlg(nullptr, f.view.get());
    TString text;
    ASSERT_TRUE(f.env.getClipboardText(text));
    EXPECT_EQ(text.toUtf8(), "1.5 -2 3");
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TSelCenterDlg>(d);
        dlg->clipCtrl()->runMenuId(TPosOriClipCtrl::menuId(3));  // Paste position
        EXPECT_EQ(textOf(dlg->field(0)), "1.5");
        EXPECT_EQ(textOf(dlg->field(1)), "-2");
        // Pasting a position ticks the custom centre box by itself, as choosing an entry does.
        EXPECT_TRUE(dlg->useCustomCheck()->GetValue());
        d->EndModal(wxID_CANCEL);
    });
    runSelCenterDlg(nullptr, f.view.get());
    // An empty clipboard changes nothing.
    f.clipboard.setText(TString());
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TSelCenterDlg>(d);
        const std::string shown = textOf(dlg->field(0));
        dlg->clipCtrl()->runMenuId(TPosOriClipCtrl::menuId(3));
        EXPECT_EQ(textOf(dlg->field(0)), shown);
        // The earlier paste was cancelled, so this run opens without a custom centre, and pasting
        // nothing must not tick the box.
        EXPECT_FALSE(dlg->useCustomCheck()->GetValue());
        d->EndModal(wxID_CANCEL);
    });
    runSelCenterDlg(nullptr, f.view.get());
    EXPECT_EQ(f.text(), f.before);
}

TEST(PlacementDialogs, ReferenceDialogIsOneEntry) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TRefPropsDlg>(d);
        auto* panel = dynamic_cast<TPlacementPanel*>(dlg->panel());
        // Ending the dialog here lets the runner return; a bare return would leave it modal and
        // the test waiting.
        if (!panel) {
            ADD_FAILURE() << "the placement panel is not installed";
            d->EndModal(wxID_CANCEL);
            return;
        }
        // No grid frame was set in this test, so the panel opens in absolute mode; a turned grid
        // selects relative instead.
        EXPECT_TRUE(panel->absoluteButton()->GetValue());
        EXPECT_EQ(textOf(dlg->nameField()), "box.dat");
        EXPECT_EQ(textOf(dlg->colorField()), "4");
        dialogtest::tick(dlg->hexCheck(), true);
        // The hex display pads to eight digits, and switching back must give the plain number
        // again.
        EXPECT_EQ(textOf(dlg->colorField()), "00000004");
        dialogtest::tick(dlg->hexCheck(), false);
        EXPECT_EQ(textOf(dlg->colorField()), "4");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "placement_refprops.png");
        // Typed with a forward slash, the name is stored with a backslash. The colour "#2" is
        // accepted as a number and written as 2.
        setText(dlg->nameField(), "sub/box.dat");
        setText(dlg->colorField(), "#2");
        // A quarter turn about Y in the panel's reading order, moved by +20 in X.
        setText(panel->positionField(0), "20");
        const char* const turn[3][3] = {{"0", "0", "1"}, {"0", "1", "0"}, {"-1", "0", "0"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                setText(panel->orientationField(r, c), turn[r][c]);
        // The fields were filled silently, so the panel is told once, after all nine entries are
        // in. The matrix has determinant 1, so no warning may appear.
        panel->fieldsEdited(true);
        EXPECT_FALSE(panel->determinantWarning()->IsShown());
        pressOk(d);
    });
    ASSERT_TRUE(runRefPropsDlg(nullptr, *f.session->selection()->mainItem(), f.session));
    ASSERT_EQ(f.session->historyCount(), 1);
    // Name, colour and placement arrive in one history entry, so the single undo below must
    // restore all three.
    EXPECT_EQ(f.line(0), "1 2 20 0 0 0 0 1 0 1 0 -1 0 0");
    // The others swing round the main part: +100 in X becomes -100 in Z, +40 in Z becomes +40 in X.
    EXPECT_EQ(f.line(1), "1 14 20 0 -100 0 0 1 0 1 0 -1 0 0");
    EXPECT_EQ(f.line(2), "1 1 60 0 0 0 0 1 0 1 0 -1 0 0");
    EXPECT_EQ(f.name(0), "sub\\box.dat");
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

// Part-level placement (only the reference moves, no custom centre) is for a subfile a session
// edits as a part; a part-level subfile edited otherwise, as generated content is, places the
// whole selection. The fields take the decimals the file is written with.
TEST(PlacementDialogs, ReferenceDialogPartLevelOnlyInAPartSession) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        TLDDocKind sessionKind;
        bool centreAllowed;
    };
    // The file and the selection are the same in all three cases; only the kind of the session
    // differs, so a different result can only come from it.
    for (const Case& c : {Case{dkPart, false}, Case{dkPath, true}, Case{dkUnknown, true}}) {
        Dialogs f;
        TLDFile* file = f.docs.load("\\p\\x.dat",
                                    "1 4 0.1234567 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
                                    "1 1 0 0 40 1 0 0 0 1 0 0 0 1 box.dat\n",
                                    {0, true});
        // The fixture's list owns the session, which keeps it alive for the rest of this case.
        f.sessions.push_back(std::make_unique<TEditManagerSession>(file->mainSubFile()));
        TEditManagerSession* part = f.sessions.back().get();
        std::vector<TLDLineBase*> lines = EditFixture::placed(part);
        ASSERT_EQ(lines.size(), 2u);
        part->selection()->selectLines(lines, false, 0);
        part->subFile()->setSession(part, c.sessionKind);
        dialogtest::whenModal([&c](wxDialog* d) {
            auto* panel = dynamic_cast<TPlacementPanel*>(as<TRefPropsDlg>(d)->panel());
            if (!panel) {
                ADD_FAILURE() << "the placement panel is not installed";
                d->EndModal(wxID_CANCEL);
                return;
            }
            EXPECT_EQ(panel->centerCheck()->IsEnabled(), c.centreAllowed) << c.sessionKind;
            // 0.1234567 is shown with six decimals as 0.123457.
            EXPECT_EQ(textOf(panel->positionField(0)), "0.123457") << c.sessionKind;
            // fieldsEdited is not called here: the typed position has to be taken at OK all the
            // same.
            setText(panel->positionField(0), "20");
            pressOk(d);
        });
        ASSERT_TRUE(runRefPropsDlg(nullptr, *part->selection()->mainItem(), part));
        // The second reference follows the main one unless the content is edited as a part.
        TString second;
        lines[1]->getFileText(second);
        // rfind from position 0 tests for a prefix. The main part moves by 20 - 0.1234567, written
        // as 19.876543, and the second reference gets the same offset or stays at x = 0.
        EXPECT_EQ(second.toUtf8().rfind(c.centreAllowed ? "1 1 19.876543 0 40 " : "1 1 0 0 40 ", 0), 0u)
            << c.sessionKind << " " << second.toUtf8();
    }
}

TEST(PlacementDialogs, PanelPreselectsRelativeForATurnedGrid) {
    ZARVO_NEED_DISPLAY();
    Dialogs f;
    TMatrix turned;
    turned.setRotation(90, 0, 1, 0, true);
    f.session->setGridFrame(TPoint3(10, 0, 0), turned);
    dialogtest::whenModal([](wxDialog* d) {
        auto* panel = dynamic_cast<TPlacementPanel*>(as<TRefPropsDlg>(d)->panel());
        if (!panel) {
            ADD_FAILURE() << "the placement panel is not installed";
            d->EndModal(wxID_CANCEL);
            return;
        }
        EXPECT_TRUE(panel->relativeButton()->GetValue());
        // The main part at the model origin seen from the grid at (10, 0, 0) turned about Y.
        EXPECT_EQ(textOf(panel->positionField(2)), "-10");
        EXPECT_FALSE(panel->centerField(0)->IsEnabled());
        d->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(runRefPropsDlg(nullptr, *f.session->selection()->mainItem(), f.session));
}

TEST(PlacementDialogs, GridSteppingRowsAndTypedCell) {
    ZARVO_NEED_DISPLAY();
    TEnvironmentManager env;
    // No session or view is needed here, so only the environment manager is set; it is a local and
    // must be unset before the test returns.
    setEnvironmentManager(&env);
    TGridStepping moves;
    moves.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
    moves.addFromText(TString("Fine->1,1,1, 10,10,10, 1"));
    TRotationStepping rotations;
    rotations.addFromText(TString("15,6"));
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TGridSteppingDlg>(d);
        // Nothing can be moved up or deleted before a row is clicked.
        EXPECT_FALSE(dlg->upButton(0)->IsEnabled());
        EXPECT_FALSE(dlg->deleteButton(0)->IsEnabled());
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "placement_gridstepping.png");
        // The first argument picks the list, 0 for the moves and 1 for the rotations, and the
        // second the row. Row 1 is the last of two, so it can go up but not down.
        dlg->clickRow(0, 1);
        EXPECT_TRUE(dlg->upButton(0)->IsEnabled());
        EXPECT_FALSE(dlg->downButton(0)->IsEnabled());
        dialogtest::press(dlg->upButton(0));
        EXPECT_EQ(dlg->grid(0)->GetCellValue(0, 0), wxS("Fine"));
        // The current row follows the moved preset, so pressing again would act on the same one.
        EXPECT_EQ(dlg->rows(0).current(), 0);
        // A value still in the cell editor counts at Accept.
        wxGrid* g = dlg->grid(1);
        g->SetFocus();
        g->SetGridCursor(0, 0);
        g->EnableCellEditControl();
        g->ShowCellEditControl();
        wxGridCellEditor* cellEditor = g->GetCellEditor(0, 0);
        auto* editor = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl());
        // GetCellEditor hands out a counted reference that the caller must release. The grid keeps
        // its own, so the control stays usable afterwards.
        cellEditor->DecRef();
        if (!editor) {
            ADD_FAILURE() << "no cell editor";
            d->EndModal(wxID_CANCEL);
            return;
        }
        // The editor is left open on purpose: OK has to commit the pending 22.5 before the rows
        // are read.
        editor->SetValue(wxS("22.5"));
        pressOk(d);
    });
    ASSERT_TRUE(runGridSteppingDlg(nullptr, moves, rotations));
    ASSERT_EQ(moves.count(), 2);
    // The order set with the up button is carried into the caller's list, with both presets still
    // there.
    EXPECT_EQ(moves.presets[0].caption.toUtf8(), "Fine");
    EXPECT_EQ(rotations.presets[0].step, 22.5);

    // Every rotation row deleted: the message, the dialog stays open, the lists stay.
    dialogtest::whenModal([](wxDialog* d) {
        auto* dlg = as<TGridSteppingDlg>(d);
        dlg->clickRow(1, 0);
        dialogtest::press(dlg->deleteButton(1));
        EXPECT_EQ(dlg->grid(1)->GetNumberRows(), 0);
        // Storing is refused while the rotation list is empty, and the dialog has to stay modal so
        // the user can go on editing.
        EXPECT_FALSE(dlg->storePresets());
        EXPECT_TRUE(d->IsModal());
        d->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(runGridSteppingDlg(nullptr, moves, rotations));
    // The deletion touched only the dialog's own rows; the caller's list changes on a successful
    // Accept.
    EXPECT_EQ(rotations.count(), 1);
    setEnvironmentManager(nullptr);
}

}  // namespace
