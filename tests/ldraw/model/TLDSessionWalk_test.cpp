// The lines an edit session shows, with their paths and step numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSessionWalk.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

std::string sessionWalkRef(const std::string& name) { return "1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + name + "\n"; }

// "<index>@<step>" per visit, nested lines as "<outer index>/<index>@<step>".
struct Recorder : TLDLineVisitor {
    std::vector<std::string> seen;
    void visit(const std::vector<TLDLineBase*>& path, int step) override {
        std::string key;
        for (const TLDLineBase* line : path)
            key += (key.empty() ? "" : "/") + std::to_string(line->getIndex());
        seen.push_back(key + "@" + std::to_string(step));
    }
};

std::vector<std::string> walkOf(const TLDSessionWalk& w) {
    Recorder r;
    walkSessionLines(r, w);
    return r.seen;
}

// A stand-in for an edit session: the document only stores and compares the pointer.
TEditManagerSession* fakeSession(int& token) { return reinterpret_cast<TEditManagerSession*>(&token); }

}  // namespace

TEST(TLDSessionWalk, StepLimitAndStepNumbers) {
    DocFixture docs;
    // STEP lines at 3 and 7.
    TLDFile* file = docs.load("\\m\\m.ldr", sessionWalkRef("a.dat") + sessionWalkRef("a.dat") + sessionWalkRef("a.dat") + "0 STEP\n" + sessionWalkRef("a.dat") +
                                                sessionWalkRef("a.dat") + sessionWalkRef("a.dat") + "0 STEP\n" + sessionWalkRef("a.dat"));
    TLDSessionWalk w;
    w.subFile = file->mainSubFile();
    w.stepLimit = 2;
    EXPECT_EQ(walkOf(w), (std::vector<std::string>{"0@1", "1@1", "2@1", "3@2", "4@2", "5@2", "6@2"}));
    w.stepLimit = 3;  // past the last STEP line: every line
    EXPECT_EQ(walkOf(w).size(), 9u);
}

TEST(TLDSessionWalk, NestedSessionsHiddenLinesAndVisitedOnce) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.mpd", "0 FILE main.ldr\n" + sessionWalkRef("sub.ldr") + sessionWalkRef("sub.ldr") + sessionWalkRef("a.dat") +
                                                "0 FILE sub.ldr\n" + sessionWalkRef("a.dat"));
    TLDSubFile* main = file->mainSubFile();
    TLDSubFile* sub = file->subFiles()[1];
    int token = 0;
    sub->setSession(fakeSession(token), dkModel);

    TLDSessionWalk w;
    w.subFile = main;
    // Without in-place mode the references are single lines.
    EXPECT_EQ(walkOf(w), (std::vector<std::string>{"1@1", "2@1", "3@1"}));
    // In place: the edited submodel's lines stand in for each reference to it.
    w.inPlace = true;
    EXPECT_EQ(walkOf(w), (std::vector<std::string>{"1/1@1", "2/1@1", "3@1"}));
    w.collectSubFiles = true;
    EXPECT_EQ(walkOf(w), (std::vector<std::string>{"1/1@1", "3@1"}));

    // A line carrying the hide list's stamp is skipped only with the hide filter.
    w.inPlace = false;
    w.collectSubFiles = false;
    main->lineAt(3)->hideStamp = 5;
    w.hideStamp = 5;
    EXPECT_EQ(walkOf(w).size(), 3u);
    w.hideFilter = true;
    EXPECT_EQ(walkOf(w), (std::vector<std::string>{"1@1", "2@1"}));
    sub->setSession(nullptr);
}
