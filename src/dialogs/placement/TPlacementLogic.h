// What the placement dialogs compute, without their windows: the clipboard texts of positions
// and orientations, the placement panel's conversions between the stored absolute values and
// the shown ones, the rotation, movement and centre results, the grid stepping rows and the
// colour code texts of the reference dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"

class TEditFrame;
class TEditManagerSession;
class TGridStepping;
class TRotationStepping;

// ---------------------------------------------------------------- clipboard actions and texts

// Entry groups of the copy, paste and reset menu.
enum TPosOriClipItems : uint32_t {
    pciPos = 0x1,        // the owner's word ("position", "vector", ...)
    pciOri = 0x2,        // orientation
    pciPosOri = 0x4,     // word and orientation
    pciCenter = 0x8,     // selection centre
    pciCenterOri = 0x10, // selection centre and orientation
    pciAll = 0x1F,
};

// One chosen entry: kinds 1 to 15, 0 for none (no flag set).
struct TPosOriClipAction {
    explicit TPosOriClipAction(int kind);
    int kind = 0;
    bool doCopy = false, doPaste = false, doReset = false;
    bool onPos = false, onOri = false, onPosOri = false, onCenter = false, onCenterOri = false;
    bool withPos = false, withOri = false, withCenter = false;
};

// The menu of an item set: kind 0 stands for a separator.
struct TClipMenuEntry {
    int kind = 0;
    TString caption;
};
std::vector<TClipMenuEntry> clipMenuEntries(uint32_t items, const TString& word);

namespace cliptext {
// Fixed notation with "." whatever the locale, trailing zeros and a bare point removed, "-0" as
// "0"; a value that is not finite is written as 0.
TString number(double value, int decimals);
TString point(const TPoint3& p, int decimals);
// Translation (withPos or withCenter) then rotation (withOri) in the order of a reference line.
TString matrix(const TMatrix& m, const TPosOriClipAction& action, int decimals);
// Tokens split at blanks, tabs and line ends; "." or "," as separator. An unreadable or not
// finite number reads as 0, a missing one as 0 for a point.
TPoint3 readPoint(const TString& text);
// From the identity: the first three tokens are the translation when it is read, the next nine
// the rotation; rotation numbers missing from the text keep the identity's values.
TMatrix readMatrix(const TString& text, const TPosOriClipAction& action);
}  // namespace cliptext

// ---------------------------------------------------------------- placement panel

// The panel's stored values (absolute, model space) and the shown ones.
class TPlacementValues {
public:
    TMatrix placement;
    TPoint3 centre{0, 0, 0};

    // What the fields show: the placement in the grid frame when relative; the centre in the
    // placement's own space with partSpace, else in the grid frame when relative.
    void shown(TEditFrame& frame, bool relative, bool partSpace, TMatrix& shownPlacement, TPoint3& shownCentre) const;
    // Takes shown values back. Unticked: the centre becomes the position.
    void take(TEditFrame& frame, bool relative, bool partSpace, bool useCentre, const TMatrix& shownPlacement,
              const TPoint3& shownCentre);
    // The centre when ticked and 0.0001 or more from the position in some coordinate; else null.
    const TPoint3* customCenter(bool ticked) const;
};

// ---------------------------------------------------------------- manual rotation

enum TRotatePage : int { rpEditPlane = 0, rpRollPitchYaw = 1, rpVector = 2, rpMatrix = 3, rpAdvanced = 4 };

struct TRotateInput {
    int page = rpEditPlane;
    double planeAngle = 0;
    int planeIndex = 0;  // the view's editing plane: 0 X, 1 Y, else Z
    double roll = 0, pitch = 0, yaw = 0;
    TPoint3 vector{0, 0, 0};
    double vectorAngle = 0;
    TMatrix matrix;  // its rotation part is the typed matrix
    bool overrideCentre = false;
    bool mainPartSpace = false;
    TPoint3 centre{0, 0, 0};  // the centre fields
    bool absolute = false;
};

// The rotation of the page; false on "Advanced options", and with why for a vector of length 0
// turned by a non-zero angle (it would scale the parts, not turn them).
bool rotationOfPage(const TRotateInput& in, TMatrix& rotation, TString* why);
// The main item's new absolute matrix; false (why set for a refusal) when nothing is to apply.
bool computeRotateResult(TEditManagerSession& session, const TRotateInput& in, TMatrix& result, TString* why);
// The text of the info line and whether the input may be accepted.
bool rotateInfo(const TRotateInput& in, TString& message);
extern const char* const kGridSentence;

// ---------------------------------------------------------------- movement and centre

// The model-space vector of the movement dialog: fields are a new centre position (relative to
// the start centre) or a vector, both in grid coordinates.
TPoint3 movementVector(TEditFrame& frame, bool newPosition, const TPoint3& fields, const TPoint3& startCentre);
// The centre of the selection's bounds (model space); false when nothing has bounds.
bool selectionAbsoluteCenter(TEditManagerSession& session, TPoint3& out);
// The centre of the main line's bounds in model space, else its position.
bool mainPartAbsoluteCenter(TEditManagerSession& session, TPoint3& out);

// ---------------------------------------------------------------- grid stepping rows

// The rows of one grid: cell texts, and the current row the row buttons act on.
class TSteppingRows {
public:
    explicit TSteppingRows(int columns) : columns_(columns) {}
    int columns() const { return columns_; }
    int count() const { return int(rows_.size()); }
    int current() const { return current_; }
    void setCurrent(int row) { current_ = row >= 0 && row < count() ? row : -1; }
    const TString& cell(int row, int column) const { return rows_[size_t(row)][size_t(column)]; }
    void setCell(int row, int column, const TString& text) { rows_[size_t(row)][size_t(column)] = text; }
    bool canMoveUp() const { return current_ > 0; }
    bool canMoveDown() const { return current_ >= 0 && current_ < count() - 1; }
    bool canDelete() const { return current_ >= 0; }
    // An empty row at the end; selected: it becomes current.
    int append(bool select);
    // Exchanges the current row with its neighbour, which becomes current.
    bool shift(bool up);
    // Removes the current row; no row is current afterwards.
    bool remove();
    void clear() { rows_.clear(); current_ = -1; }

private:
    int columns_;
    std::vector<std::vector<TString>> rows_;
    int current_ = -1;
};

// Steps in the user's number format; the cells read back with "." or ",".
void loadMoveRows(const TGridStepping& list, TSteppingRows& rows);
void loadRotationRows(const TRotationStepping& list, TSteppingRows& rows);
// Checks and writes both lists; false with the message when a grid has no row. A caption that
// holds "->" is refused too: the stored line splits at the first "->".
bool storeSteppingRows(const TSteppingRows& moves, const TSteppingRows& rotations, TGridStepping& moveList,
                       TRotationStepping& rotList, TString& message);
// Cell readers: trimmed, "." or ","; no number, or one out of range, gives 0.
double steppingCellDouble(const TString& text);
int steppingCellInt(const TString& text);

// ---------------------------------------------------------------- colour codes

// Decimal, or eight upper-case hexadecimal digits.
TString colorCodeText(uint32_t code, bool hex);
// "#" or "0x" force hexadecimal; a leading "-" negates; anything else invalid gives 0.
uint32_t readColorCode(const TString& text, bool hex);
