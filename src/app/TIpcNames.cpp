/*
 * Builds the names by which program starts of one user find each other; apart from the lookup of
 * the user it is pure text work. The user name is cleaned by ipcUserPart and joined to an id part
 * by ipcInstanceName, and the result is the input for the lock name and the file stem. Both sides
 * must follow the same rules, so programs built before and after a change here may miss each
 * other.
 */
#include "app/TIpcNames.h"

#include <cstdint>
#include <cstdio>

#include "foundation/platform/UserIdentity.h"

namespace {

bool isNameChar(char16_t u) {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u'_';
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// 64-bit FNV-1a. Unsigned overflow wraps by definition, and the unsigned char keeps bytes above
// 127 from being sign-extended, so equal bytes give equal hashes on every platform.
uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

TString getIpcUserName() {
    const std::string name = zplat::loginName();
    if (!name.empty())
        return TString(name, true);
    return TString("uid") + TString(static_cast<unsigned long>(zplat::effectiveUserId()));
}

TString ipcUserPart(const TString& userName) {
    std::u16string out;
    int characters = 0;
    const std::u16string& in = userName.str();
    for (size_t i = 0; i < in.size() && characters < ipcUserNameMax; ++i, ++characters) {
        const char16_t u = in[i];
        // A character beyond U+FFFF is one character: one "_".
        if (isHighSurrogate(u) && i + 1 < in.size() && isLowSurrogate(in[i + 1]))
            ++i;
        out += isNameChar(u) ? u : u'_';
    }
    TString part(std::move(out));
    part.trim();
    return part;
}

TString ipcSessionIdPart(const TString& idPart, const std::string& display, const std::string& configFolder) {
    // ":0" and ":0.0" are one display; the screen after the last "." past the ":" is dropped.
    std::string shown = display;
    const size_t colon = shown.rfind(':');
    if (colon != std::string::npos) {
        // The search starts at the colon, so dots in a host name stay: "a.b:1.0" is cut to "a.b:1"
        // and becomes "a_b_1".
        const size_t dot = shown.find('.', colon);
        if (dot != std::string::npos)
            shown.resize(dot);
    }
    std::string part;
    for (unsigned char c : shown)
        part += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? static_cast<char>(c) : '_';
    char hash[24];
    // The folder is hashed as spelled, so the same folder with and without a trailing slash gives
    // two names.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(configFolder)));
    TString name(idPart);
    name += u'-';
    name += TString(part);
    name += u'-';
    name += TString(hash);
    return name;
}

TString ipcInstanceName(const TString& idPart, const TString& userPart) {
    TString name(idPart);
    name += u'-';
    name += userPart;
    return name;
}

TString ipcLockName(const TString& instanceName) {
    TString name(instanceName);
    name += ".lock";
    return name;
}

std::string ipcFileStem(const TString& instanceName, size_t maxBytes) {
    if (maxBytes < 24)
        maxBytes = 24;
    const std::string utf8 = instanceName.toUtf8();
    std::string stem;
    for (unsigned char c : utf8) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        stem += keep ? static_cast<char>(c) : '_';
    }
    // Done before the length test, so the added byte counts towards the limit.
    if (stem.empty() || stem[0] == '.')
        stem.insert(stem.begin(), '_');
    if (stem.size() <= maxBytes)
        return stem;
    char hash[20];
    std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(fnv1a(utf8)));
    // The suffix is "-" and 16 digits, 17 bytes: with a limit of 24, the first 7 bytes of the stem
    // stay.
    stem.resize(maxBytes - 17);
    return stem + hash;
}
