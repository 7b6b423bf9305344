#include "ldraw/model/TLDLineParser.h"

#include <algorithm>

#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"

// ---------------------------------------------------------------- TLDTokenReader

std::u16string_view TLDTokenReader::next() {
    const int length = int(text_.size());
    int start = std::max(pos_, 0);
    while (start < length && TString::isWhitespace(text_[size_t(start)]))
        ++start;
    if (start >= length)
        return std::u16string_view();
    int end = start;
    while (end < length && !TString::isWhitespace(text_[size_t(end)]))
        ++end;
    pos_ = end + 1;  // the separator behind the token goes with it
    return text_.substr(size_t(start), size_t(end - start));
}

int TLDTokenReader::readInt(int def) {
    uint32_t value = 0;
    return TString::readInteger(next(), false, value) ? int(value) : def;
}

unsigned TLDTokenReader::readUInt(unsigned def) {
    uint32_t value = 0;
    return TString::readInteger(next(), false, value) ? value : def;
}

double TLDTokenReader::readDouble(double def) {
    double value = 0;
    return TString::readDecimal(next(), value) ? value : def;
}

std::u16string_view TLDTokenReader::rest() const {
    if (pos_ >= int(text_.size()))
        return std::u16string_view();
    return text_.substr(size_t(std::max(pos_, 0)));
}

// ---------------------------------------------------------------- parseLDLine

namespace {

bool startsWith(std::u16string_view token, std::u16string_view prefix) {
    return token.size() >= prefix.size() && token.compare(0, prefix.size(), prefix) == 0;
}

// The line type of a type token; -1 for a token that is no integer.
int lineTypeOf(std::u16string_view token) {
    uint32_t value = 0;
    return TString::readInteger(token, false, value) ? int(value) : -1;
}

// The type 0 line that starts behind the "0" token at keywordStart with keyword, whose id is
// given; the reader stands behind the keyword.
TLDLineBase* makeTypeZeroLine(TLDFile* file, TLDSubFile* subFile, const TString& text, int keywordStart,
                              std::u16string_view keyword, TLDKeywordId id, TLDTokenReader& reader) {
    if (keyword.empty() || startsWith(keyword, u"//")) {
        reader = TLDTokenReader(text, keywordStart);
        return new TCommentMetaLine(file, text, subFile);
    }
    if (id == kwOfficial || id == kwUnofficial || id == kwUnOfficialDash) {
        // Old-style file type line: exactly one more word, PRIMITIVE, PART or MODEL.
        TLDTokenReader look = reader;
        int second = findKeyword(look.next(), kwNone);
        bool alone = look.next().empty();
        if ((second == kwPrimitive || second == kwPart || second == kwModel) && alone) {
            if (TLDMetaLineBase* meta = newMetaLineForKeyword(id, file, text, subFile)) {
                reader = look;
                return meta;
            }
        }
        id = kwNone;
    } else if (id == kwZarvo) {
        int subStart = reader.pos();
        TLDKeywordId sub = findKeyword(reader.next(), kwNone);
        TLDMetaLineBase* meta = newZarvoMetaLine(sub, file, text, subFile);
        if (meta->metaID == metaUnknownZarvo)  // its rest starts at the unknown keyword
            reader = TLDTokenReader(text, subStart);
        return meta;
    } else if (id != kwTexMapOnly) {
        if (TLDMetaLineBase* meta = newMetaLineForKeyword(id, file, text, subFile))
            return meta;
    }
    reader = TLDTokenReader(text, keywordStart);
    if (startsWith(keyword, u"!"))
        return new TLDUnknownMetaLine(file, text, subFile);
    return new TCommentMetaLine(file, text, subFile);
}

}  // namespace

TLDLineBase* parseLDLine(TLDFile* file, TLDSubFile* subFile, const TString& text, TString& rest) {
    TLDTokenReader reader(text);
    bool texMapOnly = false;
    TLDLineBase* line = nullptr;
    while (!line) {
        int type = lineTypeOf(reader.next());
        switch (type) {
        case 0: {
            const int keywordStart = reader.pos();
            const std::u16string_view keyword = reader.next();
            const TLDKeywordId id = findKeyword(keyword, kwNone);
            if (id == kwTexMapOnly) {
                // "0 !: " geometry: read the line type again behind the prefix.
                texMapOnly = true;
                continue;
            }
            line = makeTypeZeroLine(file, subFile, text, keywordStart, keyword, id, reader);
            break;
        }
        case 1: line = new TLDRefLine(file, text, subFile); break;
        case 2: line = new TLDEdgeLine(file, text, subFile); break;
        case 3: line = new TLDTriangleLine(file, text, subFile); break;
        case 4: line = new TLDQuadLine(file, text, subFile); break;
        case 5: line = new TCondEdgeLine(file, text, subFile); break;
        default: line = new TLDEmptyLine(file, text, subFile); break;
        }
    }
    line->texMapOnly = texMapOnly;
    rest.str().assign(reader.rest());
    return line;
}

// ---------------------------------------------------------------- newLDLine

TLDLineBase* newLDLine(TLDLineKind lineKind, TLDSubFile* subFile) {
    if (!subFile)
        return nullptr;
    TLDFile* file = subFile->file;
    const TString empty;
    switch (lineKind) {
    case lkLine: return new TLDEdgeLine(file, empty, subFile);
    case lkTriangle: return new TLDTriangleLine(file, empty, subFile);
    case lkQuad: return new TLDQuadLine(file, empty, subFile);
    case lkConLine: return new TCondEdgeLine(file, empty, subFile);
    case lkFiller: return new TLDEmptyLine(file, empty, subFile);
    case lkNone:
    case lkSubFile:
    case lkUnknownMLCadMeta:
    case lkUnknownZarvoMeta: return nullptr;
    default:
        if (lineKind < lkNone || lineKind >= lkCount)
            return nullptr;
        return newMetaLineOfKind(lineKind, file, subFile);
    }
}
