/*
 * Checks conversion between TString and wxString in both directions, and that bytes which are not
 * UTF-8 show as Windows-1252 while the TString keeps them.
 */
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

TEST(WxString, BytesThatAreNotUtf8ShowAsWindows1252) {
    // Windows-1252 has no character for 0x81, so U+FFFD stands in; the split literal keeps the b
    // out of the hex escape.
    const struct {
        std::string bytes;  // read as UTF-8
        const wchar_t* shown;
    } cases[] = {
        {"J\xF6rg", L"J\u00f6rg"},
        {"\x80 \x93q\x94", L"\u20ac \u201cq\u201d"},
        {"a\x81" "b", L"a\ufffdb"},
        {"\xC3", L"\u00c3"},
    };
    for (const auto& c : cases) {
        const TString text(c.bytes, true);
        EXPECT_EQ(toWxString(text), wxString(c.shown)) << c.bytes;
        EXPECT_EQ(text.toUtf8(), c.bytes);  // the text itself keeps its bytes
    }
    // A high surrogate without its low half also shows as U+FFFD.
    const char16_t lone[] = {u'x', 0xD83D, u'y', 0};
    EXPECT_EQ(toWxString(TString(lone)), wxString(L"x\ufffdy"));
}
