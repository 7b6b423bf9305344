#include "foundation/wx/WxString.h"

#include <wx/translation.h>

#include "foundation/TLogManager.h"

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the five unassigned ones show as U+FFFD.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// A byte kept from a file that is not UTF-8 (an escape unit) would make the UTF-8 form invalid
// and the toolkit string empty: it is shown as the Windows-1252 character of that byte, the
// usual encoding of older files. A surrogate without its partner shows as U+FFFD.
TString displayable(const TString& text) {
    const std::u16string& s = text.str();
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u < 0xD800 || u > 0xDFFF) {
            out += u;
        } else if (u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out += u;
            out += s[++i];
        } else if (u >= 0xDC80 && u <= 0xDC9F) {
            out += kCp1252High[u - 0xDC80];
        } else if (u >= 0xDCA0 && u <= 0xDCFF) {
            out += static_cast<char16_t>(u - 0xDC00);
        } else {
            out += u'\uFFFD';
        }
    }
    return TString(std::move(out));
}

}  // namespace

wxString toWxString(const TString& text) {
    std::string utf8 = displayable(text).toUtf8();
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

TString fromWxString(const wxString& text) {
    wxScopedCharBuffer utf8 = text.utf8_str();
    if (!utf8.data())
        return TString();
    return TString(std::string(utf8.data(), utf8.length()), true);
}

namespace {

void logToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
    logMessage(defaultLog(), logLevelError, "Toolkit check \"%s\" failed in %s (%s:%i): %s",
               cond.utf8_str().data(), func.utf8_str().data(), file.utf8_str().data(), line,
               msg.utf8_str().data());
}

}  // namespace

void logToolkitAsserts() { wxSetAssertHandler(logToolkitAssert); }

wxString tr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }
