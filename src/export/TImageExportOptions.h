// The settings of a picture export drawn through OpenGL: size, background and transparency,
// edge lines, anti-aliasing and where the PNG files go. One record for exports of the current
// view (owned by the editing manager, "viewOpenGLExport" in "main.cfg", one file) and one for
// animation exports ("aniOpenGLExport", one numbered file per frame).
#pragma once

#include <cstdint>

#include "foundation/TString.h"

class TIniFile;
class TLDSubFile;
class TEditManager;

// The anti-aliasing of a picture export ("aaKind") and its captions.
extern const char* const aaKindKeys[3];
extern const char* const aaKindCaptions[3];

class TImageExportOptions {
public:
    explicit TImageExportOptions(bool single = true) : singleFile(single) { setDefaults(); }

    // Every field but singleFile gets its default; no validation.
    void setDefaults();
    // Reads or writes the key group; a missing or unreadable key keeps the field. Reading ends
    // with a silent validate.
    void configIO(TIniFile& ini, bool load, const TString& groupName);
    // Clamps and normalises the fields; false with the reason when no export can start. With warn
    // and a message target a valid record may still get the transparency question.
    bool validate(TString* message = nullptr, bool warn = false);

    TString getDefDst() const;
    static TString getDefBaseName();
    // The file of one picture: the destination (single file), or folder, base name, "-", the frame
    // number padded to the digits of frameCount - 1 and ".png".
    TString getFileName(const TLDSubFile* subFile, int frame, int frameCount) const;
    // The expanded destination up to its last backslash (kept); empty without one.
    TString getDstFolder(const TLDSubFile* subFile) const;

    bool singleFile = true;
    bool transparent = false;
    int32_t renEdges = 2;  // 0 none, 1 nearby only, 2 always
    int32_t aaKind = 1;    // 0 none, 1 multisampling, 2 smoothed edge lines
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t bgColor = 0;  // 0xRRGGBB
    TString dst;
    TString baseName;
    int32_t fps = 0;
};

// The editing manager's record of current-view exports: made and handed to the manager once at
// start-up, before "main.cfg" is read; null before that.
void installViewImageExportOptions(TEditManager& manager);
TImageExportOptions* viewImageExportOptions(const TEditManager& manager);
