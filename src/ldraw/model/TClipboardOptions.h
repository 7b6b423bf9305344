// The copy and paste conversion options: ten entries, each an applies flag and a choice.
// The library manager keeps the remembered record; the copy and paste code examines it and
// asks the user about the entries that need an answer.
#pragma once

#include <vector>

class TIniValueIO;
class TLDLineBase;
class TMatrix;

enum TClipboardAnswer : int { ccYesThisTime = 0, ccNoThisTime = 1, ccAlways = 2, ccNever = 3 };

// The ten questions of the record, in stored order (index into entries).
enum TClipEntry : int {
    copyMoveMainLine = 0,
    copyCorPos = 1,
    copyCorOri = 2,
    copyStripSteps = 3,
    copyStripNonVis = 4,
    pasteIgnoreWrkOri = 5,
    pasteCorPos = 6,
    pasteCorOri = 7,
    pasteStripSteps = 8,
    pasteStripNonVis = 9,
    ceCount = 10
};

struct TClipboardQuestion {
    bool applies = true;
    int choice = ccNoThisTime;
};

class TClipboardOptions {
public:
    TClipboardQuestion entries[ceCount];

    // On: it applies and the choice is yes (this time or always).
    bool isOn(TClipEntry e) const {
        return entries[e].applies && (entries[e].choice == ccYesThisTime || entries[e].choice == ccAlways);
    }
    // The user must be asked: it applies and the choice is only for this time.
    bool asks(TClipEntry e) const {
        return entries[e].applies && (entries[e].choice == ccYesThisTime || entries[e].choice == ccNoThisTime);
    }
    bool needsQuestion() const;
    // The record a paste uses without the remembered one: nothing asked, only the work
    // orientation ignored.
    void setFresh();
    // The records used when nothing is asked: copy converts nothing; paste ignores the
    // working orientation and keeps everything else.
    void resetCopy();
    void resetPaste();
    // The remembered choices of the nine stored entries ("[value=always]" and so on); a missing
    // or unknown name keeps the choice. The applies flags are never stored.
    void configIO(TIniValueIO& store, bool load);
    // Which copy entries apply to the copied lines with the selection's main line (null:
    // none); the paste entries stop applying.
    void evalCopy(const std::vector<TLDLineBase*>& lines, const TLDLineBase* main);
    // Which paste entries apply to the pasted lines with their anchor and the work matrix.
    void evalPaste(const TLDLineBase* anchor, const TMatrix& workMatrix, const std::vector<TLDLineBase*>& added);
    // The question shown for an entry.
    static const char* question(TClipEntry e);
};

// Whether a copied line stays under the options (the copy side's STEP and invisible entries).
bool keepOnCopy(const TLDLineBase& line, const TClipboardOptions& options);
// The matrix that moves content so that the main placement lies at the origin (pos) and/or
// unrotated (ori; alone it turns about the main position), followed by the extra matrices when
// given. No main matrix clears both flags. With neither flag the extras alone; false when there
// is nothing to apply.
bool calcCorrection(const TMatrix* main, bool& pos, bool& ori, TMatrix& out, const TMatrix* extra1 = nullptr,
                    const TMatrix* extra2 = nullptr);
// The main placement itself under the same correction: both flags give the identity, ori alone
// drops the rotation, pos alone the translation; then the extras.
void resetMainMatrix(TMatrix& m, bool pos, bool ori, const TMatrix* extra1 = nullptr, const TMatrix* extra2 = nullptr);
// Whether a pasted line stays under the options (STEP lines and invisible lines may be stripped).
bool keepOnPaste(const TLDLineBase& line, const TClipboardOptions& options);
// A line that draws nothing in the model (comments, metas, empty lines) other than a STEP line.
bool isInvisibleItem(const TLDLineBase& line);
