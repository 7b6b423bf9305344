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

TString TLDTokenReader::next() {
    int nextPos = pos_;
    TString token = text_->wordAt(pos_, nextPos);
    pos_ = nextPos;
    return token;
}

int TLDTokenReader::readInt(int def) {
    int value = def;
    TString token = next();
    if (!token.isEmpty())
        token.parseInt(value, def);
    return value;
}

unsigned TLDTokenReader::readUInt(unsigned def) {
    unsigned value = def;
    TString token = next();
    if (!token.isEmpty())
        token.parseUInt(value, def);
    return value;
}

double TLDTokenReader::readDouble(double def) {
    double value = def;
    TString token = next();
    if (!token.isEmpty())
        token.parseDouble(value, def);
    return value;
}

TString TLDTokenReader::rest() const {
    if (pos_ >= text_->length())
        return TString();
    return text_->mid(std::max(pos_, 0));
}

// ---------------------------------------------------------------- parseLDLine

namespace {

// The type 0 line that starts behind the "0" token at keywordStart.
std::unique_ptr<TLDLineBase> makeTypeZeroLine(TLDFile* file, TLDSubFile* subFile, const TString& text,
                                              int keywordStart, TLDTokenReader& reader) {
    TString keyword = reader.next();
    if (keyword.isEmpty() || keyword.startsWith("//")) {
        reader = TLDTokenReader(text, keywordStart);
        return std::make_unique<TCommentMetaLine>(file, text, subFile);
    }
    TLDKeywordId id = findKeyword(keyword);
    if (id == kwOfficial || id == kwUnofficial || id == kwUnOfficialDash) {
        // Old-style file type line: exactly one more word, PRIMITIVE, PART or MODEL.
        TLDTokenReader look = reader;
        int second = findKeyword(look.next(), kwNone);
        bool alone = look.next().isEmpty();
        if ((second == kwPrimitive || second == kwPart || second == kwModel) && alone) {
            if (std::unique_ptr<TLDMetaLineBase> meta = newMetaLineForKeyword(id, file, text, subFile)) {
                reader = look;
                return meta;
            }
        }
        id = kwNone;
    } else if (id == kwZarvo) {
        int subStart = reader.pos();
        TLDKeywordId sub = findKeyword(reader.next(), kwNone);
        std::unique_ptr<TLDMetaLineBase> meta = newZarvoMetaLine(sub, file, text, subFile);
        if (meta->getMetaID() == metaUnknownZarvo)  // its rest starts at the unknown keyword
            reader = TLDTokenReader(text, subStart);
        return meta;
    } else if (id != kwTexMapOnly) {
        if (std::unique_ptr<TLDMetaLineBase> meta = newMetaLineForKeyword(id, file, text, subFile))
            return meta;
    }
    reader = TLDTokenReader(text, keywordStart);
    if (keyword.startsWith("!"))
        return std::make_unique<TLDUnknownMetaLine>(file, text, subFile);
    return std::make_unique<TCommentMetaLine>(file, text, subFile);
}

}  // namespace

std::unique_ptr<TLDLineBase> parseLDLine(TLDFile* file, TLDSubFile* subFile, const TString& text, TString& rest) {
    TLDTokenReader reader(text);
    bool texMapOnly = false;
    std::unique_ptr<TLDLineBase> line;
    while (!line) {
        int type = reader.next().toInt(-1);
        switch (type) {
        case 0: {
            int keywordStart = reader.pos();
            TLDTokenReader look = reader;
            if (findKeyword(look.next(), kwNone) == kwTexMapOnly) {
                // "0 !: " geometry: read the line type again behind the prefix.
                reader = look;
                texMapOnly = true;
                continue;
            }
            line = makeTypeZeroLine(file, subFile, text, keywordStart, reader);
            break;
        }
        case 1: line = std::make_unique<TLDRefLine>(file, text, subFile); break;
        case 2: line = std::make_unique<TLDEdgeLine>(file, text, subFile); break;
        case 3: line = std::make_unique<TLDTriangleLine>(file, text, subFile); break;
        case 4: line = std::make_unique<TLDQuadLine>(file, text, subFile); break;
        case 5: line = std::make_unique<TCondEdgeLine>(file, text, subFile); break;
        default: line = std::make_unique<TLDEmptyLine>(file, text, subFile); break;
        }
    }
    line->setTexMapOnly(texMapOnly);
    rest = reader.rest();
    return line;
}

// ---------------------------------------------------------------- newLDLine

std::unique_ptr<TLDLineBase> newLDLine(TLDLineKind lineKind, TLDSubFile* subFile) {
    if (!subFile)
        return nullptr;
    TLDFile* file = subFile->file();
    const TString empty;
    switch (lineKind) {
    case lkLine: return std::make_unique<TLDEdgeLine>(file, empty, subFile);
    case lkTriangle: return std::make_unique<TLDTriangleLine>(file, empty, subFile);
    case lkQuad: return std::make_unique<TLDQuadLine>(file, empty, subFile);
    case lkConLine: return std::make_unique<TCondEdgeLine>(file, empty, subFile);
    case lkFiller: return std::make_unique<TLDEmptyLine>(file, empty, subFile);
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
