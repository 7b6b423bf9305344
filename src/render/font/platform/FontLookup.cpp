/*
 * Finds the font file for a family name through fontconfig. The library answers with its closest
 * match, which may be another family, so the result counts only if one of its names or its file
 * name equals the wanted one after normalising. Otherwise the path is empty.
 */
#include "render/font/platform/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace zplat {

// "DejaVu Sans-Bold" becomes "dejavusansbold". Only ASCII letters are folded; the bytes of other
// UTF-8 characters pass unchanged.
std::string normalisedFontName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '-' || c == '_')
            continue;
        out += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    return out;
}

namespace {

bool namesMatch(FcPattern* font, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    // A pattern can hold several values for one object, such as a family name in several
    // languages, so each index is tried until there is none.
    for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i)
        if (value && normalisedFontName(reinterpret_cast<const char*>(value)) == wanted)
            return true;
    return false;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string findFontFileForFamily(const std::string& familyUtf8) {
    const std::string wanted = normalisedFontName(familyUtf8);
    if (wanted.empty())
        return std::string();
    static std::once_flag initOnce;
    static bool ready = false;
    // Runs once for the whole process; a failed start is remembered and not tried again.
    std::call_once(initOnce, [] { ready = FcInit() == FcTrue; });
    if (!ready)
        return std::string();

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font)
        return std::string();

    std::string path;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to the pattern, so it is copied before font is destroyed.
        const std::string candidate(reinterpret_cast<const char*>(file));
        if (namesMatch(font, FC_FAMILY, wanted) || namesMatch(font, FC_FULLNAME, wanted) ||
            namesMatch(font, FC_POSTSCRIPT_NAME, wanted) || normalisedFontName(baseName(candidate)) == wanted)
            path = candidate;
    }
    FcPatternDestroy(font);
    return path;
}

}  // namespace zplat
