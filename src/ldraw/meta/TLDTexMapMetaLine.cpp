/*
 * Reads, rebuilds, highlights and evaluates a texture mapping line. parseLine splits the text into
 * variant, projection, points, angles and file names, and variantText puts the same fields back in
 * the same order for both the written line and the highlighted source. An unknown variant or
 * projection sets textState to tsUnsupported, and from then on the line is written from the text
 * as read, not from the fields. File names are kept as written and located on demand, so no path
 * is stored in the line.
 */
#include "ldraw/meta/TLDTexMapMetaLine.h"

#include <iterator>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// A name in double quotes when it holds white space or a bracket. Reading takes the text
// between two quotes as it stands (nothing inside is doubled or escaped), so a name holding a
// quote is written bare: read from a line it never holds white space nor starts with a quote,
// and bare it reads back whole.
TString quotedName(const TString& name) {
    if (name.isEmpty() || name.findFirstOf(u" \t\r\n[]") < 0 || name.find(u'"') >= 0)
        return name;
    TString out("\"");
    out += name;
    out += u'"';
    return out;
}

// The blank goes in front, so calls can follow one another behind a word and leave no blank at the
// end.
void appendNumber(TString& out, double value, int decimals) {
    out += u' ';
    out += TString(value, decimals);
}

}  // namespace

// Does not touch variant: parseLine sets it just before this call, and the constructor keeps the
// member's initial value.
void TLDTexMapMetaLine::reset() {
    projection = tmPlanar;
    p1 = p2 = p3 = TPoint3();
    angle1 = angle2 = 0;
    textureName.clear();
    glossName.clear();
    extraText.clear();
}

void TLDTexMapMetaLine::parseLine(const TString& text, TLogSink* log) {
    TLDTokenReader reader(text);
    const std::u16string_view command = reader.next();
    // The index in the key table is the enumerator's value, so it can be cast directly: "NEXT" is
    // entry 2 and gives tvNext.
    variant = TVariant(findInTable(command, texMapCommandKeys, int(std::size(texMapCommandKeys)), tvUnknown, true));
    // Has to come before the early returns below, or a line read again as END would keep the
    // texture of its former START.
    reset();
    textState = tsParsed;
    // An unknown word makes the line unsupported, with a warning naming it.
    auto refuseWord = [&](const char* what, std::u16string_view word, const char* outcome) {
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Unknown TEXMAP %s \"%s\", %s", what, TString(word).toUtf8().c_str(),
                       outcome);
        textState = tsUnsupported;
    };
    if (variant == tvUnknown)
        return refuseWord("meta variant", command, "ignoring line.");
    if (variant == tvEnd || variant == tvFallback)
        return;

    const std::u16string_view method = reader.next();
    projection = TMethod(findInTable(method, texMapMethodKeys, int(std::size(texMapMethodKeys)), tmUnknown, true));
    if (projection == tmUnknown)
        return refuseWord("projection kind", method, "will use fallback if available.");
    double points[9];
    reader.readDoubles(points, 9, 0);
    p1 = TPoint3(points[0], points[1], points[2]);
    p2 = TPoint3(points[3], points[4], points[5]);
    p3 = TPoint3(points[6], points[7], points[8]);
    // Planar lines have no angle, cylindrical ones one and spherical ones two. Reading one too
    // many would use up the texture name as a number.
    if (projection != tmPlanar)
        angle1 = reader.readDouble(0);
    if (projection == tmSpherical)
        angle2 = reader.readDouble(0);

    int pos = reader.pos();
    textureName = text.readToken(pos);
    // There is no position to read on from, so the gloss map name and the extra text stay empty.
    if (pos < 0)
        return;
    // wordAt moves next behind the word it reads, so the position in front of that word is kept
    // for extraText.
    const int afterTexture = pos;
    int next = pos;
    const TString word = text.wordAt(pos, next);
    if (word.isEmpty())
        return;
    if (findKeyword(word, kwNone) == kwGlossMap) {
        int glossPos = next;
        glossName = text.readToken(glossPos);
        return;
    }
    if (logWanted(log, logLevelWarning))
        logMessage(log, logLevelWarning, "Unexpected token \"%s\", ignoring.", word.toUtf8().c_str());
    // Taken from the unexpected word on: in "a.png FOO 1" the texture is "a.png" and the extra
    // text "FOO 1", which variantText writes at the end again.
    extraText = text.mid(afterTexture).trimmed();
}

TString TLDTexMapMetaLine::variantText(int decimals) const {
    // Keeps the table index in range: tvUnknown is 4, one past the last key, and is written as
    // END.
    const int v = variant >= tvStart && variant < tvUnknown ? variant : tvEnd;
    TString out(texMapCommandKeys[v]);
    if ((v != tvStart && v != tvNext) || projection < tmPlanar || projection >= tmUnknown)
        return out;
    out += u' ';
    out += texMapMethodKeys[projection];
    // Points, angles, texture, gloss map and extra text follow in the order parseLine reads them.
    // A change of order here needs the same change there, or written lines no longer read back.
    for (const TPoint3* p : {&p1, &p2, &p3}) {
        appendNumber(out, p->x, decimals);
        appendNumber(out, p->y, decimals);
        appendNumber(out, p->z, decimals);
    }
    if (projection != tmPlanar)
        appendNumber(out, angle1, decimals);
    if (projection == tmSpherical)
        appendNumber(out, angle2, decimals);
    out += u' ';
    out += quotedName(textureName);
    if (!glossName.isEmpty()) {
        out += u' ';
        out += keywordText(kwGlossMap);
        out += u' ';
        out += quotedName(glossName);
    }
    if (!extraText.isEmpty()) {
        out += u' ';
        out += extraText;
    }
    return out;
}

void TLDTexMapMetaLine::buildLineText(TString& out, bool forFile) const {
    if (textState == tsUnsupported) {  // unknown variant or projection: kept as read
        out = textAsRead(*this);
        return;
    }
    out = buildKeywordText(kwTexMap, variantText(getDecimals(forFile)));
}

std::unique_ptr<TLDLineBase> TLDTexMapMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TLDTexMapMetaLine>(file, TString(), subFile);
}

void TLDTexMapMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwTexMap), "LDrawHL_metaKW") || !writer.advance(1))
        return;
    if (textState == tsUnsupported) {
        // The words behind the keyword, as read.
        TString read = textAsRead(*this);
        // Both calls are made only to move next, first behind the "0" and then behind the keyword.
        int next = 0;
        read.wordAt(0, next);
        read.wordAt(next, next);
        writer.addRun(read.mid(next), "LDrawHL_metaValue");
        return;
    }
    writer.addRun(variantText(fileDecimals()), "LDrawHL_metaValue");
}

// Without a subfile the line is allowed. The error text is optional and is set only on refusal.
bool TLDTexMapMetaLine::isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const {
    if (!subFile || subFile->isPartLevel())
        return true;
    if (error)
        *error = TString("This kind of item is only allowed in parts.");
    return false;
}

namespace {

TString locateTextureFile(const TLDFile* file, const TString& name) {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib || name.isEmpty())
        return TString();
    return lib->locateTexture(name, file ? file->path() : TString());
}

}  // namespace

TLDTexMapMetaLine::TLocatedFiles TLDTexMapMetaLine::locateFiles() const {
    return {locateTextureFile(getFile(), textureName), locateTextureFile(getFile(), glossName)};
}

// Answers null for END and FALLBACK and for a line in any state but tsParsed, a suppressed one
// included, so callers must be ready for null.
std::unique_ptr<TTexmapProjection> TLDTexMapMetaLine::createProjection(const TMatrix& matrix) const {
    if ((variant != tvStart && variant != tvNext) || textState != tsParsed)
        return nullptr;
    const TString texturePath = locateTextureFile(getFile(), textureName);
    // Copies are transformed, so the line keeps its points as written and can be projected again
    // under another matrix. The angles are passed on unchanged.
    TPoint3 a = p1, b = p2, c = p3;
    a.transform(matrix);
    b.transform(matrix);
    c.transform(matrix);
    std::unique_ptr<TTexmapProjection> made;
    switch (projection) {
    case tmPlanar: made = std::make_unique<TTexmapPlanarProjection>(a, b, c); break;
    case tmCylindrical: made = std::make_unique<TTexmapCylindricalProjection>(a, b, c, angle1); break;
    case tmSpherical: made = std::make_unique<TTexmapSphericalProjection>(a, b, c, angle1, angle2); break;
    default: return nullptr;
    }
    // An empty path is not tested beforehand; whether the projection can be used is decided by
    // resolve alone.
    if (!made->resolve(texturePath))
        return nullptr;
    return made;
}
