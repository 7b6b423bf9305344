// The source window's settings: the six keys round trip, unknown or missing values keep the
// present ones, and the state texts the commands show.
#include <gtest/gtest.h>

#include "foundation/TIniFile.h"
#include "view/TSourceWindow.h"

// Writes one settings object into an ini group and reads it back into others, comparing them
// option by option through value(). The flag on exchange and ioString sets the direction: false
// stores, true loads. A load changes only the options whose key holds a known name, so the
// object's earlier values act as the fallback.
TEST(SrcWinSettings, RoundTripAndUnknownOrMissingValuesKeepThePresentOnes) {
    TIniFile ini;
    TIniKeyGroup& group = *ini.getKeyGroup(TString("winCfg2"));
    TSrcWinSettings a;
    a.textFormat = 1;
    a.syncHotLines = false;
    a.followSel = 2;
    a.followStep = true;
    a.showCurStep = false;
    a.scroll2Shadow = false;
    a.exchange(group.store, false);
    // These two options are stored as words, not numbers: textFormat 1 becomes "short" and
    // followSel 2 becomes "change".
    struct Key {
        const char* key;
        const char* text;
    } written[] = {{"textFormat", "short"}, {"followSel", "change"}};
    for (const Key& k : written) {
        TString v;
        group.store.ioString(true, TString(k.key), v, TString());
        EXPECT_EQ(v.toUtf8(), k.text) << k.key;
    }

    TSrcWinSettings b;
    b.exchange(group.store, true);
    for (int option = 0; option < swoCount; ++option)
        EXPECT_EQ(b.value(option), a.value(option)) << option;

    // Unknown names and an empty group leave every value as it is.
    TIniKeyGroup& odd = *ini.getKeyGroup(TString("winCfg5"));
    TString bad("sideways");
    odd.store.ioString(false, TString("textFormat"), bad, TString());
    odd.store.ioString(false, TString("followSel"), bad, TString());
    // Starting from a copy of a, not from defaults, shows a reset: followSel is 2 here, while no
    // default exceeds 1.
    TSrcWinSettings c = a;
    c.exchange(odd.store, true);
    TSrcWinSettings d = a;
    d.exchange(ini.getKeyGroup(TString("winCfg6"))->store, true);
    for (int option = 0; option < swoCount; ++option) {
        EXPECT_EQ(c.value(option), a.value(option)) << option;
        EXPECT_EQ(d.value(option), a.value(option)) << option;
    }
}

TEST(SrcWinSettings, DefaultsAndStateTexts) {
    TSrcWinSettings s;
    // Indexed by option number, so the order must match the swo constants.
    const int defaults[swoCount] = {0, 1, 1, 1, 0, 1};
    for (int option = 0; option < swoCount; ++option)
        EXPECT_EQ(s.value(option), defaults[option]) << option;
    struct Case {
        int option, value;
        const char* text;
    } cases[] = {
        {swoTextFormat, 0, "Official"}, {swoTextFormat, 1, "Short"},     {swoFollowSel, 0, "No"},
        {swoFollowSel, 1, "On new"},    {swoFollowSel, 2, "On changes"}, {swoSyncHotLines, 1, "Yes"},
        {swoFollowStep, 0, "No"},       {swoScroll2Shadow, 1, "Yes"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s.setValue(c.option, c.value));
        EXPECT_STREQ(s.stateText(c.option), c.text);
    }
    // swoCount is one past the last option, so the call is refused.
    EXPECT_FALSE(s.setValue(swoCount, 1));
    // An out-of-range value, unlike an out-of-range option, is accepted: 7 returns true and
    // followSel ends at 2.
    ASSERT_TRUE(s.setValue(swoFollowSel, 7));
    EXPECT_EQ(s.followSel, 2);
}
