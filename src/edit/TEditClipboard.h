// The clipboard's LDraw text: lines joined by CR LF with none after the last, read back at
// LF, CR or CR LF. The session's copy and paste (TEditManagerSession) use these.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TEditManagerSession;
class TLDLineBase;
class TLDSubFile;

class TInsertTarget;

// Where a source window or a view wants pasted lines to go: a subfile and an index in it, and
// the reference lines leading from the session's subfile into that subfile (empty when it is
// the session's own). The new lines are selected through that chain.
struct TPasteTarget {
    TPasteTarget() = default;
    TPasteTarget(TLDSubFile* sub, int at) : subFile(sub), index(at) {}
    TLDSubFile* subFile = nullptr;
    int index = 0;
    std::vector<TLDLineBase*> chain;
};

// A chain below the session's subfile is the session's insertion destination while one
// insertion runs (pushInsertTarget); a destination saved already stays as it is. The saved
// destination comes back at restore() or when the scope ends.
class TInsertTargetScope {
public:
    TInsertTargetScope(TEditManagerSession& session, const std::vector<TLDLineBase*>* path, TLDSubFile* subFile);
    ~TInsertTargetScope() { restore(); }
    TInsertTargetScope(const TInsertTargetScope&) = delete;
    TInsertTargetScope& operator=(const TInsertTargetScope&) = delete;
    bool pushed() const { return pushed_; }
    void restore();

private:
    TEditManagerSession& session_;
    bool pushed_ = false;
};

namespace editclip {

// Each line trimmed of spaces, tabs, CR and LF at both ends.
TString joinLines(const std::vector<TLDLineBase*>& lines);
TString joinTexts(const std::vector<TString>& texts);
// Inner empty lines stay, empty lines at the end are dropped.
void splitText(const TString& text, TStringList& out);
// The same as views into text, each trimmed (valid while text lives and is not changed).
void splitLines(const TString& text, std::vector<std::u16string_view>& out);
// A pasted text holds at most this many characters, and each of its lines at most maxLineLength;
// the largest models and library lines stay far below.
constexpr size_t maxPasteLength = size_t(32) << 20;
constexpr size_t maxLineLength = size_t(64) << 10;
// Empty when the text may be split and pasted, else the message that refuses it.
TString pasteRefusal(const TString& text);
// The paste target of a picked place; false when the place has no subfile.
bool pasteTargetOf(const TInsertTarget& place, TPasteTarget& out);
// The system clipboard's text; true when it is not empty.
bool getClipboardText(TString& text);
// One reference line per name, relative to folder with backslashes; names holding CR or LF
// are skipped with a warning.
TString fileRefLines(const TStringList& names, const TString& folder);

}  // namespace editclip
