/*
 * Runs locateMainLibrary against real folder trees while a scripted question object stands in for
 * the dialogs. Each test queues the picks and answers first, then checks the settings lines left
 * in the location list and, where questions matter, the exact ones that were asked. The last test
 * takes the same route through a manager, where the question object has to be linked before init
 * so that the start-up can ask for the library.
 */
#include "ldraw/library/TLDLibrarySetup.h"

#include <gtest/gtest.h>

#include <deque>

#include "ManagerFixture.h"
#include "ldraw/library/TLibraryQuestions.h"
#include "support/LogCapture.h"

using zarvo_test::LogCapture;

namespace {

// Scripted answers: the folders the user picks in turn (an empty one cancels) and the answers
// to the confirmations; every question is recorded.
class LibrarySetupScriptedQuestions : public TLibraryQuestions {
public:
    // The question is recorded before the outcome is decided, so a cancelled one shows up in asked
    // too. An empty entry stays at the front of the queue: once the script cancels, later folder
    // questions cancel as well.
    bool selectFolder(const TString& start, const TString& caption, TString& folder) override {
        asked.push_back("folder from " + start.toUtf8() + ": " + caption.toUtf8());
        if (folders.empty() || folders.front().isEmpty())
            return false;
        folder = folders.front();
        folders.pop_front();
        return true;
    }
    // With no answer left the result is caCancel, so an unplanned confirmation ends the dialogue
    // and still shows up in asked.
    TConfirmAnswer confirm(const TString& caption, const TString& text, bool) override {
        asked.push_back(caption.toUtf8() + ": " + text.toUtf8());
        if (answers.empty())
            return caCancel;
        const TConfirmAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool runFileReloadDlg(TFileReloadList&) override { return false; }

    std::deque<TString> folders;
    std::deque<TConfirmAnswer> answers;
    std::vector<std::string> asked;
};

// Turning entries into their settings lines lets one comparison cover type, path, shadow and
// order.
std::vector<std::string> configLines(const TLDSearchPathEntryList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.at(i).getConfigLine().toUtf8());
    return out;
}

// The start folder varies between questions, so the constant holds just the part after it.
const std::string kFolderQuestion = ": Please locate your main (official) LDraw library";
const std::string kZipQuestion =
    "Confirm: The given folder contains both a zipped and an unzipped library, use the zipped one?";
const std::string kInvalidQuestion = "Confirm: This is not a valid LDraw library, use it anyway?";

}  // namespace

TEST(TLDLibrarySetup, AsksForTheMainLibraryWithScriptedAnswers) {
    libtest::TempTree tree;
    // P and Complete.ZIP are spelled unusually on purpose: both must be recognised, and the
    // archive must keep its spelling in the added line.
    tree.add({"unpacked/parts/", "unpacked/P/", "both/parts/", "both/p/", "both/complete.zip", "zipped/Complete.ZIP",
              "empty/x/", "docs/"});
    const std::string root = tree.folder().toUtf8();
    struct Case {
        const char* name;
        std::vector<std::string> picks;  // below the tree; "" cancels
        std::deque<TConfirmAnswer> answers;
        std::vector<std::string> asked;  // the questions after the first folder question
        const char* added;               // the settings line added, "" for none
    };
    // A rejected folder moves the next question to its parent: after "empty/x" and caNo it starts
    // from %empty\, after "empty" from the tree root. The % marks where expand inserts that root.
    const Case cases[] = {
        {"library found", {"unpacked"}, {}, {}, "off->%unpacked\\->"},
        {"zipped and unzipped, zip chosen", {"both"}, {caYes}, {kZipQuestion}, "off->%both\\complete.zip->"},
        {"zipped and unzipped, folder chosen", {"both"}, {caNo}, {kZipQuestion}, "off->%both\\->"},
        {"zipped only, no question", {"zipped"}, {}, {}, "off->%zipped\\Complete.ZIP->"},
        {"not a library, taken anyway", {"empty"}, {caYes}, {kInvalidQuestion}, "off->%empty\\->"},
        {"not a library, asked again", {"empty/x", "unpacked"}, {caNo}, {kInvalidQuestion, "folder from %empty\\" + kFolderQuestion}, "off->%unpacked\\->"},
        {"cancelled", {""}, {}, {}, ""},
        {"not a library, then cancelled", {"empty", ""}, {caNo}, {kInvalidQuestion, "folder from %" + kFolderQuestion}, ""},
    };
    // Replaces the first % alone, which is enough for one path per string. The root already ends
    // in a backslash, so "%docs\" needs no separator.
    auto expand = [&](std::string s) {
        const size_t at = s.find('%');
        return at == std::string::npos ? s : s.replace(at, 1, root);
    };
    for (const Case& c : cases) {
        LogCapture log;
        LibrarySetupScriptedQuestions questions;
        for (const std::string& p : c.picks)
            questions.folders.push_back(p.empty() ? TString() : tree.folder(p));
        questions.answers = c.answers;
        TLDSetupEnv env;
        env.startFolder = tree.folder("docs");
        TLDSearchPathEntryList locations;
        locateMainLibrary(locations, env, &questions, defaultLog());
        // This question opens the dialogue in every case, so the table leaves it out.
        std::vector<std::string> asked = {"folder from " + expand("%docs\\") + kFolderQuestion};
        for (const std::string& a : c.asked)
            asked.push_back(expand(a));
        EXPECT_EQ(questions.asked, asked) << c.name;
        // The first character of "" is the terminating zero, so a cancelled case expects an empty
        // list, not a list holding one empty line.
        const std::vector<std::string> expected =
            c.added[0] ? std::vector<std::string>{expand(c.added)} : std::vector<std::string>{};
        EXPECT_EQ(configLines(locations), expected) << c.name;
        EXPECT_TRUE(log.hasWarning("No LDraw search paths known, will ask for official library location.")) << c.name;
        // The "Using" message must appear exactly when a location was added.
        EXPECT_EQ(log.contains("Using \""), c.added[0] != 0) << c.name;
    }
}

TEST(TLDLibrarySetup, AddsDonorsAndTheDefaultShadowArchive) {
    libtest::TempTree tree;
    tree.add({"lib/parts/", "lib/p/", "donors/", "shadow/offLib/offLibShadow.csl"});
    TLDSetupEnv env;
    env.donorsDir = tree.folder("donors");
    env.shadowDir = tree.folder("shadow");
    LibrarySetupScriptedQuestions questions;
    TLDSearchPathEntryList locations;
    // The shadow field is left empty here, which lets the default archive fill it in; the "none"
    // of the next entry must survive.
    locations.add(TLDSearchPathEntry(TString("off->") + tree.folder("lib") + TString("->")));
    TString upper = tree.folder("lib");
    locations.add(TLDSearchPathEntry(TString("unOff->") + upper + TString("unoff.zip->none")));
    locations.add(TLDSearchPathEntry(TString("user->") + tree.folder("mine")));
    locateMainLibrary(locations, env, &questions, nullptr);
    EXPECT_TRUE(questions.asked.empty());  // configured already: no question
    const std::string csl = (tree.folder("shadow") + TString("offLib\\offLibShadow.csl")).toUtf8();
    // The donors folder is appended behind the configured entries, whose order stays as it was.
    EXPECT_EQ(configLines(locations),
              (std::vector<std::string>{"off->" + tree.folder("lib").toUtf8() + "->" + csl,
                                        "unOff->" + upper.toUtf8() + "unoff.zip->none",
                                        "user->" + tree.folder("mine").toUtf8() + "->none",
                                        "donors->" + tree.folder("donors").toUtf8() + "->none"}));
    // a donors location configured in other letter case is not added twice
    TString donorsUpper = tree.folder("donors");
    donorsUpper.setCase(1);
    TLDSearchPathEntryList again;
    // This list has no official library. Should a question come up, the empty script cancels it,
    // so no library can disturb the count.
    again.add(TLDSearchPathEntry(TLDSearchPathEntry::sptDonors, donorsUpper, TString()));
    locateMainLibrary(again, env, &questions, nullptr);
    EXPECT_EQ(again.count(), 1);
}

TEST(TLDLibrarySetup, ThreadsManagerStartsWithTheChosenLibrary) {
    libtest::TempTree tree;
    tree.add({"lib/parts/3001.dat", "lib/p/stud.dat"});
    LogCapture log;
    LibrarySetupScriptedQuestions questions;
    questions.folders.push_back(tree.folder("lib"));
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    TLDManagerLinks links;
    // The links must be in place before init, which looks for the main library and needs someone
    // to ask.
    links.questions = &questions;
    manager.setLinks(links);
    manager.editSettings().defThreadCount = 1;
    manager.init();
    ASSERT_EQ(manager.configuredLocations().count(), 1);
    EXPECT_EQ(manager.searchList().primaryCount(), 2);  // its parts and p folders
    // With an empty referencing folder, the file can come from the chosen library alone.
    EXPECT_EQ(manager.locateFullPath(TString("3001.dat"), TString()), tree.folder("lib") + TString("parts\\3001.dat"));
}
