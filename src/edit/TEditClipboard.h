// The clipboard's LDraw text: lines joined by CR LF with none after the last, read back at
// LF, CR or CR LF. The session's copy and paste (TEditManagerSession) use these.
#pragma once

#include <vector>

#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TLDLineBase;
class TLDSubFile;

// Where a source window or a view wants pasted lines to go.
struct TPasteTarget {
    TLDSubFile* subFile = nullptr;
    int index = 0;
};

namespace editclip {

// Each line trimmed of spaces, tabs, CR and LF at both ends.
TString joinLines(const std::vector<TLDLineBase*>& lines);
// Inner empty lines stay, empty lines at the end are dropped.
void splitText(const TString& text, TStringList& out);
// The system clipboard's text; true when it is not empty.
bool getClipboardText(TString& text);
// One reference line per name, relative to folder with backslashes; names holding CR or LF
// are skipped with a warning.
TString fileRefLines(const TStringList& names, const TString& folder);

}  // namespace editclip
