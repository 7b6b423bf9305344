// The "Edit header" dialog on a display: run through its runner over an edit session, driven
// while up, and the file's text, the undo history and the editing defaults checked afterwards.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/TEnvDialogLinks.h"
#include "dialogs/meta/TEditHeaderDlg.h"
#include "edit/TEditManager.h"
#include "foundation/TStringList.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TGenPropsPage.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "MetaDlgHelpers.h"
#include "script/TScriptManager.h"

namespace {

using namespace metadlgtest;

// Every header kind, "FILE" first, three history lines; a sibling subfile "sub.ldr".
const char* const kMpd =
    "0 FILE main.ldr\n"
    "0 Main model\n"
    "0 Name: main.ldr\n"
    "0 Author: Some One [some]\n"
    "0 !LDRAW_ORG Unofficial_Part UPDATE 2020-01\n"
    "0 !LICENSE Redistributable under CCAL version 2.0 : see CAreadme.txt\n"
    "\n"
    "0 !HELP first help\n"
    "\n"
    "0 BFC CERTIFY CCW\n"
    "\n"
    "0 !CATEGORY Brick\n"
    "0 !KEYWORDS alpha, beta\n"
    "\n"
    "0 !CMDLINE -c1\n"
    "\n"
    "0 !HISTORY 2010-01-01 [a] one\n"
    "0 !HISTORY 2012-01-01 [b] two\n"
    "0 !HISTORY 2014-01-01 {Cee Dee} three\n"
    "\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
    "0 NOFILE\n"
    "0 FILE sub.ldr\n"
    "0 Sub model\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
    "0 NOFILE\n";

// Questions and messages as a user would answer them; what was asked is kept.
struct Answers : TStdDialogs, TCommonDialogs {
    // Both question entry points append to the one asked list and answer from the same flag, so a
    // test can check the wording without knowing which interface raised the question.
    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int) override {
        asked.push_back(message.toUtf8());
        return yes ? qaYes : qaNo;
    }
    void runMessageBox(const TString& message, const TString&) override { messages.push_back(message.toUtf8()); }
    // Returning false acts as a cancelled file dialog, and the result argument is left as it came
    // in.
    bool runOpenFileDlg(const TString& folder, const TString&, const TString&, TString&) override {
        openFolders.push_back(folder.toUtf8());
        return false;
    }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    bool runQuestionDlg(bool&, const TString& text, const TString&, const TString&, int) override {
        asked.push_back(text.toUtf8());
        return yes;
    }
    int runChoiceDlg(const TString&, const TString&, const TStringList&, const TStringList*, int) override { return -1; }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }

    // Read at each question, not fixed at construction, so a test can change its answer between
    // two runs over the same fixture.
    bool yes = true;
    std::vector<std::string> asked, messages, openFolders;
};

// One edit session with its own manager and scripted answers. The base fixture is built first and
// torn down last, so the environment manager outlives everything declared here. The manager is
// registered globally for the lifetime of this object, so build a new one per case, inside the
// loop, when settings must not carry over.
struct HeaderDialog : MetaDialogFixture {
    explicit HeaderDialog(const char* text = kMpd, const char* path = "\\m\\main.mpd") {
        setEditManager(&manager);
        TEnvDialogLinks links;
        links.standard = &answers;
        links.common = &answers;
        env.setDialogLinks(links);
        session = open(path, text);
        // Written with this-> because the constructor's parameter of the same name hides the
        // method. The snapshot is taken before any dialog runs, and is what discard and undo are
        // compared against.
        before = this->text();
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the manager still exists.
    ~HeaderDialog() { setEditManager(nullptr); }
    TEditSettings& settings() { return manager.settings(); }
    // Blocks until the dialog closes, so the code that drives it must be queued with whenModal
    // beforehand. The tests expect true after an accept that went through and false after a
    // cancel.
    bool run() { return runEditHeaderDlg(nullptr, session); }

    TEditManager manager;
    Answers answers;
};

// Gives null for any other dialog class. The tests use the result unchecked, so it belongs only in
// callbacks queued just before run().
TEditHeaderDlg* header(wxDialog* d) { return dynamic_cast<TEditHeaderDlg*>(d); }

wxButton* button(wxWindow* w, const char* caption) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxString::FromUTF8(caption))
            return b;
        if (wxButton* inner = button(child, caption))
            return inner;
    }
    return nullptr;
}

// Pressing OK does not guarantee that the dialog closes: a duplicate name or a generator page that
// refuses leaves it modal, and the same callback can then carry on and press again.
void acceptHeader(wxDialog* d) { dialogtest::press(d->FindWindow(wxID_OK)); }
void discard(wxDialog* d) { dialogtest::press(d->FindWindow(wxID_CANCEL)); }

// Hands a kill-focus event straight to the control's handlers. The correction made on leaving a
// field has then finished when this returns, without depending on the window system to move the
// real focus.
void loseFocus(wxWindow* w) {
    wxFocusEvent event(wxEVT_KILL_FOCUS, w->GetId());
    event.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(event);
}

// SetValue sends a text event, so the dialog reacts as it would to typing. The setText helper uses
// ChangeValue, which sends none.
void typeInto(wxTextCtrl* field, const char* text) { field->SetValue(wxString::FromUTF8(text)); }

std::vector<std::string> choiceItems(wxChoice* choice) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        out.push_back(std::string(choice->GetString(i).utf8_str()));
    return out;
}

// Reads the cells as shown. In the history list column 0 holds the dates and column 1 the user
// with its brackets, which is how the tests tell the rows apart.
std::vector<std::string> rows(wxListCtrl* list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItemCount(); ++i)
        out.push_back(std::string(list->GetItemText(i, column).utf8_str()));
    return out;
}

// Author and license defaults are filled in first, because an accept can otherwise ask about a
// missing default and store one, as DefaultAuthorAndLicenseNotices shows.
TEST(EditHeaderDlg, UnchangedAcceptKeepsTheBytesAndAddsNoUndoEntry) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f;
    f.settings().defAuthor = TString("Some One");
    f.settings().defLicense = TString("x");
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxS("Edit header"));
        // A part-level type: the model types stay out, the obsolete entry too.
        EXPECT_EQ(choiceItems(byTip<wxChoice>(d, "Content type")),
                  (std::vector<std::string>{"Not specified", "Generic Primitive", "Generic Part", "Generic Shortcut",
                                            "LDraw.org Part", "LDraw.org Subpart", "LDraw.org Primitive",
                                            "LDraw.org 48_Primitive", "LDraw.org Shortcut"}));
        EXPECT_EQ(byTip<wxChoice>(d, "Content type")->GetStringSelection(), wxS("LDraw.org Part"));
        EXPECT_TRUE(byTip<wxCheckBox>(d, "This is an update of pre existing content")->GetValue());
        EXPECT_EQ(rows(header(d)->historyList(), 1), (std::vector<std::string>{"[a]", "[b]", "{Cee Dee}"}));
        EXPECT_EQ(header(d)->notebook()->GetPageCount(), 5u);
        EXPECT_EQ(header(d)->notebook()->GetPageText(4), wxS("Scripting"));
        // Each page is selected and the pending events are run before it is measured, so that the
        // check and the screenshot see that page and not the one shown before.
        for (size_t page = 0; page < header(d)->notebook()->GetPageCount(); ++page) {
            header(d)->notebook()->SetSelection(page);
            dialogtest::pump();
            dialogtest::expectNothingCut(d);
            dialogtest::screenshot(d, "header_page" + std::to_string(page) + ".png");
        }
        acceptHeader(d);
    });
    EXPECT_TRUE(f.run());
    // The sample has blank lines between its metas, so equality here also shows that an untouched
    // accept does not respace or reorder the header.
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(f.session->historyCount(), 0);
}

// Four separate edits (title, type, help, keywords) must land in one undo step. The cycle is then
// repeated to show that undo and redo each restore the exact text more than once.
TEST(EditHeaderDlg, AcceptIsOneUndoableEntry) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f;
    f.settings().defAuthor = TString("Some One");
    dialogtest::whenModal([](wxDialog* d) {
        // The outer blanks are there to be trimmed: the file must end up with "0 A new title".
        typeInto(byTip<wxTextCtrl>(d, "Short model description"), "  A new title ");
        byTip<wxChoice>(d, "Content type")->SetSelection(0);  // "Not specified"
        // No text event is sent here, so accept has to read the field itself. Each line of the
        // field becomes its own !HELP meta, giving two for "one\ntwo".
        setText(byTip<wxTextCtrl>(d, "Help text"), "one\ntwo");
        dialogtest::press(byTip<wxButton>(d, "Clear the keyword list"));
        acceptHeader(d);
    });
    EXPECT_TRUE(f.run());
    const std::string after = f.text();
    EXPECT_NE(after.find("0 A new title\n"), std::string::npos) << after;
    EXPECT_EQ(after.find("LDRAW_ORG"), std::string::npos) << after;
    EXPECT_EQ(after.find("!KEYWORDS"), std::string::npos) << after;
    EXPECT_NE(after.find("0 !HELP one\n0 !HELP two\n"), std::string::npos) << after;
    EXPECT_EQ(f.session->historyCount(), 1);
    EXPECT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
    EXPECT_TRUE(f.session->redo());
    EXPECT_EQ(f.text(), after);
    EXPECT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
    // Saved in between: undo still brings the old lines back, and they count as changed.
    EXPECT_TRUE(f.session->redo());
    TLDSubFile* main = f.session->subFile();
    // Marking every line's present text as saved stands in for a save without writing a file. The
    // undo that follows then returns to text that differs from the saved state.
    for (int i = 0; i < main->lineCount(); ++i)
        main->lineAt(i)->storeSavedText();
    EXPECT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
    EXPECT_EQ(main->lineAt(1)->getChangeState(), csChanged);
}

// The category comes before the title, the license before the author, and two blank lines sit in
// the middle. The expected text has the title first, one blank line before the category and one
// after it, and the part reference last and unaltered.
TEST(EditHeaderDlg, ForceOfficialOrdersAScrambledHeaderUndoably) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f("0 !CATEGORY Brick\n"
                   "0 Title\n"
                   "0 !LICENSE L\n"
                   "0 Author: Some One [some]\n"
                   "\n\n"
                   "0 Name: t.ldr\n"
                   "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n",
                   "\\m\\t.ldr");
    f.settings().defAuthor = TString("x");
    f.settings().defLicense = TString("x");
    dialogtest::whenModal([](wxDialog* d) {
        EXPECT_FALSE(byTip<wxCheckBox>(d, "If checked the metas will use the offical line order and spacing.")->GetValue());
        // The tick is the only thing done in the dialog, so it alone must be enough to make accept
        // rewrite the header.
        dialogtest::tick(byTip<wxCheckBox>(d, "If checked the metas will use the offical line order and spacing."), true);
        acceptHeader(d);
    });
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.text(),
              "0 Title\n0 Name: t.ldr\n0 Author: Some One [some]\n0 !LICENSE L\n\n0 !CATEGORY Brick\n\n"
              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

// The first case gives an author that raises no question and leaves the default empty, with a
// license padded by blanks. The second gives an author that is asked about and, as the answer is
// yes, becomes the default, with no license at all.
TEST(EditHeaderDlg, DefaultAuthorAndLicenseNotices) {
    ZARVO_NEED_DISPLAY();
    struct Case {
        const char* author;
        const char* license;
        bool authorAsked;
    };
    for (const Case& c : {Case{"zarvo", "  CC  ", false}, Case{"Jane", "", true}}) {
        // Built anew for each case, so a default stored by the first cannot silence the question
        // in the second.
        HeaderDialog f("0 Title\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", "\\m\\n.ldr");
        dialogtest::whenModal([&](wxDialog* d) {
            typeInto(byTip<wxTextCtrl>(d, "Author of this model / drawing"), c.author);
            byTip<wxComboBox>(d, "License for this model / part")->SetValue(wxString::FromUTF8(c.license));
            acceptHeader(d);
        });
        EXPECT_TRUE(f.run());
        // Searched for by its text, not by the size of the list, since other questions may be
        // recorded during the same accept.
        const bool authorAsked = std::find(f.answers.asked.begin(), f.answers.asked.end(),
                                           "No default author is set, use this author info for all new subfiles?") !=
                                 f.answers.asked.end();
        EXPECT_EQ(authorAsked, c.authorAsked) << c.author;
        EXPECT_EQ(f.settings().defAuthor.toUtf8(), c.authorAsked ? c.author : "");
        // An empty license has nothing to verify. Otherwise "  CC  " must arrive trimmed in three
        // places: the file, the default and the list of known licenses.
        if (*c.license) {
            EXPECT_NE(f.text().find("0 !LICENSE CC\n"), std::string::npos) << f.text();
            EXPECT_EQ(f.settings().defLicense.toUtf8(), "CC");
            EXPECT_GE(f.settings().licenses.indexOf(TString("CC")), 0);
        }
    }
}

// Follows one name through correction, clash, refusal and a final accept, all in one dialog, so
// each step starts from the state the one before left behind.
TEST(EditHeaderDlg, SubfileNameChecks) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f;
    dialogtest::whenModal([&](wxDialog* d) {
        auto* name = byTip<wxTextCtrl>(d, "(sub)Model filename, you can only change this in MPD files");
        auto* tag = byTip<wxTextCtrl>(d, "Extra name tag");
        auto* showKind = byTip<wxChoice>(d, "Controls when this dialog is shown");
        EXPECT_TRUE(name->IsEnabled());
        EXPECT_EQ(dialogtest::focusAfterEvents(name), name);
        // Sync on: the tag follows the name as typed and as corrected; a part gets ".dat".
        dialogtest::tick(byTip<wxCheckBox>(d, "Automatically set the name tag based upon the current filename"), true);
        // The sample's type is a part, so "my:model" gets its colon replaced and ".dat" added,
        // giving "my_model.dat". The correction is made when the field loses focus, which is why
        // loseFocus comes before the check.
        typeInto(name, "my:model");
        loseFocus(name);
        EXPECT_EQ(textOf(name), "my_model.dat");
        EXPECT_EQ(textOf(tag), "my_model.dat");
        // An extension that is already there is kept and only lowercased: "Model.LDR" becomes
        // "Model.ldr", not a ".dat" name.
        typeInto(name, "Model.LDR");
        loseFocus(name);
        EXPECT_EQ(textOf(name), "Model.ldr");
        EXPECT_TRUE(showKind->IsShown());
        // Differs from the sibling "sub.ldr" in case only, so this also shows that the comparison
        // ignores case. While the warning is up, the choice of when to show the dialog is hidden.
        typeInto(name, "SUB.ldr");
        loseFocus(name);
        EXPECT_TRUE(header(d)->uniqueWarningShown());
        EXPECT_FALSE(showKind->IsShown());
        dialogtest::screenshot(d, "header_not_unique.png");
        acceptHeader(d);  // refused: the dialog stays
        EXPECT_TRUE(d->IsModal());
        // No focus loss is sent this time, so accept must itself pick up the new name and judge it
        // afresh, not rely on the earlier warning.
        typeInto(name, "other.ldr");
        acceptHeader(d);
    });
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.answers.messages, std::vector<std::string>{"subFile name must be unique"});
    EXPECT_EQ(f.session->subFile()->subFileName().toUtf8(), "other.ldr");
    // The FILE line and the Name line change together because the sync box was ticked near the
    // start of the callback.
    EXPECT_NE(f.text().find("0 FILE other.ldr\n0 Main model\n0 Name: other.ldr\n"), std::string::npos) << f.text();
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
    // The subfile's name is held by the object as well as in the text, so undo has to restore
    // both.
    EXPECT_EQ(f.session->subFile()->subFileName().toUtf8(), "main.ldr");
}

// Outside an MPD the name field is disabled and cannot take the first focus. With automatic naming
// off, focus goes to the name tag; with it on, the tag is filled by the program and focus moves on
// to the description.
TEST(EditHeaderDlg, NonMpdNameIsFixedAndFocusSkipsIt) {
    ZARVO_NEED_DISPLAY();
    for (bool sync : {false, true}) {
        HeaderDialog f(sync ? "0 Title\n0 Name: t.ldr\n" : "0 Title\n0 Name: other\n", "\\m\\t.ldr");
        f.session->subFile()->setAutoName(sync);
        dialogtest::whenModal([&](wxDialog* d) {
            auto* name = byTip<wxTextCtrl>(d, "(sub)Model filename, you can only change this in MPD files");
            EXPECT_FALSE(name->IsEnabled());
            wxWindow* wanted = sync ? byTip<wxTextCtrl>(d, "Short model description")
                                    : byTip<wxTextCtrl>(d, "Extra name tag");
            EXPECT_EQ(dialogtest::focusAfterEvents(wanted), wanted) << sync;
            discard(d);
        });
        EXPECT_FALSE(f.run());
        EXPECT_EQ(f.text(), f.before);
    }
}

TEST(EditHeaderDlg, KeywordsAndSuggestionsFilledOnce) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f;
    int calls = 0;
    // The source delivers its words unsorted and with repeats, so the two sorted entries expected
    // in each box show that the dialog sorts and removes duplicates. The source is static and
    // captures a local counter by reference, so it must be reset before this test returns.
    TEditHeaderDlg::setTagSource([&](TStringList& categories, TStringList& keywords) {
        ++calls;
        categories.add(TString("Plate"));
        categories.add(TString("Brick"));
        categories.add(TString("Plate"));
        keywords.add(TString("zeta"));
        keywords.add(TString("alpha"));
        keywords.add(TString("zeta"));
    });
    dialogtest::whenModal([&](wxDialog* d) {
        // The library holds thousands of keywords: a drop-down filled in one step.
        auto* keyword = byTip<wxOwnerDrawnComboBox>(d, "Keyword");
        auto* add = byTip<wxButton>(d, "Add this keyword to the keyword list");
        auto* list = byTip<wxListBox>(d, "Keyword list");
        EXPECT_FALSE(add->IsEnabled());
        EXPECT_TRUE(byTip<wxButton>(d, "Clear the keyword list")->IsEnabled());
        // A lone blank counts as a keyword: it enables the add button and is stored untrimmed.
        keyword->SetValue(wxS(" "));
        EXPECT_TRUE(add->IsEnabled());
        dialogtest::press(add);
        EXPECT_EQ(list->GetString(list->GetCount() - 1), wxS(" "));
        dialogtest::press(byTip<wxButton>(d, "Clear the keyword list"));
        EXPECT_EQ(list->GetCount(), 0u);
        EXPECT_TRUE(byTip<wxButton>(d, "Clear the keyword list")->IsEnabled());
        // Goes through the pages twice so that a fill repeated on each visit would show up in the
        // call count, which must stay at one.
        for (int visit = 0; visit < 2; ++visit) {
            header(d)->notebook()->SetSelection(1);
            header(d)->notebook()->SetSelection(0);
        }
        auto* category = byTip<wxComboBox>(d, "Model/part category");
        EXPECT_EQ(category->GetCount(), 2u);
        EXPECT_EQ(category->GetString(0), wxS("Brick"));
        EXPECT_EQ(category->GetValue(), wxS("Brick"));
        // An assertion that stops the callback, because the lines after it index into the list.
        ASSERT_EQ(keyword->GetCount(), 2u);
        EXPECT_EQ(keyword->GetString(0), wxS("alpha"));
        EXPECT_EQ(keyword->GetString(1), wxS("zeta"));
        // Filling the drop-down must leave alone what the user has already typed, here the single
        // blank.
        EXPECT_EQ(keyword->GetValue(), wxS(" "));
        EXPECT_TRUE(add->IsEnabled());
        discard(d);
    });
    EXPECT_FALSE(f.run());
    EXPECT_EQ(calls, 1);
    TEditHeaderDlg::setTagSource(nullptr);
}

// Rows are kept in ascending date order and the current row follows its record when a date edit
// moves it. The test carries one list through all its steps, so the expected rows depend on every
// edit before them.
TEST(EditHeaderDlg, HistoryRowsKeepDateOrder) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f;
    f.settings().defAuthor = TString("Some One");
    f.settings().defLicense = TString("x");
    // These defaults are global and separate from the manager's settings set above, so they are
    // put back at the end to keep them out of other tests.
    metaDefaults().defUser = TString("jdoe");
    metaDefaults().defUserIsLDraw = true;
    dialogtest::whenModal([&](wxDialog* d) {
        TEditHeaderDlg* h = header(d);
        auto* date = byTip<wxTextCtrl>(d, "Mutation date (YYYY-MM)");
        auto* up = byTip<wxButton>(d, "Move the current line up if possible.");
        auto* down = byTip<wxButton>(d, "Move the current line down if possible.");
        EXPECT_EQ(h->historyRow(), 0);
        // The first row moved behind 2012-01-01, then the last (now 2014) before it.
        typeInto(date, "2013-01-01");
        EXPECT_EQ(rows(h->historyList(), 0), (std::vector<std::string>{"2012-01-01", "2013-01-01", "2014-01-01"}));
        EXPECT_EQ(h->historyRow(), 1);
        h->selectHistoryRow(2);
        typeInto(date, "2011-05-05");
        EXPECT_EQ(rows(h->historyList(), 0), (std::vector<std::string>{"2011-05-05", "2012-01-01", "2013-01-01"}));
        EXPECT_EQ(h->historyRow(), 0);
        // Equal dates: only those swap.
        typeInto(date, "2012-01-01");
        EXPECT_EQ(h->historyRow(), 1);
        EXPECT_TRUE(up->IsEnabled());
        EXPECT_FALSE(down->IsEnabled());
        const std::vector<std::string> users = rows(h->historyList(), 1);
        // The two 2012 rows trade places. The current row is then 0, with its equal below it, so
        // the two buttons swap their states.
        dialogtest::press(up);
        EXPECT_EQ(h->historyRow(), 0);
        EXPECT_EQ(rows(h->historyList(), 1), (std::vector<std::string>{users[1], users[0], users[2]}));
        EXPECT_FALSE(up->IsEnabled());
        EXPECT_TRUE(down->IsEnabled());
        // "Add": today, the default user in brackets, behind every row of an earlier date.
        dialogtest::press(byTip<wxButton>(d, "Add as a new history line."));
        EXPECT_EQ(h->historyRow(), 3);
        EXPECT_EQ(rows(h->historyList(), 1)[3], "[jdoe]");
        EXPECT_EQ(textOf(byTip<wxTextCtrl>(d, "Name of person who made the changes")), "jdoe");
        // With no default user the author is used instead, and is marked as a real name by braces.
        // This row has the same date as the one just added and goes behind it.
        metaDefaults().defUser = TString();
        metaDefaults().defAuthor = TString("John Doe");
        dialogtest::press(byTip<wxButton>(d, "Add as a new history line."));
        EXPECT_EQ(rows(h->historyList(), 1)[4], "{John Doe}");
        // The cell's inner blank stays; the brackets tell the kind.
        h->historyList()->SetItem(4, 1, wxS("[ jdoe]"));
        THistoryRecord r;
        h->transferHistoryRow(4, r, true);
        EXPECT_EQ(r.user.toUtf8(), " jdoe");
        EXPECT_TRUE(r.userIsLDraw);
        h->historyList()->SetItem(4, 1, wxS("plain"));
        h->transferHistoryRow(4, r, true);
        EXPECT_EQ(r.user.toUtf8(), "plain");
        EXPECT_FALSE(r.userIsLDraw);
        // Removing the last row makes the one before it current.
        dialogtest::press(byTip<wxButton>(d, "Remove the current line."));
        EXPECT_EQ(h->historyRow(), 3);
        EXPECT_EQ(h->historyList()->GetItemCount(), 4);
        dialogtest::screenshot(d, "header_history.png");
        discard(d);
    });
    EXPECT_FALSE(f.run());
    EXPECT_EQ(f.text(), f.before);
    metaDefaults() = TLDMetaDefaults();
}

TEST(EditHeaderDlg, EmptyHistoryEnablesOnlyAdd) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f("0 Title\n", "\\m\\e.ldr");
    dialogtest::whenModal([&](wxDialog* d) {
        // No rows means no current row, shown as -1. The edit fields would have nothing to write
        // to, so they are disabled until a row is added.
        EXPECT_EQ(header(d)->historyRow(), -1);
        for (const char* tip : {"Mutation date (YYYY-MM)", "Name of person who made the changes",
                                "Short description of the changes made"})
            EXPECT_FALSE(byTip<wxTextCtrl>(d, tip)->IsEnabled()) << tip;
        EXPECT_FALSE(byTip<wxCheckBox>(d, "The given name is a LDraw username.")->IsEnabled());
        EXPECT_FALSE(byTip<wxButton>(d, "Remove the current line.")->IsEnabled());
        EXPECT_TRUE(byTip<wxButton>(d, "Add as a new history line.")->IsEnabled());
        discard(d);
    });
    EXPECT_FALSE(f.run());
}

// A generator whose header page adds a keyword when applied; it refuses its first apply.
class KeywordPage : public TGenPropsPage {
public:
    using TGenPropsPage::TGenPropsPage;
    // Shown as the tab's label. The generator's page takes the place of the scripting page, so the
    // notebook still has five.
    TString getCaption() const override { return TString("Path"); }
    // The notebook is the panel's parent, so wxWidgets destroys the panel along with the dialog.
    // The page object itself belongs to the generator and lives on.
    void* createPanel(void* hostNotebook) override {
        panel = new wxPanel(static_cast<wxWindow*>(hostNotebook));
        return panel;
    }
    bool transferData(bool toPanel) override {
        (toPanel ? loads : applies) += 1;
        if (toPanel)
            return true;
        // The keyword is written before the result is decided, so the first, refused apply still
        // changes the subfile. This is what lets the test check that such a write falls inside the
        // header's undo group.
        TStringList words;
        words.add(TString("page"));
        generator->owner->setKeywords(words);
        // The counter has already been raised: the first apply tests 1 > 1 and refuses, the second
        // tests 2 > 1 and passes.
        return applies > 1;
    }
    int loads = 0, applies = 0;
};

class PageGenerator : public TGeneratorBase {
public:
    explicit PageGenerator(TLDSubFile* s) : TGeneratorBase(s), page(this) {}
    // Hands out the address of a member, so the caller must not delete it and it is valid only as
    // long as the generator.
    TGenPropsPage* getPropsPanelFactory() override { return &page; }
    KeywordPage page;
};

TEST(EditHeaderDlg, GeneratorPageAppliesInsideTheHeaderGroup) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f("0 Hose\n0 !KEYWORDS old\n", "\\m\\hose.ldr");
    f.settings().defAuthor = TString("x");
    auto owned = std::make_unique<PageGenerator>(f.session->subFile());
    // Kept because ownership moves to the subfile on the next line, while the callback still needs
    // to read the page's load count.
    PageGenerator* generator = owned.get();
    f.session->subFile()->setGenerator(std::move(owned));
    dialogtest::whenModal([&](wxDialog* d) {
        wxNotebook* book = header(d)->notebook();
        ASSERT_EQ(book->GetPageCount(), 5u);  // no "Scripting" page
        EXPECT_EQ(book->GetPageText(4), wxS("Path"));
        EXPECT_EQ(book->GetSelection(), 0);
        EXPECT_EQ(generator->page.loads, 1);
        typeInto(byTip<wxTextCtrl>(d, "Short model description"), "Hose 2");
        // By the time the page refuses, the new title and the page's keyword have both been
        // written. The second accept finds nothing left to change, hence a single history entry.
        acceptHeader(d);  // the page refuses: the dialog stays
        EXPECT_TRUE(d->IsModal());
        acceptHeader(d);
    });
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.text(), "0 Hose 2\n0 !KEYWORDS page\n");
    // The first Accept's group holds the page's write; the second changed nothing.
    EXPECT_EQ(f.session->historyCount(), 1);
    ASSERT_TRUE(f.session->undo());
    EXPECT_EQ(f.text(), f.before);
}

// ---- scripting page

struct TempFolder {
    TempFolder() {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place.
        char pattern[] = "/tmp/zarvo_hdrXXXXXX";
        native = mkdtemp(pattern);
        // The same folder in the program's own path form with backslashes, while native is used
        // for direct file access.
        internal = TString(native, true).withBackslashes();
    }
    ~TempFolder() { std::system(("rm -rf '" + native + "'").c_str()); }
    void write(const std::string& rel, const std::string& content) const {
        std::system(("mkdir -p \"$(dirname '" + native + "/" + rel + "')\"").c_str());
        // Binary mode keeps the bytes as given, so tests can tell "\n" from "\r\n" in what the
        // dialog writes.
        std::ofstream(native + "/" + rel, std::ios::binary) << content;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(native + "/" + rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string native;
    TString internal;
};

TEST(EditHeaderDlg, ScriptTemplateCreatesTheModelsScript) {
    ZARVO_NEED_DISPLAY();
    TempFolder dir;
    dir.write("scripts/edit/templates/basic.lua", "-- basic\nreturn 1\n");
    dir.write("model/car.ldr", "0 Car\n");
    TScriptManager scripts;
    scripts.setScriptsDir(dir.internal + TString("\\scripts"));
    setScriptManager(&scripts);
    // Held in a named string so that the pointer from c_str() passed to the fixture stays valid.
    const std::string model = (dir.internal + TString("\\model\\car.ldr")).toUtf8();
    HeaderDialog f("0 Car\n", model.c_str());
    // The first run finds no car.lua and creates it unasked. The test then puts its own text
    // there, so the second run must ask, and the answer "No" has to leave both the file and the
    // field alone.
    for (bool yes : {true, false}) {
        f.answers.yes = yes;
        dialogtest::whenModal([&](wxDialog* d) {
            THeaderScriptPanel* page = header(d)->scriptPage();
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(page->templatesMenu().GetMenuItemCount(), 1u);
            wxMenuItem* item = page->templatesMenu().FindItemByPosition(0);
            // Shown with "/", kept in the program's form.
            EXPECT_EQ(item->GetItemLabelText(), wxS("edit/templates/basic.lua"));
            EXPECT_EQ(page->templateOf(item->GetId()).toUtf8(), "edit\\templates\\basic.lua");
            // The menu event is sent by hand, since opening a real popup menu would wait for a
            // user.
            wxCommandEvent pick(wxEVT_MENU, item->GetId());
            page->templatesMenu().ProcessEvent(pick);
            auto* field = byTip<wxTextCtrl>(d, "Main lua script source file for this model");
            if (yes) {
                EXPECT_EQ(textOf(field), dir.native + "/model/car.lua");
                EXPECT_EQ(page->getScriptFile().toUtf8(), (dir.internal + TString("\\model\\car.lua")).toUtf8());
                EXPECT_TRUE(page->scriptCreated);
            } else {
                EXPECT_EQ(textOf(field), "");
                EXPECT_FALSE(page->scriptCreated);
            }
            discard(d);
        });
        EXPECT_FALSE(f.run());
        if (yes) {
            // The template has "\n" line ends and the copy "\r\n". The file exists although the
            // dialog was discarded, because picking the template writes it at once, not on accept.
            EXPECT_EQ(dir.read("model/car.lua"), "-- basic\r\nreturn 1\r\n");
            dir.write("model/car.lua", "-- mine\n");
        }
    }
    EXPECT_EQ(dir.read("model/car.lua"), "-- mine\n");  // "No" kept it
    EXPECT_EQ(f.answers.asked.size(), 1u);  // the overwrite question, on the second run only
    // The script manager is a local, so the global pointer is cleared before it goes out of scope.
    setScriptManager(nullptr);
}

TEST(EditHeaderDlg, NeverSavedSubfileOffersNoTemplate) {
    ZARVO_NEED_DISPLAY();
    HeaderDialog f;
    TLDSubFile* fresh =
        f.session->subFile()->file()->addNewMPDSubFileCore(dkModel, TString("fresh"), true, nullptr, false);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->isNew());
    // The fixture's session list takes ownership, and the session pointer is redirected so that
    // run() opens the dialog on the new subfile instead of the main one.
    f.sessions.push_back(std::make_unique<TEditManagerSession>(fresh));
    f.session = f.sessions.back().get();
    dialogtest::whenModal([&](wxDialog* d) {
        wxMenu& menu = header(d)->scriptPage()->templatesMenu();
        ASSERT_EQ(menu.GetMenuItemCount(), 1u);
        // The menu is not left empty: its only item is a disabled one that tells the user why
        // there is nothing to pick.
        EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), wxS("You need to save the file first."));
        EXPECT_FALSE(menu.FindItemByPosition(0)->IsEnabled());
        discard(d);
    });
    EXPECT_FALSE(f.run());
}

// Needs no display, since the function is static and works on strings alone.
TEST(EditHeaderDlg, LocateStartFolder) {
    struct Case {
        const char* current;
        const char* model;
        const char* last;
        const char* start;
    };
    // A script path with a folder wins. A bare "x.lua" goes to the last used folder, not the
    // model's. With no script the model's folder is used, and with neither, the last one.
    const Case cases[] = {
        {"\\a\\b\\x.lua", "\\m\\car.ldr", "\\last\\", "\\a\\b\\"},
        {"x.lua", "\\m\\car.ldr", "\\last\\", "\\last\\"},
        {"", "\\m\\car.ldr", "\\last\\", "\\m\\"},
        {"", "", "\\last\\", "\\last\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THeaderScriptPanel::locateStartFolder(TString(c.current), TString(c.model), TString(c.last)).toUtf8(),
                  c.start)
            << c.current << " " << c.model;
}

}  // namespace
