/*
 * Gives Lua scripts a placement matrix. A binding checks its arguments, works on a TLuaMatrix, and
 * then either changes it and returns nothing or clears the stack and pushes results. The readers
 * matrixArg, translationArg and rotationArg return a finished TMatrix and set me to the object to
 * work on; setTo, mulBy and getMulBy take one of them as Operand, so the three kinds of operand
 * share one body. Arguments are read into locals before the object changes, so a call that fails
 * on an argument leaves it as it was.
 */
#include "script/TLuaMatrix.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "script/TLuaBindingKit.h"
#include "script/TLuaVector.h"

// Copies the flag along with the values, so a clone of a pending matrix stays pending and fills
// its own identity.
TLuaObject* TLuaMatrix::clone() const {
    auto* copy = new TLuaMatrix();
    copy->m_ = m_;
    copy->identityPending_ = identityPending_;
    return copy;
}

TLuaMatrix* pushLuaMatrix(const TLuaArgs& args, const TMatrix& m) {
    return static_cast<TLuaMatrix*>(args.pushObject(new TLuaMatrix(m)));
}

namespace {

// min and max bound the argument count with self included, so 13 means self and twelve numbers; n
// receives that count.
TLuaMatrix* self(TLuaArgs& args, int min, int& n, int max) { return args.self<TLuaMatrix>(metaMatrix, min, n, max); }
TLuaMatrix* self0(TLuaArgs& args) {
    int n = 0;
    return self(args, 1, n, -1);
}

int none(TLuaArgs& args) {
    args.clearStack();
    return 0;
}
// m must not refer into an argument object: clearing the stack can drop the last reference to it,
// and pushing allocates, which may run the collector. Callers pass a local or a temporary.
int retMatrix(TLuaArgs& args, const TMatrix& m) {
    args.clearStack();
    pushLuaMatrix(args, m);
    return 1;
}
int retVector(TLuaArgs& args, const TPoint3& p) {
    args.clearStack();
    pushLuaVector(args, p);
    return 1;
}

TMatrix matrixArg(TLuaArgs& args, TLuaMatrix*& me) {
    int n = 0;
    me = self(args, 2, n, 13);
    TMatrix m;
    args.readMatrix(2, n, m);
    return m;
}

TPoint3 vectorArg(TLuaArgs& args, TLuaMatrix*& me) {
    int n = 0;
    me = self(args, 2, n, 4);
    TPoint3 p;
    args.readVector(2, n, p, true);
    return p;
}

// a scaled to length 1; false for a zero or not finite a. Scaled by its largest component first:
// the squares of very short or very long vectors under- or overflow.
bool unitVector(const TPoint3& a, TPoint3& out) {
    // With (3, 4, 0) big is 4, the scaled vector (0.75, 1, 0) has length 1.25, and the result is
    // (0.6, 0.8, 0).
    const double big = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    if (!(big > 0) || !std::isfinite(big))
        return false;
    const double x = a.x / big, y = a.y / big, z = a.z / big;
    const double l = std::sqrt(x * x + y * y + z * z);
    out = TPoint3(x / l, y / l, z / l);
    return true;
}

// a scaled to length 1; a zero vector stays zero.
TPoint3 normalized(const TPoint3& a) {
    TPoint3 u;
    return unitVector(a, u) ? u : a;
}

// R(angle, axis) with translation 0; u has length 1.
TMatrix rotation(double angle, const TPoint3& u) {
    // The factor is pi / 180, so scripts give angles in degrees.
    const double t = angle * 0.017453292519943295;
    const double c = std::cos(t), s = std::sin(t), x = u.x, y = u.y, z = u.z;
    TMatrix r;
    // Written for row vectors: for 90 degrees about (0, 0, 1), c is 0 and s is 1, so row 0 becomes
    // (0, 1, 0) and row 1 (-1, 0, 0), which turns x into y. The entries not set here keep the
    // identity values of a default TMatrix.
    r.m[0][0] = x * x + c * (1 - x * x);
    r.m[0][1] = x * y * (1 - c) + z * s;
    r.m[0][2] = x * z * (1 - c) - y * s;
    r.m[1][0] = x * y * (1 - c) - z * s;
    r.m[1][1] = y * y + c * (1 - y * y);
    r.m[1][2] = y * z * (1 - c) + x * s;
    r.m[2][0] = x * z * (1 - c) + y * s;
    r.m[2][1] = y * z * (1 - c) - x * s;
    r.m[2][2] = z * z + c * (1 - z * z);
    return r;
}

// Angle then axis (1 to 3 values); an axis that has no direction is refused.
TMatrix rotationArg(TLuaArgs& args, TLuaMatrix*& me) {
    int n = 0;
    me = self(args, 3, n, 5);
    const double angle = luaL_checknumber(args.L(), 2);
    TPoint3 axis;
    args.readVector(3, n, axis, true);
    TPoint3 u;
    // Only the direction of the axis counts: (0, 0, 5) and (0, 0, 1) give the same matrix. Without
    // length 1 the formula in rotation would not yield a pure rotation.
    if (!unitVector(axis, u))
        args.raise(luaErrParamValue);
    return rotation(angle, u);
}

TMatrix translation(const TPoint3& v) {
    TMatrix t;
    t.setPos(v);
    return t;
}

int indexArg(TLuaArgs& args) {
    const int index = luaTruncInt(luaL_checknumber(args.L(), 2));
    // Scripts count rows and columns from 1 and the matrix from 0, so 3 becomes 2.
    if (index < 1 || index > 3)
        args.raise(luaErrIndex);
    return index - 1;
}

TMatrix oriOnly(const TMatrix& m) {
    TMatrix r;
    m.rotationOnly(r);
    return r;
}

// ---- constructor and whole-matrix methods

int construct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    // Slot 1 holds the class table that __call passes, so a count of 1 means no arguments, and
    // matrix values start at slot 2.
    if (n <= 1) {
        return luakit::pushNew(args, new TLuaMatrix());
    }
    TMatrix m;
    args.readMatrix(2, n, m);
    return retMatrix(args, m);
}

int clone(lua_State* L) { return luaCommonClone(L, metaMatrix); }
int gc(lua_State* L) { return luaCommonGc(L, metaMatrix); }

int setIdentity(lua_State* L) {
    TLuaArgs args(L);
    self0(args)->set(TMatrix());
    return none(args);
}

// x y z a b c d e f g h i, the order of an LDraw line.
std::array<double, 12> twelveOf(const TMatrix& m) {
    // A turn by 90 degrees about z has the rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1) and gives 0 0
    // 0 0 -1 0 1 0 0 0 0 1, apart from rounding: a b c are read down a column of m.
    return {m.m[3][0], m.m[3][1], m.m[3][2], m.m[0][0], m.m[1][0], m.m[2][0],
            m.m[0][1], m.m[1][1], m.m[2][1], m.m[0][2], m.m[1][2], m.m[2][2]};
}

void pushTwelve(lua_State* L, const TMatrix& m) {
    for (double d : twelveOf(m))
        lua_pushnumber(L, d);
}

int get(lua_State* L) {
    TLuaArgs args(L);
    // Copied because the object may lose its last reference when the stack is cleared. The twelve
    // pushes then fit in the 20 free slots Lua guarantees to a C function.
    const TMatrix m = self0(args)->m();
    args.clearStack();
    pushTwelve(L, m);
    return 12;
}

int setMul(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaMatrix* me = self(args, 3, n, -1);
    // Both factors are copied through value, so the target may be one of them, and a pending
    // factor reads as the identity without being filled.
    const TMatrix a = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, 2))->value();
    const TMatrix b = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, 3))->value();
    me->set(a * b);
    return none(args);
}

int getTransformed(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    const TPoint3 p = vectorArg(args, me);
    const TPoint3 r = luaTransform(p, me->m());
    args.clearStack();
    lua_pushnumber(L, r.x);
    lua_pushnumber(L, r.y);
    lua_pushnumber(L, r.z);
    return 3;
}

// ---- orientation and position

int setOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaMatrix* me = self(args, 2, n, 10);
    TMatrix m;
    args.readOrientation(2, n, m);
    TMatrix& own = me->m();
    own.setRotFrom(m);
    return none(args);
}

int getOri(lua_State* L) {
    TLuaArgs args(L);
    return retMatrix(args, oriOnly(self0(args)->m()));
}

int setPos(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    const TPoint3 p = vectorArg(args, me);
    me->m().setPos(p);
    return none(args);
}

int getPos(lua_State* L) {
    TLuaArgs args(L);
    return retVector(args, self0(args)->m().pos());
}

int stripOri(lua_State* L) {
    TLuaArgs args(L);
    TMatrix& m = self0(args)->m();
    // Taken before the reset, since m refers to the live matrix and would no longer hold the
    // rotation to return.
    const TMatrix ori = oriOnly(m);
    m.resetRotation();
    return retMatrix(args, ori);
}

int stripPos(lua_State* L) {
    TLuaArgs args(L);
    TMatrix& m = self0(args)->m();
    const TPoint3 p = m.pos();
    m.setPos(TPoint3(0, 0, 0));
    return retVector(args, p);
}

int limitToOri(lua_State* L) {
    TLuaArgs args(L);
    self0(args)->m().setPos(TPoint3(0, 0, 0));
    return none(args);
}

int limitToPos(lua_State* L) {
    TLuaArgs args(L);
    self0(args)->m().resetRotation();
    return none(args);
}

// Row i of m: LDraw column (a d g), (b e h), (c f i).
template <bool Rows>
TPoint3 rowOrColumn(const TMatrix& m, int i) {
    return Rows ? m.row(i) : m.column(i);
}

template <bool Rows>
int getOriRowCol(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaMatrix* me = self(args, 2, n, -1);
    const int i = indexArg(args);
    return retVector(args, rowOrColumn<Rows>(me->m(), i));
}

template <bool Rows, int I>
int getOriRowColI(lua_State* L) {
    TLuaArgs args(L);
    return retVector(args, rowOrColumn<Rows>(self0(args)->m(), I));
}

template <bool Rows>
int getOriRowsCols(lua_State* L) {
    TLuaArgs args(L);
    const TMatrix m = self0(args)->m();
    args.clearStack();
    for (int i = 0; i < 3; ++i)
        pushLuaVector(args, rowOrColumn<Rows>(m, i));
    return 3;
}

template <bool Rows>
int setOriRowsCols(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaMatrix* me = self(args, 4, n, 10);
    TPoint3 v[3];
    // Self and three vector objects make 4, self and nine numbers make 10. Counts from 5 to 9 lie
    // within the range given to self and are refused here.
    if (n == 4) {
        for (int i = 0; i < 3; ++i)
            v[i] = static_cast<TLuaVector*>(args.checkObject(metaVector, 2 + i))->v;
    } else if (n == 10) {
        for (int i = 0; i < 3; ++i)
            v[i] = TPoint3(luaL_checknumber(L, 2 + 3 * i), luaL_checknumber(L, 3 + 3 * i),
                           luaL_checknumber(L, 4 + 3 * i));
    } else {
        args.raise(luaErrParamCount);
    }
    // Each vector is scaled by itself, so a zero vector stays a zero row or column. Because m
    // starts fresh, set replaces the position too.
    TMatrix m;
    if (Rows)
        m.setAxes(normalized(v[0]), normalized(v[1]), normalized(v[2]));
    else
        m.setColumns(normalized(v[0]), normalized(v[1]), normalized(v[2]));
    me->set(m);
    return none(args);
}

// ---- products

TMatrix translationArg(TLuaArgs& args, TLuaMatrix*& me) { return translation(vectorArg(args, me)); }

// set, setTranslate, setRotate: m = X, X read by Operand.
template <TMatrix (*Operand)(TLuaArgs&, TLuaMatrix*&)>
int setTo(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    const TMatrix x = Operand(args, me);
    // Unlike an assignment through m(), set does not fill a pending identity that is about to be
    // overwritten.
    me->set(x);
    return none(args);
}

// m * X (AB) or X * m, X read by Operand.
template <TMatrix (*Operand)(TLuaArgs&, TLuaMatrix*&), bool AB>
TMatrix productWith(TLuaArgs& args, TLuaMatrix*& me) {
    // Operand must run first because it sets me. With row vectors m * x applies m and then x,
    // while x * m lets m act on x: a move by (1, 0, 0) placed before a turn of 90 degrees about z
    // ends up as a move by (0, 1, 0).
    const TMatrix x = Operand(args, me);
    const TMatrix& m = me->m();
    return AB ? m * x : x * m;
}

// mulXAB, mulXBA: m becomes the product; getMulXAB, getMulXBA return it.
template <TMatrix (*Operand)(TLuaArgs&, TLuaMatrix*&), bool AB>
int mulBy(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    // The product is complete before it is stored, so m:mulAB(m) gives the square and no operand
    // is overwritten while being read.
    const TMatrix product = productWith<Operand, AB>(args, me);
    me->m() = product;
    return none(args);
}

template <TMatrix (*Operand)(TLuaArgs&, TLuaMatrix*&), bool AB>
int getMulBy(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    return retMatrix(args, productWith<Operand, AB>(args, me));
}

template <bool AB>
int mulOri(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    const TMatrix b = matrixArg(args, me);
    TMatrix& m = me->m();
    // r is the only matrix written while mulRot reads m and b; writing straight into m would
    // change an operand in the middle of the product.
    TMatrix r = m;
    if (AB)
        r.mulRot(m, b);
    else
        r.mulRot(b, m);
    m = r;
    return none(args);
}

template <bool AB>
int getMulOri(lua_State* L) {
    TLuaArgs args(L);
    TLuaMatrix* me = nullptr;
    const TMatrix b = matrixArg(args, me);
    const TMatrix a = oriOnly(me->m());
    const TMatrix bo = oriOnly(b);
    return retMatrix(args, AB ? a * bo : bo * a);
}

// ---- inversion

int invert(lua_State* L) {
    TLuaArgs args(L);
    self0(args)->m().invert();
    return none(args);
}

int getInverted(lua_State* L) {
    TLuaArgs args(L);
    TMatrix m = self0(args)->m();
    m.invert();
    return retMatrix(args, m);
}

int invertOri(lua_State* L) {
    TLuaArgs args(L);
    // Transposing inverts only a rotation part whose rows are perpendicular and of length 1; one
    // scaled by 2 would stay scaled by 2.
    self0(args)->m().transposeRot();
    return none(args);
}

int getInvertedOri(lua_State* L) {
    TLuaArgs args(L);
    TMatrix m = oriOnly(self0(args)->m());
    m.transposeRot();
    return retMatrix(args, m);
}

int invertPos(lua_State* L) {
    TLuaArgs args(L);
    TMatrix& m = self0(args)->m();
    // Negates the three numbers alone. The position of the full inverse also depends on the
    // rotation and comes from invert.
    const TPoint3 p = m.pos();
    m.setPos(TPoint3(-p.x, -p.y, -p.z));
    return none(args);
}

int getInvertedPos(lua_State* L) {
    TLuaArgs args(L);
    const TPoint3 p = self0(args)->m().pos();
    return retVector(args, TPoint3(-p.x, -p.y, -p.z));
}

// ---- metamethods

int metaMul(lua_State* L) {
    TLuaArgs args(L);
    // Lua calls a metamethod when either operand has it, so both slots need the check.
    const TMatrix a = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, 1))->value();
    const TMatrix b = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, 2))->value();
    return retMatrix(args, a * b);
}

int toString(lua_State* L) {
    TLuaArgs args(L);
    const TMatrix m = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, 1))->value();
    const std::array<double, 12> v = twelveOf(m);
    std::string text;
    for (int i = 0; i < 12; ++i) {
        if (i)
            text += ' ';
        text += luaNumberText(v[i]);
    }
    args.clearStack();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

}  // namespace

const luaL_Reg luaMatrixClassFns[] = {{"__call", construct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// In the product names AB means matrix times operand and BA operand times matrix, which the bool
// template argument must match. The get variants return the product instead of storing it. The
// null pair ends the list.
const luaL_Reg luaMatrixMethods[] = {
    {"clone", clone},
    {"set", setTo<matrixArg>},
    {"setIdentity", setIdentity},
    {"get", get},
    {"setMul", setMul},
    {"getTransformed", getTransformed},
    {"setOri", setOri},
    {"getOri", getOri},
    {"setPos", setPos},
    {"getPos", getPos},
    {"stripOri", stripOri},
    {"stripPos", stripPos},
    {"limitToOri", limitToOri},
    {"limitToPos", limitToPos},
    {"getOriRow", getOriRowCol<true>},
    {"getOriXRow", getOriRowColI<true, 0>},
    {"getOriYRow", getOriRowColI<true, 1>},
    {"getOriZRow", getOriRowColI<true, 2>},
    {"getOriRows", getOriRowsCols<true>},
    {"getOriCol", getOriRowCol<false>},
    {"getOriXCol", getOriRowColI<false, 0>},
    {"getOriYCol", getOriRowColI<false, 1>},
    {"getOriZCol", getOriRowColI<false, 2>},
    {"getOriCols", getOriRowsCols<false>},
    {"setOriRows", setOriRowsCols<true>},
    {"setOriCols", setOriRowsCols<false>},
    {"mulAB", mulBy<matrixArg, true>},
    {"mulBA", mulBy<matrixArg, false>},
    {"getMulAB", getMulBy<matrixArg, true>},
    {"getMulBA", getMulBy<matrixArg, false>},
    {"mulOriAB", mulOri<true>},
    {"mulOriBA", mulOri<false>},
    {"getMulOriAB", getMulOri<true>},
    {"getMulOriBA", getMulOri<false>},
    {"setTranslate", setTo<translationArg>},
    {"mulTranslateAB", mulBy<translationArg, true>},
    {"mulTranslateBA", mulBy<translationArg, false>},
    {"getMulTranslateAB", getMulBy<translationArg, true>},
    {"getMulTranslateBA", getMulBy<translationArg, false>},
    {"setRotate", setTo<rotationArg>},
    {"mulRotateAB", mulBy<rotationArg, true>},
    {"mulRotateBA", mulBy<rotationArg, false>},
    {"getMulRotateAB", getMulBy<rotationArg, true>},
    {"getMulRotateBA", getMulBy<rotationArg, false>},
    {"invert", invert},
    {"getInverted", getInverted},
    {"invertOri", invertOri},
    {"getInvertedOri", getInvertedOri},
    {"invertPos", invertPos},
    {"getInvertedPos", getInvertedPos},
    {"__mul", metaMul},
    {"__tostring", toString},
    {"__gc", gc},
    {nullptr, nullptr},
};
