// The colours and texture images of an export and the "LDraw materials" section.
#include "export/TPovRayExporter.h"

#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDrawColor.h"

namespace {

// Searches the colour table from the script side. With the codes 0, 4 and 15, getColorIndex(15)
// gives 2 and getColorIndex(7) gives -1. The last line is the macro's value; the closing "#end" is
// not part of this array and is written after it.
const char* const colorIndexMacro[11] = {"#macro getColorIndex(ldCode)",
                                         " #local result=-1;",
                                         " #local i=0;",
                                         " #while (result=-1 & i<ldColorCount)",
                                         "  #if (ldColor[i][0]=ldCode)",
                                         "    #local result=i;",
                                         "  #else",
                                         "    #local i=i+1;",
                                         "  #end",
                                         " #end",
                                         " result"};

TString quoted(const char* text) { return TString("\"") + TString(text) + TString("\""); }

}  // namespace

// Records a colour and a texture for the materials section, each once. Without useMainColour the
// LDraw codes 16 and 24 are dropped, as they stand for the surrounding main and edge colours. With
// it a null colour becomes the main colour, while a given one is taken as it is.
void TPovRayExporter::addColor(const TLDrawColor* colour, const TLDTexture* texture, bool useMainColour) {
    const TLDrawColor* chosen = colour;
    if (!useMainColour) {
        if (colour && (colour->code() == 16 || colour->code() == 24))
            chosen = nullptr;
    } else if (!colour) {
        chosen = mainColor();
    }
    if (chosen && usedColors_.indexOf(chosen) < 0) {
        // Inserting before the first code that is not smaller keeps the list ascending: 7 goes
        // between 4 and 15.
        int at = 0;
        while (at < usedColors_.count && usedColors_[at]->code() < chosen->code())
            ++at;
        usedColors_.insert(at, chosen);
    }
    // Textures are told apart by object, not by path, and one without a path is left out. The
    // place in this list is also the index of the row in pngInfo.
    if (texture && !texture->path().isEmpty() && textureImages_.indexOfObject(texture) < 0)
        textureImages_.add(texture->path(), 0, const_cast<TLDTexture*>(texture));
}

// The counts are taken once at the start and size the script's arrays, so gathering must be
// finished by then. Sections without colours or textures are left out, but the user's includes are
// written in either case.
void TPovRayExporter::writeMaterials() {
    const int n = usedColors_.count;
    const int t = textureImages_.count();
    writeSectionHeader(TString("LDraw materials"), u'=');
    {
        // Fetched only to learn whether a blank line is due; writeIncludes does the writing.
        TStringList before;
        options_->getIncludes(beforeMaterials, before);
        writeIncludes(beforeMaterials, 0, TString(), 0);
        if (!before.isEmpty())
            writeBlankLines(1);
    }
    if (n > 0) {
        writeLine(TString("#declare ldColorCount=") + TString(long(n)) + TString(";"), 0);
        writeLine(TString("#declare ldColor=array[ldColorCount][5] {"), 1);
        for (int i = 0; i < n; ++i) {
            const TLDrawColor* c = usedColors_[i];
            const TVec4& rgba = c->color();
            // The five columns are the code followed by the four colour components. getColorIndex
            // searches the first column.
            TString row = TString("{") + TString((unsigned long)c->code()) + TString(",") + numText(rgba.x) +
                          TString(",") + numText(rgba.y) + TString(",") + numText(rgba.z) + TString(",") +
                          numText(rgba.w) + TString("}");
            if (i < n - 1)
                row += u',';
            writeLine(row, 0);
        }
        writeCharLine(u'}', -1);
        writeBlankLines(1);
        for (const char* line : colorIndexMacro)
            writeLine(TString(line), 0);
        writeLine(TString("#end"), 0);
        writeBlankLines(1);
    }
    if (t > 0) {
        writeSectionHeader(TString("png textures"), u'-');
        writeLine(TString("#declare pngInfoCount=") + TString(long(t)) + TString(";"), 0);
        writeLine(TString("#declare pngInfo=array[pngInfoCount][4] {"), 1);
        for (int i = 0; i < t; ++i) {
            const auto* texture = static_cast<const TLDTexture*>(textureImages_.objectAt(i));
            // An image that is not loaded counts as having no alpha.
            const bool alpha = texture && texture->state() == tsLoaded && texture->image().hasAlpha();
            const bool repeatS = texture && texture->repeatS();
            const bool repeatT = texture && texture->repeatT();
            TString org(textureImages_[i]);
            org.replaceChar(u'\\', u'/');
            // The path ends up in a line comment of the script. A line break in it would end the
            // comment and turn the rest into script text, so control characters become spaces.
            for (char16_t& u : org.str())
                if (u < 0x20 || u == 0x7F)
                    u = u' ';
            // The comma has to stand before the comment, or it would be part of it; the last row
            // gets a space instead. The original path appears only in the comment, while the row
            // itself names the file from getTexImgFileName.
            TString row = TString("{") + quoted(alpha ? "1" : "0") + TString(", ") + quoted(repeatS ? "1" : "0") +
                          TString(", ") + quoted(repeatT ? "1" : "0") + TString(", \"") + getTexImgFileName(i) +
                          TString("\"}") + TString(i < t - 1 ? "," : " ") + TString("//org: ") + org;
            writeLine(row, 0);
        }
        writeArrayEnd();
        if (copyIncludeFile(TString("pngInfo.pov")))
            writeBlankLines(2);
    }
    if (n > 0) {
        if (copyIncludeFile(TString("colors.pov")))
            writeBlankLines(2);
        writeSectionHeader(TString("Tex/mat defines"), u'-');
        for (int i = 0; i < n; ++i)
            writeColorDefines(usedColors_[i]);
    }
    writeIncludes(afterMaterials, 0, TString(), 0);
    writeBlankLines(2);
}

// Declares a texture and a material for one colour, named by its code and built by the macros of
// its material kind. With code 4, a texture macro T and a material macro M, the bodies are "T(4,
// -1, false)" and "M(4, texture { T(4, -1, true) })". The last argument is what differs between
// the two uses of T.
void TPovRayExporter::writeColorDefines(const TLDrawColor* colour) {
    const uint32_t c = colour->code();
    const int k = colour->glMaterial();
    const TString code((unsigned long)c);
    const TString texMacro = getTexMacroName(k);
    writeLine(TString("#declare ") + getTexName(c) + TString("=texture {"), 1);
    writeLine(texMacro + TString("(") + code + TString(", -1, false)"), 0);
    writeCharLine(u'}', -1);
    writeBlankLines(1);
    writeLine(TString("#declare ") + getMatName(c) + TString("=material {"), 1);
    writeLine(getMatMacroName(k) + TString("(") + code + TString(", texture { ") + texMacro + TString("(") + code +
                  TString(", -1, true) }") + TString(")"),
              0);
    writeCharLine(u'}', -1);
    writeBlankLines(1);
}
