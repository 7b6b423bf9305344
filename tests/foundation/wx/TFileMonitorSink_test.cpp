/*
 * Checks how wx file watcher events become the program's folder change reports. The first test
 * calls the static translation with hand-made flags and paths. The second changes real files in a
 * temporary folder while a console event loop runs, and a Recorder collects what the sink delivers
 * for comparison by path and type.
 */
#include "foundation/wx/TFileMonitorSink.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/unix/evtloop.h>
#include <wx/init.h>

#include <chrono>
#include <vector>

#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"

namespace {

struct Seen {
    std::string path;
    int type;
    bool operator==(const Seen& o) const { return path == o.path && type == o.type; }
};
// Lets failed checks print the change's name and path.
std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << fileChangeTypeName(s.type) << " " << s.path; }

class Recorder : public TFolderChangeReceiver {
public:
    void onFileChange(const TString& path, TFileChangeType type) override { seen.push_back({path.toUtf8(), type}); }
    std::vector<Seen> seen;
};

// Gives the backslash form the sink takes and reports, so that expected and recorded paths can be
// compared as text.
TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

}  // namespace

// A rename reports its new path if there is one, otherwise the old. Create and modify combined in
// one value are refused, not split into two reports.
TEST(TFileMonitorSink, TranslatesToolkitEvents) {
    const struct {
        const char* name;
        int flags;
        const char* path;
        const char* newPath;
        bool reported;
        const char* outPath;
        int type;
    } cases[] = {
        {"change", wxFSW_EVENT_MODIFY, "/m/a.ldr", "", true, "\\m\\a.ldr", fctChange},
        {"create", wxFSW_EVENT_CREATE, "/m/a.ldr", "", true, "\\m\\a.ldr", fctCreate},
        // an editor's new file renamed over the old one: the target changed
        {"rename over", wxFSW_EVENT_RENAME, "/m/.a.ldr.swp", "/m/a.ldr", true, "\\m\\a.ldr", fctRename},
        {"rename without target", wxFSW_EVENT_RENAME, "/m/a.ldr", "", true, "\\m\\a.ldr", fctRename},
        {"attributes", wxFSW_EVENT_ATTRIB, "/m/a.ldr", "", true, "\\m\\a.ldr", fctAttrib},
        {"delete", wxFSW_EVENT_DELETE, "/m/a.ldr", "", false, "", 0},
        {"access", wxFSW_EVENT_ACCESS, "/m/a.ldr", "", false, "", 0},
        {"warning", wxFSW_EVENT_WARNING, "", "", false, "", 0},
        {"combined", wxFSW_EVENT_CREATE | wxFSW_EVENT_MODIFY, "/m/a.ldr", "", false, "", 0},
    };
    for (const auto& c : cases) {
        TString out;
        TFileChangeType type = fctChange;
        const bool reported = TFileMonitorSink::translate(c.flags, wxString::FromUTF8(c.path),
                                                          wxString::FromUTF8(c.newPath), out, type);
        EXPECT_EQ(reported, c.reported) << c.name;
        // The outputs are compared only for a reported event.
        if (reported) {
            EXPECT_EQ(out.toUtf8(), c.outPath) << c.name;
            EXPECT_EQ(type, c.type) << c.name;
        }
    }
}

// The platform watcher in a console event loop: a save in place, a new file renamed over the
// old one, a deletion (not reported) and the file made again.
TEST(TFileMonitorSink, ReportsChangesOfAWatchedFolder) {
    // Locals go in reverse order, so the sink is destroyed before the recorder it points to, and
    // both before the event loop and the toolkit.
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    wxConsoleEventLoop loop;  // wxBase alone: no display needed
    wxEventLoopActivator active(&loop);
    zarvo_test::TempDir dir;
    const std::string file = dir.file("a.ldr");
    // The file exists before the watch starts, so the first write below is a change and not a
    // creation.
    ASSERT_TRUE(zarvo_test::writeBytes(file, "0 one\r\n"));
    Recorder recorder;
    TFileMonitorSink sink(&recorder);
    ASSERT_TRUE(sink.addFolder(internal(dir.path()) + TString("\\")));

    // Runs the loop until an event for the file arrived (or a while, when none may come).
    auto pumpFor = [&](const Seen& wanted, int maxMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (std::chrono::steady_clock::now() < end) {
            // Waits at most 50 ms at a time, so the deadline is looked at even when no event
            // comes.
            loop.DispatchTimeout(50);
            for (const Seen& s : recorder.seen)
                if (s == wanted)
                    return true;
        }
        return false;
    };
    const std::string path = internal(file).toUtf8();

    ASSERT_TRUE(zarvo_test::writeBytes(file, "0 two\r\n"));
    EXPECT_TRUE(pumpFor({path, fctChange}, 5000)) << ::testing::PrintToString(recorder.seen);

    // pumpFor searches all recorded events from the start, so old ones must go before the next
    // step.
    recorder.seen.clear();
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("a.ldr.new"), "0 three\r\n"));
    ASSERT_TRUE(zplat::renamePath(dir.file("a.ldr.new"), file));
    EXPECT_TRUE(pumpFor({path, fctRename}, 5000)) << ::testing::PrintToString(recorder.seen);

    recorder.seen.clear();
    ASSERT_TRUE(zplat::removeFile(file));
    // Type -1 is there to match nothing: the loop runs its full 300 ms and gives a wrong report
    // time to arrive.
    pumpFor({path, -1}, 300);
    for (const Seen& s : recorder.seen)
        EXPECT_NE(s.path, path) << s;  // deletions are not reported

    ASSERT_TRUE(zarvo_test::writeBytes(file, "0 four\r\n"));
    EXPECT_TRUE(pumpFor({path, fctCreate}, 5000)) << ::testing::PrintToString(recorder.seen);
    EXPECT_TRUE(sink.removeFolder(internal(dir.path()) + TString("\\")));
}
