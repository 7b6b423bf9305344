// The single-instance hand-over over its real socket: in one process (server and client side
// by side) and between two processes. The server answers from its own thread; what it takes
// reaches the target through the event queue.
#include "app/shell/TSingleInstance.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TIpcNames.h"
#include "dialogs/common/DialogDisplay.h"
#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "foundation/platform/UserIdentity.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

// Runs TSingleInstance in a temporary folder and checks which requests reach a Recorder. The usual
// path is that checkSingleInstance takes the lock and opens the socket, setRequestTarget names the
// receiver, a client sends framed requests, and waitFor pumps events until the calls have arrived.
// The folder, the captured log and the receiver belong to the fixture, while setup() gives the
// same names each time, so that two instances meet at one lock and one socket. The two-process
// tests start this program again, steer the child through environment variables and read its
// outcome from a result file.
extern char** environ;

namespace {

// Both kinds of request go into one list, so a test can check the order between them and not just
// their number. It needs no lock as long as the calls come on the test's own thread, while events
// are pumped or inside setRequestTarget.
struct Recorder : TIpcRequestTarget {
    std::vector<std::string> calls;
    void raiseMainWindow() override { calls.push_back("raise"); }
    void openFileFromIpc(const TString& fileName) override { calls.push_back(fileName.toUtf8()); }
};

// The socket and the log carry native paths, but the target, makeDir and fileInfo use the
// program's own form. Expected file names therefore pass through here before they are compared
// with target.calls.
std::string singleInstanceInternal(const std::string& native) { return zplat::fromNativePath(native); }

// Waits by pumping events rather than sleeping, because requests reach the target through the
// event queue and a plain sleep would never deliver them. The condition is tested before the
// clock, so one that holds already returns without pumping, and one that came true during the last
// pump still counts.
bool waitFor(const std::function<bool()>& done, int milliseconds = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        dialogtest::pump(10);
    }
    return true;
}

// A connection whose topic the server took; null otherwise.
std::unique_ptr<zplat::FramedClient> connectTo(const std::string& socketPath, const char* topic) {
    auto client = std::make_unique<zplat::FramedClient>();
    std::string error;
    // The topic has to be the first message of a connection. A failed connect stops here without
    // sending it, so a null result covers both a server that can not be reached and one that
    // turned the topic down.
    if (!client->connect(socketPath, 5000, error) || client->send(topic) != zplat::FramedReply::accepted)
        return nullptr;
    return client;
}


constexpr zplat::FramedReply accepted = zplat::FramedReply::accepted;
constexpr zplat::FramedReply refused = zplat::FramedReply::refused;

void fillList(TStringList& list, std::initializer_list<std::string> names) {
    for (const std::string& n : names)
        list.add(TString(n, true));
}

// Each test makes its TSingleInstance as a local, so it ends before the fixture's members do: the
// target, the log and the folder outlive the server that uses them.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ZARVO_NEED_DISPLAY();
        ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("a.ldr"), "0 a\r\n"));
        // The space and the two UTF-8 bytes of one letter check that a name crosses the socket
        // unsplit and unchanged.
        ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("b \xC3\xA4.ldr"), "0 b\r\n"));
        ASSERT_TRUE(zplat::makeDir(singleInstanceInternal(tmp.file("folder"))));
    }

    // Equal values on each call are what makes two instances rivals. The space in the user name
    // comes out as an underscore, so the instance is called ZarvoTest-Test_User. Passing another
    // allowedUid makes the server expect a user this process is not.
    TIpcSetup setup(unsigned allowedUid = zplat::effectiveUserId()) const {
        TIpcSetup s;
        s.idPart = TString("ZarvoTest");
        s.userName = TString(u"Test User");
        s.folder = tmp.file("ipc");
        s.allowedUid = allowedUid;
        return s;
    }

    zarvo_test::TempDir tmp;
    zarvo_test::LogCapture log;
    Recorder target;
};

TEST_F(SingleInstance, ServerTakesShowThenFilesInOrderAndIgnoresTheRest) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    // Being first and serving are separate results: an instance can hold the lock and still fail
    // to open its socket, as later tests show.
    ASSERT_TRUE(instance.serving()) << log.dump();
    EXPECT_EQ(instance.instanceName().toUtf8(), "ZarvoTest-Test_User");
    EXPECT_EQ(instance.socketPath(), tmp.file("ipc") + "/ZarvoTest-Test_User.sock");
    EXPECT_EQ(instance.lockPath(), tmp.file("ipc") + "/ZarvoTest-Test_User.lock");
    instance.setRequestTarget(&target);

    TIpcClient client;
    ASSERT_TRUE(client.connect(instance.socketPath()));
    TStringList names, refusedNames;
    // The second relative; the third a folder, refused while the others go on.
    fillList(names, {singleInstanceInternal(tmp.file("a.ldr")), "folder", "b \xC3\xA4.ldr"});
    // Names that are not absolute are resolved against the folder given as third argument. A
    // refused name comes back as the caller wrote it, \"folder\", while the log shows the full
    // path.
    EXPECT_TRUE(sendToRunningInstance(&client, names, TString(singleInstanceInternal(tmp.path()), true), &refusedNames));
    ASSERT_EQ(refusedNames.count(), 1);
    EXPECT_EQ(refusedNames.at(0).toUtf8(), "folder");
    std::unique_ptr<zplat::FramedClient> connection = connectTo(instance.socketPath(), ipcTopic);
    ASSERT_TRUE(connection);
    // What a foreign or broken sender might send.
    EXPECT_EQ(connection->send(tmp.file("missing.ldr")), refused);
    // The file exists in the temporary folder, yet the bare name is refused: resolving is the
    // sender's work, and the server takes absolute names only.
    EXPECT_EQ(connection->send("a.ldr"), refused);
    EXPECT_EQ(connection->send("::SHOW::"), accepted);
    connection.reset();

    ASSERT_TRUE(waitFor([&] { return target.calls.size() >= 4; })) << log.dump();
    // Four calls are there by now; pumping on gives a surplus fifth one the time to show up, which
    // the comparison would then catch.
    dialogtest::pump(100);
    // The first raise and the two files come from sendToRunningInstance, the last raise from the
    // request sent by hand. The refused names leave no trace here.
    const std::vector<std::string> expected = {"raise", singleInstanceInternal(tmp.file("a.ldr")),
                                               singleInstanceInternal(tmp.file("b \xC3\xA4.ldr")), "raise"};
    EXPECT_EQ(target.calls, expected);
    EXPECT_TRUE(log.contains("\"" + tmp.file("folder") + "\" from another Zarvo instance: a folder, not a file."));
    EXPECT_TRUE(log.contains("\"" + tmp.file("missing.ldr") + "\" from another Zarvo instance: no such file."));
    EXPECT_TRUE(log.contains("\"a.ldr\" from another Zarvo instance: not an absolute file name."));
    EXPECT_TRUE(log.has(logLevelInfo, "Another Zarvo instance wants to bring us to the foreground."));
    EXPECT_TRUE(log.has(logLevelInfo, "Another Zarvo instance wants us to open \"" + tmp.file("a.ldr") + "\"."));
}

TEST_F(SingleInstance, AnotherTopicIsRefused) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    instance.setRequestTarget(&target);
    EXPECT_FALSE(connectTo(instance.socketPath(), "Other-Topic"));
    // The server logs from its own thread, so the message may come after the client has its
    // answer. Hence the wait instead of a direct check.
    EXPECT_TRUE(waitFor([&] { return log.hasError("Unkown service name, ignoring request."); })) << log.dump();
    // The server still serves the right topic afterwards.
    std::unique_ptr<zplat::FramedClient> connection = connectTo(instance.socketPath(), ipcTopic);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->send("::SHOW::"), accepted);
    EXPECT_TRUE(waitFor([&] { return !target.calls.empty(); }));
}

TEST_F(SingleInstance, RequestsOfAnotherUserAreRefused) {
    // The server expects another user id than the one this client runs as.
    TSingleInstance instance(setup(zplat::effectiveUserId() + 1));
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    instance.setRequestTarget(&target);
    // The connection is closed at once: not even the topic is answered.
    EXPECT_FALSE(connectTo(instance.socketPath(), ipcTopic));
    EXPECT_TRUE(waitFor([&] { return log.hasWarning("Ignoring a request from a process of another user."); }))
        << log.dump();
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(SingleInstance, OneConnectionOpensABoundedNumberOfFiles) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    instance.setRequestTarget(&target);
    std::unique_ptr<zplat::FramedClient> connection = connectTo(instance.socketPath(), ipcTopic);
    ASSERT_TRUE(connection);
    // The limit holds for one connection. With 1000 names allowed, the loop runs from 0 to 1004:
    // names 0 to 999 are accepted and the last five refused. Sending the same file each time is
    // fine, as repeated names are counted and opened again.
    for (int i = 0; i < ipcMaxNamesPerConnection + 5; ++i)
        ASSERT_EQ(connection->send(tmp.file("a.ldr")), i < ipcMaxNamesPerConnection ? accepted : refused);
    EXPECT_EQ(connection->send("::SHOW::"), accepted);  // still heard
    connection.reset();
    // One call for each accepted name and one for the raise, so 1001 with a limit of 1000. The
    // longer time limit leaves room for that many events.
    ASSERT_TRUE(waitFor([&] { return target.calls.size() >= size_t(ipcMaxNamesPerConnection) + 1; }, 20000));
    dialogtest::pump(100);
    EXPECT_EQ(target.calls.size(), size_t(ipcMaxNamesPerConnection) + 1);
    EXPECT_EQ(target.calls.back(), "raise");
    EXPECT_TRUE(log.hasWarning("Ignoring the file names beyond 1000 of one hand-over."));
}

TEST_F(SingleInstance, RequestsBeforeTheTargetAreHeldUntilItComes) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    std::unique_ptr<zplat::FramedClient> connection = connectTo(instance.socketPath(), ipcTopic);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->send("::SHOW::"), accepted);
    EXPECT_EQ(connection->send(tmp.file("a.ldr")), accepted);
    connection.reset();
    // Time enough for queued events to run, so the empty list shows that the requests are being
    // held and not merely late.
    dialogtest::pump(300);
    EXPECT_TRUE(target.calls.empty());
    // The held requests are delivered inside this call, in the order they came. The check below
    // relies on that and pumps no events in between.
    instance.setRequestTarget(&target);
    const std::vector<std::string> expected = {"raise", singleInstanceInternal(tmp.file("a.ldr"))};
    EXPECT_EQ(target.calls, expected);
}

TEST_F(SingleInstance, SilentClientDoesNotHoldUpAGoodRequestAndIsDroppedAfterTwoSeconds) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    instance.setRequestTarget(&target);
    const auto began = std::chrono::steady_clock::now();
    // Connects but sends nothing, not even the topic, and stays open while the good client does
    // its work.
    zplat::FramedClient silent;
    std::string error;
    ASSERT_TRUE(silent.connect(instance.socketPath(), 5000, error)) << error;

    TIpcClient client;
    ASSERT_TRUE(client.connect(instance.socketPath()));
    TStringList names;
    fillList(names, {singleInstanceInternal(tmp.file("a.ldr"))});
    EXPECT_TRUE(sendToRunningInstance(&client, names, TString()));
    // The limit of one second lies below the two seconds after which the silent client is dropped.
    // A server that dealt with one connection after the other would fail here.
    ASSERT_TRUE(waitFor([&] { return target.calls.size() >= 2; }, 1000)) << log.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));

    ASSERT_TRUE(waitFor([&] { return log.contains("no complete request within 2 seconds"); })) << log.dump();
    // The clock started before the silent client connected, so about two seconds must have passed;
    // the 100 ms less are slack for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1900));
    EXPECT_EQ(silent.send("::SHOW::"), zplat::FramedReply::failed);  // the server has closed it
}

TEST_F(SingleInstance, OversizedRequestIsRefusedAndTheServerGoesOn) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    instance.setRequestTarget(&target);
    std::unique_ptr<zplat::FramedClient> connection = connectTo(instance.socketPath(), ipcTopic);
    ASSERT_TRUE(connection);
    // A slash and 4999 letters make 5000 bytes, above the limit of 4096. The leading slash makes
    // the name absolute, so its length is what gets it refused.
    EXPECT_EQ(connection->send("/" + std::string(4999, 'x')), refused);
    EXPECT_TRUE(waitFor([&] { return log.contains("more than 4096 bytes from another Zarvo instance: too long."); }))
        << log.dump();
    // A fresh connection shows that the server itself went on, whatever became of the old one.
    connection = connectTo(instance.socketPath(), ipcTopic);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->send("::SHOW::"), accepted);
    EXPECT_TRUE(waitFor([&] { return target.calls.size() == 1; }));
}

TEST_F(SingleInstance, StaleSocketIsReplacedALiveOneAndOtherFilesAreLeftAlone) {
    std::string socketPath;
    {
        TSingleInstance first(setup());
        ASSERT_EQ(first.checkSingleInstance(TStringList()), TInstanceCheck::first);
        socketPath = first.socketPath();
        // A second server for the same name must not take the live socket over.
        TSingleInstance other(setup());
        EXPECT_EQ(other.checkSingleInstance(TStringList()), TInstanceCheck::first);
        EXPECT_FALSE(other.serving());
        EXPECT_TRUE(log.contains("another process listens on")) << log.dump();
    }
    EXPECT_FALSE(zplat::fileInfo(singleInstanceInternal(socketPath)).exists);  // a clean end removes the socket

    // What a crashed instance leaves: a socket file nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. As listen
    // was never called, a connect to it is refused, which is how a dead socket differs from a live
    // one.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    {
        TSingleInstance next(setup());
        ASSERT_EQ(next.checkSingleInstance(TStringList()), TInstanceCheck::first);
        EXPECT_TRUE(next.serving());
        EXPECT_TRUE(log.contains("left by an instance that ended"));
        next.setRequestTarget(&target);
        std::unique_ptr<zplat::FramedClient> connection = connectTo(socketPath, ipcTopic);
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->send("::SHOW::"), accepted);
        EXPECT_TRUE(waitFor([&] { return !target.calls.empty(); }));
    }

    // The instance above has removed its socket at its end, which leaves the path free for an
    // ordinary file. Such a file is not the program's to delete, so the next instance does without
    // serving and the content stays as it was.
    ASSERT_TRUE(zarvo_test::writeBytes(socketPath, "not a socket"));
    TSingleInstance blocked(setup());
    EXPECT_EQ(blocked.checkSingleInstance(TStringList()), TInstanceCheck::first);
    EXPECT_FALSE(blocked.serving());
    EXPECT_EQ(zarvo_test::readBytes(socketPath), "not a socket");
}

TEST_F(SingleInstance, LockOfAnEndedInstanceWhosePidLivesOnIsTakenOver) {
    // Serves only to learn the lock's path. It must be released before the file is rewritten, or
    // the test would meet a lock that is really held.
    TSingleInstance probe(setup());
    ASSERT_EQ(probe.checkSingleInstance(TStringList()), TInstanceCheck::first);
    const std::string lockPath = probe.lockPath();
    probe.release();
    // The lock file names a process that lives but holds no lock: its id was given anew.
    std::string sleeper = "/bin/sleep", seconds = "30";
    char* argv[] = {sleeper.data(), seconds.data(), nullptr};
    pid_t other = -1;
    ASSERT_EQ(::posix_spawn(&other, sleeper.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(zarvo_test::writeBytes(lockPath, std::to_string(other) + "\n"));
    ::chmod(lockPath.c_str(), 0600);

    TSingleInstance instance(setup());
    // The lock decides, not the process id in the file: a living process that does not hold the
    // lock must not keep a new instance from being first.
    EXPECT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    EXPECT_TRUE(instance.serving());
    EXPECT_TRUE(log.contains("Replaced the single instance lock")) << log.dump();
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

// ---- two processes ----

// Runs this program's child test with the environment that tells it what to do.
pid_t spawnChild(const std::string& folder, const std::string& files, const std::string& resultFile) {
    // Entries starting with these 15 characters are left out of the copy, so each variable appears
    // once and with the value for this child.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZARVO_IPC_CHILD", 15) != 0)
            env.emplace_back(*e);
    env.push_back("ZARVO_IPC_CHILD_FOLDER=" + folder);
    env.push_back("ZARVO_IPC_CHILD_FILES=" + files);
    env.push_back("ZARVO_IPC_CHILD_RESULT=" + resultFile);
    // The pointers are taken only when env is complete, because a later push_back could move the
    // strings and leave them dangling. env must also stay alive until the spawn has returned.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Names the running program itself, wherever it was built. The filter limits the child to the
    // one test that plays the second process.
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=SingleInstanceChild.HandOver";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

// Pumps events until the child ended; false when the time ran out.
bool waitChild(pid_t pid) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and its id once it has ended. Events are
    // pumped meanwhile, so this process can take the child's requests. A child that overruns is
    // killed and reaped, so none is left behind.
    const bool ended = waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20000);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return ended;
}

TEST_F(SingleInstance, SecondProcessHandsItsNamesOverAndEnds) {
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    ASSERT_TRUE(instance.serving());
    instance.setRequestTarget(&target);

    const std::string result = tmp.file("result");
    const pid_t child =
        spawnChild(tmp.file("ipc"), singleInstanceInternal(tmp.file("a.ldr")) + "\n" + singleInstanceInternal(tmp.file("b \xC3\xA4.ldr")), result);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitChild(child));
    // The child writes its outcome, a line break and problem(). Nothing after the break means
    // there was no problem to report.
    EXPECT_EQ(zarvo_test::readBytes(result), "handedOver\n");
    ASSERT_TRUE(waitFor([&] { return target.calls.size() >= 3; })) << log.dump();
    const std::vector<std::string> expected = {"raise", singleInstanceInternal(tmp.file("a.ldr")),
                                               singleInstanceInternal(tmp.file("b \xC3\xA4.ldr"))};
    EXPECT_EQ(target.calls, expected);
}

TEST_F(SingleInstance, SecondProcessReportsARunningInstanceThatDoesNotAnswer) {
    // The first instance holds the lock but cannot serve: something else sits at the socket path.
    TSingleInstance probe(setup());
    ASSERT_EQ(probe.checkSingleInstance(TStringList()), TInstanceCheck::first);
    const std::string socketPath = probe.socketPath();
    probe.release();
    ASSERT_TRUE(zarvo_test::writeBytes(socketPath, "x"));
    TSingleInstance instance(setup());
    ASSERT_EQ(instance.checkSingleInstance(TStringList()), TInstanceCheck::first);
    ASSERT_FALSE(instance.serving());

    const std::string result = tmp.file("result");
    const pid_t child = spawnChild(tmp.file("ipc"), singleInstanceInternal(tmp.file("a.ldr")), result);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitChild(child));
    // The child finds the lock held by another process but gets no connection, so it must neither
    // act as first nor claim a hand-over. The second line is the text of problem().
    EXPECT_EQ(zarvo_test::readBytes(result),
              "unreachable\nZarvo is already running but does not answer, so the files could not be handed over to it.");
}

// The second process of the tests above; skips when not started by them.
TEST(SingleInstanceChild, HandOver) {
    const char* folder = std::getenv("ZARVO_IPC_CHILD_FOLDER");
    const char* files = std::getenv("ZARVO_IPC_CHILD_FILES");
    const char* resultFile = std::getenv("ZARVO_IPC_CHILD_RESULT");
    if (!folder || !files || !resultFile)
        GTEST_SKIP() << "runs only as the second process of the hand-over tests";
    ZARVO_NEED_DISPLAY();
    // Must match the fixture's setup() in name, user and folder. A difference would give the child
    // a lock of its own, and it would report first.
    TIpcSetup s;
    s.idPart = TString("ZarvoTest");
    s.userName = TString(u"Test User");
    s.folder = folder;
    s.allowedUid = zplat::effectiveUserId();
    TStringList names;
    // The parent joins the names with line breaks, which spaces in a file name do not disturb.
    names.split(TString(files, true), TString("\n"), true, 0, false);
    TSingleInstance instance(s);
    const TInstanceCheck check = instance.checkSingleInstance(names);
    const char* text = check == TInstanceCheck::first ? "first"
                       : check == TInstanceCheck::handedOver ? "handedOver"
                                                             : "unreachable";
    // The parent reads the outcome from the file: the exit status also counts leaks of the
    // system libraries under the leak checker.
    ASSERT_TRUE(zarvo_test::writeBytes(resultFile, std::string(text) + "\n" + instance.problem()));
}

}  // namespace
