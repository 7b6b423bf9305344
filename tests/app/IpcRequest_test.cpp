// Reading a hand-over request: only the show command and absolute names of existing regular
// files pass; everything else is refused with a reason.
#include "app/TIpcRequest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "app/TIpcNames.h"
#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"

namespace {

// size() leaves out the terminator that std::string keeps for itself, so a request has a closing
// zero byte only when z() added one.
TIpcRequest read(const std::string& bytes) { return readIpcRequest(bytes.data(), bytes.size()); }
// Appends the zero byte as a counted character; a request must end in one and hold no other.
std::string z(const std::string& text) { return text + std::string(1, '\0'); }

TEST(IpcRequest, ShowAndExistingFilesPassEverythingElseIsRefused) {
    zarvo_test::TempDir tmp;
    const std::string file = tmp.file("model \xC3\xA4.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(file, "0 x\r\n"));
    ASSERT_TRUE(zplat::makeDir(zplat::fromNativePath(tmp.file("folder"))));
    // A pipe exists and is no folder, so it gets past those two checks and needs the one for
    // regular files. Opening a pipe for reading can block until a writer comes.
    ASSERT_EQ(::mkfifo(tmp.file("pipe").c_str(), 0600), 0);
    // An existing file whose native name holds a backslash: its internal form would name
    // another file.
    ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("a\\b.ldr"), "0 x\r\n"));

    TIpcRequest show = read(z("::SHOW::"));
    EXPECT_EQ(show.kind, TIpcRequestKind::show);

    TIpcRequest open = read(z(file));
    ASSERT_EQ(open.kind, TIpcRequestKind::openFile) << open.problem;
    // The request carries the native name, while the result holds the internal form with
    // backslashes as separators.
    EXPECT_EQ(open.fileName.toUtf8(), zplat::fromNativePath(file));

    // The whole message is compared, since it is the only sign of which check refused the request.
    // The command is case sensitive, so "::show::" is taken for a file name and fails as a
    // relative one. In the longest case "/", ipcMaxRequestBytes letters and the zero byte make
    // 4098 bytes, which puts the limit at 4096.
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"relative", z("model.ldr"),
         "Ignoring \"model.ldr\" from another Zarvo instance: not an absolute file name."},
        {"missing", z(tmp.file("gone.ldr")),
         "Ignoring \"" + tmp.file("gone.ldr") + "\" from another Zarvo instance: no such file."},
        {"folder", z(tmp.file("folder")),
         "Ignoring \"" + tmp.file("folder") + "\" from another Zarvo instance: a folder, not a file."},
        {"pipe", z(tmp.file("pipe")),
         "Ignoring \"" + tmp.file("pipe") + "\" from another Zarvo instance: not a regular file."},
        {"backslash", z(tmp.file("a\\b.ldr")),
         "Ignoring \"" + tmp.file("a\\b.ldr") +
             "\" from another Zarvo instance: file names holding a backslash (\\) are not supported."},
        {"show in other case", z("::show::"),
         "Ignoring \"::show::\" from another Zarvo instance: not an absolute file name."},
        {"control characters", z("a\nb"), "Ignoring \"a?b\" from another Zarvo instance: not an absolute file name."},
        {"empty", std::string(), "Ignoring an empty request from another Zarvo instance."},
        {"only the zero", z(""), "Ignoring an empty request from another Zarvo instance."},
        {"no zero byte", file, "Ignoring a malformed request from another Zarvo instance."},
        {"zero inside", z(file + std::string(1, '\0') + "x"), "Ignoring a malformed request from another Zarvo instance."},
        {"too long", z("/" + std::string(ipcMaxRequestBytes, 'a')),
         "Ignoring a request of 4098 bytes from another Zarvo instance: too long."},
    };
    for (const Case& c : cases) {
        const TIpcRequest r = read(c.bytes);
        EXPECT_EQ(r.kind, TIpcRequestKind::refused) << c.what;
        EXPECT_EQ(r.problem, c.problem) << c.what;
    }
    // A null pointer is refused even when the size claims there are bytes to read.
    EXPECT_EQ(readIpcRequest(nullptr, 4).kind, TIpcRequestKind::refused);
}

TEST(IpcRequest, SentNamesAreAbsoluteNativePaths) {
    struct Case {
        const char* name;
        const char* base;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"\\home\\u\\a.ldr", "\\elsewhere\\", true, z("/home/u/a.ldr")},
        {"a.ldr", "\\home\\u\\", true, z("/home/u/a.ldr")},
        {"sub\\a.ldr", "\\home\\u", true, z("/home/u/sub/a.ldr")},
        {"..\\a.ldr", "\\home\\u\\", true, z("/home/a.ldr")},
        {"", "\\home\\u\\", false, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the output is replaced on success and emptied on failure, not
        // left as it was.
        std::string out = "junk";
        EXPECT_EQ(ipcRequestForFile(TString(c.name), TString(c.base), out), c.ok) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
    }
    std::string tooLong;
    // The sender applies the size limit too, so an overlong name fails here and is not left for
    // the receiver to refuse.
    EXPECT_FALSE(ipcRequestForFile(TString("\\" + std::string(ipcMaxRequestBytes, 'a')), TString("\\"), tooLong));
    EXPECT_EQ(ipcShowRequest(), z(ipcShowCommand));
}

}  // namespace
