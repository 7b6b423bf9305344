// The header and text line dialogs on a display: run through their runners, driven while up,
// and the line, the undo history and the editing manager's defaults checked afterwards.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "dialogs/meta/TMetaLineDlgs.h"
#include "edit/TEditManager.h"
#include "foundation/TIniFile.h"
#include "ldraw/meta/TBufExchgMetaLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "MetaDlgHelpers.h"

namespace {

using namespace metadlgtest;

// Runs the dialogs for header and text lines against one small LDraw document and checks what an
// Accept can touch: the line's text, the session's undo history and the settings held by the edit
// manager. A display test builds a LineDialogs, queues a callback with whenModal and only then
// calls the runner, because the runner does not return until the callback has closed the dialog.
// Callbacks find controls by tip text and buttons by caption, so those strings are part of what is
// tested. Comparisons with the starting text show that a discard or a full undo leaves nothing
// behind.
const char* const kModel =
    "0 Title\n"
    "0 Name: m.ldr\n"
    "0 Author: Some One [some]\n"
    "0 !LICENSE Redistributable under CCAL version 2.0 : see CAreadme.txt\n"
    "0 !CATEGORY Brick\n"
    "0 !KEYWORDS x\n"
    "0 !HISTORY 2020-01-01 [joe] Did things\n"
    "0 // note\n"
    "0 BUFEXCHG C RETRIEVE\n"
    "0 !HELP some help\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";

// Indices into kModel counted from 0, so lnAuthor = 2 skips the title and name lines and lnHelp
// comes out as 9. The enumerators follow the order of the model's lines; a line inserted or moved
// there needs the same change here, or line() hands a dialog the wrong kind of line.
enum Line { lnAuthor = 2, lnLicense, lnCategory, lnKeywords, lnHistory, lnComment, lnBufExchg, lnHelp };

// Registers its own manager as the edit manager before the document is opened and withdraws it in
// the destructor body. That body runs before the member is destroyed, so no registered pointer is
// left to a dead manager.
struct LineDialogs : MetaDialogFixture {
    LineDialogs() {
        setEditManager(&manager);
        session = open("\\m\\m.ldr", kModel);
        // Taken through text(), the same call the later comparisons use, so they compare two
        // written texts and do not depend on the exact spelling of kModel.
        before = text();
    }
    ~LineDialogs() { setEditManager(nullptr); }
    // Fetches the line by index on each call, so a check after a commit or an undo reads what the
    // subfile holds at that moment and not an object kept from before.
    TLDLineBase* line(int index) { return session->subFile()->lineAt(index); }
    std::string lineText(int index) {
        TString t;
        line(index)->getFileText(t);
        return t.toUtf8();
    }
    TEditSettings& settings() { return manager.settings(); }

    TEditManager manager;
};

// Searches the direct children only, in order, and takes the first button whose label equals the
// caption exactly. Without a match the test is marked as failed and null comes back, since
// ADD_FAILURE does not end the test.
wxButton* metaLineDlgsButton(wxDialog* d, const char* caption) {
    for (wxWindow* child : d->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxString::FromUTF8(caption))
            return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

TEST(MetaLineDlgs, AuthorTrimsAndCommitsOneUndoableEntry) {
    ZARVO_NEED_DISPLAY();
    LineDialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxS("Author line properties"));
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Author")), "Some One");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "meta_author.png");
        // The blanks around both texts are there to be removed: the line must come out with Jane
        // and jd alone.
        setText(byTip<wxTextCtrl>(d, "Author"), "  Jane  ");
        setText(byTip<wxTextCtrl>(d, "(LDraw.org) username for this author."), " jd ");
        // With the box cleared the user name is written in braces, {jd}; the model's [some] is the
        // form for an LDraw.org account.
        dialogtest::tick(byTip<wxCheckBox>(d, "Is the given username an LDraw.org account."), false);
        accept(d);
    });
    EXPECT_TRUE(runAuthorMetaDlg(nullptr, f.line(lnAuthor), f.session));
    EXPECT_EQ(f.lineText(lnAuthor), "0 Author: Jane {jd}");
    // Name, user and box were all changed, yet there is one entry, so the single undo below must
    // bring back the whole text.
    EXPECT_EQ(f.session->historyCount(), 1);
    EXPECT_EQ(f.changes(), (std::vector<int>{105}));
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
    ASSERT_TRUE(f.session->redo());
    EXPECT_EQ(f.lineText(lnAuthor), "0 Author: Jane {jd}");
}

// "Set def user" stores trimmed defaults even when the dialog is then discarded; "Use def user"
// brings them into another dialog.
TEST(MetaLineDlgs, AuthorDefaultsOutliveADiscard) {
    ZARVO_NEED_DISPLAY();
    LineDialogs f;
    dialogtest::whenModal([](wxDialog* d) {
        setText(byTip<wxTextCtrl>(d, "Author"), " Def Author ");
        setText(byTip<wxTextCtrl>(d, "(LDraw.org) username for this author."), "");
        dialogtest::tick(byTip<wxCheckBox>(d, "Is the given username an LDraw.org account."), false);
        // The press writes to the settings at once, while the dialog is still open, which is why
        // the discard that follows cannot take it back.
        dialogtest::press(metaLineDlgsButton(d, "Set def user"));
        dialogtest::press(dynamic_cast<TPropDlgBuilder*>(d)->discardButton());
    });
    EXPECT_FALSE(runAuthorMetaDlg(nullptr, f.line(lnAuthor), f.session));
    EXPECT_EQ(f.settings().defAuthor.toUtf8(), "Def Author");
    EXPECT_EQ(f.settings().defUser.toUtf8(), "");
    EXPECT_FALSE(f.settings().defUserIsLDraw);
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);

    // The line still holds "Some One" after the discard, so the values seen after the press can
    // only have come from the defaults.
    dialogtest::whenModal([](wxDialog* d) {
        dialogtest::press(metaLineDlgsButton(d, "Use def user"));
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Author")), "Def Author");
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "(LDraw.org) username for this author.")), "");
        accept(d);
    });
    EXPECT_TRUE(runAuthorMetaDlg(nullptr, f.line(lnAuthor), f.session));
    // An empty user name leaves the user part out altogether; no empty pair of braces follows the
    // author.
    EXPECT_EQ(f.lineText(lnAuthor), "0 Author: Def Author");
}

// The defaults go through "main.cfg"; a file without licences gives the three known ones.
TEST(MetaLineDlgs, DefaultsSurviveMainCfg) {
    const std::string path = testing::TempDir() + "meta_main.cfg";
    {
        // This manager and its TIniFile end with the block, so the reading pair below starts as
        // new objects and gets the values from the file on disk.
        TEditManager manager;
        manager.settings().defAuthor = TString("Jane Doe");
        manager.settings().defUser = TString("jd");
        manager.settings().defUserIsLDraw = false;
        manager.settings().defLicense = TString("Mine");
        manager.settings().licenses.add(TString("Mine"));
        TIniFile ini;
        // The second argument gives the direction: false writes the settings into the ini, true in
        // the later calls reads them from it.
        manager.configIO(ini, false, false);
        ASSERT_TRUE(ini.saveToFile(TString(path.c_str())));
    }
    TEditManager manager;
    TIniFile ini;
    ASSERT_TRUE(ini.loadFromFile(TString(path.c_str())));
    manager.configIO(ini, true, false);
    EXPECT_EQ(manager.settings().defAuthor.toUtf8(), "Jane Doe");
    EXPECT_EQ(manager.settings().defUser.toUtf8(), "jd");
    EXPECT_FALSE(manager.settings().defUserIsLDraw);
    // Index 0 shows that a file with a licence of its own is taken as it is, without the three
    // known texts being put in front.
    EXPECT_EQ(manager.settings().licenses.indexOf(TString("Mine")), 0);
    // New author lines take them.
    EXPECT_EQ(metaDefaults().defAuthor.toUtf8(), "Jane Doe");
    // setEditManager is not called in this test, so metaDefaults has to receive the loaded values
    // without it.
    EXPECT_EQ(metaDefaults().defLicense.toUtf8(), "Mine");

    TEditManager fresh;
    TIniFile empty;
    fresh.configIO(empty, true, true);
    const TStringList& l = fresh.settings().licenses;
    // ASSERT ends the test on another count, because the checks that follow index entries 0 to 2.
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l[0].toUtf8(), "Redistributable under CCAL version 2.0 : see CAreadme.txt");
    EXPECT_EQ(l[1].toUtf8(), "Not redistributable : see NonCAreadme.txt");
    EXPECT_EQ(l[2].toUtf8(), "Free for non-commercial use.");
}

// Comment, keywords, main line text and buffer exchange: what the dialog shows, what Accept
// writes, and Accept without edits still one entry.
TEST(MetaLineDlgs, SingleValueDialogs) {
    ZARVO_NEED_DISPLAY();
    LineDialogs f;
    // One row is one run of a dialog: run opens it on the line at index line, act drives it while
    // it is up, and want is the exact text of the line after Accept. The title is checked and also
    // labels failures.
    struct Case {
        int line;
        const char* title;
        std::function<bool(TLDLineBase*, TEditManagerSession*)> run;
        std::function<void(wxDialog*)> act;
        const char* want;
    };
    // The rows share one document and run in order, so a row sees what earlier rows left. The
    // second keywords row expects "a, b", which the first one wrote from " a,b "; swapping the two
    // breaks the test.
    const Case cases[] = {
        {lnComment, "Comment line properties", [](TLDLineBase* l, TEditManagerSession* s) {
             return runCommentMetaDlg(nullptr, l, s); },
         [](wxDialog* d) {
             // The blank after the slashes belongs to the value: for "0 // note" the field shows "
             // note".
             EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "LDraw comment line value")), " note");
             EXPECT_TRUE(byTip<wxCheckBox>(d, "Controls the presence of '//' before the comment text.")->GetValue());
             setText(byTip<wxTextCtrl>(d, "LDraw comment line value"), "  spaced");
             // Without the slashes the line is "0", the separating blank and the text with its own
             // two blanks, which makes three blanks in the wanted line. The comment dialog
             // therefore must not trim.
             dialogtest::tick(byTip<wxCheckBox>(d, "Controls the presence of '//' before the comment text."), false);
         },
         "0   spaced"},
        {lnKeywords, "Keywords line properties", [](TLDLineBase* l, TEditManagerSession* s) {
             return runKeywordsMetaDlg(nullptr, l, s); },
         [](wxDialog* d) { setText(byTip<wxTextCtrl>(d, "Keywords separated by the ',' character."), " a,b "); },
         "0 !KEYWORDS a, b"},
        {lnKeywords, "Keywords line properties", [](TLDLineBase* l, TEditManagerSession* s) {
             return runKeywordsMetaDlg(nullptr, l, s); },
         [](wxDialog* d) { EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Keywords separated by the ',' character.")), "a, b"); },
         "0 !KEYWORDS a, b"},
        {lnHelp, "Help line properties", [](TLDLineBase* l, TEditManagerSession* s) {
             // This runner is handed its title by the caller, while the others in the table bring
             // their own.
             return runMainLineMetaDlg(nullptr, l, s, TString("Help line properties")); },
         [](wxDialog* d) { EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Main line text or properties.")), "some help"); },
         "0 !HELP some help"},
        {lnBufExchg, "Buffer exchange properties", [](TLDLineBase* l, TEditManagerSession* s) {
             return runBufExchgMetaDlg(nullptr, l, s); },
         [](wxDialog* d) {
             auto* kind = byTip<wxChoice>(d, "Buffer exchange meta kind.");
             auto* name = byTip<wxChoice>(d, "Name of buffer to be used.");
             EXPECT_EQ(kind->GetStringSelection(), wxS("Retrieve from buffer"));
             // Buffers are listed by letter from A, so index 2 is the model's C, and index 25,
             // chosen below, gives the Z of the wanted line.
             EXPECT_EQ(name->GetSelection(), 2);
             EXPECT_EQ(name->GetCount(), 26u);
             kind->SetSelection(0);
             name->SetSelection(25);
         },
         "0 BUFEXCHG Z STORE"},
    };
    int entries = 0;
    for (const Case& c : cases) {
        // Capturing c by reference is enough, because the callback has finished by the time the
        // runner returns, within the same pass of the loop.
        dialogtest::whenModal([&c](wxDialog* d) {
            EXPECT_EQ(fromWxString(d->GetTitle()).toUtf8(), c.title);
            dialogtest::expectNothingCut(d);
            dialogtest::screenshot(d, std::string("meta_") + std::to_string(c.line) + ".png");
            c.act(d);
            accept(d);
        });
        EXPECT_TRUE(c.run(f.line(c.line), f.session)) << c.title;
        EXPECT_EQ(f.lineText(c.line), c.want) << c.title;
        // The count must rise by one on each pass, to five at the end, and those five are what the
        // undo loop takes back.
        EXPECT_EQ(f.session->historyCount(), ++entries) << c.title;
    }
    // undo answers false when nothing is left to take back, and that ends the loop.
    while (f.session->undo()) {
    }
    EXPECT_EQ(f.text(), f.before);
}

// A licence accepted joins the list offered next time; an empty one is committed but not listed;
// "Set as def" with an empty field clears the default; a text that would read back as a group
// header stays out of the list.
TEST(MetaLineDlgs, LicenseListAndDefault) {
    ZARVO_NEED_DISPLAY();
    LineDialogs f;
    // The manager has read no configuration here and is expected to start without licences, so
    // after this add the combo box offers exactly one.
    f.settings().licenses.add(TString("Known"));
    f.settings().defLicense = TString("Known");
    // Wraps one run of the dialog: act gets the combo box and the dialog, and Accept is pressed
    // after it. The callback holds its own copy of act.
    auto runWith = [&f](std::function<void(wxComboBox*, wxDialog*)> act) {
        dialogtest::whenModal([act](wxDialog* d) {
            act(byTip<wxComboBox>(d, "License text."), d);
            accept(d);
        });
        return runLicenseMetaDlg(nullptr, f.line(lnLicense), f.session);
    };
    EXPECT_TRUE(runWith([](wxComboBox* c, wxDialog*) {
        EXPECT_EQ(c->GetValue(), wxS("Redistributable under CCAL version 2.0 : see CAreadme.txt"));
        // The line's own licence fills the field without being one of the entries, which are still
        // just "Known".
        EXPECT_EQ(c->GetCount(), 1u);
        c->SetValue(wxS(" Brand new "));
    }));
    EXPECT_EQ(f.lineText(lnLicense), "0 !LICENSE Brand new");
    EXPECT_TRUE(runWith([](wxComboBox* c, wxDialog*) {
        // The text was typed as " Brand new " and is found at index 1 without its blanks: it was
        // trimmed, then added behind "Known".
        EXPECT_EQ(c->FindString(wxS("Brand new")), 1);
        c->SetValue(wxS(""));
    }));
    EXPECT_EQ(f.settings().licenses.count(), 2);
    EXPECT_TRUE(runWith([&f](wxComboBox* c, wxDialog* d) {
        c->SetValue(wxS("[odd"));
        dialogtest::press(metaLineDlgsButton(d, "Set as def"));
        EXPECT_EQ(f.settings().defLicense.toUtf8(), "[odd");
        c->SetValue(wxS(""));
        dialogtest::press(metaLineDlgsButton(d, "Set as def"));
        // The default has just been cleared, so this press must bring in nothing; had the clearing
        // failed, "[odd" would appear in the field.
        dialogtest::press(metaLineDlgsButton(d, "Use def"));
        EXPECT_EQ(c->GetValue(), wxS(""));
        c->SetValue(wxS("[odd"));
    }));
    EXPECT_TRUE(f.settings().defLicense.isEmpty());
    EXPECT_EQ(f.settings().licenses.count(), 2);
    // Only the list refuses the bracketed text; the line takes it as typed.
    EXPECT_EQ(f.lineText(lnLicense), "0 !LICENSE [odd");
}

// History: "Set def user" ignores an empty field and keeps blanks; "Use def user" takes an empty
// default; the date is taken as typed; the user's kind follows the check box.
TEST(MetaLineDlgs, HistoryDefaultsAndUserKind) {
    ZARVO_NEED_DISPLAY();
    LineDialogs f;
    // Both defaults start with values other than those the dialog will set, so an ignored press
    // can be told from one that stored something.
    f.settings().defUser = TString("old");
    f.settings().defUserIsLDraw = true;
    // The text field and the check box carry the same tip, so the control type given to byTip is
    // what tells them apart.
    const char* userTip = "Controls the user kind [userName] for LDraw users and {userName} for everything else.";
    dialogtest::whenModal([&](wxDialog* d) {
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Date (YYYY-MM-DD) these changes where made.")), "2020-01-01");
        dialogtest::expectNothingCut(d);
        dialogtest::screenshot(d, "meta_history.png");
        auto* user = byTip<wxTextCtrl>(d, userTip);
        auto* kind = byTip<wxCheckBox>(d, userTip);
        setText(user, "");
        // Cleared before the first press, so the flag staying true shows that an empty name holds
        // back the box's value as well.
        dialogtest::tick(kind, false);
        dialogtest::press(metaLineDlgsButton(d, "Set def user"));
        EXPECT_EQ(f.settings().defUser.toUtf8(), "old");
        EXPECT_TRUE(f.settings().defUserIsLDraw);
        setText(user, " ann ");
        dialogtest::press(metaLineDlgsButton(d, "Set def user"));
        // The button with the same caption in the author dialog trims the name, so the two cannot
        // share one handler without changing behaviour.
        EXPECT_EQ(f.settings().defUser.toUtf8(), " ann ");
        EXPECT_FALSE(f.settings().defUserIsLDraw);
        // Emptied from outside while the dialog is up: the next press must read the settings as
        // they are then, not a copy made at opening.
        f.settings().defUser = TString();
        dialogtest::press(metaLineDlgsButton(d, "Use def user"));
        EXPECT_EQ(textOf(user), "");
        setText(user, "joe");
        setText(byTip<wxTextCtrl>(d, "Date (YYYY-MM-DD) these changes where made."), "1.2.2021");
        accept(d);
    });
    EXPECT_TRUE(runHistoryMetaDlg(nullptr, f.line(lnHistory), f.session));
    EXPECT_EQ(f.lineText(lnHistory), "0 !HISTORY 1.2.2021 {joe} Did things");
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

// A line of another kind opens nothing.
TEST(MetaLineDlgs, WrongLineKindOpensNothing) {
    // No display is asked for and no callback is queued, since the runners must turn the line away
    // before a dialog appears.
    LineDialogs f;
    EXPECT_FALSE(runAuthorMetaDlg(nullptr, f.line(lnComment), f.session));
    EXPECT_FALSE(runBufExchgMetaDlg(nullptr, f.line(lnAuthor), f.session));
    EXPECT_EQ(f.session->historyCount(), 0);
}

}  // namespace
