/*
 * Holds the calculations and text conversions behind the placement dialogs, without touching any
 * control. Clip kinds decide which numbers are written to or read from clipboard text. Placements
 * and centres are kept in model space and converted to grid or part space for display and back.
 * Rotation input becomes a matrix in grid space, which is then turned about a centre and applied
 * to the main item's placement. Stepping presets and colour codes are changed to text and back,
 * with unreadable numbers becoming 0.
 */
#include "dialogs/placement/TPlacementLogic.h"

#include <cmath>
#include <limits>

#include "edit/TEditFrame.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TSteppingPresets.h"
#include "ldraw/model/TLDLineBase.h"

// ---------------------------------------------------------------- clipboard actions and texts

TPosOriClipAction::TPosOriClipAction(int k) {
    // A kind outside the range leaves every flag at its default.
    if (k < 1 || k > 15)
        return;
    kind = k;
    // Kinds run in threes, one group per target. Kind 8 gives (8 - 1) % 3 = 1, a copy, and (8 - 1)
    // / 3 = 2, position and orientation.
    const int op = (k - 1) % 3;  // 0 reset, 1 copy, 2 paste
    doReset = op == 0;
    doCopy = op == 1;
    doPaste = op == 2;
    switch ((k - 1) / 3) {
        case 0: onPos = withPos = true; break;
        case 1: onOri = withOri = true; break;
        case 2: onPosOri = withPos = withOri = true; break;
        case 3: onCenter = withCenter = true; break;
        // Only kinds 13 to 15 get here, since the range check above caps the quotient at 4.
        default: onCenterOri = withCenter = withOri = true; break;
    }
}

std::vector<TClipMenuEntry> clipMenuEntries(uint32_t items, const TString& word) {
    struct Group {
        uint32_t bit;
        int copy, paste, reset;
        const char* suffix;  // null: the word alone
        const char* fixed;   // a fixed name in place of the word
    };
    // The table's order is the menu's order. Its numbers must match the decoding in
    // TPosOriClipAction, where each group starts with reset, then copy, then paste: orientation
    // has 4, 5 and 6.
    static const Group kGroups[] = {
        {pciPosOri, 8, 9, 7, " and orientation", nullptr},
        {pciPos, 2, 3, 1, nullptr, nullptr},
        {pciOri, 5, 6, 4, nullptr, "orientation"},
        {pciCenter, 11, 12, 10, nullptr, "selection center"},
        {pciCenterOri, 14, 15, 13, nullptr, "selection center and orientation"},
    };
    std::vector<TClipMenuEntry> out;
    for (const Group& g : kGroups) {
        if (!(items & g.bit))
            continue;
        // A default entry separates two groups; the test keeps one from appearing at the top of
        // the menu.
        if (!out.empty())
            out.push_back(TClipMenuEntry{});
        TString name = g.fixed ? TString(g.fixed) : word;
        if (g.suffix)
            name += TString(g.suffix);
        out.push_back({g.copy, TString("Copy ") + name});
        out.push_back({g.paste, TString("Paste ") + name});
        out.push_back({g.reset, TString("Reset ") + name});
    }
    return out;
}

namespace cliptext {

TString number(double value, int decimals) {
    if (!std::isfinite(value))
        value = 0;
    // A negative count of decimals stands for six.
    TString text(value, decimals < 0 ? 6 : decimals, true, true);
    if (text.startsWith("-")) {
        // A value that rounds to zero is written without its sign.
        bool zero = true;
        for (int i = 1; i < text.length(); ++i)
            if (text[i] != u'0' && text[i] != u'.')
                zero = false;
        if (zero)
            text = TString("0");
    }
    return text;
}

TString point(const TPoint3& p, int decimals) {
    return number(p.x, decimals) + TString(" ") + number(p.y, decimals) + TString(" ") + number(p.z, decimals);
}

TString matrix(const TMatrix& m, const TPosOriClipAction& action, int decimals) {
    TString out;
    // Puts the blank before each number but the first, so the text neither starts nor ends with
    // one.
    auto add = [&](double v) {
        if (!out.isEmpty())
            out += TString(" ");
        out += number(v, decimals);
    };
    if (action.withPos || action.withCenter)
        for (int c = 0; c < 3; ++c)
            add(m.m[3][c]);
    // The translation sits in row 3, and the turn is written column by column: m[0][0], m[1][0],
    // m[2][0], then m[0][1] and so on. This is the order in which an LDraw reference line lists
    // its numbers, and readMatrix relies on it.
    if (action.withOri)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                add(m.m[r][c]);
    return out;
}

namespace {

std::vector<double> tokens(const TString& text) {
    std::vector<double> out;
    const std::u16string& s = text.str();
    size_t i = 0;
    auto blank = [](char16_t u) { return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n'; };
    while (i < s.size()) {
        while (i < s.size() && blank(s[i]))
            ++i;
        if (i >= s.size())
            break;
        size_t j = i;
        while (j < s.size() && !blank(s[j]))
            ++j;
        double v = 0;
        // A word that is no number still takes its place as 0, so the following ones keep their
        // positions: "1 x 3" gives 1, 0, 3.
        if (!TString::readDecimal(std::u16string_view(s).substr(i, j - i), v) || !std::isfinite(v))
            v = 0;
        out.push_back(v);
        i = j;
    }
    return out;
}

}  // namespace

TPoint3 readPoint(const TString& text) {
    const std::vector<double> t = tokens(text);
    // Missing coordinates read as 0, so "5 7" gives (5, 7, 0); words after the third are ignored.
    auto at = [&](size_t i) { return i < t.size() ? t[i] : 0.0; };
    return TPoint3(at(0), at(1), at(2));
}

TMatrix readMatrix(const TString& text, const TPosOriClipAction& action) {
    const std::vector<double> t = tokens(text);
    TMatrix m;
    // One index runs through both parts: the turn starts at the fourth number when a position is
    // expected, and at the first when only the orientation is.
    size_t next = 0;
    if (action.withPos || action.withCenter) {
        for (int c = 0; c < 3; ++c, ++next)
            m.m[3][c] = next < t.size() ? t[next] : 0.0;
    }
    if (action.withOri) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r, ++next)
                if (next < t.size())
                    m.m[r][c] = t[next];
    }
    return m;
}

}  // namespace cliptext

// ---------------------------------------------------------------- placement panel

void TPlacementValues::shown(TEditFrame& frame, bool relative, bool partSpace, TMatrix& shownPlacement,
                             TPoint3& shownCentre) const {
    // Works on copies, so the stored model space values stay as they are however often the display
    // changes.
    shownPlacement = placement;
    if (relative)
        frame.matrixToLocal(shownPlacement);
    shownCentre = centre;
    // Part space takes precedence over the grid for the centre. The inverse comes from the stored
    // model placement, not from the shown one, which may already be in grid coordinates.
    if (partSpace) {
        TMatrix inverse = placement;
        inverse.invert();  // a degenerate placement gives the identity: model coordinates
        shownCentre.transform(inverse);
    } else if (relative) {
        frame.pointToLocal(shownCentre);
    }
}

void TPlacementValues::take(TEditFrame& frame, bool relative, bool partSpace, bool useCentre,
                            const TMatrix& shownPlacement, const TPoint3& shownCentre) {
    // The placement has to be back in model space first, because a centre given in part space is
    // transformed by it below.
    placement = shownPlacement;
    if (relative)
        frame.matrixToWorld(placement);
    // Without a centre of its own the part turns about its origin, and the shown centre is
    // ignored.
    if (!useCentre) {
        centre = placement.pos();
        return;
    }
    centre = shownCentre;
    if (partSpace)
        centre.transform(placement);
    else if (relative)
        frame.pointToWorld(centre);
}

const TPoint3* TPlacementValues::customCenter(bool ticked) const {
    // A centre within 0.0001 of the part's origin says nothing beyond the placement and counts as
    // none. Otherwise the pointer leads into this object, so it must not outlive it and sees later
    // changes.
    if (!ticked || centre.sameAs(placement.pos(), 0.0001))
        return nullptr;
    return &centre;
}

// ---------------------------------------------------------------- manual rotation

const char* const kGridSentence = "All coordinates are relative to the current grid, unless otherwise indicated.";

bool rotationOfPage(const TRotateInput& in, TMatrix& r, TString* why) {
    r.setIdentity();
    switch (in.page) {
        case rpEditPlane: {
            // Index 0 turns about X and 1 about Y; any other index turns about Z.
            const int p = in.planeIndex;
            r.setRotation(in.planeAngle, p == 0 ? 1 : 0, p == 1 ? 1 : 0, p == 0 || p == 1 ? 0 : 1, true);
            return true;
        }
        case rpRollPitchYaw: {
            // Roll about Z comes first, then pitch about X, then yaw about Y. Turns do not
            // commute, so another order would give a different orientation for the same three
            // angles.
            r.setRotation(in.roll, 0, 0, 1, true);
            TMatrix step;
            step.setRotation(in.pitch, 1, 0, 0, true);
            r.mul(r, step);
            step.setRotation(in.yaw, 0, 1, 0, true);
            r.mul(r, step);
            return true;
        }
        case rpVector: {
            TPoint3 v = in.vector;
            const double length = v.length();
            if (length == 0) {
                // Full turns need no axis: 720 leaves a remainder of 0 and passes as the identity,
                // while 90 with a zero vector is refused.
                if (std::fabs(std::fmod(in.vectorAngle, 360.0)) > 0) {
                    if (why)
                        *why = TString("The rotation vector must not be zero.");
                    return false;
                }
                return true;  // no turn at all
            }
            // Scales the axis to length 1 so that its length has no effect on the turn: (0, 3, 4)
            // has length 5 and becomes (0, 0.6, 0.8).
            v = TPoint3(v.x / length, v.y / length, v.z / length);
            r.setRotation(in.vectorAngle, v.x, v.y, v.z, true);
            return true;
        }
        case rpMatrix:
            // The matrix is taken without a test here; rotateInfo is where it is checked and
            // reported on.
            r.setRotFrom(in.matrix);
            return true;
        default: return false;
    }
}

bool computeRotateResult(TEditManagerSession& session, const TRotateInput& in, TMatrix& result, TString* why) {
    TMatrix r;
    if (!rotationOfPage(in, r, why))
        return false;
    TPoint3 c(0, 0, 0);
    if (in.overrideCentre) {
        // A typed centre in main part space is converted first, since the matrix below is built in
        // grid coordinates.
        c = in.centre;
        if (in.mainPartSpace)
            session.convertMainItemPoint(c, true, true);
    } else {
        session.getSelectionCenter(c, true);
    }
    // M = T(-c) * R * T(c), in grid coordinates.
    TMatrix m;
    // The centre is the fixed point of this product: (10, 0, 0) is moved to the origin, is
    // unchanged by the turn and comes back to (10, 0, 0).
    m.translate(-c.x, -c.y, -c.z);
    m.mul(m, r);
    m.translate(c.x, c.y, c.z);
    TSelItem* main = session.selection() ? session.selection()->mainItem() : nullptr;
    // Without a main item or its placement there is nothing to turn. This failure leaves why
    // untouched, so a caller cannot count on a text after false.
    if (!main || !main->getAbsMatrix(result))
        return false;
    // Drops the item's present turn, so that the input replaces it instead of adding to it.
    if (in.absolute)
        result.set3x3(1, 0, 0, 0, 1, 0, 0, 0, 1);
    TEditFrame& frame = session.editFrame();
    // The matrix m is in grid coordinates, so the placement has to be there as well for the
    // product and is taken back afterwards.
    frame.matrixToLocal(result);
    result.mul(result, m);
    frame.matrixToWorld(result);
    return true;
}

bool rotateInfo(const TRotateInput& in, TString& message) {
    if (in.page != rpMatrix) {
        message = TString(kGridSentence);
        return true;
    }
    TMatrix m;
    m.setRotFrom(in.matrix);
    // The neutral sentence replaces whatever the check put into message; when the check fails, its
    // message is kept for display.
    if (m.checkRotation(message)) {
        message = TString(kGridSentence);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- movement and centre

TPoint3 movementVector(TEditFrame& frame, bool newPosition, const TPoint3& fields, const TPoint3& startCentre) {
    // Both points are in grid coordinates, so a start of 5 and a typed 8 on X give 3. The result
    // is only rotated into model directions: the grid's origin cancels out in a difference and
    // plays no part for a vector.
    TPoint3 v = fields;
    if (newPosition)
        v = TPoint3(v.x - startCentre.x, v.y - startCentre.y, v.z - startCentre.z);
    v.rotateBy(frame.orientation());
    return v;
}

bool selectionAbsoluteCenter(TEditManagerSession& session, TPoint3& out) {
    // Recomputed every time: the box is not kept up to date while the selection is edited.
    session.resetSelectionGrid();
    const TBoundBox& box = session.selBounds();
    // An empty or unusable box leaves out unchanged, so the caller must test the result.
    if (!box.valid)
        return false;
    const TVec3& c = box.extCentre();
    out = TPoint3(double(c.x), double(c.y), double(c.z));
    return true;
}

bool mainPartAbsoluteCenter(TEditManagerSession& session, TPoint3& out) {
    TEditSelection* selection = session.selection();
    TSelItem* main = selection ? selection->mainItem() : nullptr;
    TLDLineBase* line = main ? main->line() : nullptr;
    const TBoundBox* bounds = nullptr;
    // Bounds have to exist, be delivered and be valid; failing any of these, the selection's
    // position is used at the end.
    if (line && line->hasBounds() && line->getBounds(bounds) && bounds && bounds->valid) {
        // The line's bounds lie in its own subfile; the chain above it places that in the model.
        const TVec3& c = bounds->extCentre();
        TPoint3 p(double(c.x), double(c.y), double(c.z));
        TMatrix parent;
        // An item with a single line has no reference above it, so its centre is in model
        // coordinates already.
        if (main->count() > 1 && main->getParentMatrix(parent))
            p.transform(parent);
        out = p;
        return true;
    }
    // A main part without bounds still gets an answer, from the session's selection position.
    return session.getSelectionPos(out, false);
}

// ---------------------------------------------------------------- grid stepping rows

int TSteppingRows::append(bool select) {
    // New rows go to the end, so the indexes of existing rows, the current one included, stay
    // valid.
    rows_.emplace_back(size_t(columns_));
    if (select)
        current_ = count() - 1;
    return count() - 1;
}

bool TSteppingRows::shift(bool up) {
    if (up ? !canMoveUp() : !canMoveDown())
        return false;
    // The current index goes along with the row: moving row 2 up swaps it with row 1 and makes 1
    // current, so repeated presses carry the same row on.
    const int target = current_ + (up ? -1 : 1);
    std::swap(rows_[size_t(current_)], rows_[size_t(target)]);
    current_ = target;
    return true;
}

bool TSteppingRows::remove() {
    if (!canDelete())
        return false;
    rows_.erase(rows_.begin() + current_);
    // No neighbour takes over as current, so a further deletion does not silently hit the next
    // row.
    current_ = -1;
    return true;
}

// The column numbers must agree with the dialog's column titles and with storeSteppingRows, which
// reads them back by the same positions.
void loadMoveRows(const TGridStepping& list, TSteppingRows& rows) {
    rows.clear();
    for (const TPosStepPreset& p : list.presets) {
        const int r = rows.append(false);
        rows.setCell(r, 0, p.caption);
        rows.setCell(r, 1, TEditManagerSession::valueText(p.stepX, false));
        rows.setCell(r, 2, TEditManagerSession::valueText(p.stepY, false));
        rows.setCell(r, 3, TEditManagerSession::valueText(p.stepZ, false));
        rows.setCell(r, 4, TString(p.freqX));
        rows.setCell(r, 5, TString(p.freqY));
        rows.setCell(r, 6, TString(p.freqZ));
        rows.setCell(r, 7, TEditManagerSession::valueText(p.slide, false));
    }
}

void loadRotationRows(const TRotationStepping& list, TSteppingRows& rows) {
    // Clearing first lets a list be loaded again without doubling its rows.
    rows.clear();
    for (const TRotStepPreset& p : list.presets) {
        const int r = rows.append(false);
        rows.setCell(r, 0, TEditManagerSession::valueText(p.step, false));
        rows.setCell(r, 1, TString(p.freq));
    }
}

double steppingCellDouble(const TString& text) {
    double v = 0;
    if (!TString::readDecimal(text.trimmed().view(), v) || !std::isfinite(v))
        return 0;
    return v;
}

int steppingCellInt(const TString& text) {
    const TString t = text.trimmed();
    // Prefixed numbers go to the string class's own conversion; the rest takes the strict path
    // below.
    if (t.startsWith("#") || t.startsWith("0x"))
        return t.toInt(0);
    // Decimal digits with an optional "-"; a value beyond the int range reads as 0.
    double v = 0;
    // A decimal mark makes the whole cell 0, so "2.5" is not cut to 2. The range is tested before
    // the cast because converting a double outside the int range is undefined in C++.
    if (t.find(u'.') >= 0 || t.find(u',') >= 0 || !TString::readDecimal(t.view(), v) || !std::isfinite(v) ||
        v > double(std::numeric_limits<int>::max()) || v < double(std::numeric_limits<int>::min()))
        return 0;
    return int(v);
}

bool storeSteppingRows(const TSteppingRows& moves, const TSteppingRows& rotations, TGridStepping& moveList,
                       TRotationStepping& rotList, TString& message) {
    // Both checks come before the first write, so a refusal leaves the two lists as they were
    // passed in. A single empty list is enough to refuse.
    if (moves.count() == 0 || rotations.count() == 0) {
        message = TString("Both rotation and movement must have at least one step.");
        return false;
    }
    for (int r = 0; r < moves.count(); ++r)
        if (moves.cell(r, 0).find(TString("->")) >= 0) {
            message = TString("A caption must not contain \"->\".");
            return false;
        }
    // Resizing first gives each row a preset at its own index; the loop then overwrites the listed
    // fields, so order and deletions in the grid carry over.
    moveList.resize(moves.count());
    for (int r = 0; r < moves.count(); ++r) {
        TPosStepPreset& p = moveList.presets[size_t(r)];
        p.caption = moves.cell(r, 0);
        p.stepX = steppingCellDouble(moves.cell(r, 1));
        p.stepY = steppingCellDouble(moves.cell(r, 2));
        p.stepZ = steppingCellDouble(moves.cell(r, 3));
        p.freqX = steppingCellInt(moves.cell(r, 4));
        p.freqY = steppingCellInt(moves.cell(r, 5));
        p.freqZ = steppingCellInt(moves.cell(r, 6));
        p.slide = steppingCellDouble(moves.cell(r, 7));
    }
    rotList.resize(rotations.count());
    for (int r = 0; r < rotations.count(); ++r) {
        TRotStepPreset& p = rotList.presets[size_t(r)];
        p.step = steppingCellDouble(rotations.cell(r, 0));
        p.freq = steppingCellInt(rotations.cell(r, 1));
    }
    return true;
}

// ---------------------------------------------------------------- colour codes

TString colorCodeText(uint32_t code, bool hex) {
    if (!hex)
        return TString(static_cast<unsigned long>(code));
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[9];
    // Fills the buffer from its last digit to the first, four bits at a time, always giving eight
    // digits: 31 becomes "0000001F".
    for (int i = 7; i >= 0; --i, code >>= 4)
        buf[i] = kDigits[code & 0xF];
    buf[8] = 0;
    return TString(buf);
}

uint32_t readColorCode(const TString& textIn, bool hex) {
    std::u16string t(TString::trimmed(textIn.view()));
    // Only blanks, tabs and line ends are trimmed.
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\r' || t.back() == u'\n'))
        t.pop_back();
    if (t.empty())
        return 0;
    // A prefix switches to hexadecimal whatever the caller asked for, so "#1F" reads as 31 in
    // decimal mode too.
    if (t[0] == u'#') {
        t.erase(0, 1);
        hex = true;
    } else if (t.size() >= 2 && t[0] == u'0' && t[1] == u'x') {
        t.erase(0, 2);
        hex = true;
    }
    const uint32_t base = hex ? 16 : 10;
    uint32_t value = 0, power = 1;
    // Goes from the last digit to the first with a growing power: "1F" adds 15 * 1 and then 1 *
    // 16. The unsigned arithmetic wraps at 32 bits when a number is too long.
    for (size_t k = t.size(); k-- > 0;) {
        char16_t u = t[k];
        if (hex && u >= u'a' && u <= u'z')
            u = char16_t(u - 32);
        // The sign is met last, when the value is complete, and negates it modulo 2^32: "-1" gives
        // 4294967295. A minus elsewhere falls through to the digit test and makes the result 0.
        if (u == u'-' && k == 0) {
            value = 0u - value;
            continue;
        }
        uint32_t digit;
        if (u >= u'0' && u <= u'9')
            digit = uint32_t(u - u'0');
        else if (hex && u >= u'A' && u <= u'F')
            digit = uint32_t(u - u'A' + 10);
        else
            return 0;
        value += digit * power;
        power *= base;
    }
    return value;
}
