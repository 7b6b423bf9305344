// Removing group metas that no group uses: one undo entry that gives the bytes back, asked
// for first, and nothing touched of the groups in use.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/EditFixture.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;

// Answers questions from a queue and records each message with its Cancel flag, so a test can
// check the wording as well as the outcome. The other dialogs do nothing or return false.
class ScriptedQuestions : public TStdDialogs {
public:
    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int withCancel) override {
        questions.push_back(message.toUtf8());
        cancels.push_back(withCancel);
        // An empty queue counts as Cancel, so a question that a test didn't expect can't confirm a
        // change.
        if (answers.empty())
            return qaCancel;
        const TQuestionAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void runMessageBox(const TString&, const TString&) override {}
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString&, TString&) override { return false; }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }
    std::deque<TQuestionAnswer> answers;
    std::vector<std::string> questions;
    std::vector<int> cancels;
};

// Registers its own group manager and environment for the length of a test, with the scripted
// dialogs linked in before the environment is registered.
struct CleanupFixture : EditFixture {
    CleanupFixture() {
        setGroupManager(&groups);
        TEnvDialogLinks links;
        links.standard = &dialogs;
        env.setDialogLinks(links);
        setEnvironmentManager(&env);
    }
    ~CleanupFixture() {
        // The sessions belong to the base class and would outlive the members declared here. They
        // are cleared first, while the group manager and the environment still exist and are
        // registered.
        sessions.clear();
        setEnvironmentManager(nullptr);
        setGroupManager(nullptr);
    }
    // A session for every subfile of the file, bound, groups loaded; answers the main one.
    TEditManagerSession* openAll(const std::string& path, const std::string& text) {
        TEditManagerSession* main = open(path, text);
        std::vector<TLDSubFile*> subs;
        main->subFile()->file()->getSubFiles(subs);
        for (TLDSubFile* sub : subs) {
            // The main subfile already has the session that open() made; a second one would
            // compete with it.
            if (sub == main->subFile())
                continue;
            sessions.push_back(std::make_unique<TEditManagerSession>(sub));
            sub->setSession(sessions.back().get(), dkModel);
        }
        main->subFile()->setSession(main, dkModel);
        // Loading comes last, when each subfile is already bound to its session.
        groups.loadGroups(main);
        return main;
    }
    TGroupManager groups;
    TEnvironmentManager env;
    ScriptedQuestions dialogs;
};

// main.ldr: group A (two members, in use), an empty top-level group E, and a definition that
// repeats A's number (refused by the file, kept as read). sub.ldr: the remains of a group whose top-level definition is gone (two
// members, one of them also in a second remains group).
const char* const kGroupCleanupMpd =
    "0 FILE main.ldr\r\n"
    "0 Main\r\n"
    "0 !ZARVO GROUP_DEF [topLevel=true] [LID=0] [GID=AAA] [name=A]\r\n"
    "0 !ZARVO GROUP_DEF [topLevel=true] [LID=1] [GID=EEE] [name=E]\r\n"
    "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=DUP]\r\n"
    "0 !ZARVO GROUP_NXT [ids=0] [nrs=-1]\r\n"
    "1 4 10 0 -20 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]\r\n"
    "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\r\n"
    "0 NOFILE\r\n"
    "0 FILE sub.ldr\r\n"
    "0 Sub\r\n"
    "0 !ZARVO GROUP_DEF [topLevel=false] [LID=0] [GID=OLD]\r\n"
    "0 !ZARVO GROUP_DEF [topLevel=false] [LID=1] [GID=OLE]\r\n"
    "0 !ZARVO GROUP_NXT [ids=0,1] [nrs=-1,1]\r\n"
    "1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 !ZARVO GROUP_NXT [ids=0] [nrs=2]\r\n"
    "1 3 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 NOFILE\r\n";

// The search goes on one character after each hit, so overlapping hits would count too. The meta
// names searched for here can't overlap themselves.
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Takes one session through a refusal, the removal, a second removal with nothing to do, and undo
// and redo, comparing the whole saved text at each stage.
TEST(TGroupCleanup, UnusedGroupMetasGoAsOneEntryAndUndoGivesTheBytesBack) {
    CleanupFixture f;
    TEditManagerSession* s = f.openAll("\\m\\g.mpd", kGroupCleanupMpd);
    TLDFile* file = s->subFile()->file();
    const std::string original = savedText(file);
    TSelGroupSet* a = f.groups.findByName(s, skUserGroup, TString("A"), false);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), 2);
    // Three definitions are in main.ldr (AAA, EEE, DUP) and two in sub.ldr (OLD, OLE).
    ASSERT_EQ(countOf(original, "GROUP_DEF"), 5);

    // No on the question: nothing happens.
    f.dialogs.answers = {qaNo};
    EXPECT_FALSE(s->removeUnusedGroupInfo());
    EXPECT_EQ(savedText(file), original);
    EXPECT_EQ(s->historyCount(), 0);
    ASSERT_EQ(f.dialogs.questions.size(), 1u);
    EXPECT_EQ(f.dialogs.questions[0],
              "Are you sure you want to recursively remove any unused group information from the model tree?");

    f.dialogs.answers = {qaYes};
    ASSERT_TRUE(s->removeUnusedGroupInfo());
    // The removal changes both main.ldr and sub.ldr, but it is a single entry, so one undo
    // restores both.
    EXPECT_EQ(s->historyCount(), 1);
    const std::string cleaned = savedText(file);
    // A keeps its definition and both member lines; E and sub.ldr's remains go.
    EXPECT_EQ(countOf(cleaned, "GROUP_DEF"), 2) << cleaned;
    EXPECT_NE(cleaned.find("[GID=AAA]"), std::string::npos);
    // The definition that repeats A's number stays in the text, which is why two definitions are
    // left and not one.
    EXPECT_NE(cleaned.find("[GID=DUP]"), std::string::npos);
    // There were four: two in main.ldr for A's members and two in sub.ldr, which both go.
    EXPECT_EQ(countOf(cleaned, "GROUP_NXT"), 2);
    // With its definitions and member lines gone, the first part of sub.ldr follows the title
    // directly. The saved text ends lines with \n although the input has \r\n.
    EXPECT_NE(cleaned.find("0 Sub\n1 2 0 0 0"), std::string::npos) << cleaned;
    EXPECT_EQ(a->count(), 2);
    EXPECT_TRUE(a->isActive());
    // Nothing is left to remove.
    f.dialogs.answers = {qaYes};
    // A Yes is waiting, so false can't come from a cancelled question. A run without any effect
    // adds no history entry.
    EXPECT_FALSE(s->removeUnusedGroupInfo());
    EXPECT_EQ(s->historyCount(), 1);

    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(file), original);
    ASSERT_TRUE(s->redo());
    EXPECT_EQ(savedText(file), cleaned);
    // Undoing again after the redo shows that the entry can be replayed and still restores the
    // same bytes.
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(savedText(file), original);
}

TEST(TGroupCleanup, OnlyWhileEditingTheModel) {
    zarvo_test::AnimationAllowed animation;
    CleanupFixture f;
    TEditManagerSession* s = f.openAll("\\m\\v.mpd", kGroupCleanupMpd);
    const std::string original = savedText(s->subFile()->file());
    for (int mode : {imView, imAnimation}) {
        s->setIntMode(mode);
        f.dialogs.answers = {qaYes};
        EXPECT_FALSE(s->removeUnusedGroupInfo()) << mode;
    }
    // The mode is checked before the question: a Yes was waiting in both modes, but nothing was
    // asked.
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_EQ(savedText(s->subFile()->file()), original);
}

}  // namespace

// The group-centre question offers Cancel: Cancel groups nothing and leaves the selection and
// its centre; Yes and No group, with and without the centre.
TEST(TGroupCleanup, TheGroupCentreQuestionCanBeCancelled) {
    CleanupFixture f;
    TEditManagerSession* s = f.openAll("\\m\\centre.ldr",
                                       "0 Main\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                       "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    const std::string original = savedText(s->subFile()->file());
    // The line pointers are fetched once and used for all three cases, so undoing a group has to
    // leave the same line objects in place.
    auto lines = EditFixture::placed(s);
    struct Case {
        TQuestionAnswer answer;
        bool grouped, centre;
    } cases[] = {{qaCancel, false, false}, {qaYes, true, true}, {qaNo, true, false}};
    // Cancel comes first, so its check for an empty history isn't disturbed by the groups made in
    // the later cases.
    for (const Case& c : cases) {
        s->selection()->selectLines({lines[0], lines[1]}, false, 0);
        // The centre lies 50 units from the parts, which both have x = 0, so it can't be taken for
        // the default centre and the question must come.
        s->selection()->updateCustomCenter(TPoint3{50, 0, 0});
        f.dialogs.answers = {c.answer};
        f.dialogs.questions.clear();
        f.dialogs.cancels.clear();
        TSelGroupSet* g = f.groups.groupSelection(s, TString());
        ASSERT_EQ(f.dialogs.questions.size(), 1u);
        EXPECT_EQ(f.dialogs.questions[0],
                  "Current selection has a custom center, do you want to use it as the group center?");
        // 1 is the withCancel argument, which means the question offered Cancel.
        EXPECT_EQ(f.dialogs.cancels[0], 1);
        EXPECT_EQ(g != nullptr, c.grouped) << c.answer;
        if (!g) {
            EXPECT_EQ(s->historyCount(), 0);
            EXPECT_EQ(savedText(s->subFile()->file()), original);
            EXPECT_EQ(s->selection()->count(), 2);
            EXPECT_TRUE(s->selection()->hasCustomCenter());
            // Nothing was grouped, so there is no entry to undo.
            continue;
        }
        EXPECT_EQ(g->hasCustomCenter(), c.centre) << c.answer;
        // Undoing the group gives the next case ungrouped lines to start from.
        ASSERT_TRUE(s->undo());
        EXPECT_EQ(savedText(s->subFile()->file()), original);
    }
}
