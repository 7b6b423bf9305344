#include <gtest/gtest.h>

#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "ldraw/model/TLDLineParser.h"
#include <algorithm>
#include <map>

#include "support/LogCapture.h"

namespace {

using zarvo_test::DocFixture;

// Documents read from text, looked up by path.
class FakeSource : public TEditDocSource {
public:
    explicit FakeSource(DocFixture& docs) : docs_(docs) {}
    TLDSubFile* findLoadedSubFile(const TString& path) override {
        for (const auto& f : docs_.files)
            if (f->mainSubFile() && f->path() + f->name() == path)
                return f->mainSubFile();
        return nullptr;
    }
    TLDSubFile* openDocument(const TString& path) override {
        ++opened;
        auto it = texts.find(path.toUtf8());
        return it == texts.end() ? nullptr : docs_.load(it->first, it->second)->mainSubFile();
    }
    void waitPrepIdle() override { ++waits; }
    std::map<std::string, std::string> texts;
    int opened = 0;
    int waits = 0;

private:
    DocFixture& docs_;
};

struct Kinds : TNotifyClient {
    Kinds() {
        for (int k : {52, 53, 60, 61, 62, 63})
            subscribe(k);
    }
    void onNotify(TAppNotification* msg) override { seen.push_back(msg->kind()); }
    int count(int kind) const { return int(std::count(seen.begin(), seen.end(), kind)); }
    std::vector<int> seen;
};

const char* const kMpd =
    "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\r\n"
    "0 FILE a.ldr\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 FILE b.ldr\r\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";

TEST(TEditManager, OpeningAPathTwiceGivesOneSession) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        source.texts["\\m\\car.ldr"] = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
        TEditManager manager(&source);
        Kinds kinds;
        TEditManagerSession* first = manager.openFile(TString("\\m\\car.ldr"));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(manager.openFile(TString("\\m\\car.ldr")), first);
        EXPECT_EQ(source.opened, 1);
        EXPECT_EQ(manager.sessionCount(), 1);
        EXPECT_EQ(manager.currentSession(), first);
        EXPECT_EQ(kinds.count(61), 1);
        EXPECT_EQ(kinds.count(60), 1);
        EXPECT_EQ(manager.openFile(TString("\\m\\none.ldr")), nullptr);
        EXPECT_EQ(manager.currentSession(), first);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, ALoadedMpdGetsOneSessionPerSubfileNoneCurrent) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        TLDFile* file = docs.load("\\m\\model.mpd", kMpd);
        manager.onFileLoaded(file);
        EXPECT_EQ(manager.sessionCount(), 3);
        EXPECT_EQ(manager.currentSession(), nullptr);
        manager.onFileLoaded(file);
        EXPECT_EQ(manager.sessionCount(), 3);
        // A single-part file wants none.
        manager.onFileLoaded(docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"));
        EXPECT_EQ(manager.sessionCount(), 3);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, ClosingPicksTheNextCurrentSession) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        TLDFile* mpd = docs.load("\\m\\model.mpd", kMpd);
        TLDFile* other = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        manager.onFileLoaded(mpd);
        TEditManagerSession* one = manager.addSession(other->mainSubFile(), false);
        TEditManagerSession* a = manager.sessionAt(1);
        manager.setCurrentSession(a, false);
        EXPECT_EQ(manager.previousSession(), one);
        // Removing the current session returns to the previous one.
        Kinds kinds;
        manager.removeSession(a);
        EXPECT_EQ(manager.currentSession(), one);
        EXPECT_EQ(manager.sessionCount(), 3);
        EXPECT_EQ(kinds.count(62), 1);
        // Closing the current file: the first session of another file becomes current.
        std::vector<TLDFile*> closing = {other};
        TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
        hub.post(msg);
        EXPECT_EQ(manager.sessionCount(), 2);
        EXPECT_EQ(manager.currentSession(), manager.sessionAt(0));
        EXPECT_EQ(manager.currentSession()->subFile()->file(), mpd);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, WorkingPartAndColourAreAnnouncedOnlyOnChange) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        TLDFile* file = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TLDSubFile* brick = file->mainSubFile()->lineAt(0)->getRefSubFile();
        Kinds kinds;
        manager.setWorkPart(brick, false);
        manager.setWorkPart(brick, false);
        manager.setWorkPartLine(file->mainSubFile()->lineAt(0), false);  // the same part
        EXPECT_EQ(kinds.count(52), 1);
        manager.setWorkColor(docs.getColor(4));
        manager.setWorkColor(docs.getColor(4));
        manager.setWorkColor(nullptr);
        manager.setWorkColorLocked(true);
        manager.setWorkColor(docs.getColor(1));
        EXPECT_EQ(kinds.count(53), 1);
        EXPECT_EQ(manager.workColor(), docs.getColor(4));
        // Closing the part's file lets the working part go.
        std::vector<TLDFile*> closing = {brick->file()};
        TLDFileNotification msg(25, TLDFileNotice{nullptr, &closing});
        hub.post(msg);
        EXPECT_TRUE(manager.workPart().isEmpty());
        EXPECT_EQ(kinds.count(52), 2);
    }
    setNotifyHub(nullptr);
}

TEST(TEditManager, WaitingForTheCurrentFileNeverHangsOnAFailedLoad) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        FakeSource source(docs);
        TEditManager manager(&source);
        TLDFile* file = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TEditManagerSession* s = manager.createSession(file->mainSubFile());
        manager.setCurrentSession(s, true);
        EXPECT_EQ(source.waits, 1);
        EXPECT_EQ(manager.currentSession(), s);
    }
    setNotifyHub(nullptr);
}

}  // namespace

namespace {

TEST(TEditManager, InsertingPicksTheWorkingPartAndColourFromTheNewLine) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        DocFixture docs;
        TEditManager manager;
        TLDFile* file = docs.load("\\m\\one.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
        TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
        Kinds kinds;
        TMatrix at;
        at.translate(0, -24, 0);
        std::vector<std::unique_ptr<TLDLineBase>> lines;
        lines.push_back(file->mainSubFile()->lineAt(0)->duplicate(&at, nullptr, docs.getColor(2), dmClone));
        auto placed = s->insertLines(std::move(lines), -1);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(manager.workPart().subFile(), placed[0]->getRefSubFile());
        EXPECT_EQ(manager.workColor(), docs.getColor(2));
        EXPECT_EQ(kinds.count(52), 1);
        EXPECT_EQ(kinds.count(53), 1);
        // A move keeps both.
        TMatrix m;
        m.translate(0, 8, 0);
        s->transformSelection(m, false);
        EXPECT_EQ(kinds.count(52), 1);
        // Rotation steps come from the manager's presets, the index clamped to them.
        manager.settings().rotatePresets.clear();
        manager.settings().rotatePresets.addFromText(TString("15,3"));
        manager.settings().rotatePresets.addFromText(TString("90,1"));
        s->setStepRotateIndex(99);
        EXPECT_EQ(s->stepRotateIndex(), 1);
        EXPECT_EQ(s->rotateStep(), 90);
    }
    setNotifyHub(nullptr);
}

}  // namespace
