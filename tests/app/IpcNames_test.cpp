// Names of the single-instance hand-over: the cleaned user part, the instance and lock names
// and the file names made from them.
#include "app/TIpcNames.h"

#include <gtest/gtest.h>

#include <string>

#include "app/TAppEnv.h"

namespace {

// Each character outside the kept set turns into exactly one "_". Nothing is dropped, merged or
// trimmed, so the two Chinese characters give "__" and " padded\t" gives "_padded_".
TEST(IpcNames, UserPartKeepsOnlySafeCharacters) {
    struct Case {
        const char16_t* raw;
        const char* part;
    } cases[] = {
        {u"jane", "jane"},
        {u"Jane Doe", "Jane_Doe"},
        {u"DOMAIN\\jane/doe", "DOMAIN_jane_doe"},
        {u"J\u00FCrgen M\u00FCller", "J_rgen_M_ller"},
        {u"\u7528\u6237", "__"},
        {u"smile\U0001F600", "smile_"},  // one character beyond U+FFFF: one "_"
        {u"a-b_C9", "a-b_C9"},
        {u" padded\t", "_padded_"},
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ipcUserPart(TString(c.raw)).toUtf8(), c.part) << TString(c.raw).toUtf8();

    // All 300 characters are of the kept kind, so the resulting length shows the cut at
    // ipcUserNameMax and nothing else.
    const TString longName(std::u16string(300, u'x'));
    EXPECT_EQ(ipcUserPart(longName).length(), ipcUserNameMax);
}

TEST(IpcNames, InstanceAndLockNamesFromIdAndUser) {
    const TString instance = ipcInstanceName(TString("ZarvoIPC"), ipcUserPart(TString(u"Jane Doe")));
    EXPECT_EQ(instance.toUtf8(), "ZarvoIPC-Jane_Doe");
    EXPECT_EQ(ipcLockName(instance).toUtf8(), "ZarvoIPC-Jane_Doe.lock");
    // Two users whose names differ only in unsafe characters of the same count meet; others do not.
    EXPECT_EQ(ipcUserPart(TString(u"a b")), ipcUserPart(TString(u"a/b")));
    // The blank is replaced, not dropped, which keeps these two apart: "a b" becomes "a_b" while
    // "ab" stays as it is.
    EXPECT_NE(ipcUserPart(TString(u"ab")), ipcUserPart(TString(u"a b")));
}

// The part joins the id, the cleaned display and 16 closing characters with "-", so ":0" leads to
// "ZarvoIPC-_0-" plus 16. Only the screen number behind the colon is cut: "host.example:10.0"
// keeps its host and the 10.
TEST(IpcNames, SessionIdPartIsPerDisplayAndConfigurationFolder) {
    const TString id("ZarvoIPC");
    const TString base = ipcSessionIdPart(id, ":0", "/home/a/.config/zarvo/config");
    EXPECT_EQ(base.toUtf8().rfind("ZarvoIPC-_0-", 0), 0u) << base.toUtf8();
    EXPECT_EQ(base.length(), TString("ZarvoIPC-_0-").length() + 16);
    // The screen number does not make another session; the display, its host and the folder do.
    EXPECT_EQ(ipcSessionIdPart(id, ":0.1", "/home/a/.config/zarvo/config"), base);
    EXPECT_NE(ipcSessionIdPart(id, ":1", "/home/a/.config/zarvo/config"), base);
    EXPECT_NE(ipcSessionIdPart(id, "host:0", "/home/a/.config/zarvo/config"), base);
    // Only the folder differs here, so the difference has to show in the 16 closing characters.
    EXPECT_NE(ipcSessionIdPart(id, ":0", "/home/b/.config/zarvo/config"), base);
    EXPECT_EQ(ipcSessionIdPart(id, "host.example:10.0", "/c").toUtf8().rfind("ZarvoIPC-host_example_10-", 0), 0u);
}

// Slashes and blanks become "_", and a name starting with a dot gets a "_" in front, so
// "../../etc/x-jane" ends up as a single file name without folders.
TEST(IpcNames, FileStemIsASafeBoundedFileName) {
    struct Case {
        const char* instance;
        const char* stem;
    } cases[] = {
        {"ZarvoIPC-jane", "ZarvoIPC-jane"},
        {"../../etc/x-jane", "_.._.._etc_x-jane"},
        {".hidden-jane", "_.hidden-jane"},
        {"Id with blanks-jane", "Id_with_blanks-jane"},
        {"", "_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ipcFileStem(TString(c.instance, true), 100), c.stem) << c.instance;

    // These names differ only behind their 300th character, so a plain cut at 80 would make them
    // equal. The stem must still tell them apart and come out the same on a repeated call.
    const TString a(std::string(300, 'a') + "-1", true);
    const TString b(std::string(300, 'a') + "-2", true);
    const std::string sa = ipcFileStem(a, 80);
    EXPECT_EQ(sa.size(), 80u);
    EXPECT_NE(sa, ipcFileStem(b, 80));
    EXPECT_EQ(sa, ipcFileStem(a, 80));
}

TEST(IpcNames, IdFromTheExecutablePathWhenTheSettingIsEmpty) {
    TAppEnv env(TString("\\opt\\zarvo\\bin\\"));
    env.setExePath(TString(u"\\opt\\z\u00E4rvo\\bin\\zarvo"));
    env.options().ipcIDStr = TString();
    const TString id = env.getSingleInstanceName();
    EXPECT_EQ(id.toUtf8(), "_opt_z_rvo_bin_zarvo");
    env.setExePath(TString("\\other\\bin\\zarvo"));
    EXPECT_NE(env.getSingleInstanceName(), id);  // two installed copies do not meet
    EXPECT_EQ(ipcFileStem(ipcInstanceName(id, TString("u")), 100), "_opt_z_rvo_bin_zarvo-u");
}

TEST(IpcNames, UserNameIsNeverEmpty) {
    const TString name = getIpcUserName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(ipcUserPart(name).isEmpty());
}

}  // namespace
