/*
 * Keeps the settings of a picture export, loads and saves them, repairs or rejects bad values and
 * builds the picture file names. The flag singleFile splits most of the work: a single picture has
 * one destination file, a series has a folder, a base name and a frame rate. Macros stay
 * unexpanded in dst and baseName and are resolved against a subfile only when a name or folder is
 * asked for.
 */
#include "export/TImageExportOptions.h"

#include <algorithm>

#include "edit/TEditManager.h"
#include "export/TPovExportOptions.h"
#include "foundation/Conversions.h"
#include "foundation/TIniFile.h"

const char* const aaKindKeys[3] = {"none", "msaa", "edges"};
const char* const aaKindCaptions[3] = {"None", "MSAA", "Edges only"};

void TImageExportOptions::setDefaults() {
    transparent = false;
    renEdges = 2;
    aaKind = 1;
    width = 1920;
    height = 1080;
    fps = 0;
    bgColor = 0;
    // The default depends on singleFile, which is not reset here and must already be right.
    dst = getDefDst();
    baseName = getDefBaseName();
}

TString TImageExportOptions::getDefDst() const {
    TString d = TString(fileDirMacro) + TString("\\") + TString(fileBaseNameMacro);
    return d + TString(singleFile ? ".png" : "-glExport\\");
}

TString TImageExportOptions::getDefBaseName() { return TString(fileBaseNameMacro); }

void TImageExportOptions::configIO(TIniFile& ini, bool load, const TString& groupName) {
    TIniValueIO& io = ini.getKeyGroup(groupName)->store;
    io.ioInt(load, TString("width"), width, width);
    io.ioInt(load, TString("height"), height, height);
    io.ioUInt(load, TString("bgColor"), bgColor, bgColor, true, 6);
    io.ioBool(load, TString("transparent"), transparent, transparent);
    int edges = renEdges, aa = aaKind;
    io.ioEnumName(load, TString("renEdges"), edges, renEdgesKeys, 3, renEdges);
    io.ioEnumName(load, TString("aaKind"), aa, aaKindKeys, 3, aaKind);
    renEdges = edges;
    aaKind = aa;
    // The two modes use different keys for dst, so a stored file path is never read as a folder.
    if (singleFile) {
        io.ioString(load, TString("dstFile"), dst, dst);
    } else {
        io.ioInt(load, TString("fps"), fps, fps);
        io.ioString(load, TString("dstDir"), dst, dst);
        io.ioString(load, TString("baseName"), baseName, baseName);
    }
    // Stored values get the same repairs as entered ones, so a width of 10 loads as 64; the
    // verdict is ignored here.
    if (load)
        validate();
}

bool TImageExportOptions::validate(TString* message, bool warn) {
    if (width < 64)
        width = 64;
    if (height < 64)
        height = 64;
    // Keeps the low 24 bits: 0x12345678 becomes 0x345678.
    bgColor &= 0xFFFFFF;
    const char* problem = nullptr;
    if (singleFile) {
        dst.trim();
        fps = 0;
        if (dst.isEmpty())
            problem = "A destination file must be given.";
    } else {
        if (fps < 0)
            fps = 0;
        dst.trim();
        dst.toFolderPath(true);
        if (dst.isEmpty())
            problem = "A destination folder must be given.";
        else if (baseName.isEmpty())
            problem = "Basename is mandatory.";
    }
    if (problem) {
        if (message)
            *message = TString(problem);
        return false;
    }
    // The warning does not change the answer, so a caller that passes message has to look at it
    // even on true; it is not cleared here.
    if (message && warn && transparent && (renEdges == 1 || renEdges == 2) && aaKind != 0)
        *message = TString("A transparent background combined with AA on edges might look ugly, use it anyway?");
    return true;
}

TString TImageExportOptions::getFileName(const TLDSubFile* subFile, int frame, int frameCount) const {
    if (singleFile)
        return expandFileNameMacros(dst, subFile);
    // The width comes from the highest frame number: 100 frames end at 99, so frame 7 is written
    // as "07" and the names sort in frame order.
    const int digits = std::max(1, digitCount(frameCount - 1, true));
    TString number{static_cast<long>(frame)};
    while (number.length() < digits)
        number = TString("0") + number;
    return expandFileNameMacros(dst, subFile) + expandFileNameMacros(baseName, subFile) + TString("-") + number +
           TString(".png");
}

TString TImageExportOptions::getDstFolder(const TLDSubFile* subFile) const {
    const TString expanded = expandFileNameMacros(dst, subFile);
    const int cut = expanded.findLast(u'\\');
    // The backslash is kept: "out\a.png" gives "out\", and a name without one gives an empty
    // folder.
    return cut < 0 ? TString() : expanded.mid(0, cut + 1);
}

namespace {

// The options record kept by the editing manager under its "main.cfg" group.
class TImageOptionsRecord : public TEditOwnedRecord {
public:
    TImageOptionsRecord() : options(true) {}
    void configIO(TIniFile& ini, bool load) override { options.configIO(ini, load, TString("viewOpenGLExport")); }
    TImageExportOptions options;
};

}  // namespace

void installViewImageExportOptions(TEditManager& manager) {
    // An existing record stays, so installing again does not lose its settings.
    if (!manager.imageExportRecord())
        manager.setImageExportRecord(std::make_unique<TImageOptionsRecord>());
}

TImageExportOptions* viewImageExportOptions(const TEditManager& manager) {
    // The cast is unchecked and relies on the manager's slot holding only the record type
    // installed above.
    auto* record = static_cast<TImageOptionsRecord*>(manager.imageExportRecord());
    return record ? &record->options : nullptr;
}
