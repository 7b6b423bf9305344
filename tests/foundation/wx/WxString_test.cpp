#include "foundation/wx/WxString.h"

#include <gtest/gtest.h>

TEST(WxString, RoundTripsThroughTheToolkitString) {
    const TString cases[] = {TString(), TString("plain"), TString(u"caf\u00e9 \u20ac"), TString(u"\U0001F600 smile")};
    for (const TString& t : cases) {
        wxString w = toWxString(t);
        EXPECT_EQ(fromWxString(w), t);
    }
    EXPECT_EQ(toWxString(TString(u"\u00e9")), wxString::FromUTF8("\xC3\xA9"));
    EXPECT_EQ(fromWxString(wxString::FromUTF8("\xE2\x82\xAC")), TString(u"\u20ac"));
}
