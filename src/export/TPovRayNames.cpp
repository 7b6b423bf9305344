// Identifiers and literal texts of the POV-Ray export.
#include "export/TPovRayExporter.h"

#include "foundation/Conversions.h"
#include "foundation/TMatrix.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The replacement texts hold only letters, digits and underscores, so no later rule finds its
// character in what an earlier rule has written.
struct TEscape {
    char16_t c;
    const char* with;
};
// Applied in this order, each to the whole text.
const TEscape escapeTable[15] = {{u'.', "_dot_"}, {u'\\', "_bsl_"}, {u'/', "_sl_"}, {u'-', "_neg_"},
                                 {u' ', "_sp_"},  {u'?', "_q_"},    {u'+', "_pl_"}, {u'\'', "_q_"},
                                 {u'&', "_and_"}, {u'(', "_o1_"},   {u')', "_c1_"}, {u'{', "_o2_"},
                                 {u'}', "_c2_"},  {u'[', "_o3_"},   {u']', "_c3_"}};

// ASCII only: an accented letter counts as foreign here, and escapeName turns it into a numeric
// code.
bool identChar(char16_t c) {
    return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

void povRayNamesAppendNumber(std::string& out, double value) { TString::formatDouble(out, value, 6, true); }

// Shared by the vector and matrix texts. Braces give {1,2,3} as an array initializer needs it,
// otherwise the result is the vector form <1,2,3>. A count of 0 leaves just the two brackets.
template <class T>
TString numberList(const T* values, int count, bool braces) {
    std::string out(1, braces ? '{' : '<');
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        povRayNamesAppendNumber(out, double(values[i]));
    }
    out += braces ? '}' : '>';
    return TString(out);
}

}  // namespace

// Works in three steps: the table replaces common characters, numeric codes replace what is still
// foreign, and a leading digit gets an underscore. "3001.dat" becomes "3001_dot_dat" and then
// "_3001_dot_dat". Empty text returns early, which keeps the access to s[0] at the end valid, as
// no step shortens the text.
TString TPovRayExporter::escapeName(const TString& text) {
    if (text.isEmpty())
        return TString();
    std::u16string s = text.str();
    for (const TEscape& e : escapeTable) {
        if (s.find(e.c) == std::u16string::npos)
            continue;
        std::u16string out;
        out.reserve(s.size() + 8);
        for (char16_t c : s)
            if (c == e.c)
                for (const char* p = e.with; *p; ++p)
                    out += char16_t(*p);
            else
                out += c;
        s.swap(out);
    }
    // Picks up what the table does not cover. The index moves on only past characters that may
    // stay or past a code just inserted, so the loop ends with nothing foreign left.
    for (size_t i = 0; i < s.size();) {
        const char16_t c = s[i];
        if (identChar(c)) {
            ++i;
            continue;
        }
        // The code is the decimal value of one UTF-16 unit: é (0xE9) becomes "_u233_". A character
        // stored as a surrogate pair therefore yields two codes.
        const std::string code = "_u" + std::to_string(unsigned(c)) + "_";
        const std::u16string with(code.begin(), code.end());
        // Everything before i is already valid and is copied as it is. From i on, all occurrences
        // of c are replaced at once, so the same character is not met again.
        std::u16string out(s, 0, i);
        for (size_t k = i; k < s.size(); ++k)
            if (s[k] == c)
                out += with;
            else
                out += s[k];
        s.swap(out);
        // Skips the inserted code, six characters for "_u233_", since it holds identifier
        // characters only.
        i += with.size();
    }
    // A POV-Ray identifier must not start with a digit.
    if (s[0] >= u'0' && s[0] <= u'9')
        s.insert(s.begin(), u'_');
    return TString(std::move(s));
}

// The prefix is escaped together with the name, so the result is a valid identifier whatever
// characters the option holds. A subfile given as its own referrer is named as if there were no
// referrer.
TString TPovRayExporter::getSubFileName(const TLDSubFile* subFile, const TLDSubFile* referencing) const {
    const TString name = TLDSubFile::getRefNameFrom(subFile, subFile == referencing ? nullptr : referencing);
    return escapeName(options_->sfPreFix + name);
}

// Searches by object, not by name. Empty text means that addSubFileName has not filed this subfile
// yet.
TString TPovRayExporter::subFileIdentifier(const TLDSubFile* subFile) const {
    const int i = subfileNames_.indexOfObject(subFile);
    return i >= 0 ? subfileNames_[i] : TString();
}

// The first call for a subfile fixes its identifier. Later calls return the same one, even with
// another referrer, so declaration and references agree.
TString TPovRayExporter::addSubFileName(const TLDSubFile* subFile, const TLDSubFile* referencing) {
    const int known = subfileNames_.indexOfObject(subFile);
    if (known >= 0)
        return subfileNames_[known];
    // The escaping is not one-to-one ("a.b" and "a_dot_b"): a taken identifier gets a number,
    // so that no declaration replaces another.
    const TString base = getSubFileName(subFile, referencing);
    TString id = base;
    // With "a_dot_b" taken, the next subfile of that base becomes "a_dot_b_2", then "a_dot_b_3".
    for (int n = 2; subfileNames_.indexOf(id) >= 0; ++n)
        id = base + TString("_") + TString(long(n));
    // Declared before the subfile that references it.
    const int at = referencing && referencing != subFile ? subfileNames_.indexOfObject(referencing) : -1;
    // Inserting at the referrer's position moves the referrer one place back. Without a referrer
    // in the list the name goes to the end.
    if (at >= 0)
        subfileNames_.insert(at, id, 0, const_cast<TLDSubFile*>(subFile));
    else
        subfileNames_.add(id, 0, const_cast<TLDSubFile*>(subFile));
    return id;
}

TString TPovRayExporter::getMatName(uint32_t code) const { return options_->matPreFix + TString((unsigned long)code); }

TString TPovRayExporter::getTexName(uint32_t code) const { return options_->texPreFix + TString((unsigned long)code); }

namespace {

// A kind outside the table falls back to entry 1, so the index stays within materialKindNames.
TString kindName(int kind) {
    TString name(kind >= 0 && kind < materialKindCount ? materialKindNames[kind] : materialKindNames[1]);
    name.capitalize();
    return name;
}

}  // namespace

TString TPovRayExporter::getMatMacroName(int kind) { return TString("ldrawMat") + kindName(kind); }

TString TPovRayExporter::getTexMacroName(int kind) { return TString("ldrawTex") + kindName(kind); }

// The digit count is taken from the last image's index, not from the index asked for, so all
// images of a finished list share one width. While textureImages_ still grows, the same index can
// yield another name.
TString TPovRayExporter::getTexImgFileName(int index) const {
    const int digits = std::max(1, digitCount(textureImages_.count() - 1, false));
    return expandFileNameMacros(options_->baseName, rootSubfile_) + TString("-texImg") +
           TString(long(index), 0, digits) + TString(".png");
}

TString TPovRayExporter::boolText(bool flag) { return TString(flag ? "true" : "false"); }

TString TPovRayExporter::numText(double value) {
    std::string out;
    povRayNamesAppendNumber(out, value);
    return TString(out);
}

TString TPovRayExporter::vectorText(const double* values, int count, bool braces) {
    return numberList(values, count, braces);
}

TString TPovRayExporter::vectorText(const float* values, int count, bool braces) {
    return numberList(values, count, braces);
}

// Row by row, three columns each, with the translation row last. The fourth column is left out
// because POV-Ray's matrix takes twelve values and implies 0,0,0,1 for it.
TString TPovRayExporter::matrixText(const TMatrix& m, bool braces) {
    const double v[12] = {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2],
                          m.m[2][0], m.m[2][1], m.m[2][2], m.m[3][0], m.m[3][1], m.m[3][2]};
    return numberList(v, 12, braces);
}
