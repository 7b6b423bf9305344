// The main library of a start: a named library replaces the official entries only when it
// opens; a list without an official entry that opens is reported and asked for again, and a
// cancelled question keeps what was configured.
#include "app/TAppLifecycleLibrary.h"

#include <gtest/gtest.h>

#include <deque>

#include "ldraw/library/LibraryFixture.h"
#include "ldraw/library/TLDSearchPathEntry.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "support/LogCapture.h"

namespace {

// Plays the user from a script. Folders are handed out from the front of the queue, and an empty
// queue acts as Cancel. Captions of folder questions and texts of confirmations are recorded in
// asked, so a test can also prove that neither kind came up.
class ScriptedQuestions : public TLibraryQuestions {
public:
    bool selectFolder(const TString&, const TString& caption, TString& folder) override {
        asked.push_back(caption.toUtf8());
        if (folders.empty())
            return false;
        folder = folders.front();
        folders.pop_front();
        return true;
    }
    TConfirmAnswer confirm(const TString&, const TString& text, bool) override {
        asked.push_back(text.toUtf8());
        return answer;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }

    std::deque<TString> folders;
    TConfirmAnswer answer = caNo;
    std::vector<std::string> asked;
};

// Turns the whole list into its configuration lines, so that comparing two vectors reveals a
// change to any stored entry, its position or the number of entries.
std::vector<std::string> lines(const TLDSearchPathEntryList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.at(i).getConfigLine().toUtf8());
    return out;
}

// Offers one location for each outcome of the check: a folder and an archive that are libraries, a
// folder and an archive that are not, a damaged archive and a path that is never created.
struct LibraryWorld : ::testing::Test {
    zarvo_test::TempDir tmp;
    std::string root = tmp.path();
    TString goodFolder, plainFolder, goodZip, corruptZip, emptyZip, missing;
    zarvo_test::LogCapture log;
    ScriptedQuestions questions;
    std::vector<std::string> told;

    void SetUp() override {
        for (const char* d : {"/lib", "/lib/parts", "/lib/p", "/plain", "/donors"})
            ASSERT_TRUE(zplat::makeDir(root + d));
        goodFolder = libtest::internal(root + "/lib") + TString("\\");
        plainFolder = libtest::internal(root + "/plain") + TString("\\");
        ASSERT_TRUE(zarvo_test::writeBytes(
            root + "/complete.zip",
            libtest::buildZip({{"ldraw/parts/3001.dat", "0 Brick\r\n"}, {"ldraw/p/box.dat", "0 Box\r\n"}}).bytes));
        goodZip = libtest::internal(root + "/complete.zip");
        // The file begins like a zip archive but nothing valid follows, so looking at the first
        // bytes alone would wrongly accept it.
        ASSERT_TRUE(zarvo_test::writeBytes(root + "/corrupt.zip", "PK\x03\x04 this is no archive"));
        corruptZip = libtest::internal(root + "/corrupt.zip");
        // This archive is intact and merely lacks library content, so it must be reported as no
        // library and not as unreadable.
        ASSERT_TRUE(zarvo_test::writeBytes(root + "/other.zip", libtest::buildZip({{"readme.txt", "hi"}}).bytes));
        emptyZip = libtest::internal(root + "/other.zip");
        missing = libtest::internal(root + "/gone.zip");
    }
    // The result points to the fixture's questions and its tell function captures the fixture, so
    // it must not be kept beyond the test. An empty name stands for a start without a named
    // library.
    TMainLibraryStart start(const TString& named) {
        TMainLibraryStart s;
        s.named = named;
        s.namedBy = "--library";
        s.questions = &questions;
        s.tell = [this](const std::string& text) { told.push_back(text); };
        return s;
    }
    TLDSearchPathEntry donors() const {
        return TLDSearchPathEntry(TLDSearchPathEntry::sptDonors, libtest::internal(root + "/donors"), TString());
    }
};

TEST_F(LibraryWorld, LocationsAreCheckedAsTheyOpen) {
    EXPECT_EQ(checkLibraryLocation(goodFolder), TLibraryState::usable);
    EXPECT_EQ(checkLibraryLocation(goodZip), TLibraryState::usable);
    EXPECT_EQ(checkLibraryLocation(plainFolder), TLibraryState::notLibrary);
    EXPECT_EQ(checkLibraryLocation(emptyZip), TLibraryState::notLibrary);
    EXPECT_EQ(checkLibraryLocation(corruptZip), TLibraryState::unreadableArchive);
    EXPECT_EQ(checkLibraryLocation(missing), TLibraryState::missing);
    EXPECT_EQ(libraryProblem(TLibraryState::unreadableArchive, corruptZip),
              "The LDraw library \"" + root + "/corrupt.zip\" cannot be opened: it is not a zip archive or it is damaged.");
}

// The named library takes the position of the first official entry and any further official entry
// is dropped. Four entries therefore become three, with the unofficial and donors entries still on
// either side of it.
TEST_F(LibraryWorld, ANamedLibraryThatOpensReplacesTheOfficialEntriesOnly) {
    TLDSearchPathEntryList list;
    list.add(TLDSearchPathEntry(TLDSearchPathEntry::sptUnofficial, plainFolder, TString()));
    list.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, goodFolder, TString()));
    list.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, plainFolder, TString()));
    list.add(donors());
    settleMainLibrary(list, start(goodZip), log.sink());
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0).type, TLDSearchPathEntry::sptUnofficial);
    EXPECT_EQ(list.at(1).type, TLDSearchPathEntry::sptOfficial);
    EXPECT_EQ(list.at(1).path, goodZip);
    EXPECT_TRUE(list.at(1).isArchive);
    EXPECT_EQ(list.at(2).type, TLDSearchPathEntry::sptDonors);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(questions.asked.empty());
}

TEST_F(LibraryWorld, NamedLibrariesThatFailAreToldAndNeverStored) {
    // Each kind of failure leaves the list exactly as it was and gives one message that says where
    // the name came from.
    for (const TString& bad : {plainFolder, corruptZip, emptyZip, missing}) {
        told.clear();
        TLDSearchPathEntryList list;
        list.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, goodFolder, TString()));
        const std::vector<std::string> before = lines(list);
        settleMainLibrary(list, start(bad), log.sink());
        EXPECT_EQ(lines(list), before) << bad.toUtf8();
        ASSERT_EQ(told.size(), 1u) << bad.toUtf8();
        EXPECT_NE(told[0].find("It was named by --library and is not used."), std::string::npos) << told[0];
    }
    // A first start (no entry at all) is left to the library's own question.
    TLDSearchPathEntryList empty;
    settleMainLibrary(empty, start(corruptZip), log.sink());
    EXPECT_EQ(empty.count(), 0);
    EXPECT_TRUE(questions.asked.empty());
}

TEST_F(LibraryWorld, WithoutAnOfficialLibraryThatOpensTheQuestionComesAgain) {
    // After a cancelled first start only the donors folder is configured.
    TLDSearchPathEntryList list;
    list.add(donors());
    // One folder is queued, and the call below uses it up. Later calls in this test find an empty
    // queue unless it is filled again.
    questions.folders.push_back(goodFolder);
    settleMainLibrary(list, start(TString()), log.sink());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "No official LDraw library is set up. Please locate it.");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).path, goodFolder);
    // The new official entry is placed in front of the donors entry that was already there.
    EXPECT_EQ(list.at(0).type, TLDSearchPathEntry::sptOfficial);

    // A configured archive that no longer opens: named in the message; cancelling keeps it.
    told.clear();
    TLDSearchPathEntryList broken;
    broken.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, corruptZip, TString()));
    broken.add(donors());
    const std::vector<std::string> before = lines(broken);
    // The queue is empty, so the folder question is cancelled. The user has been told about the
    // archive by then, yet the broken entry stays configured and can work again once the archive
    // is restored.
    settleMainLibrary(broken, start(TString()), log.sink());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The official LDraw library \"" + root + "/corrupt.zip\" cannot be opened. Please locate it.");
    EXPECT_EQ(lines(broken), before);

    // A folder that is no library is taken only on Yes.
    told.clear();
    questions.asked.clear();
    // The plain folder opens but is no library, so confirm is asked. With No the folder is not
    // taken, and the queue has nothing more to offer.
    questions.folders = {plainFolder};
    questions.answer = caNo;
    settleMainLibrary(broken, start(TString()), log.sink());
    EXPECT_EQ(lines(broken), before);
    EXPECT_NE(std::find(questions.asked.begin(), questions.asked.end(),
                        "This is not a valid LDraw library, use it anyway?"),
              questions.asked.end());
    // The run before consumed the queued folder, so it is queued again. The list still holds the
    // damaged archive, which is why the question comes up once more.
    questions.folders = {plainFolder};
    questions.answer = caYes;
    settleMainLibrary(broken, start(TString()), log.sink());
    EXPECT_EQ(broken.at(0).path, plainFolder);

    // A usable official entry: nothing is asked.
    questions.asked.clear();
    told.clear();
    TLDSearchPathEntryList fine;
    fine.add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, goodZip, TString()));
    settleMainLibrary(fine, start(TString()), log.sink());
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(told.empty());
}

}  // namespace
