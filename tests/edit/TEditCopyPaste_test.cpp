// The remembered copy and paste answers: their stored form in "main.cfg" and a session's paste
// following them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TInsertTarget.h"
#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TLDServices.h"

namespace {

using zarvo_test::EditFixture;

// Stored order, which the first test checks by index against keyAt(i). It is not the order of the
// entry enum: pasteStripNonVis comes right after the copy keys here, while as an entry it is the
// last one. Look an entry's key up in a table indexed by entry, not in this one.
const char* const kStoredKeys[] = {"copyMoveMainLine", "copyCorPos",  "copyCorOri",
                                   "copyStripSteps",   "pasteStripNonVis", "pasteIgnoreWrkOri",
                                   "pasteCorPos",      "pasteCorOri", "pasteStripSteps"};

// Works on the record alone, without a library manager. configIO() goes both ways: false writes
// the choices into the store and true reads them from it. The four parts cover the stored form, a
// round trip, input that cannot be read as a choice, and the record after both resets.
TEST(TClipboardOptions, StoredChoicesRoundTripAndBadValuesKeepTheChoice) {
    // A fresh record: every entry applies, every choice "no"; nine keys in their order, the copy
    // side's invisible-line entry is not stored.
    TClipboardOptions fresh;
    TIniValueIO store;
    fresh.configIO(store, false);
    // An assertion, because the loop below indexes the store up to 8 and a shorter store would
    // make those lookups meaningless.
    ASSERT_EQ(store.count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(store.keyAt(i).toUtf8(), kStoredKeys[i]);
        EXPECT_EQ(store.valueAt(i).toUtf8(), "[value=no]") << kStoredKeys[i];
    }

    TClipboardOptions written;
    // Indexed by entry, with neighbours mostly different so that a value read into the wrong entry
    // shows up. Index 4 is copyStripNonVis and gets ccAlways: as it is not stored, the reading
    // record must still say ccNoThisTime there, which could not be told apart if the written
    // choice were "no" as well.
    const int choices[ceCount] = {ccAlways, ccNever, ccYesThisTime, ccAlways, ccAlways,
                                  ccNever,  ccAlways, ccNoThisTime, ccNever,  ccYesThisTime};
    // Every entry is written with applies false, the opposite of a fresh record. Finding it true
    // after reading shows that the flag did not travel through the store.
    for (int e = 0; e < ceCount; ++e)
        written.entries[e] = TClipboardQuestion{false, choices[e]};
    TIniFile ini;
    written.configIO(ini.getKeyGroup(TString("CopyPaste"))->store, false);
    EXPECT_EQ(ini.getKeyGroup(TString("CopyPaste"))->store.getValue(TString("pasteCorPos"), TString()).toUtf8(),
              "[value=always]");
    TClipboardOptions read;
    read.configIO(ini.getKeyGroup(TString("CopyPaste"))->store, true);
    for (int e = 0; e < ceCount; ++e) {
        // applies is never stored; the unstored entry keeps its own choice.
        EXPECT_TRUE(read.entries[e].applies) << e;
        EXPECT_EQ(read.entries[e].choice, e == copyStripNonVis ? ccNoThisTime : choices[e]) << e;
    }

    // Values that name no choice leave the current one.
    struct Case {
        const char* stored;  // null: key missing
        int expected;
    };
    // The entry starts at ccAlways, so a row expecting ccAlways means "left alone". A bare "never"
    // without the bracketed form does not count, nor does the right word under another name. In
    // the last row value=yes is taken and the additional [x=1] does no harm.
    const Case cases[] = {
        {nullptr, ccAlways},         {"", ccAlways},           {"[value=maybe]", ccAlways},
        {"never", ccAlways},         {"[other=never]", ccAlways}, {"[value=never]", ccNever},
        {"[value=yes] [x=1]", ccYesThisTime},
    };
    for (const Case& c : cases) {
        // A new record and a new store for each row, so a choice accepted in one row cannot carry
        // over into the next.
        TClipboardOptions o;
        o.entries[pasteCorOri].choice = ccAlways;
        TIniValueIO s;
        if (c.stored)
            s.setValue(TString("pasteCorOri"), TString(c.stored));
        o.configIO(s, true);
        EXPECT_EQ(o.entries[pasteCorOri].choice, c.expected) << (c.stored ? c.stored : "(missing)");
    }

    // The records used when nothing is asked.
    TClipboardOptions defaults;
    // Both resets are needed to cover the whole record, one for the copy entries and one for the
    // paste entries. Afterwards no entry calls for the dialog, and pasteIgnoreWrkOri is the one
    // that is on.
    defaults.resetCopy();
    defaults.resetPaste();
    EXPECT_FALSE(defaults.needsQuestion());
    for (int e = 0; e < ceCount; ++e)
        EXPECT_EQ(defaults.isOn(TClipEntry(e)), e == pasteIgnoreWrkOri) << e;
}

// The library manager keeps the record in "main.cfg".
TEST(TClipboardOptions, LibraryManagerKeepsTheRecordInCopyPaste) {
    TIniFile ini;
    {
        // The writer lives in its own block and is gone before the reader is made, so the two
        // changed answers reach the reader through the ini object.
        TLDrawManager writer;
        writer.clipboardOptions().entries[pasteCorOri].choice = ccAlways;
        writer.clipboardOptions().entries[copyStripSteps].choice = ccNever;
        writer.configIO(ini, false, false);
    }
    EXPECT_EQ(ini.getKeyGroup(TString("CopyPaste"))->store.count(), 9);
    TLDrawManager reader;
    reader.configIO(ini, true, false);
    EXPECT_EQ(reader.clipboardOptions().entries[pasteCorOri].choice, ccAlways);
    EXPECT_EQ(reader.clipboardOptions().entries[copyStripSteps].choice, ccNever);
    // The writer did not change this entry. The "always" is the manager's own first answer, which
    // is written along with the two changed ones; a fresh record would say "no" here.
    EXPECT_EQ(reader.clipboardOptions().entries[pasteCorPos].choice, ccAlways);
}

// A first start (no "CopyPaste" group) has the manager's own answers; they are written and read
// back by name, and a stored group overrides all but the unstored entry.
TEST(TClipboardOptions, FirstStartAnswersAndTheirRoundTrip) {
    struct Case {
        TClipEntry entry;
        int choice;
        const char* stored;  // null: not stored
    };
    const Case cases[] = {
        {copyMoveMainLine, ccYesThisTime, "[value=yes]"}, {copyCorPos, ccNever, "[value=never]"},
        {copyCorOri, ccNever, "[value=never]"},           {copyStripSteps, ccNever, "[value=never]"},
        {copyStripNonVis, ccNever, nullptr},              {pasteIgnoreWrkOri, ccAlways, "[value=always]"},
        {pasteCorPos, ccAlways, "[value=always]"},        {pasteCorOri, ccNever, "[value=never]"},
        {pasteStripSteps, ccNoThisTime, "[value=no]"},    {pasteStripNonVis, ccYesThisTime, "[value=yes]"},
    };
    // Indexed by entry, unlike kStoredKeys, so the loop can go from c.entry to its key. The null
    // sits at copyStripNonVis, whose row has stored set to null too; that row skips the lookup and
    // no string is built from the null.
    const char* const keyOf[ceCount] = {"copyMoveMainLine", "copyCorPos",  "copyCorOri",      "copyStripSteps",
                                        nullptr,            "pasteIgnoreWrkOri", "pasteCorPos", "pasteCorOri",
                                        "pasteStripSteps",  "pasteStripNonVis"};
    TIniFile empty;
    TLDrawManager first;
    // Reading from an ini without the group must leave the first-start answers in place. The same
    // manager then writes them into a second ini, so the group checked below holds those answers
    // and nothing set by the test.
    first.configIO(empty, true, false);
    TIniFile ini;
    first.configIO(ini, false, false);
    const TIniValueIO& group = ini.getKeyGroup(TString("CopyPaste"))->store;
    EXPECT_EQ(group.count(), 9);
    TLDrawManager again;
    // A new manager already has the answers the table expects, so reading them back would prove
    // nothing. setFresh() first turns the choices to "no"; whatever matches the table afterwards
    // came from the store, and copyStripNonVis stays at ccNoThisTime.
    again.clipboardOptions().setFresh();
    again.configIO(ini, true, false);
    for (const Case& c : cases) {
        EXPECT_TRUE(first.clipboardOptions().entries[c.entry].applies) << c.entry;
        EXPECT_EQ(first.clipboardOptions().entries[c.entry].choice, c.choice) << c.entry;
        if (c.stored) {
            EXPECT_EQ(group.getValue(TString(keyOf[c.entry]), TString()).toUtf8(), c.stored) << c.entry;
        }
        // Read back over other answers; the unstored entry keeps the one it had.
        EXPECT_EQ(again.clipboardOptions().entries[c.entry].choice, c.stored ? c.choice : ccNoThisTime) << c.entry;
    }

    // A group that says "no" everywhere wins over the first-start answers, but the unstored
    // entry keeps its own.
    TIniFile allNo;
    // getKeyGroup() is used on an ini that has no groups yet, so asking for the group also creates
    // it. The reference then lets the loop fill the group's store in place.
    TIniValueIO& no = allNo.getKeyGroup(TString("CopyPaste"))->store;
    for (const char* key : kStoredKeys)
        no.setValue(TString(key), TString("[value=no]"));
    TLDrawManager stored;
    stored.configIO(allNo, true, false);
    for (int e = 0; e < ceCount; ++e)
        EXPECT_EQ(stored.clipboardOptions().entries[e].choice, e == copyStripNonVis ? ccNever : ccNoThisTime) << e;
}

// Stands in for the user interface that asks about pasting. It registers itself for as long as it
// lives and clears the registration on destruction, so it has to exist before the paste, and two
// of them must not overlap: the first to die would unregister the other.
class PasteUi : public TLDDocUi {
public:
    explicit PasteUi(bool ok) : ok_(ok) { ldservices::setUi(this); }
    ~PasteUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override {
        return false;
    }
    // Counts the run and returns the scripted result without changing the options. After an OK the
    // paste therefore works with the choices the case put in: ccYesThisTime for the position still
    // counts as a yes.
    bool runPasteOptionsDlg(TClipboardOptions&) override {
        ++shown;
        return ok_;
    }
    int shown = 0;

private:
    bool ok_;
};

// One placed line at the origin. The counts in the tests below build on it: after pasting two
// lines there are three placed lines, and index 0 is this one.
const char* const kEditCopyPasteModel = "0 model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
// The second line lies 24 above the first (-32 against -8). When the positions are converted, the
// first line's 20 -8 40 is subtracted from both, giving 0 0 0 and 0 -24 0; the distance between
// them stays.
const char* const kPasted = "1 2 20 -8 40 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 3 20 -32 40 1 0 0 0 1 0 0 0 1 3003.dat";

// Each case pastes the same two lines without a target and varies only the answer for the
// position. "Always" and "never" go through silently, while "yes" and "no" bring up the dialog.
// The other entries keep their reset values, so none of them causes a question of its own.
TEST(TEditCopyPaste, SessionPasteFollowsTheRememberedAnswers) {
    struct Case {
        const char* name;
        int corPos;
        bool dialogOk;
        bool pasted;
        int dialogs;
        std::vector<std::string> texts;  // the pasted lines as they land
    };
    const std::vector<Case> cases = {
        {"always moves the main line to the origin", ccAlways, true, true, 0,
         {"1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 3 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat"}},
        {"never keeps the positions", ccNever, true, true, 0,
         {"1 2 20 -8 40 1 0 0 0 1 0 0 0 1 3001.dat", "1 3 20 -32 40 1 0 0 0 1 0 0 0 1 3003.dat"}},
        {"yes asks, OK", ccYesThisTime, true, true, 1,
         {"1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 3 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat"}},
        {"no asks, cancelled", ccNoThisTime, false, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TClipboardOptions options;
        options.resetCopy();
        options.resetPaste();
        options.entries[pasteCorPos].choice = c.corPos;
        // The manager gets the address of the local record, not the record itself, so options must
        // stay alive while the session pastes.
        manager.setClipboardOptions(&options);
        PasteUi ui(c.dialogOk);
        TEditManagerSession* s = f.open("\\m\\a.ldr", kEditCopyPasteModel);
        const std::string before = zarvo_test::savedText(s->subFile()->file());
        EXPECT_EQ(s->pasteText(TString(kPasted), nullptr), c.pasted);
        EXPECT_EQ(ui.shown, c.dialogs);
        // Cancelling the dialog must stop the paste before it begins: no placement mode, no
        // history entry and the same bytes in the file. There is nothing to place then, so the
        // rest of the loop body is skipped.
        if (!c.pasted) {
            EXPECT_EQ(s->toolMode(), 0);
            EXPECT_EQ(s->historyCount(), 0);
            EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
            continue;
        }
        // Without a target the pasted lines are first held in tool mode 9 for placing;
        // finishPastePlacement() ends that. Both are assertions because the checks after them read
        // the placed lines by index.
        ASSERT_EQ(s->toolMode(), 9);
        ASSERT_TRUE(s->finishPastePlacement(false));
        auto placed = EditFixture::placed(s);
        ASSERT_EQ(placed.size(), 3u);
        std::vector<std::string> got;
        TString t;
        // Starts at 1 to pass over the model's own line and collect just the pasted ones.
        for (size_t i = 1; i < placed.size(); ++i) {
            placed[i]->getFileText(t);
            got.push_back(t.toUtf8());
        }
        EXPECT_EQ(got, c.texts);
        // A paste at a target never asks and uses none of the remembered answers.
        TPasteTarget target{s->subFile(), 1};
        // The line carries x = 8 and must arrive with it at index 1, even in the case where
        // "always" would have moved it to the origin. The unchanged dialog count shows that "yes"
        // does not ask here either.
        ASSERT_TRUE(s->pasteText(TString("1 5 8 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), &target));
        EXPECT_EQ(ui.shown, c.dialogs);
        s->subFile()->lineAt(1)->getFileText(t);
        EXPECT_EQ(t.toUtf8(), "1 5 8 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
        manager.setClipboardOptions(nullptr);
    }
}

// Replaces the system clipboard with a plain string, so the tests neither depend on the desktop
// nor change it. Tests set text to offer something for pasting and read it to see what was copied.
class EditCopyPasteMemoryClipboard : public TSystemClipboard {
public:
    bool hasText() override { return !text.isEmpty(); }
    bool setText(const TString& t) override {
        text = t;
        return true;
    }
    // Reports success for an empty clipboard too; that there is nothing to paste can be learned
    // from hasText() alone.
    bool getText(TString& t) override {
        t = text;
        return true;
    }
    TString text;
};

// An edit fixture with an environment manager whose clipboard is the one in memory. The
// constructor body runs once both members exist, so the address stored in the links is valid. The
// destructor body unregisters env before the members are destroyed, so the global pointer does not
// outlive them.
struct EditCopyPasteClipFixture : EditFixture {
    EditCopyPasteClipFixture() {
        TEnvDialogLinks links;
        links.clipboard = &clipboard;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
    }
    ~EditCopyPasteClipFixture() { setEnvironmentManager(nullptr); }
    TEnvironmentManager env;
    EditCopyPasteMemoryClipboard clipboard;
};

// The copy side of the options dialog: counts its runs and answers as told.
class CopyDialogs : public TCommonDialogs {
public:
    explicit CopyDialogs(bool ok) : ok_(ok) {}
    bool runQuestionDlg(bool&, const TString&, const TString&, const TString&, int) override { return false; }
    int runChoiceDlg(const TString&, const TString&, const TStringList&, const TStringList*, int) override {
        return -1;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }
    // The same callback serves both directions, told apart by mode; 0 is the copy side. The check
    // sits inside the callback, so a call for the other side fails the running test. The options
    // are left as they are, and the scripted result decides whether the copy goes on.
    bool runPasteOptionsDlg(TClipboardOptions&, int mode) override {
        EXPECT_EQ(mode, 0);
        ++shown;
        return ok_;
    }
    int shown = 0;

private:
    bool ok_;
};

// Copying asks the remembered answers only after an editing window was activated; after a
// source window, or with no focus, the lines go out unconverted without a question.
TEST(TEditCopyPaste, CopyConvertsByTheRememberedAnswersOnlyFromAnEditingWindow) {
    const char* const model = "0 model\n"
                              "1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                              "0 STEP\n"
                              "1 14 10 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat\n";
    // The three lines as they stand in the model, joined by CR LF with none after the last. The
    // header line is not part of it because it is not selected.
    const std::string plain =
        "1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 STEP\r\n1 14 10 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat";
    struct Case {
        const char* name;
        int focus;
        std::vector<std::pair<int, int>> choices;  // entry, choice; the other copy entries "no"
        bool dialogOk;
        int dialogs;
        const char* text;  // null: nothing copied
        bool firstStart = false;  // the library manager's own record instead of the choices
    };
    // The main line is the 3003 at 10 -24 0, turned a quarter about y. With everything on it goes
    // first and becomes 0 0 0 unrotated, and the STEP is dropped. The 3001 moves to 10-10, 0+24, 0
    // = 0 24 0 and takes the inverse turn, 0 0 -1 0 1 0 1 0 0. Its offset lies along the y axis,
    // so the turn does not move it.
    const std::vector<Case> cases = {
        {"no focus: defaults", afNone, {}, true, 0, plain.c_str()},
        {"source window: defaults", afSourceWindow, {}, true, 0, plain.c_str()},
        {"editing window asks, cancelled", afEditWindow, {}, false, 1, nullptr},
        {"editing window, all remembered", afEditWindow,
         {{copyMoveMainLine, ccAlways}, {copyCorPos, ccAlways}, {copyCorOri, ccAlways},
          {copyStripSteps, ccAlways}, {copyStripNonVis, ccNever}},
         true, 0,
         "1 14 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n1 4 0 24 0 0 0 -1 0 1 0 1 0 0 3001.dat"},
        {"editing window, position asked", afEditWindow,
         {{copyMoveMainLine, ccNever}, {copyCorPos, ccYesThisTime}, {copyCorOri, ccNever},
          {copyStripSteps, ccNever}, {copyStripNonVis, ccNever}},
         true, 1,
         "1 4 0 24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 STEP\r\n1 14 0 0 0 0 0 1 0 1 0 -1 0 0 3003.dat"},
        // Unrotated about the main line's own position.
        {"editing window, orientation only", afEditWindow,
         {{copyMoveMainLine, ccNever}, {copyCorPos, ccNever}, {copyCorOri, ccAlways},
          {copyStripSteps, ccNever}, {copyStripNonVis, ccNever}},
         true, 0,
         "1 4 10 0 0 0 0 -1 0 1 0 1 0 0 3001.dat\r\n0 STEP\r\n1 14 10 -24 0 1 0 0 0 1 0 0 0 1 3003.dat"},
        // First start: only moving the main line (not first here) is asked; the STEP stays.
        {"editing window, first start", afEditWindow, {}, true, 1,
         "1 14 10 -24 0 0 0 1 0 1 0 -1 0 0 3003.dat\r\n1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n0 STEP", true},
    };
    // The manager compares the windows, it never uses them.
    static char editWindow, sourceWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditCopyPasteClipFixture f;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TClipboardOptions options;
        options.resetPaste();
        // Sets the copy entries to "no", which calls for the dialog, before the case puts its own
        // choices on top. The loop relies on the copy entries coming before pasteIgnoreWrkOri in
        // the enum. The paste side was reset above and takes no part.
        for (int e = copyMoveMainLine; e < pasteIgnoreWrkOri; ++e)
            options.entries[e].choice = ccNoThisTime;
        for (auto [entry, choice] : c.choices)
            options.entries[entry].choice = choice;
        // Replaces the whole record, including what was just set up. The manager is a temporary,
        // but its record is copied before it is destroyed at the end of the statement.
        if (c.firstStart)
            options = TLDrawManager().clipboardOptions();
        manager.setClipboardOptions(&options);
        if (c.focus == afEditWindow)
            manager.setActiveEditWindow(reinterpret_cast<TEditWindow*>(&editWindow));
        else if (c.focus == afSourceWindow)
            manager.setActiveSrcWin(reinterpret_cast<TSourceWindow*>(&sourceWindow));
        EXPECT_EQ(manager.activeFocus(), c.focus);
        CopyDialogs ui(c.dialogOk);
        // This is a new links object, so the clipboard has to be entered again next to the dialogs
        // that the fixture did not know of.
        TEnvDialogLinks links;
        links.clipboard = &f.clipboard;
        links.common = &ui;
        f.env.setDialogLinks(links);
        TEditManagerSession* s = f.open("\\m\\a.ldr", model);
        TLDSubFile* sub = s->subFile();
        std::vector<TLDLineBase*> lines{sub->lineAt(1), sub->lineAt(2), sub->lineAt(3)};
        s->selection()->selectLines(lines, false, srReplaced);
        TLDRefChain mainChain;
        // A chain of a single line stands for a line directly in the session's subfile. Making the
        // last selected line the main one lets the output show whether it was moved to the front.
        mainChain.add(sub->lineAt(3));
        s->selection()->setMainByLine(mainChain);
        const std::string before = zarvo_test::savedText(sub->file());
        // A marker for the cancelled case, where the clipboard must keep what it held.
        f.clipboard.text = TString("kept");
        EXPECT_EQ(s->copySelection(), c.text != nullptr);
        EXPECT_EQ(ui.shown, c.dialogs);
        EXPECT_EQ(f.clipboard.text.toUtf8(), c.text ? c.text : "kept");
        // Copying never touches the document.
        EXPECT_EQ(zarvo_test::savedText(sub->file()), before);
        // options is declared after manager and so is destroyed before it; clearing the pointer
        // keeps the manager from holding the address of a dead record.
        manager.setClipboardOptions(nullptr);
    }
}

// A line selected inside a submodel is copied as it is seen from the session's subfile: placed
// by the reference and in the colour it inherits.
TEST(TEditCopyPaste, CopyInsideASubmodelPlacesAndColoursLikeTheModel) {
    // The reference adds 0 -8 0 and has colour 4. The 3002 has colour 16, the inherited one, so it
    // is copied as colour 4 at 40 -8 0. The 3001 has a colour of its own and keeps 1, while its
    // position 0 0 20 becomes 0 -8 20.
    const char* const mpd = "0 FILE main.ldr\r\n"
                            "1 4 0 -8 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                            "0 NOFILE\r\n"
                            "0 FILE sub.ldr\r\n"
                            "1 16 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\r\n"
                            "1 1 0 0 20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                            "0 NOFILE\r\n";
    EditCopyPasteClipFixture f;
    TEditManagerSession* s = f.open("\\m\\c.mpd", mpd);
    TLDLineBase* ref = EditFixture::placed(s).at(0);
    TLDSubFile* sub = ref->getRefSubFile();
    ASSERT_NE(sub, nullptr);
    std::vector<TLDLineBase*> inner;
    for (int i = 0; i < sub->lineCount(); ++i)
        if (sub->lineAt(i)->isMovable())
            inner.push_back(sub->lineAt(i));
    ASSERT_EQ(inner.size(), 2u);
    for (TLDLineBase* line : inner) {
        // The chain runs from the outside in: first the reference in the session's subfile, then
        // the line inside the submodel. Both are needed, as the line alone does not tell through
        // which reference it is seen.
        TLDRefChain chain;
        chain.add(ref);
        chain.add(line);
        s->selection()->addChainCopy(chain, true, false);
    }
    s->selection()->markDirty();
    const std::string before = zarvo_test::savedText(s->subFile()->file());
    ASSERT_TRUE(s->copySelection());
    EXPECT_EQ(f.clipboard.text.toUtf8(),
              "1 4 40 -8 0 1 0 0 0 1 0 0 0 1 3002.dat\r\n1 1 0 -8 20 1 0 0 0 1 0 0 0 1 3001.dat");
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
}

// Tool mode 10 waits for the place: a pick pastes there as one entry, a cancel or a paste that
// adds nothing ends it with nothing added. Every path ends in tool mode 0.
TEST(TEditCopyPaste, PickedPlacePasteEndsInModeZero) {
    struct Case {
        const char* name;
        const char* text;
        int end;  // 0: paste at the pick, 1: cancel
        bool added;
    };
    // The third text is a triangle, which is valid line text but adds nothing when pasted. It
    // shows that a failed paste at the pick ends mode 10 as well.
    const Case cases[] = {
        {"picked", "1 2 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat", 0, true},
        {"cancelled", "1 2 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat", 1, false},
        {"nothing pastable", "3 16 0 0 0 0 0 0 0 0 0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditCopyPasteClipFixture f;
        TEditManagerSession* s = f.open("\\m\\a.ldr", kEditCopyPasteModel);
        const std::string before = zarvo_test::savedText(s->subFile()->file());
        // Selects the model's line first, so that the count of 0 after paste() shows that waiting
        // for a place clears the selection.
        s->selection()->selectLines(EditFixture::placed(s), false, 0);
        f.clipboard.text = TString(c.text);
        ASSERT_TRUE(s->paste(true, nullptr));
        EXPECT_EQ(s->toolMode(), 10);
        EXPECT_EQ(s->selection()->count(), 0);
        if (c.end == 1) {
            EXPECT_TRUE(s->cancelToolMode());
        } else {
            // The pick is played by a second call of paste(), now with a target and without the
            // request to wait. It takes the text from the clipboard again.
            TPasteTarget target{s->subFile(), 1};
            EXPECT_EQ(s->paste(false, &target), c.added);
        }
        EXPECT_EQ(s->toolMode(), 0);
        EXPECT_EQ(s->historyCount(), c.added ? 1 : 0);
        EXPECT_EQ(EditFixture::placed(s).size(), c.added ? 2u : 1u);
        if (c.added) {
            // Taking the added line back lets one comparison serve all cases: the bytes are the
            // original ones, whether the line was undone or never added.
            ASSERT_TRUE(s->undo());
        }
        EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
    }
    // Nothing on the clipboard: no mode.
    EditCopyPasteClipFixture f;
    TEditManagerSession* s = f.open("\\m\\b.ldr", kEditCopyPasteModel);
    EXPECT_FALSE(s->paste(true, nullptr));
    EXPECT_EQ(s->toolMode(), 0);
}

// A paste while an earlier one is still being placed keeps the earlier lines as their own entry;
// cancelling the later one removes only its lines.
TEST(TEditCopyPaste, PasteDuringPlacementKeepsTheEarlierLinesInTheHistory) {
    EditCopyPasteClipFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", kEditCopyPasteModel);
    TLDFile* file = s->subFile()->file();
    const std::string before = zarvo_test::savedText(file);
    f.clipboard.text = TString("1 2 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    ASSERT_TRUE(s->paste(false, nullptr));
    ASSERT_EQ(s->toolMode(), 9);
    // Taken while the first line is still being placed. After the second paste is cancelled the
    // file must be back at these bytes, not at those from before the first paste.
    const std::string first = zarvo_test::savedText(file);
    f.clipboard.text = TString("1 3 40 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    ASSERT_TRUE(s->paste(false, nullptr));
    EXPECT_EQ(s->toolMode(), 9);
    // The one entry is the first paste, committed by the start of the second. The second is not in
    // the history yet, although its line already counts among the three placed ones.
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_EQ(EditFixture::placed(s).size(), 3u);
    EXPECT_TRUE(s->cancelToolMode());
    EXPECT_EQ(s->toolMode(), 0);
    EXPECT_EQ(zarvo_test::savedText(file), first);
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(file), before);
    // The same through a pick: the placed lines are committed before mode 10 starts.
    ASSERT_TRUE(s->paste(false, nullptr));
    ASSERT_TRUE(s->paste(true, nullptr));
    EXPECT_EQ(s->toolMode(), 10);
    EXPECT_EQ(s->pendingPlaceGroup(), nullptr);
    EXPECT_TRUE(s->cancelToolMode());
    EXPECT_EQ(EditFixture::placed(s).size(), 2u);
    // Mode 0: cancelling clears the selection.
    s->selection()->selectLines(EditFixture::placed(s), false, 0);
    ASSERT_GT(s->selection()->count(), 0);
    EXPECT_TRUE(s->cancelToolMode());
    EXPECT_EQ(s->selection()->count(), 0);
}

// A place picked inside a referenced subfile (or next to a line there): the lines land in that
// subfile, are selected through the reference, and one undo gives the bytes back.
TEST(TEditCopyPaste, PasteIntoAReferencedSubfileSelectsThroughTheChain) {
    const char* const mpd = "0 FILE main.ldr\r\n"
                            "1 16 0 -8 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
                            "0 NOFILE\r\n"
                            "0 FILE sub.ldr\r\n"
                            "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\r\n"
                            "0 NOFILE\r\n";
    const char* const line = "1 2 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat";
    // 0 means inside the subfile that the last path element refers to; -1 and 1 mean before and
    // after the line that ends the path. That is why subLine joins the path only for the latter
    // two.
    for (int where : {0, -1, 1}) {
        SCOPED_TRACE(where);
        EditCopyPasteClipFixture f;
        TEditManagerSession* s = f.open("\\m\\c.mpd", mpd);
        TLDFile* file = s->subFile()->file();
        const std::string before = zarvo_test::savedText(file);
        TLDLineBase* ref = EditFixture::placed(s).at(0);
        TLDSubFile* sub = ref->getRefSubFile();
        ASSERT_NE(sub, nullptr);
        TLDLineBase* subLine = nullptr;
        for (int i = 0; i < sub->lineCount() && !subLine; ++i)
            if (sub->lineAt(i)->isMovable())
                subLine = sub->lineAt(i);
        ASSERT_NE(subLine, nullptr);
        auto path = std::make_unique<std::vector<TLDLineBase*>>();
        path->push_back(ref);
        if (where != 0)
            path->push_back(subLine);
        TInsertTarget place;
        place.setFromPath(std::move(path), where);
        TPasteTarget target;
        ASSERT_TRUE(editclip::pasteTargetOf(place, target));
        EXPECT_EQ(target.subFile, sub);
        // The chain is the way to the subfile and so ends at the reference in all three cases. A
        // neighbouring line affects the position, not the chain.
        EXPECT_EQ(target.chain, std::vector<TLDLineBase*>{ref});

        f.clipboard.text = TString(line);
        ASSERT_TRUE(s->paste(false, &target));
        EXPECT_EQ(s->toolMode(), 0);
        EXPECT_EQ(s->historyCount(), 1);
        // Worked out from the neighbour's index after the paste. Pasting before it pushes it from
        // 1 to 2, so the new line is expected at 2 - 1 = 1; pasting after it leaves it at 1 and
        // the new line is at 2. For a place inside the subfile the position is left open, shown by
        // -1.
        const int at = where == -1 ? subLine->getIndex() - 1 : where == 1 ? subLine->getIndex() + 1 : -1;
        TLDLineBase* pasted = nullptr;
        for (int i = 0; i < sub->lineCount(); ++i) {
            TString t;
            sub->lineAt(i)->getFileText(t);
            if (t.toUtf8() == line)
                pasted = sub->lineAt(i);
        }
        ASSERT_NE(pasted, nullptr);
        if (at >= 0) {
            EXPECT_EQ(pasted->getIndex(), at);
        }
        ASSERT_EQ(s->selection()->count(), 1);
        const TSelItem* item = s->selection()->itemAt(0);
        ASSERT_EQ(item->count(), 2);
        EXPECT_EQ(item->at(0), ref);
        EXPECT_EQ(item->last(), pasted);
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(zarvo_test::savedText(file), before);
    }
    // A target that was given no path has no subfile to paste into, so the conversion must report
    // failure.
    TInsertTarget nowhere;
    TPasteTarget target;
    EXPECT_FALSE(editclip::pasteTargetOf(nowhere, target));
}

}  // namespace
