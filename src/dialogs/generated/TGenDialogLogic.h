// The rules of the path and spring property dialogs that need no window: which point fields a
// path point enables, the colour number texts, the donor rotation warning, the length rows the
// "Path" page edits and the counts the group swap question reads.
#pragma once

#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TUnitValue.h"
#include "generated/path/TPathLengthProps.h"

class TLDLineBase;
class TLDSubFile;
class TPathPointMetaLine;

// ---- path point enabling

// Where a point lies in its path.
struct TPathPointPlace {
    bool looped = false;
    bool hasPrev = false;
    bool hasNext = false;
    bool openEnd = false;
};

struct TPathPointEnabling {
    bool radius = false, direction = false;
    bool prevDist = false, prevRoll = false;
    bool nextDist = false, nextRoll = false;
};

// circle: the type as the choice shows it now.
TPathPointEnabling pathPointEnabling(bool circle, const TPathPointPlace& place);
// The point's neighbours from the present PATH_POINT lines of its part; a part without a
// generator has none and is not looped.
TPathPointPlace pathPointPlace(const TPathPointMetaLine& line);

// ---- colour numbers

// Codes above 0x1FFFFFF (the direct colours) start in hexadecimal.
inline bool startsHexadecimal(unsigned code) { return code > 0x1FFFFFFu; }
// Eight or more upper-case hexadecimal digits without prefix, or the plain decimal number.
TString colorText(unsigned code, bool hex);
// Blanks trimmed; "#" or "0x" makes it hexadecimal whatever hex says; "-" in front negates;
// anything else that is not a digit of the base, or an empty text, gives 0.
unsigned parseColorText(const TString& text, bool hex);

// ---- numbers

// A length as typed: "12" LDU, "5mm", "50 %"; an empty text is 0 in start's unit.
TUnitValue readLengthText(const TString& text, const TUnitValue& start);

// ---- donor rotation

// The reason a donor rotation is mirrored or scaled, by the determinant of its 3x3; empty when
// it is neither.
TString rotationWarning(const TMatrix& m);

// ---- length rows of the "Path" page

// The records the page edits and the current one (-1: none). Rows and records move together.
class TLengthRows {
public:
    void load(std::vector<TPathLengthProps> records);
    // Appends an empty record (0 LDU, 0 LDU, no texts); answers its index.
    int addNew();
    // Removes the current record; the one that followed it becomes current, or the new last,
    // or none.
    void deleteCurrent();
    void setCurrent(int index) { current_ = index >= 0 && index < count() ? index : -1; }
    int current() const { return current_; }
    int count() const { return int(records_.size()); }
    TPathLengthProps& at(int index) { return records_[size_t(index)]; }
    TPathLengthProps* currentRecord() { return current_ >= 0 ? &records_[size_t(current_)] : nullptr; }
    const std::vector<TPathLengthProps>& records() const { return records_; }

private:
    std::vector<TPathLengthProps> records_;
    int current_ = -1;
};

// ---- the group swap question

// The present lines of the meta kind before the generated block of the subfile.
int countMetaLines(const TLDSubFile* subFile, int metaID);
// The question for the line's kind; empty for kinds the anchor dialog does not serve.
TString swapQuestion(int metaID);
// Ask before taking group selected: exactly two lines of the kind and a group other than the
// loaded one.
inline bool asksSwap(int linesOfKind, int loadedGroup, int selectedGroup) {
    return linesOfKind == 2 && selectedGroup != loadedGroup;
}
