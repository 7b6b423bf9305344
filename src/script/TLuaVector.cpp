/*
 * Gives Lua scripts a three-component vector with arithmetic, lengths, angles and matrix
 * transforms. A method checks its object and arguments, works on plain points through the small
 * helpers at the top, then clears the Lua stack and pushes its result. Most binary operations are
 * built from two templates, which combine an argument reader with an operation and either change
 * the vector or return a new value. The operators take copies of their operands and return new
 * vectors. The two tables at the end tie the script names to these functions.
 */
#include "script/TLuaVector.h"

#include <algorithm>
#include <cmath>

#include "script/TLuaMatrix.h"

namespace {

constexpr double radToDeg = 180.0 / 3.141592653589793;

TPoint3 add(const TPoint3& a, const TPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TPoint3 sub(const TPoint3& a, const TPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TPoint3 mul(const TPoint3& a, const TPoint3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
TPoint3 scaled(const TPoint3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const TPoint3& a, const TPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TPoint3 cross(const TPoint3& a, const TPoint3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const TPoint3& a) { return std::sqrt(dot(a, a)); }
// A zero vector has no direction and comes back unchanged, which avoids a division by zero.
TPoint3 normalized(const TPoint3& a) {
    const double l = length(a);
    return l != 0 ? scaled(a, 1.0 / l) : a;
}
// The angle between a and b in degrees.
double angleDegrees(const TPoint3& a, const TPoint3& b) {
    // The length of the cross product and the dot product give sine and cosine, so the result lies
    // between 0 and 180 and has no sign. For (1,0,0) and (0,2,0), l is 2, the sine 1 and the
    // cosine 0, which gives 90. Unlike acos, atan2 stays accurate for nearly parallel vectors.
    const double l = length(a) * length(b);
    return std::atan2(length(cross(a, b)) / l, dot(a, b) / l) * radToDeg;
}

TLuaVector* self(TLuaArgs& args, int min, int& n, int max) { return args.self<TLuaVector>(metaVector, min, n, max); }

// A method with no argument besides self.
TLuaVector* self0(TLuaArgs& args) {
    int n = 0;
    return self(args, 1, n, -1);
}

// A method whose arguments after self are one vector argument (1 to 3 values).
TPoint3 vectorArg(TLuaArgs& args, TLuaVector*& me) {
    int n = 0;
    // The limit counts self, so 4 leaves room for three separate numbers.
    me = self(args, 2, n, 4);
    TPoint3 p;
    args.readVector(2, n, p, true);
    return p;
}

// It has the same shape as vectorArg, so that either can be the Read argument of the templates
// below. The limit of 13 is self plus up to twelve values.
TMatrix matrixArg(TLuaArgs& args, TLuaVector*& me) {
    int n = 0;
    me = self(args, 2, n, 13);
    TMatrix m;
    args.readMatrix(2, n, m);
    return m;
}

int indexArg(TLuaArgs& args, int i) {
    const int index = luaTruncInt(luaL_checknumber(args.L(), i));
    if (index < 1 || index > 3)
        args.raise(luaErrIndex);
    return index;
}

// The result is a reference, so setters write through it. Any index other than 1 or 2 selects z,
// which is why a script's index must pass indexArg first.
double& comp(TPoint3& p, int index) { return index == 1 ? p.x : index == 2 ? p.y : p.z; }

int returnNumber(TLuaArgs& args, double d) {
    args.clearStack();
    lua_pushnumber(args.L(), d);
    return 1;
}

int returnVector(TLuaArgs& args, const TPoint3& p) {
    // Clearing drops the stack's hold on self, so callers pass a temporary or a local copy and not
    // a reference into the Lua object.
    args.clearStack();
    pushLuaVector(args, p);
    return 1;
}

// A returning method's result: a new vector or a number.
int returnValue(TLuaArgs& args, const TPoint3& p) { return returnVector(args, p); }
// The overload is picked by what Op returns in returning<>: dot and angleDegrees give a number,
// add or cross a vector.
int returnValue(TLuaArgs& args, double d) { return returnNumber(args, d); }

int none(TLuaArgs& args) {
    args.clearStack();
    return 0;
}

// ---- constructor

int construct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    TPoint3 p(0, 0, 0);
    // The class table is argument 1, so only a count above 1 means that the script gave values;
    // otherwise the vector is (0, 0, 0).
    if (n > 1)
        args.readVector(2, n, p, true);
    return returnVector(args, p);
}

// ---- methods

int clone(lua_State* L) { return luaCommonClone(L, metaVector); }
int gc(lua_State* L) { return luaCommonGc(L, metaVector); }

int clear(lua_State* L) {
    TLuaArgs args(L);
    self0(args)->v = TPoint3(0, 0, 0);
    return none(args);
}

int set(lua_State* L) {
    TLuaArgs args(L);
    TLuaVector* me = nullptr;
    // The whole argument is read before v is written, so a read that raises an error leaves the
    // vector as it was.
    const TPoint3 p = vectorArg(args, me);
    me->v = p;
    return none(args);
}

int get(lua_State* L) {
    TLuaArgs args(L);
    const TPoint3 p = self0(args)->v;
    args.clearStack();
    lua_pushnumber(L, p.x);
    lua_pushnumber(L, p.y);
    lua_pushnumber(L, p.z);
    return 3;
}

template <int I>
int setC(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaVector* me = self(args, 2, n, -1);
    comp(me->v, I) = luaL_checknumber(L, 2);
    return none(args);
}

template <int I>
int getC(lua_State* L) {
    TLuaArgs args(L);
    return returnNumber(args, comp(self0(args)->v, I));
}

int setComp(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaVector* me = self(args, 3, n, -1);
    // Both arguments are checked before the component is changed.
    const int index = indexArg(args, 2);
    const double d = luaL_checknumber(L, 3);
    comp(me->v, index) = d;
    return none(args);
}

int getComp(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaVector* me = self(args, 2, n, -1);
    return returnNumber(args, comp(me->v, indexArg(args, 2)));
}

// v = Op(v, a) in place, or Op(v, a) returned (a new vector or a number); a is read by Read.
template <auto Read, auto Op>
int inPlace(lua_State* L) {
    TLuaArgs args(L);
    TLuaVector* me = nullptr;
    // Read also sets me, so it must run before me is used.
    const auto a = Read(args, me);
    // Op builds a complete new point before the assignment, so operations that mix components,
    // such as a transform, still see all the old values.
    me->v = Op(me->v, a);
    return none(args);
}

template <auto Read, auto Op>
int returning(lua_State* L) {
    TLuaArgs args(L);
    TLuaVector* me = nullptr;
    const auto a = Read(args, me);
    return returnValue(args, Op(me->v, a));
}

int invert(lua_State* L) {
    TLuaArgs args(L);
    TLuaVector* me = self0(args);
    me->v = scaled(me->v, -1);
    return none(args);
}

int getInverted(lua_State* L) {
    TLuaArgs args(L);
    return returnVector(args, scaled(self0(args)->v, -1));
}

int normalize(lua_State* L) {
    TLuaArgs args(L);
    TLuaVector* me = self0(args);
    // The length is taken before the vector changes, because the script gets the old length back.
    // For a zero vector that is 0.
    const double l = length(me->v);
    me->v = normalized(me->v);
    return returnNumber(args, l);
}

int getNormalized(lua_State* L) {
    TLuaArgs args(L);
    return returnVector(args, normalized(self0(args)->v));
}

int getLength(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    // Without an argument this is the vector's own length; with one it is the distance between two
    // points. (3,4,0) alone gives 5, and with (0,4,0) it gives 3.
    TLuaVector* me = self(args, 1, n, 4);
    if (n == 1)
        return returnNumber(args, length(me->v));
    TPoint3 p;
    args.readVector(2, n, p, true);
    return returnNumber(args, length(sub(me->v, p)));
}

int getDistance(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaVector* me = self(args, 2, n, 5);
    TPoint3 origin(0, 0, 0);
    TPoint3 dir;
    // A single vector is the direction of a line through (0, 0, 0). A vector followed by more
    // values is the line's origin, with the direction after it. Without a leading vector the
    // values are the direction.
    TLuaObject* first = args.testObject(metaVector, 2);
    if (first && n == 2) {
        dir = static_cast<TLuaVector*>(first)->v;
    } else if (first) {
        origin = static_cast<TLuaVector*>(first)->v;
        args.readVector(3, n, dir, true);
    } else {
        args.readVector(2, n, dir, true);
    }
    dir = normalized(dir);
    const TPoint3 rel = sub(me->v, origin);
    // With a unit direction, t is the signed distance along the line to the nearest point, and d
    // the distance from there. For (3,4,0) and direction (2,0,0), dir becomes (1,0,0), t is 3, the
    // nearest point (3,0,0) and d is 4.
    const double t = dot(rel, dir);
    const double d = length(sub(me->v, add(origin, scaled(dir, t))));
    args.clearStack();
    lua_pushnumber(L, d);
    lua_pushnumber(L, t);
    return 2;
}

int getSignedAngle(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaVector* me = self(args, 3, n, 5);
    const TPoint3 v = normalized(static_cast<TLuaVector*>(args.checkObject(metaVector, 2))->v);
    TPoint3 w;
    args.readVector(3, n, w, true);
    w = normalized(w);
    const TPoint3 s = normalized(me->v);
    // The vector itself is the axis s. The nested products leave only the part of v across s,
    // turned by a quarter; w is turned the same way, so the angle between p and q is that between
    // v and w seen along s.
    const TPoint3 p = normalized(cross(s, cross(s, cross(s, v))));
    const TPoint3 q = normalized(cross(s, cross(s, cross(s, w))));
    // Rounding can push the dot product just beyond 1, where acos would give NaN.
    double angle = std::acos(std::clamp(dot(p, q), -1.0, 1.0));
    // The sign tells the direction of turn. For axis (0,0,1), v (1,0,0) and w (0,1,0), p is
    // (0,-1,0) and q is (1,0,0); the test value is -1, so the result is -90.
    if (dot(cross(s, q), p) < 0)
        angle = -angle;
    return returnNumber(args, angle * radToDeg);
}

// ---- metamethods: the left operand must be a vector

bool numberOperand(lua_State* L, double& d) {
    // Only a real number counts; a string such as "2" goes on to the object checks.
    if (lua_type(L, 2) != LUA_TNUMBER)
        return false;
    d = lua_tonumber(L, 2);
    return true;
}

// __add and __sub: a number right operand applies to each component.
template <TPoint3 (*Op)(const TPoint3&, const TPoint3&)>
int metaAddSub(lua_State* L) {
    TLuaArgs args(L);
    const TPoint3 a = static_cast<TLuaVector*>(args.checkObject(metaVector, 1))->v;
    double d = 0;
    if (numberOperand(L, d))
        return returnVector(args, Op(a, TPoint3(d, d, d)));
    return returnVector(args, Op(a, static_cast<TLuaVector*>(args.checkObject(metaVector, 2))->v));
}

int metaMul(lua_State* L) {
    TLuaArgs args(L);
    // Lua also calls this for a number times a vector, with the number as argument 1; the check
    // then refuses it.
    const TPoint3 a = static_cast<TLuaVector*>(args.checkObject(metaVector, 1))->v;
    double d = 0;
    if (numberOperand(L, d))
        return returnVector(args, scaled(a, d));
    if (TLuaObject* o = args.testObject(metaVector, 2))
        return returnVector(args, mul(a, static_cast<TLuaVector*>(o)->v));
    // The matrix is the last kind tried, so it uses the raising check, while the vector before it
    // is only tested for.
    const TMatrix m = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, 2))->value();
    return returnVector(args, luaTransform(a, m));
}

int metaDiv(lua_State* L) {
    TLuaArgs args(L);
    const TPoint3 a = static_cast<TLuaVector*>(args.checkObject(metaVector, 1))->v;
    double d = 0;
    if (numberOperand(L, d)) {
        if (d == 0)
            args.raise(luaErrDivZero);
        return returnVector(args, TPoint3(a.x / d, a.y / d, a.z / d));
    }
    const TPoint3 b = static_cast<TLuaVector*>(args.checkObject(metaVector, 2))->v;
    // One zero component is enough to refuse the division, because each component is divided by
    // its own counterpart.
    if (b.x == 0 || b.y == 0 || b.z == 0)
        args.raise(luaErrDivZero);
    return returnVector(args, TPoint3(a.x / b.x, a.y / b.y, a.z / b.z));
}

int toString(lua_State* L) {
    TLuaArgs args(L);
    const TPoint3 p = static_cast<TLuaVector*>(args.checkObject(metaVector, 1))->v;
    const std::string text = luaNumberText(p.x) + " " + luaNumberText(p.y) + " " + luaNumberText(p.z);
    args.clearStack();
    // Lua copies the text, so the local string may go out of scope.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

}  // namespace

// The point is a row vector multiplied from the left, and row 3 of the matrix holds the
// translation. With an identity rotation and a row 3 of (10,0,0), the point (1,2,3) becomes
// (11,2,3).
TPoint3 luaTransform(const TPoint3& p, const TMatrix& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

TLuaVector* pushLuaVector(const TLuaArgs& args, const TPoint3& p) {
    return static_cast<TLuaVector*>(args.pushObject(new TLuaVector(p)));
}

const luaL_Reg luaVectorClassFns[] = {{"__call", construct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// A plain name and its get form share one operation: add changes the vector and returns nothing,
// getAdd leaves it alone and returns a new one. A new operation of this kind needs only a helper
// and its rows here.
const luaL_Reg luaVectorMethods[] = {
    {"clone", clone},
    {"clear", clear},
    {"set", set},
    {"get", get},
    {"setX", setC<1>},
    {"setY", setC<2>},
    {"setZ", setC<3>},
    {"setComp", setComp},
    {"getX", getC<1>},
    {"getY", getC<2>},
    {"getZ", getC<3>},
    {"getComp", getComp},
    {"add", inPlace<vectorArg, add>},
    {"getAdd", returning<vectorArg, add>},
    {"sub", inPlace<vectorArg, sub>},
    {"getSub", returning<vectorArg, sub>},
    {"mul", inPlace<vectorArg, mul>},
    {"getMul", returning<vectorArg, mul>},
    {"invert", invert},
    {"getInverted", getInverted},
    {"transform", inPlace<matrixArg, luaTransform>},
    {"getTransformed", returning<matrixArg, luaTransform>},
    {"normalize", normalize},
    {"getNormalized", getNormalized},
    {"getLength", getLength},
    {"getDistance", getDistance},
    {"getDot", returning<vectorArg, dot>},
    {"getCross", returning<vectorArg, cross>},
    {"getAngle", returning<vectorArg, angleDegrees>},
    {"getSignedAngle", getSignedAngle},
    {"__add", metaAddSub<add>},
    {"__sub", metaAddSub<sub>},
    {"__mul", metaMul},
    {"__div", metaDiv},
    {"__tostring", toString},
    {"__gc", gc},
    {nullptr, nullptr},
};
