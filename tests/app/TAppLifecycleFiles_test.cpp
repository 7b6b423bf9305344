// The file names handed over for opening: each failure has a text for the user.
#include "app/TAppLifecycleFiles.h"

#include <gtest/gtest.h>

#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"

namespace {

TEST(AppLifecycleFiles, MissingFilesFoldersAndOtherFilesAreRefusedWithAReason) {
    zarvo_test::TempDir tmp;
    const std::string root = tmp.path();
    ASSERT_TRUE(zarvo_test::writeBytes(root + "/tower.ldr", "0 Tower\r\n"));
    ASSERT_TRUE(zarvo_test::writeBytes(root + "/notes.txt", "x"));
    // A folder with the ending of an LDraw file shows that the ending alone does not decide, and
    // that a folder gets its own message.
    ASSERT_TRUE(zplat::makeDir(root + "/models.ldr"));
    // The function takes the internal form of a path, while the expected messages show the native
    // form that the user knows.
    auto internal = [](const std::string& native) { return TString(zplat::fromNativePath(native), true); };
    struct Case {
        std::string file, problem;
    } cases[] = {
        {"/tower.ldr", ""},
        {"/gone.ldr", "Could not find \"" + root + "/gone.ldr\"."},
        {"/models.ldr", "\"" + root + "/models.ldr\" is a folder, not an LDraw file."},
        {"/notes.txt", "\"" + root + "/notes.txt\" is not an LDraw file, skipping it."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileOpenProblem(internal(root + c.file)), c.problem) << c.file;

    // The internal form uses the backslash as its separator, so a native name containing one could
    // not be told from a path with one more folder level.
    EXPECT_TRUE(nativeNameHasBackslash("/etc\\hostname"));
    EXPECT_FALSE(nativeNameHasBackslash("/etc/hostname"));
    EXPECT_EQ(backslashNameProblem("/etc\\hostname"),
              "\"/etc\\hostname\" cannot be opened: file names holding a backslash (\\) are not supported.");
}

}  // namespace
