// The environment manager's questions: the modal bracket around every dialog, the notice table
// with its remembered "Don't ask again" answers, default captions and the number inputs.
#include "app/TEnvironmentManager.h"
#include "app/TEnvQuestionAdapters.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppEnvFixture.h"
#include "app/TAppEnv.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TFileMonitor.h"
#include "ldraw/library/TFileReloadList.h"
#include "ldraw/model/TClipboardOptions.h"

namespace {

// Records what the dialogs were asked and answers from a script; every call checks that it
// runs inside a bracket.
struct FakeDialogs : TStdDialogs, TCommonDialogs, TModalCanvas {
    // Set by the fixture before a dialog can run, as seen() reads the modal count through it.
    TEnvironmentManager* env = nullptr;
    std::vector<std::string> calls;
    // Used up from the front, one pair per question. Once it is empty the answer is true without
    // the tick, so a question that should not have been asked shows up as a true or as an extra
    // call.
    std::deque<std::pair<bool, bool>> questionAnswers;  // answer, dontAsk
    TQuestionAnswer boxAnswer = qaYes;
    TString typed;
    bool inputOk = true;
    std::function<void()> during;  // runs inside a dialog
    int drops = 0, focus = 0, redraws = 0;

    // Appends "@" and the modal count, so the recorded text also tells the nesting depth: "@1" is
    // an outermost dialog, "@2" one opened inside another. The entry is written before during
    // runs, which puts an outer dialog ahead of its inner one.
    void seen(const std::string& what) {
        EXPECT_GT(env->modalCount(), 0) << what << " ran outside a modal bracket";
        calls.push_back(what + "@" + std::to_string(env->modalCount()));
        if (during)
            during();
    }
    TQuestionAnswer runQuestionBox(const TString& caption, const TString& message, int withCancel) override {
        seen("box:" + caption.toUtf8() + ":" + message.toUtf8() + ":" + std::to_string(withCancel));
        return boxAnswer;
    }
    void runMessageBox(const TString& message, const TString& caption) override {
        seen("message:" + caption.toUtf8() + ":" + message.toUtf8());
    }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString& path, TFileNameCheck& v) override {
        seen("save");
        // Runs the caller's check while the save dialog still counts as open, so a question asked
        // by the check appears one level deeper.
        return v.check(path);
    }
    bool runTextInputDlg(const TString& caption, const TString& message, TString& value) override {
        // Records the text the dialog was opened with, before it is replaced, which lets a test
        // check how a number was formatted.
        seen("input:" + caption.toUtf8() + ":" + message.toUtf8() + ":" + value.toUtf8());
        if (inputOk)
            value = typed;
        return inputOk;
    }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    bool runQuestionDlg(bool& dontAsk, const TString& text, const TString& detail, const TString& caption,
                        int kind) override {
        // The parts are caption, kind, detail and the first 12 characters of the text.
        // "question:Notice:0::It's not rec@1" therefore means kind 0, an empty detail and one open
        // bracket.
        seen("question:" + caption.toUtf8() + ":" + std::to_string(kind) + ":" + detail.toUtf8() + ":" +
             text.mid(0, 12).toUtf8());
        const auto a = questionAnswers.empty() ? std::make_pair(true, false) : questionAnswers.front();
        if (!questionAnswers.empty())
            questionAnswers.pop_front();
        dontAsk = a.second;
        return a.first;
    }
    int runChoiceDlg(const TString& caption, const TString&, const TStringList& items, const TStringList*,
                     int selection) override {
        seen("choice:" + caption.toUtf8() + ":" + std::to_string(items.count()));
        // Hands back the preselected index, so a test can see which selection the manager passed
        // in.
        return selection;
    }
    bool runFileReloadDlg(TFileReloadList& list) override {
        seen("reload:" + std::to_string(list.count()));
        return true;
    }
    bool runPasteOptionsDlg(TClipboardOptions&, int mode) override {
        seen("clipOptions:" + std::to_string(mode));
        return false;
    }
    void dropInput() override { ++drops; }
    void takeFocus() override { ++focus; }
    void requestRedraw(int window) override {
        // The manager has to ask with -1 and not with the number of a single window.
        EXPECT_EQ(window, -1);
        ++redraws;
    }
};

class EnvironmentManager : public apptest::EnvWorld {
protected:
    void SetUp() override {
        EnvWorld::SetUp();
        appEnvObject = makeEnv();
        // The notice test writes the main settings file and reads it again, so its folder has to
        // exist first.
        appEnvObject->folders().cfgDir.makeFolders(true);
        appEnvObject->setConfigFolderOk(true);
        setAppEnv(appEnvObject.get());
        fake.env = &manager;
        TEnvDialogLinks links;
        links.standard = &fake;
        links.common = &fake;
        links.canvas = &fake;
        links.hasMainWindow = true;
        manager.setDialogLinks(links);
    }
    void TearDown() override {
        // The environment is owned by this fixture, so the global pointer is cleared before the
        // object is destroyed with the other members.
        setAppEnv(nullptr);
        EnvWorld::TearDown();
    }

    std::unique_ptr<TAppEnv> appEnvObject;
    TEnvironmentManager manager;
    FakeDialogs fake;
};

TEST_F(EnvironmentManager, NoticeSixteenAsksNothing) {
    // noNotice stands for "nothing to ask" and counts as agreement, so a caller can pass it on
    // without a case of its own.
    EXPECT_TRUE(manager.notice(noNotice));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(fake.drops, 0);  // no bracket was opened
    EXPECT_EQ(fake.redraws, 0);
}

TEST_F(EnvironmentManager, NoticeAsksWithCaptionKindAndNoDetail) {
    fake.questionAnswers = {{true, false}, {false, false}};
    EXPECT_TRUE(manager.notice(0));
    // The second scripted answer comes through, which shows that without the tick the first one
    // was not kept.
    EXPECT_FALSE(manager.notice(0));  // nothing ticked: asked again
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"question:Notice:0::It's not rec@1",
                                                    "question:Notice:0::It's not rec@1"}));
    EXPECT_EQ(manager.modalCount(), 0);
    // Two questions, two separate brackets: each one repaints and gives the focus back when it
    // closes.
    EXPECT_EQ(fake.redraws, 2);
    EXPECT_EQ(fake.focus, 2);
}

TEST_F(EnvironmentManager, DontAskAgainRemembersPerKindAndIsStoredByKey) {
    // Kind 1 answered "No" with the tick: later calls answer false without a dialog.
    fake.questionAnswers = {{false, true}};
    EXPECT_FALSE(manager.notice(6));
    // The scripted queue is empty by now, and a dialog would answer true. Getting false proves
    // that the remembered "No" was used.
    EXPECT_FALSE(manager.notice(6));
    // Kind 0 answered Cancel with the tick: later calls go ahead (the check box's promise).
    fake.questionAnswers = {{false, true}};
    EXPECT_FALSE(manager.notice(3));
    // For this kind just the silence is kept, not the answer: the refusal held for the one call
    // above, and from here on the result is true.
    EXPECT_TRUE(manager.notice(3));
    // Kind 2 without a key: silenced for this run only.
    fake.questionAnswers = {{true, true}};
    EXPECT_TRUE(manager.notice(8));
    EXPECT_TRUE(manager.notice(8));
    // Six calls and three dialogs: the second call of each pair was answered without asking.
    EXPECT_EQ(fake.calls.size(), 3u);

    appEnvObject->exchangeMainCfg(false);
    TIniFile saved;
    ASSERT_TRUE(saved.loadFromFile(appEnvObject->getMainCfgPath()));
    const TIniValueIO& nags = saved.getKeyGroup(TString("nagMsgState"))->store;
    std::vector<std::string> stored;
    for (int i = 0; i < nags.count(); ++i)
        stored.push_back(nags.keyAt(i).toUtf8() + "=" + nags.valueAt(i).toUtf8());
    // The plain keys say whether a notice is still shown, so false means silenced:
    // "nestEditNoSubs" comes from notice 3 and "useAsDefAuthor" from notice 6. Notices that
    // remember an answer have a second key ending in "Answer". Notice 8 has no key and leaves no
    // trace here.
    const std::vector<std::string> expected = {
        "offTemplEditWarn=true",      "newPathDocWarn=true",          "newSpringDocWarn=true",
        "nestEditNoSubs=false",       "useNonLDExtFileDrop=true",     "useAsDefAuthor=false",
        "useAsDefAuthorAnswer=false", "useAsDefLic=true",             "useAsDefLicAnswer=false",
        "spinCtrlRotStepCor1=true",   "spinCtrlRotStepCor1Answer=false", "spinCtrlRotStepCor2=true",
        "spinCtrlRotStepCor2Answer=false"};
    EXPECT_EQ(stored, expected);

    // Read back by a new run: the kind 1 answer and the kind 0 silence hold, the keyless one asks.
    auto again = makeEnv();
    again->exchangeMainCfg(true);
    // The notices consult the current environment, so the freshly loaded one has to be installed
    // for the calls below to act like a new run.
    setAppEnv(again.get());
    fake.calls.clear();
    fake.questionAnswers = {{true, false}};
    EXPECT_FALSE(manager.notice(6));
    EXPECT_TRUE(manager.notice(3));
    EXPECT_TRUE(manager.notice(8));
    // The one dialog belongs to notice 8; notices 6 and 3 were settled by the stored values.
    EXPECT_EQ(fake.calls.size(), 1u);
    // The second environment is a local object, so the fixture's own must be current again before
    // it goes away.
    setAppEnv(appEnvObject.get());
}

TEST_F(EnvironmentManager, KindOneRemembersAPositiveAnswerToo) {
    fake.questionAnswers = {{true, true}};
    EXPECT_TRUE(manager.notice(15));
    EXPECT_TRUE(manager.notice(15));
    // The two flags are independent: this one silences the notice, the next one holds the answer
    // given from then on.
    EXPECT_FALSE(appEnvObject->settings().nagShow[15]);
    EXPECT_TRUE(appEnvObject->settings().nagAnswer[15]);
    EXPECT_EQ(fake.calls.size(), 1u);
}

TEST_F(EnvironmentManager, NestedBracketsRepaintOnlyWhenTheOutermostCloses) {
    fake.during = [this] {
        fake.during = nullptr;
        EXPECT_EQ(manager.modalCount(), 1);
        manager.showMessage(TString("inner"), TString());
        EXPECT_EQ(fake.redraws, 0) << "the inner dialog must not repaint while the outer is up";
        EXPECT_EQ(manager.modalCount(), 1);
    };
    EXPECT_EQ(manager.confirm(TString(), TString("outer"), 1), qaYes);
    // The outer box ran at depth 1 and the message at depth 2, and the empty captions were
    // replaced by "Confirm" and "Message".
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"box:Confirm:outer:1@1", "message:Message:inner@2"}));
    EXPECT_EQ(manager.modalCount(), 0);
    EXPECT_EQ(fake.redraws, 1);
    EXPECT_EQ(fake.focus, 1);
    EXPECT_EQ(fake.drops, 3);  // two openings and the outermost closing

    // An input pass holds the count: a bracket opened inside it does not end the modal state.
    manager.holdModal();
    manager.showMessage(TString("from a key handler"), TString("Info"));
    // Still the one repaint from before: the hold keeps the count above zero, so the message's
    // bracket was not the outermost when it closed.
    EXPECT_EQ(fake.redraws, 1);
    EXPECT_TRUE(manager.modalOpen());
    manager.releaseModal();
    EXPECT_FALSE(manager.modalOpen());
}

TEST_F(EnvironmentManager, BracketClosesWhenTheDialogThrows) {
    fake.during = [] { throw std::runtime_error("dialog failed"); };
    EXPECT_THROW(manager.showMessage(TString("x"), TString()), std::runtime_error);
    // The exception reaches the caller, yet the count is back at zero. A count left at 1 would
    // keep the manager in its modal state for good.
    EXPECT_EQ(manager.modalCount(), 0);
    // Closing through an exception repaints just like a normal close.
    EXPECT_EQ(fake.redraws, 1);
}

TEST_F(EnvironmentManager, InputsFormatAndParseNumbers) {
    double d = 2.0 / 3.0;
    fake.typed = TString("1,25");
    EXPECT_TRUE(manager.inputNumber(d, TString("Width"), TString()));
    // A comma is accepted as the decimal sign, so "1,25" gives 1.25.
    EXPECT_EQ(d, 1.25);
    // The current value 2/3 was offered rounded to three decimals, as "0.667".
    EXPECT_EQ(fake.calls.back(), "input:Input:Width:0.667@1");
    fake.typed = TString("1e3");
    // The exponent form is not accepted. The call returns false and the variable keeps its 1.25,
    // so a caller need not save the old value first.
    EXPECT_FALSE(manager.inputNumber(d, TString("Width"), TString()));
    EXPECT_EQ(d, 1.25);
    EXPECT_TRUE(log.hasWarning("\"1e3\" is not a number; the previous value was kept."));
    int i = 12;
    fake.typed = TString(" #1f ");
    EXPECT_TRUE(manager.inputInt(i, TString("Count"), TString()));
    // Blanks around the text are ignored and "#" marks a hexadecimal number: 1f is 1 * 16 + 15 =
    // 31.
    EXPECT_EQ(i, 31);
    fake.typed = TString("");
    // Empty input is not read as 0: it is refused and the previous 31 stays.
    EXPECT_FALSE(manager.inputInt(i, TString("Count"), TString()));
    EXPECT_EQ(i, 31);
    i = 12;
    fake.inputOk = false;
    EXPECT_FALSE(manager.inputInt(i, TString("Count"), TString("Ask")));
    // The value equals what was set before the call: a cancelled dialog changes nothing.
    EXPECT_EQ(i, 12);
    EXPECT_EQ(fake.calls.back(), "input:Ask:Count:12@1");

    TEnvDialogLinks links = manager.dialogLinks();
    links.hasMainWindow = false;
    manager.setDialogLinks(links);
    TString v("kept");
    EXPECT_FALSE(manager.input(v, TString("no window"), TString()));
    EXPECT_EQ(v, TString("kept"));
    // The five inputs above and nothing since: without a main window the request is refused before
    // a dialog is reached.
    EXPECT_EQ(fake.calls.size(), 5u);
    // Each of the five dialogs dropped the input twice, on opening and on closing, which makes 10.
    EXPECT_EQ(fake.drops, 10);  // no bracket without a main window
}

TEST_F(EnvironmentManager, ChoiceDefaultsItsCaption) {
    TStringList items;
    items.add(TString("a"));
    items.add(TString("b"));
    EXPECT_EQ(manager.choice(TString(), TString("pick"), items, nullptr, 1), 1);
    EXPECT_EQ(fake.calls.back(), "choice:Choice:2@1");
}

TEST_F(EnvironmentManager, SaveAsksBeforeOverwritingAnExistingFile) {
    const TString existing = path("config/exists.ldr");
    // The overwrite question depends on a real file on disk, so one is created here.
    zarvo_test::writeBytes(native("config/exists.ldr"), "0\r\n");
    TString p = existing;
    fake.boxAnswer = qaNo;
    EXPECT_FALSE(manager.saveFileDialog(TString("Save"), TString("ldr"), p));
    // Depth 2 shows that the question is asked while the save dialog is still open, so a "No" can
    // lead back to it instead of ending the save.
    EXPECT_EQ(fake.calls.back(), "box:Confirm:File exists, overwrite?:0@2");
    fake.boxAnswer = qaYes;
    EXPECT_TRUE(manager.saveFileDialog(TString("Save"), TString("ldr"), p));
    TString fresh = path("config/new.ldr");
    fake.calls.clear();
    EXPECT_TRUE(manager.saveFileDialog(TString("Save"), TString("ldr"), fresh));
    // For a path where no file exists the save dialog runs alone, without the overwrite question.
    EXPECT_EQ(fake.calls, std::vector<std::string>{"save@1"});
    TString empty;
    // An empty path is refused by the check, so the dialog can not end with no file name chosen.
    EXPECT_FALSE(manager.saveFileDialog(TString("Save"), TString("ldr"), empty));
}

TEST_F(EnvironmentManager, WithoutDialogsNothingIsAskedAndNothingAgreed) {
    TEnvironmentManager bare;
    // With no dialog to ask, a notice that needs a decision counts as refused, so nothing goes
    // ahead without consent.
    EXPECT_FALSE(bare.notice(0));
    EXPECT_TRUE(bare.notice(9));  // information only
    // qaNone differs from qaNo on purpose of the result: it says that no answer was given, and the
    // text of the question goes to the log.
    EXPECT_EQ(bare.confirm(TString(), TString("Sure?"), 0), qaNone);
    EXPECT_EQ(bare.modalCount(), 0);
    EXPECT_TRUE(log.hasWarning("No dialog can be shown yet; not asked: Sure?"));
}

}  // namespace

namespace {

TEST_F(EnvironmentManager, DocumentAndLibraryQuestionsGoThroughTheBracket) {
    TEnvDocUi docUi(manager);
    TEnvLibraryQuestions library(manager);

    docUi.showMessage(TString("Saved."), TString());
    EXPECT_EQ(fake.calls.back(), "message:Message:Saved.@1");

    int runs = 0;
    // Dialogs are installed under a name and looked up by it. The runner is called inside the
    // bracket and its result becomes that of runLineDialog.
    docUi.setLineDialog("runMainLineMetaDlg", [&](TLDLineBase*, TEditManagerSession*, const TString& caption) {
        EXPECT_EQ(manager.modalCount(), 1);
        EXPECT_EQ(caption, TString("Main line"));
        ++runs;
        return true;
    });
    EXPECT_TRUE(docUi.runLineDialog("runMainLineMetaDlg", nullptr, nullptr, TString("Main line")));
    // A name nobody installed counts as cancelled and is logged as an error; the runner installed
    // under the other name must not be called for it.
    EXPECT_FALSE(docUi.runLineDialog("runNoSuchDlg", nullptr, nullptr, TString()));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.hasError("There is no property dialog \"runNoSuchDlg\"."));

    struct Case {
        TQuestionAnswer box;
        // The pairs below translate the box's answers one by one. qaNone, which means that nothing
        // was asked, becomes caNo and so never turns into agreement.
        TConfirmAnswer answer;
    } cases[] = {{qaYes, caYes}, {qaNo, caNo}, {qaCancel, caCancel}, {qaNone, caNo}};
    for (const Case& c : cases) {
        fake.boxAnswer = c.box;
        EXPECT_EQ(library.confirm(TString(), TString("Reload?"), true), c.answer);
    }
    EXPECT_EQ(fake.calls.back(), "box:Confirm:Reload?:1@1");

    TFileMonitor monitor(nullptr, &library);
    TFileReloadList list(monitor, &library);
    EXPECT_TRUE(library.runFileReloadDlg(list));
    // The list is empty, yet the dialog is still shown with a count of 0; the bracket does not
    // filter on the content.
    EXPECT_EQ(fake.calls.back(), "reload:0@1");
    TEnvironmentManager bareEnv;  // no dialogs linked
    TEnvLibraryQuestions bare(bareEnv);
    EXPECT_FALSE(bare.runFileReloadDlg(list));
    EXPECT_TRUE(log.hasWarning("The list of changed files can not be shown yet."));

    // The document's questions: Yes alone agrees; a choice starts at the first item.
    fake.boxAnswer = qaNo;
    EXPECT_FALSE(docUi.confirm(TString("Overwrite?"), TString("Detach subfile")));
    EXPECT_EQ(fake.calls.back(), "box:Detach subfile:Overwrite?:0@1");
    fake.boxAnswer = qaYes;
    EXPECT_TRUE(docUi.confirm(TString("Overwrite?"), TString()));
    EXPECT_EQ(fake.calls.back(), "box:Confirm:Overwrite?:0@1");
    // The preselected index comes back from the fake, so 0 shows that the document's choice starts
    // at the first item.
    EXPECT_EQ(docUi.choose(TString("How?"), {TString("a"), TString("b")}), 0);
    EXPECT_EQ(fake.calls.back(), "choice:Choice:2@1");
    // The paste options in the paste mode; without dialogs nothing is asked and nothing pasted.
    TClipboardOptions options;
    EXPECT_FALSE(docUi.runPasteOptionsDlg(options));
    // Pasting passes mode 1 and copying, below, mode 0 to the same dialog. The false results are
    // the fake's answer, as if cancelled.
    EXPECT_EQ(fake.calls.back(), "clipOptions:1@1");
    EXPECT_FALSE(manager.runCopyOptionsDlg(options));
    EXPECT_EQ(fake.calls.back(), "clipOptions:0@1");
    TEnvDocUi bareUi(bareEnv);
    EXPECT_FALSE(bareUi.runPasteOptionsDlg(options));
    EXPECT_TRUE(log.hasWarning("The copy and paste options can not be asked; nothing was done."));
    docUi.showNotice(ntZippedBoth);  // an information notice of the notice table
    EXPECT_EQ(fake.calls.back(), "question:Notice:2::Do note; bot@1");
    EXPECT_EQ(manager.modalCount(), 0);
}

// The header dialog's gateway: nothing installed is a logged refusal; installed, the runner gets
// the session inside the modal bracket and its answer comes back.
TEST_F(EnvironmentManager, HeaderDialogRunsInTheBracketOnceInstalled) {
    auto* session = reinterpret_cast<TEditManagerSession*>(&fake);  // only passed through
    EXPECT_FALSE(manager.runHeaderDialog(session));
    EXPECT_TRUE(log.hasWarning("The header dialog can not be shown; nothing was changed."));
    std::vector<int> bracket;
    manager.setHeaderDialogRunner([&](TEditManagerSession* given) {
        EXPECT_EQ(given, session);
        bracket.push_back(manager.modalCount());
        // True for the first call and false for the second, so both results of the runner are seen
        // coming back.
        return bracket.size() == 1;
    });
    EXPECT_TRUE(manager.runHeaderDialog(session));
    EXPECT_FALSE(manager.runHeaderDialog(session));
    EXPECT_FALSE(manager.runHeaderDialog(nullptr));
    // Two entries for three calls: the null session was turned away before the runner, and both
    // real calls ran at depth 1.
    EXPECT_EQ(bracket, (std::vector<int>{1, 1}));
    EXPECT_EQ(manager.modalCount(), 0);
}

TEST_F(EnvironmentManager, LibrarySettingsDialogsRunInTheBracketOnceInstalled) {
    TEnvLibraryDialogs dialogs(manager);
    TStringList specs;
    specs.add(TString("auto->LDConfig.ldr"));
    EXPECT_FALSE(dialogs.runConfigFilesDlg(specs));
    EXPECT_FALSE(dialogs.runCopyPasteDefaultsDlg());
    // The check for an installed runner comes before the bracket, so a refusal neither drops input
    // nor repaints.
    EXPECT_EQ(fake.drops, 0);  // nothing shown, no bracket opened
    EXPECT_TRUE(log.hasWarning("The colour configuration files dialog can not be shown yet; nothing was changed."));

    TLibraryDialogRunners runners;
    runners.configFiles = [&](TStringList& shown) {
        // The runner works on the caller's own list, not on a copy, so the entry it adds is
        // visible in specs afterwards.
        EXPECT_EQ(&shown, &specs);
        EXPECT_EQ(manager.modalCount(), 1);
        shown.add(TString("\\home\\u\\extra.ldr"));
        return true;
    };
    runners.templateLocations = [&](TStringList&) { return false; };  // cancelled
    runners.copyPasteDefaults = [&] {
        EXPECT_EQ(manager.modalCount(), 1);
        return true;
    };
    dialogs.setRunners(std::move(runners));
    EXPECT_TRUE(dialogs.runConfigFilesDlg(specs));
    EXPECT_EQ(specs.count(), 2);
    EXPECT_FALSE(dialogs.runTemplateLocationsDlg(specs));
    EXPECT_TRUE(dialogs.runCopyPasteDefaultsDlg());
    EXPECT_EQ(manager.modalCount(), 0);
    // Three dialogs were shown, among them the cancelled one; a bracket repaints whatever the
    // dialog answered.
    EXPECT_EQ(fake.redraws, 3);  // each closed bracket repainted
}

}  // namespace
