// The missing files overview of a session: what it lists, and what choosing an entry does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TNotifyHub.h"
#include "edit/EditFixture.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/library/TMissingDependencyList.h"
#include "support/LogCapture.h"

namespace {

const char* const kEditMissingFilesMpd =
    "0 FILE main.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\r\n"
    "0 FILE a.ldr\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 lost.dat\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 1 0 0 0 1 0 0 0 1 0 0 0 1 lost.dat\r\n";

TEST(TEditMissingFiles, ListsEveryMissingFileAndGoesToTheChosenOne) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    {
        // The inner block destroys the manager and the documents while the hub is still installed;
        // only afterwards is the global hub pointer cleared.
        zarvo_test::DocFixture docs;
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        TLDFile* file = docs.load("\\m\\model.mpd", kEditMissingFilesMpd);
        manager.onFileLoaded(file);
        TLDSubFile* main = file->subFiles()[0];
        TLDSubFile* a = file->subFiles()[1];
        TEditManagerSession* mainSession = manager.activateSessionOf(main, true);
        ASSERT_TRUE(mainSession);

        {  // no overview installed: said so, nothing changes
            zarvo_test::LogCapture log;
            // This has to run before a runner is set below, as it covers the case where none is
            // installed.
            EXPECT_FALSE(manager.showMissingFiles(mainSession));
            EXPECT_TRUE(log.hasWarning("The missing files overview can not be shown yet.")) << log.dump();
        }

        std::vector<std::string> shown;
        // The runner captures this by reference, so changing it later steers the same runner:
        // negative closes the overview without a choice, otherwise it is a zero-based row index.
        int pick = -1;
        manager.setMissingFilesRunner([&](const TMissingDependencyList& list, TLDSubFile*& ref, TLDSubFile*& miss) {
            const std::vector<TMissingDependencyList::Row> rows = list.rows();
            // Child rows get two spaces in front, so the flat list of strings still shows which
            // file each missing name belongs to.
            for (const TMissingDependencyList::Row& r : rows)
                shown.push_back((r.child ? "  " : "") + r.text.toUtf8());
            if (pick < 0)
                return false;
            // The choice travels back through the two reference parameters, and returning true
            // tells the caller that they are filled in.
            ref = rows[size_t(pick)].referencing;
            miss = rows[size_t(pick)].missing;
            return true;
        });
        // closed without a choice: the same session stays current
        EXPECT_FALSE(manager.showMissingFiles(mainSession));
        // lost.dat appears once although two lines use it, and the a.ldr group comes before
        // main.ldr despite the file order.
        EXPECT_EQ(shown, (std::vector<std::string>{"/m/model.mpd?a.ldr", "  lost.dat", "  3001.dat",
                                                   "/m/model.mpd?main.ldr {M}", "  gone.dat"}));
        EXPECT_EQ(manager.currentSession(), mainSession);

        // "lost.dat" below "a.ldr": its session becomes current with both lines using it selected
        pick = 1;
        EXPECT_TRUE(manager.showMissingFiles(mainSession));
        TEditManagerSession* current = manager.currentSession();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->subFile(), a);
        ASSERT_TRUE(current->selection());
        // Row 1 is lost.dat, so the first and third references of a.ldr are selected and the
        // 3001.dat line between them is not.
        EXPECT_EQ(current->selection()->count(), 2);
    }
    setNotifyHub(nullptr);
}

// A file still loading reports nothing when it becomes current; once loaded, the next poll
// shows the overview by itself when "reportMissing" is on, and only once. A model missing nothing
// shows nothing unless asked.
TEST(TEditMissingFiles, ReportedByItselfOnceLoadedWhenTheSettingIsOn) {
    struct Source : TEditDocSource {
        TLDSubFile* findLoadedSubFile(const TString&) override { return nullptr; }
        TLDSubFile* openDocument(const TString&) override { return nullptr; }
        void waitPrepIdle() override {}
        bool reportMissing() override { return on; }
        bool on = false;
    };
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        TNotifyHub hub;
        setNotifyHub(&hub);
        {
            zarvo_test::DocFixture docs;
            Source source;
            source.on = on;
            // The manager is given a pointer to the source, which is declared earlier and
            // therefore outlives it.
            TEditManager manager(&source);
            setEditManager(&manager);
            int shown = 0;
            manager.setMissingFilesRunner([&](const TMissingDependencyList&, TLDSubFile*&, TLDSubFile*&) {
                ++shown;
                // Only the calls are counted; returning false acts like closing the overview, so
                // no session change disturbs the later checks.
                return false;
            });
            // Posts one idle tick through the hub by hand, so the test decides exactly when a
            // pending report may appear.
            auto poll = [&] {
                TAppNotification tick(nkIdleTick);
                hub.post(tick);
            };
            zarvo_test::DocOptions loading;
            // Keeps the file in its loading state, so the session can become current before its
            // missing files may be reported.
            loading.ready = false;
            TLDFile* file = docs.load("\\m\\model.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\r\n", loading);
            TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
            ASSERT_TRUE(s->loading());
            EXPECT_TRUE(s->activated());
            poll();
            EXPECT_EQ(shown, 0);
            file->markChanged();
            manager.onFileLoaded(file);
            EXPECT_FALSE(s->loading());
            EXPECT_EQ(s->intMode(), imNormal);
            // Loading only marks the report as pending; the overview itself waits for the next
            // tick. With the setting off nothing is pending.
            EXPECT_EQ(s->missingReportPending(), on);
            poll();
            EXPECT_EQ(shown, on ? 1 : 0);
            // Current again: done already.
            manager.setCurrentSession(nullptr, false);
            // Going through null first makes this a real change of the current session.
            manager.setCurrentSession(s, false);
            poll();
            EXPECT_EQ(shown, on ? 1 : 0);
            // The command always shows it.
            s->reportMissingFiles(true);
            // Passing true ignores both the setting and the earlier report: 1 + 1 = 2 with the
            // setting on, 0 + 1 = 1 with it off.
            EXPECT_EQ(shown, on ? 2 : 1);

            // Nothing missing: nothing shown, and it counts as done.
            TLDFile* whole = docs.load("\\m\\whole.ldr", "0 nothing\r\n");
            TEditManagerSession* w = manager.addSession(whole->mainSubFile(), false);
            const int before = shown;
            EXPECT_FALSE(w->reportMissingFiles(false));
            EXPECT_TRUE(w->missingReportDone());
            EXPECT_EQ(shown, before);
            // An explicit request shows even an empty list, and does so after the report already
            // counts as done.
            w->reportMissingFiles(true);
            EXPECT_EQ(shown, before + 1);
            // Clears the global pointer while the manager still exists, since it is destroyed at
            // the end of this block.
            setEditManager(nullptr);
        }
        setNotifyHub(nullptr);
    }
}

}  // namespace
