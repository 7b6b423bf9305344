#include "foundation/wx/WxString.h"

wxString toWxString(const TString& text) {
    std::string utf8 = text.toUtf8();
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

TString fromWxString(const wxString& text) {
    wxScopedCharBuffer utf8 = text.utf8_str();
    if (!utf8.data())
        return TString();
    return TString(std::string(utf8.data(), utf8.length()), true);
}
