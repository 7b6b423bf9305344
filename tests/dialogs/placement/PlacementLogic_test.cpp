// The placement dialogs' arithmetic without windows: clipboard texts, the panel's conversions,
// rotation, movement and centre results, grid stepping rows and colour code texts.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "dialogs/placement/TPlacementLogic.h"
#include "dialogs/placement/BoxMeasure.h"
#include "edit/EditFixture.h"
#include "edit/TEditFrame.h"
#include "edit/TSteppingPresets.h"
#include "support/MatrixNear.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::matrixNear;

// Quarter turn about Y that takes +Z to +X and +X to -Z, with its origin at pos. Its nine rotation
// numbers read 0 0 1 0 1 0 -1 0 0 in clipboard text, as the copy test below expects.
TMatrix turnY90(const TPoint3& pos) {
    TMatrix m;
    m.setRotation(90, 0, 1, 0, true);
    m.setPos(pos);
    return m;
}

// Tests that keep a session pointer in a local named s hide this helper, so they call toUtf8()
// directly.
std::string s(const TString& t) { return t.toUtf8(); }

// The tolerance applies to each axis separately. A failure is reported at these lines rather than
// at the caller's, so a call inside a loop does not show which pass failed.
void expectPointNear(const TPoint3& a, const TPoint3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// ---------------------------------------------------------------- clipboard

TEST(PlacementClip, MenuCaptionsSeparatorsAndKinds) {
    std::vector<std::string> all;
    // A separator has kind 0 and becomes "-", so the comparison also fixes where the separators
    // stand and not just the captions.
    for (const TClipMenuEntry& e : clipMenuEntries(pciAll, TString("position")))
        all.push_back(e.kind == 0 ? "-" : s(e.caption) + "/" + std::to_string(e.kind));
    // The kinds run in threes, reset, copy, paste, while the menu lists copy, paste, reset. The
    // combined group 7 to 9 comes first although its numbers are higher than those of the position
    // group 1 to 3.
    EXPECT_EQ(all, (std::vector<std::string>{
                       "Copy position and orientation/8", "Paste position and orientation/9",
                       "Reset position and orientation/7", "-", "Copy position/2", "Paste position/3",
                       "Reset position/1", "-", "Copy orientation/5", "Paste orientation/6", "Reset orientation/4",
                       "-", "Copy selection center/11", "Paste selection center/12", "Reset selection center/10",
                       "-", "Copy selection center and orientation/14", "Paste selection center and orientation/15",
                       "Reset selection center and orientation/13"}));
    std::vector<std::string> move;
    for (const TClipMenuEntry& e : clipMenuEntries(pciPos, TString("coordinates")))
        move.push_back(s(e.caption));
    EXPECT_EQ(move, (std::vector<std::string>{"Copy coordinates", "Paste coordinates", "Reset coordinates"}));
    EXPECT_EQ(clipMenuEntries(pciOri, TString()).size(), 3u);

    struct Row {
        int kind;
        bool copy, paste, reset, pos, ori, centre;
    };
    // (kind - 1) % 3 gives the verb: 0 reset, 1 copy, 2 paste. Kind 12 gives 11 % 3 = 2, a paste,
    // and lies in the centre group 10 to 12. Kinds 0 and 16 are just outside the range 1 to 15 and
    // must set no flag at all.
    for (const Row& r : {Row{1, false, false, true, true, false, false}, Row{5, true, false, false, false, true, false},
                         Row{9, false, true, false, true, true, false}, Row{12, false, true, false, false, false, true},
                         Row{13, false, false, true, false, true, true}, Row{0, false, false, false, false, false, false},
                         Row{16, false, false, false, false, false, false}}) {
        const TPosOriClipAction a(r.kind);
        EXPECT_EQ(a.doCopy, r.copy) << r.kind;
        EXPECT_EQ(a.doPaste, r.paste) << r.kind;
        EXPECT_EQ(a.doReset, r.reset) << r.kind;
        EXPECT_EQ(a.withPos, r.pos) << r.kind;
        EXPECT_EQ(a.withOri, r.ori) << r.kind;
        EXPECT_EQ(a.withCenter, r.centre) << r.kind;
    }
}

TEST(PlacementClip, CopyTextsIgnoreTheLocaleAndNegativeZero) {
    const char* const previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string behind the returned pointer, so the name is
    // copied before the locale is changed.
    const std::string saved = previous ? previous : "C";
    // setlocale returns null and changes nothing when the locale is not installed. With it
    // installed, locale-aware printing would write 0,5 instead of 0.5.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(s(cliptext::point(TPoint3(10, -8, 0.5), 3)), "10 -8 0.5");
    // The digit count is a maximum: 1/3 is cut to 0.333 but -2.5 gets no trailing zeros. -0.0001
    // rounds to zero at three decimals and must then lose its sign as well.
    EXPECT_EQ(s(cliptext::point(TPoint3(1.0 / 3, -0.0001, -2.5), 3)), "0.333 0 -2.5");
    EXPECT_EQ(s(cliptext::point(TPoint3(1.0 / 3, -1e-9, 0), 8)), "0.33333333 0 0");
    TMatrix placed;
    placed.setPos(TPoint3(0, -24, 0));
    // Kind 8 writes the position first and the nine rotation numbers after it. Kind 5 below writes
    // just the nine, and kind 11 just the three numbers of the position slot, which there stand
    // for the centre.
    EXPECT_EQ(s(cliptext::matrix(placed, TPosOriClipAction(8), 3)), "0 -24 0 1 0 0 0 1 0 0 0 1");
    EXPECT_EQ(s(cliptext::matrix(turnY90(TPoint3(0, 0, 0)), TPosOriClipAction(5), 8)), "0 0 1 0 1 0 -1 0 0");
    EXPECT_EQ(s(cliptext::matrix(placed, TPosOriClipAction(11), 3)), "0 -24 0");
    // The locale belongs to the whole process, so it is restored before the skip below leaves the
    // test. The checks above are EXPECTs, which do not return early, so this line is reached even
    // when one fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed: the texts were checked in the C locale only";
}

TEST(PlacementClip, PastedTextsReadBack) {
    TMatrix m = cliptext::readMatrix(TString("1 2 3 4 5 6 7 8 9 10 11 12"), TPosOriClipAction(9));
    TMatrix want;
    want.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_TRUE(matrixNear(m, want));
    // With an orientation kind the first number already belongs to the rotation, and the position
    // stays at zero.
    m = cliptext::readMatrix(TString("1 2 3 4 5 6 7 8 9"), TPosOriClipAction(6));
    want.set(0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE(matrixNear(m, want));
    // Rotation numbers missing from the text keep the identity: no collapsed parts.
    m = cliptext::readMatrix(TString("5 6 7"), TPosOriClipAction(9));
    // want still holds the rotation numbers 1 to 9 from the case above, so it is reset before the
    // position goes in.
    want.setIdentity();
    want.setPos(TPoint3(5, 6, 7));
    EXPECT_TRUE(matrixNear(m, want));
    // A round trip of each group.
    const TMatrix turned = turnY90(TPoint3(1.5, -2, 3));
    // These are copy kinds, yet the same action also drives the reading: what is read depends on
    // the group flags, not on doPaste. A group without orientation comes back with the identity,
    // and one without position or centre comes back at 0 0 0.
    for (int kind : {8, 11, 14, 5}) {
        const TPosOriClipAction a(kind);
        const TMatrix back = cliptext::readMatrix(cliptext::matrix(turned, a, 8), a);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.m[3][c], a.withPos || a.withCenter ? turned.m[3][c] : 0, 1e-12) << kind;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(back.m[r][c], a.withOri ? turned.m[r][c] : (r == c ? 1 : 0), 1e-12) << kind;
    }
    // A comma is a decimal sign here, not a separator, so "1,5 2" holds two numbers and the
    // missing third one is 0.
    expectPointNear(cliptext::readPoint(TString("1,5 2")), TPoint3(1.5, 2, 0));
    // An unreadable word still uses up its place: x becomes 0 and 2 stays the second number. Tabs
    // and line ends separate like blanks, and the fourth number is ignored.
    expectPointNear(cliptext::readPoint(TString("x 2\t3\r\n9")), TPoint3(0, 2, 3));
    // Not finite or too large: unreadable.
    expectPointNear(cliptext::readPoint(TString("1" + std::string(400, '0') + " nan inf")), TPoint3(0, 0, 0));
}

// ---------------------------------------------------------------- panel

TEST(PlacementPanelValues, GridConversionsCentreAndDeterminants) {
    TEditFrame frame(nullptr);
    TMatrix gridOri;
    gridOri.setRotation(90, 0, 1, 0, true);
    frame.set(TPoint3(10, 0, 0), gridOri);
    EXPECT_FALSE(frame.isWorld());

    // A part at the grid origin aligned with the grid shows the identity at 0 0 0.
    TPlacementValues v;
    v.placement = turnY90(TPoint3(10, 0, 0));
    v.centre = TPoint3(10, 0, 0);
    TMatrix shown;
    TPoint3 shownCentre;
    v.shown(frame, true, false, shown, shownCentre);
    EXPECT_TRUE(matrixNear(shown, TMatrix(), 1e-12));
    expectPointNear(shownCentre, TPoint3(0, 0, 0));
    // Relative and absolute values round trip.
    TPlacementValues w;
    // Turns about two different axes do not commute, so multiplying in the wrong order in shown()
    // or take() would not come back to this matrix.
    TMatrix odd = turnY90(TPoint3(3, 4, -5));
    odd.preRotate(30, 1, 0, 0, true);
    w.placement = odd;
    w.centre = TPoint3(7, 8, 9);
    for (bool relative : {false, true})
        for (bool partSpace : {false, true}) {
            // Every combination starts from a fresh copy, so an error in one pass cannot carry
            // over into the next.
            TPlacementValues copy = w;
            copy.shown(frame, relative, partSpace, shown, shownCentre);
            copy.take(frame, relative, partSpace, true, shown, shownCentre);
            EXPECT_TRUE(matrixNear(copy.placement, odd, 1e-9)) << relative << partSpace;
            expectPointNear(copy.centre, TPoint3(7, 8, 9));
        }
    // Unticked, the centre follows the position.
    w.take(frame, false, false, false, odd, TPoint3(1, 1, 1));
    expectPointNear(w.centre, odd.pos());
    EXPECT_EQ(w.customCenter(true), nullptr);

    // In part space the centre moves with an edited position.
    TPlacementValues p;
    p.centre = TPoint3(5, 0, 0);
    p.shown(frame, false, true, shown, shownCentre);
    expectPointNear(shownCentre, TPoint3(5, 0, 0));
    // The shown centre is still (5, 0, 0), now measured from a part at x = 10, so take() has to
    // store 10 + 5 = 15 in model space.
    shown.setPos(TPoint3(10, 0, 0));
    p.take(frame, false, true, true, shown, shownCentre);
    expectPointNear(p.centre, TPoint3(15, 0, 0));
    // ... and stays where it is in model space.
    p.shown(frame, false, false, shown, shownCentre);
    shown.setPos(TPoint3(20, 0, 0));
    p.take(frame, false, false, true, shown, shownCentre);
    expectPointNear(p.centre, TPoint3(15, 0, 0));

    // A custom centre from 0.0001 away on.
    TPlacementValues c;
    // The limit itself counts as custom: a distance of 0.0001 yields a centre and 0.00009 does
    // not. Passing false yields null even for the centre that qualifies.
    c.centre = TPoint3(0.0001, 0, 0);
    EXPECT_NE(c.customCenter(true), nullptr);
    EXPECT_EQ(c.customCenter(false), nullptr);
    c.centre = TPoint3(0, 0.00009, 0);
    EXPECT_EQ(c.customCenter(true), nullptr);

    struct Det {
        double d;
        const char* text;
    };
    // The deviation 0.05 passes and 0.1 is refused on either side of 1. Sign and size are judged
    // separately: -1 is merely negative, while -0.9 and -1.1 earn the combined message.
    for (const Det& d : {Det{0.9, "Matrix is non orthogonal"}, Det{1.1, "Matrix is non orthogonal"},
                         Det{-0.9, "Negative and non orthogonal"}, Det{-1.1, "Negative and non orthogonal"},
                         Det{1.05, ""}, Det{-1, "Determinant is negative"}, Det{0, "Matrix is non orthogonal"}}) {
        TMatrix m;
        // Scaling a single axis makes the determinant equal to the factor, so d.d is the
        // determinant under test.
        m.setScale(d.d, 1, 1);
        TString text;
        // The check returns true exactly in the row whose expected message is empty.
        EXPECT_EQ(m.checkRotation(text), *d.text == 0) << d.d;
        EXPECT_EQ(s(text), d.text) << d.d;
    }
}

// ---------------------------------------------------------------- rotation

TPoint3 turned(const TMatrix& m, TPoint3 p) {
    // p is a copy, so the caller's point keeps its value.
    p.rotateBy(m);
    return p;
}

TEST(PlacementRotation, PagesTurnAsTheirAxesSay) {
    TMatrix r;
    TRotateInput in;
    in.planeAngle = 90;
    struct Plane {
        int index;
        TPoint3 from, to;
    };
    // The planes turn in cyclic order: index 0 takes Y to Z about X, index 1 takes Z to X about Y,
    // and index 2 takes X to Y about Z. The page is not set, so this also relies on the plane page
    // being the default.
    for (const Plane& p : {Plane{0, {0, 1, 0}, {0, 0, 1}}, Plane{1, {0, 0, 1}, {1, 0, 0}}, Plane{2, {1, 0, 0}, {0, 1, 0}}}) {
        in.planeIndex = p.index;
        ASSERT_TRUE(rotationOfPage(in, r, nullptr));
        expectPointNear(turned(r, p.from), p.to);
    }
    // The plane fields keep their old values from here on, so the expected results also show that
    // fields of other pages are ignored.
    in.page = rpRollPitchYaw;
    in.roll = 90;
    ASSERT_TRUE(rotationOfPage(in, r, nullptr));
    expectPointNear(turned(r, TPoint3(1, 0, 0)), TPoint3(0, 1, 0));
    in.pitch = 90;  // first about Z, then about X
    ASSERT_TRUE(rotationOfPage(in, r, nullptr));
    // The point tells the two orders apart: roll takes X to Y and pitch then takes Y to Z. Pitch
    // first would leave X where it is, and roll would end at (0, 1, 0).
    expectPointNear(turned(r, TPoint3(1, 0, 0)), TPoint3(0, 0, 1));

    in.page = rpVector;
    // The length must not matter: the same turn is computed again with a unit vector, and the two
    // matrices have to agree.
    in.vector = TPoint3(0, 0, 5);
    in.vectorAngle = 90;
    TMatrix unit;
    ASSERT_TRUE(rotationOfPage(in, r, nullptr));
    in.vector = TPoint3(0, 0, 1);
    ASSERT_TRUE(rotationOfPage(in, unit, nullptr));
    EXPECT_TRUE(matrixNear(r, unit, 1e-12));
    // A zero vector turned by an angle would scale the parts: refused.
    in.vector = TPoint3(0, 0, 0);
    TString why;
    EXPECT_FALSE(rotationOfPage(in, r, &why));
    EXPECT_FALSE(why.isEmpty());
    // Without an angle there is nothing to turn, so the same zero vector is accepted and gives the
    // identity.
    in.vectorAngle = 0;
    EXPECT_TRUE(rotationOfPage(in, r, nullptr));
    EXPECT_TRUE(matrixNear(r, TMatrix()));

    in.page = rpMatrix;
    in.matrix = turnY90(TPoint3(5, 5, 5));
    ASSERT_TRUE(rotationOfPage(in, r, nullptr));
    // The matrix page uses just the rotation part, so the position (5, 5, 5) is gone from the
    // result.
    EXPECT_TRUE(matrixNear(r, turnY90(TPoint3(0, 0, 0))));
    TString message;
    EXPECT_TRUE(rotateInfo(in, message));
    EXPECT_EQ(s(message), kGridSentence);
    in.matrix.setScale(-1, 1, 1);
    EXPECT_FALSE(rotateInfo(in, message));
    EXPECT_EQ(s(message), "Determinant is negative");
    // This page has no rotation of its own to offer, so the call returns false whatever the other
    // fields hold.
    in.page = rpAdvanced;
    EXPECT_FALSE(rotationOfPage(in, r, nullptr));
}

// A single triangle with corners (0, -4, 0), (20, 0, 0) and (0, 4, 0). Its bounds run from 0 to 20
// in x, so the centre lies 10 away from the part's origin and the two cannot be confused.
const char* const kPlacementLogicBoxPart = "0 box\n3 16 0 -4 0 20 0 0 0 4 0\n";

TEST(PlacementRotation, ResultAboutCentresAndAbsolute) {
    zarvo_test::BoxMeasure measure;
    EditFixture f;
    f.docs.load("\\lib\\box.dat", kPlacementLogicBoxPart, {1, true});
    // The first part stands at x = 10 with the same quarter turn as turnY90, the second at x = 30
    // without a turn. The first is the main part in the results below.
    TEditManagerSession* s = f.open("\\m\\a.ldr", "1 4 10 0 0 0 0 1 0 1 0 -1 0 0 box.dat\n"
                                                   "1 4 30 0 0 1 0 0 0 1 0 0 0 1 box.dat\n");
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_TRUE(s->selection()->selectLines({placed[0], placed[1]}, false, 0));
    TMatrix result;

    // "Absolute rotation" with the identity keeps the position.
    TRotateInput in;
    in.page = rpMatrix;
    in.absolute = true;
    // The part starts out turned, so an unturned result shows that the rotation replaced the old
    // one instead of being added to it.
    ASSERT_TRUE(computeRotateResult(*s, in, result, nullptr));
    TMatrix want;
    want.setPos(TPoint3(10, 0, 0));
    EXPECT_TRUE(matrixNear(result, want, 1e-12));

    // Roll 90 about a typed model centre (0, 0, 0) carries the part to (0, 10, 0) ...
    in = TRotateInput();
    in.page = rpRollPitchYaw;
    in.roll = 90;
    in.overrideCentre = true;
    ASSERT_TRUE(computeRotateResult(*s, in, result, nullptr));
    expectPointNear(result.pos(), TPoint3(0, 10, 0));
    // ... while (0, 0, 0) in main-part space is the part's own origin: it turns in place.
    in.mainPartSpace = true;
    ASSERT_TRUE(computeRotateResult(*s, in, result, nullptr));
    expectPointNear(result.pos(), TPoint3(10, 0, 0));

    // Applied: one entry; the other part swings round the main part.
    const std::string before = zarvo_test::savedText(s->subFile()->file());
    TMatrix newMain = turnY90(TPoint3(10, 0, 0));
    // A copy taken before the change, because the line's own matrix is about to be written.
    TMatrix oldMain = *placed[0]->getMatrix();
    ASSERT_TRUE(s->setMainItemMatrix(newMain, false));
    EXPECT_EQ(s->historyCount(), 1);
    EXPECT_TRUE(matrixNear(*placed[0]->getMatrix(), newMain, 1e-9));
    // The other line keeps its placement relative to the main one.
    TMatrix inv = oldMain;
    inv.invert();
    TMatrix relBefore = turnY90(TPoint3(0, 0, 0));
    relBefore.setIdentity();
    relBefore.setPos(TPoint3(30, 0, 0));
    // The relative placement is the other part's matrix multiplied by the inverse of the main
    // part's. The same order is used for relAfter below, otherwise the two could not be compared.
    relBefore.mul(relBefore, inv);
    TMatrix invNew = newMain;
    invNew.invert();
    TMatrix relAfter = *placed[1]->getMatrix();
    relAfter.mul(relAfter, invNew);
    EXPECT_TRUE(matrixNear(relAfter, relBefore, 1e-9));
    ASSERT_TRUE(s->undo());
    EXPECT_EQ(zarvo_test::savedText(s->subFile()->file()), before);
}

// ---------------------------------------------------------------- movement and centre

TEST(PlacementMovement, VectorsAndCentres) {
    TEditFrame frame(nullptr);
    expectPointNear(movementVector(frame, true, TPoint3(10, 0, 0), TPoint3(0, 0, 0)), TPoint3(10, 0, 0));
    // With true the result is the first point minus the second: 10 - 4 = 6 in x, and the equal y
    // values cancel.
    expectPointNear(movementVector(frame, true, TPoint3(10, 5, 0), TPoint3(4, 5, 0)), TPoint3(6, 0, 0));
    TMatrix gridOri;
    gridOri.setRotation(90, 0, 1, 0, true);
    frame.set(TPoint3(100, 50, 0), gridOri);
    // Along the grid's turned Z axis; the origin plays no part in a vector.
    const TPoint3 v = movementVector(frame, false, TPoint3(0, 0, 20), TPoint3(1, 2, 3));
    const TPoint3 zAxis = gridOri.row(2);
    expectPointNear(v, TPoint3(20 * zAxis.x, 20 * zAxis.y, 20 * zAxis.z));
    // The check above takes its axis from the same matrix and would pass for an unturned grid too.
    // This one makes sure that the quarter turn really put the Z axis along X, in either
    // direction.
    EXPECT_NEAR(std::fabs(v.x), 20, 1e-9);

    zarvo_test::BoxMeasure measure;
    EditFixture f;
    f.docs.load("\\lib\\box.dat", kPlacementLogicBoxPart, {1, true});
    TEditManagerSession* s = f.open("\\m\\a.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 box.dat\n"
                                                   "1 4 100 0 0 1 0 0 0 1 0 0 0 1 box.dat\n");
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_TRUE(s->selection()->selectLines({placed[1], placed[0]}, false, 0));
    // The centres below come from bounds, so the test first makes sure that the reference was
    // resolved and its box is valid. A failure here points to the setup and not to the centre
    // arithmetic.
    ASSERT_NE(placed[0]->getRefSubFile(), nullptr);
    const TBoundBox* lineBox = nullptr;
    placed[0]->getBounds(lineBox);
    ASSERT_TRUE(lineBox && lineBox->valid) << placed[0]->getRefSubFile()->lineCount();
    TPoint3 c;
    ASSERT_TRUE(selectionAbsoluteCenter(*s, c));
    // The box runs from x = 0 to 20 in each part: 0 .. 120 in all.
    EXPECT_NEAR(c.x, 60, 1e-4);
    ASSERT_TRUE(mainPartAbsoluteCenter(*s, c));
    TPoint3 mainPos;
    s->getSelectionPos(mainPos, false);
    // Neither part is turned, so the offset of 10 holds whichever of the two is the main part, and
    // its position is asked for instead of assumed.
    EXPECT_NEAR(c.x, mainPos.x + 10, 1e-4);

    // Main-part points convert to model space and back, also through the grid.
    s->setGridFrame(TPoint3(5, 0, 0), gridOri);
    for (bool grid : {false, true}) {
        TPoint3 p(1, 2, 3);
        s->convertMainItemPoint(p, false, grid);
        // false converts into the main part's space and true back out of it. The round trip alone
        // would also pass if both did nothing, so the origin check after the loop fixes the
        // direction.
        s->convertMainItemPoint(p, true, grid);
        expectPointNear(p, TPoint3(1, 2, 3));
    }
    TPoint3 origin(0, 0, 0);
    s->convertMainItemPoint(origin, true, false);
    expectPointNear(origin, mainPos);
}

TEST(PlacementMovement, AnEmptyReferenceNameKeepsTheOldOne) {
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\a.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    std::vector<TLDLineBase*> placed = EditFixture::placed(s);
    ASSERT_TRUE(s->selection()->selectLines({placed[0]}, false, 0));
    TMatrix moved = *placed[0]->getMatrix();
    moved.setPos(TPoint3(20, 0, 0));
    // The blank name leaves the reference at 3001.dat, while the colour 2 and the new position are
    // still applied.
    s->applyLDRefPropsMutation(TString("  "), moved, 2, nullptr, false);
    TString text;
    placed[0]->getFileText(text);
    EXPECT_EQ(text.toUtf8(), "1 2 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    s->applyLDRefPropsMutation(TString("x/y.dat"), moved, 2, nullptr, false);
    placed[0]->getFileText(text);
    // A real name replaces the old one, and its forward slash is written as a backslash.
    EXPECT_EQ(text.toUtf8(), "1 2 20 0 0 1 0 0 0 1 0 0 0 1 x\\y.dat");
}

// ---------------------------------------------------------------- grid stepping rows

TEST(PlacementStepping, RowButtonsAndMoves) {
    TSteppingRows rows(2);
    // append() returns the index of the new row, so the cells hold "1" to "5". Passing false
    // leaves the current row alone.
    for (int i = 0; i < 5; ++i)
        rows.setCell(rows.append(false), 0, TString(std::to_string(i + 1)));
    struct Case {
        int current;
        bool up, down, del;
    };
    for (const Case& c : {Case{-1, false, false, false}, Case{0, false, true, true}, Case{2, true, true, true},
                          Case{4, true, false, true}}) {
        rows.setCurrent(c.current);
        EXPECT_EQ(rows.canMoveUp(), c.up) << c.current;
        EXPECT_EQ(rows.canMoveDown(), c.down) << c.current;
        EXPECT_EQ(rows.canDelete(), c.del) << c.current;
    }
    rows.setCurrent(1);
    // Moves the current row down and keeps it current: 1 2 3 4 5 becomes 1 3 2 4 5, with "2" now
    // in row 2.
    ASSERT_TRUE(rows.shift(false));
    EXPECT_EQ(rows.current(), 2);
    EXPECT_EQ(s(rows.cell(1, 0)), "3");
    EXPECT_EQ(s(rows.cell(2, 0)), "2");
    // Removing leaves no current row, not the neighbour, so a second remove() has nothing to act
    // on and returns false.
    ASSERT_TRUE(rows.remove());
    EXPECT_EQ(rows.count(), 4);
    EXPECT_EQ(rows.current(), -1);
    EXPECT_FALSE(rows.remove());
    EXPECT_EQ(rows.append(true), 4);
    EXPECT_EQ(rows.current(), 4);
    TSteppingRows one(2);
    one.append(true);
    EXPECT_FALSE(one.canMoveUp());
    EXPECT_FALSE(one.canMoveDown());
    EXPECT_TRUE(one.canDelete());
}

TEST(PlacementStepping, StoreChecksRepairsAndNeverOverflows) {
    TGridStepping moves;
    // The text holds the caption, three steps, three frequencies and the slide. These fill the
    // eight cells of a row in that order, so cell 2 is stepY, cell 4 freqX and cell 7 the slide.
    moves.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
    TRotationStepping rotations;
    rotations.addFromText(TString("22.5,4"));
    TSteppingRows moveRows(8), rotRows(2);
    loadMoveRows(moves, moveRows);
    loadRotationRows(rotations, rotRows);
    EXPECT_EQ(s(moveRows.cell(0, 0)), "Normal");
    EXPECT_EQ(s(moveRows.cell(0, 2)), "8");
    EXPECT_EQ(s(rotRows.cell(0, 0)), "22.5");

    TString message;
    TSteppingRows none(2);
    // A refused store must leave the presets as they were, which the count here and the caption
    // after the next refusal check.
    EXPECT_FALSE(storeSteppingRows(moveRows, none, moves, rotations, message));
    EXPECT_EQ(s(message), "Both rotation and movement must have at least one step.");
    EXPECT_EQ(moves.count(), 1);
    // "->" separates the caption from the numbers in the text form, so a caption that contains it
    // is refused.
    moveRows.setCell(0, 0, TString("a->b"));
    EXPECT_FALSE(storeSteppingRows(moveRows, rotRows, moves, rotations, message));
    EXPECT_EQ(s(moves.presets[0].caption), "Normal");
    moveRows.setCell(0, 0, TString("Fine"));

    // Empty cells, a tiny step, a huge number and a rotation of 7 degrees, repaired as the
    // editing manager does after Accept.
    const int r = moveRows.append(true);
    moveRows.setCell(r, 1, TString("0.05"));
    moveRows.setCell(r, 4, TString("99999999999"));
    moveRows.setCell(r, 7, TString("1" + std::string(400, '0')));
    rotRows.setCell(rotRows.append(true), 0, TString("7"));
    rotRows.setCell(rotRows.append(true), 0, TString("7,5"));
    rotRows.append(true);
    ASSERT_TRUE(storeSteppingRows(moveRows, rotRows, moves, rotations, message));
    // The values below are expected after both lists have been normalised, not straight after the
    // store.
    moves.normalise();
    rotations.normalise();
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(s(moves.presets[0].caption), "Fine");
    EXPECT_EQ(moves.presets[0].stepY, 8);
    const TPosStepPreset& p = moves.presets[1];
    EXPECT_EQ(p.stepX, 1);
    EXPECT_EQ(p.stepY, 1);
    // The row held 99999999999 here, too large for a 32-bit integer, and the preset ends up with
    // 5.
    EXPECT_EQ(p.freqX, 5);
    EXPECT_EQ(p.slide, 1);
    ASSERT_EQ(rotations.count(), 4);
    EXPECT_EQ(rotations.presets[0].step, 22.5);
    EXPECT_EQ(rotations.presets[1].step, 1);
    EXPECT_EQ(rotations.presets[2].step, 7.5);
    EXPECT_EQ(rotations.presets[3].step, 1);
    EXPECT_EQ(rotations.presets[3].freq, 1);
}

// ---------------------------------------------------------------- colour codes

TEST(PlacementColorCode, TextsBothWays) {
    struct Read {
        const char* text;
        bool hex;
        uint32_t code;
    };
    // A "#" or "0x" prefix means hexadecimal whatever the flag says, but "0X" is unreadable either
    // way. Text must be readable as a whole: "1A" as decimal gives 0, not 1. "-5" wraps round to
    // 2^32 - 5 = 4294967291.
    for (const Read& r : {Read{"#FF", false, 255}, Read{"0x1A", false, 26}, Read{"1A", false, 0}, Read{"1a", true, 26},
                          Read{"0X1A", false, 0}, Read{"0X1A", true, 0}, Read{"-5", false, 4294967291u},
                          Read{"5-", false, 0}, Read{" 15\t", false, 15}, Read{"", true, 0}, Read{"02000000", true, 0x2000000}})
        EXPECT_EQ(readColorCode(TString(r.text), r.hex), r.code) << r.text << " hex " << r.hex;
    EXPECT_EQ(s(colorCodeText(4, false)), "4");
    // Hexadecimal text is padded to eight digits and has no prefix, so reading it back needs the
    // hex flag.
    EXPECT_EQ(s(colorCodeText(4, true)), "00000004");
    EXPECT_EQ(s(colorCodeText(0x2ABCDEF, true)), "02ABCDEF");
    EXPECT_EQ(s(colorCodeText(4294967291u, false)), "4294967291");
}

}  // namespace

#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"

namespace {

// Counts option notifications. It subscribes on construction, so the hub has to be installed
// before one is created.
struct OptionKinds : TNotifyClient {
    OptionKinds() { subscribe(nkEditOption); }
    void onNotify(TAppNotification*) override { ++count; }
    int count = 0;
};

// The editing manager's grid stepping command: Discard keeps everything; Accept repairs the
// copies, takes them over and tells every session.
TEST(PlacementStepping, ManagerTakesOnlyAcceptedRepairedCopies) {
    TNotifyHub hub;
    // The inner scope ends the manager and the counter while the hub is still installed and alive.
    setNotifyHub(&hub);
    {
        TEditManager manager;
        setEditManager(&manager);
        setOpenSessions(&manager);
        OptionKinds kinds;
        manager.settings().movePresets.addFromText(TString("Normal->10,8,10, 4,6,4, 10"));
        manager.settings().movePresets.addFromText(TString("Fine->1,1,1, 10,10,10, 1"));
        manager.settings().rotatePresets.addFromText(TString("15,6"));
        const int moves = manager.settings().movePresets.count();
        bool accept = false;
        TEditManager::TDialogRunners runners;
        // accept is captured by reference, so one runner serves both passes. It spoils its
        // arguments before answering either way, which is what makes the discard pass meaningful.
        runners.gridStepping = [&accept](TGridStepping& m, TRotationStepping& r) {
            m.resize(1);
            m.presets[0].stepX = 0.01;
            r.resize(1);
            r.presets[0].step = 7;
            return accept;
        };
        manager.setDialogRunners(runners);
        EXPECT_FALSE(manager.editGridStepping());
        // Notifications are delivered on flush, so without it the zero count below would prove
        // nothing.
        hub.flush();
        EXPECT_EQ(manager.settings().movePresets.count(), moves);
        EXPECT_EQ(kinds.count, 0);
        accept = true;
        EXPECT_TRUE(manager.editGridStepping());
        hub.flush();
        // An ASSERT, because the next line indexes the first preset. The step 0.01 and the angle 7
        // set by the runner must both have been repaired to 1.
        ASSERT_EQ(manager.settings().movePresets.count(), 1);
        EXPECT_EQ(manager.settings().movePresets.presets[0].stepX, 1);
        EXPECT_EQ(manager.settings().rotatePresets.presets[0].step, 1);
        // One notification covers both lists. The count was 0 after the discard, so it comes from
        // the accepted pass alone.
        EXPECT_EQ(kinds.count, 1);
    }
    setNotifyHub(nullptr);
}

}  // namespace
