/*
 * Moves values between the Lua stack and C++ for the script bindings and raises a Lua error when
 * an argument does not fit. A script object is a userdata holding one TLuaObject pointer, which
 * pushObject hands over and luaCommonGc deletes. A property call checks the object and the
 * argument count, reads the new value on a set, lets the object's virtual getSet method store or
 * fetch it, then clears the stack and pushes the result of a get. registerLuaClass builds the
 * metatables whose names the object checks look for. The animation probe is the one piece of state
 * kept between calls.
 */
#include "script/TLuaArgs.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "script/TLuaMatrix.h"
#include "script/TLuaVector.h"

// ---------------------------------------------------------------- TLuaObject

void TLuaObject::getSetStrProp(TString&, int, bool, TLuaArgs&) {}
// These defaults leave the value untouched. For a property type that a class does not override, a
// set has no effect and a get returns what the accessor started with, such as false or 0.
void TLuaObject::getSetBoolProp(bool&, int, bool, TLuaArgs&) {}
void TLuaObject::getSetIntProp(int&, int, bool, TLuaArgs&) {}
void TLuaObject::getSetColorProp(int&, int, bool, TLuaArgs&) {}
void TLuaObject::getSetNumProp(double&, int, bool, TLuaArgs&) {}
void TLuaObject::getSetMatrixProp(TMatrix&, int, bool, TLuaArgs&) {}
void TLuaObject::getSetVectorProp(TPoint3&, int, bool, TLuaArgs&) {}

// With args and a class message, a missing link raises and the call does not return. Without
// either of them the result is false, and the caller has to test it.
bool TLuaObject::checkLink(TLuaArgs* args) const {
    if (getLink())
        return true;
    const char* error = getLinkError();
    if (!args || !error)
        return false;
    args->raise(error);
}

// ---------------------------------------------------------------- TLuaArgs

namespace {
// While this is null, checkAnimationState takes it that no animation is active.
bool (*animationProbe)() = nullptr;
}

void setLuaAnimationProbe(bool (*active)()) { animationProbe = active; }

// Drops the fraction and clamps to the int range, since converting a double outside that range is
// undefined in C++. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647. NaN fails the negated
// range test and ends at the smallest int.
int luaTruncInt(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return d > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<int>(std::trunc(d));
}

void TLuaArgs::raise(const char* text) const {
    // The text goes through "%s" so that a percent sign in it is not taken for a format directive.
    luaL_error(state(), "%s", text);
    // luaL_error does not return; the compiler cannot know.
    throw 0;
}

// Counts include the object at index 1, and n returns the count found. A max of -1 allows exactly
// min, -2 sets no upper limit: (2, -1) takes 2 arguments, (2, 3) takes 2 or 3.
TLuaObject* TLuaArgs::checkSelf(const char* metaName, int min, int& n, int max) const {
    n = count();
    if (n < min || (max != -2 && n > (max == -1 ? min : max)))
        raise(luaErrParamCount);
    return checkObject(metaName, 1);
}

// The userdata keeps ownership of the object, so the pointer is good only while that userdata is
// alive, for instance while it is still on the stack.
TLuaObject* TLuaArgs::checkObject(const char* metaName, int index) const {
    return *static_cast<TLuaObject**>(luaL_checkudata(state(), index, metaName));
}

// Gives null instead of raising on another type, which lets callers try several classes in turn.
TLuaObject* TLuaArgs::testObject(const char* metaName, int index) const {
    void* p = luaL_testudata(state(), index, metaName);
    return p ? *static_cast<TLuaObject**>(p) : nullptr;
}

// Takes ownership of the object in every case: the userdata gets it, or the guard deletes it when
// the allocation raises.
TLuaObject* TLuaArgs::pushObject(TLuaObject* object) const {
    lua_State* L = state();
    // Allocation may fail with a Lua error: the object must not leak then.
    struct Guard {
        TLuaObject* object;
        ~Guard() { delete object; }
    } guard{object};
    auto** slot = static_cast<TLuaObject**>(lua_newuserdata(L, sizeof(TLuaObject*)));
    *slot = object;
    // The slot owns the object from here on. The guard must let go, or it would delete the object
    // on the normal return as well.
    guard.object = nullptr;
    // The metatable comes last, so __gc can not meet a slot that has not been filled yet.
    luaL_setmetatable(L, object->getMetaName());
    return object;
}

// True means the state is wrong. With raiseIt a mismatch raises instead, so such callers can
// ignore the result.
bool TLuaArgs::checkAnimationState(bool wantActive, bool raiseIt) const {
    const bool active = animationProbe && animationProbe();
    if (active == wantActive)
        return false;
    if (raiseIt)
        raise(wantActive ? luaErrAnimNeeded : luaErrAnimActive);
    return true;
}

// The two modes differ in strictness: luaL_checknumber also takes a text such as "12", while the
// quiet mode takes real numbers only and gives 0 for the rest.
double TLuaArgs::readNumber(int index, bool raiseIt) const {
    if (raiseIt)
        return luaL_checknumber(state(), index);
    return lua_type(state(), index) == LUA_TNUMBER ? lua_tonumber(state(), index) : 0.0;
}

bool TLuaArgs::readBool(int index, bool raiseIt) const {
    if (raiseIt)
        luaL_checktype(state(), index, LUA_TBOOLEAN);
    // In the quiet mode Lua's own rule applies: nil, false and a missing argument are false, and
    // everything else is true, even 0.
    return lua_toboolean(state(), index) != 0;
}

bool TLuaArgs::readString(TString& out, int index, bool raiseIt) const {
    const char* text = readCString(index, raiseIt);
    if (!text) {
        out.clear();
        return false;
    }
    // Read again with its length, because a Lua string may contain zero bytes at which a plain C
    // string would end.
    size_t len = 0;
    text = lua_tolstring(state(), index, &len);
    out = TString(std::string(text, len));
    return true;
}

// Lua owns the returned text, so it must not be kept once the value has left the stack. Numbers
// are accepted too, and Lua turns them into strings in place on the stack.
const char* TLuaArgs::readCString(int index, bool raiseIt) const {
    if (raiseIt)
        return luaL_checkstring(state(), index);
    return lua_isstring(state(), index) ? lua_tostring(state(), index) : nullptr;
}

// Accepts real numbers only, not numeric text, and leaves out untouched when it returns false.
bool TLuaArgs::getNumber(int index, double& out) const {
    if (lua_type(state(), index) != LUA_TNUMBER)
        return false;
    out = lua_tonumber(state(), index);
    return true;
}

bool TLuaArgs::getInteger(int index, int& out) const {
    double d = 0;
    if (!getNumber(index, d))
        return false;
    out = luaTruncInt(d);
    return true;
}

// first and last are stack indices, both included. One argument may be a vector, a matrix, whose
// position is taken, or a number used for all three coordinates: 2 gives (2, 2, 2). Three
// arguments are x, y and z.
bool TLuaArgs::readVector(int first, int last, TPoint3& out, bool raiseIt) const {
    const int n = last - first + 1;
    lua_State* L = state();
    if (n == 1) {
        if (TLuaObject* o = testObject(metaVector, first)) {
            out = static_cast<TLuaVector*>(o)->v;
            return true;
        }
        if (TLuaObject* o = testObject(metaMatrix, first)) {
            out = static_cast<TLuaMatrix*>(o)->value().pos();
            return true;
        }
        if (lua_type(L, first) == LUA_TNUMBER) {
            const double d = lua_tonumber(L, first);
            out = TPoint3(d, d, d);
            return true;
        }
        if (raiseIt)
            raise(luaErrUnknownParams);
        return false;
    }
    if (n == 3) {
        // In the quiet mode the types are tested beforehand, because luaL_checknumber would raise
        // on a wrong one.
        if (!raiseIt) {
            for (int i = 0; i < 3; ++i)
                if (lua_type(L, first + i) != LUA_TNUMBER)
                    return false;
        }
        const double x = luaL_checknumber(L, first);
        const double y = luaL_checknumber(L, first + 1);
        const double z = luaL_checknumber(L, first + 2);
        out = TPoint3(x, y, z);
        return true;
    }
    // Reached for other counts; first 2 and last 3 make two values, which fit no form.
    if (raiseIt)
        raise(luaErrParamCount);
    return false;
}

namespace {
double num(lua_State* L, int i) { return luaL_checknumber(L, i); }

TPoint3 vec(const TLuaArgs& args, int i) { return static_cast<TLuaVector*>(args.checkObject(metaVector, i))->v; }

// LDraw rows (a b c), (d e f), (g h i) are the columns of the 3x3 part.
void setRowsLDraw(TMatrix& m, const TPoint3& abc, const TPoint3& def, const TPoint3& ghi) {
    m.set3x3(abc.x, abc.y, abc.z, def.x, def.y, def.z, ghi.x, ghi.y, ghi.z);
}
}  // namespace

// Takes one matrix, three row vectors or nine numbers. A bad argument raises before out is
// assigned, so out changes only on success.
void TLuaArgs::readOrientation(int first, int last, TMatrix& out) const {
    const int n = last - first + 1;
    lua_State* L = state();
    if (n == 1) {
        out.setRotFrom(static_cast<TLuaMatrix*>(checkObject(metaMatrix, first))->value());
        return;
    }
    TMatrix m;
    if (n == 3)
        setRowsLDraw(m, vec(*this, first), vec(*this, first + 1), vec(*this, first + 2));
    else if (n == 9)
        m.set3x3(num(L, first), num(L, first + 1), num(L, first + 2), num(L, first + 3), num(L, first + 4),
                 num(L, first + 5), num(L, first + 6), num(L, first + 7), num(L, first + 8));
    else
        raise(luaErrParamCount);
    out = m;
}

// The argument count picks the form: 1 is a vector as position or a whole matrix, 3 a position or
// three rows, 4 a position followed by three rows, 9 the 3x3 part and 12 all values. Other counts
// raise.
void TLuaArgs::readMatrix(int first, int last, TMatrix& out) const {
    const int n = last - first + 1;
    lua_State* L = state();
    TMatrix m;
    if (n == 1) {
        if (TLuaObject* o = testObject(metaVector, first))
            m.setPos(static_cast<TLuaVector*>(o)->v);
        else
            m = static_cast<TLuaMatrix*>(checkObject(metaMatrix, first))->value();
    } else if (n == 3) {
        // The type of the first argument decides between the two forms with three arguments; the
        // other two must then match it, or their readers raise.
        if (lua_type(L, first) == LUA_TNUMBER)
            m.setPos(TPoint3(num(L, first), num(L, first + 1), num(L, first + 2)));
        else
            setRowsLDraw(m, vec(*this, first), vec(*this, first + 1), vec(*this, first + 2));
    } else if (n == 4) {
        const TPoint3 pos = vec(*this, first);
        setRowsLDraw(m, vec(*this, first + 1), vec(*this, first + 2), vec(*this, first + 3));
        m.setPos(pos);
    } else if (n == 9) {
        m.set3x3(num(L, first), num(L, first + 1), num(L, first + 2), num(L, first + 3), num(L, first + 4),
                 num(L, first + 5), num(L, first + 6), num(L, first + 7), num(L, first + 8));
    } else if (n == 12) {
        double v[12];
        for (int i = 0; i < 12; ++i)
            v[i] = num(L, first + i);
        m.set(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    } else {
        raise(luaErrParamCount);
    }
    out = m;
}

void TLuaArgs::pushString(const TString& text) const {
    const std::string utf8 = text.toUtf8();
    lua_pushlstring(state(), utf8.data(), utf8.size());
}

void TLuaArgs::pushStringList(const TStringList& list) const {
    lua_State* L = state();
    lua_createtable(L, list.count(), 0);
    for (int i = 0; i < list.count(); ++i) {
        // The string lands on top of the table, so the table is at -2 for lua_rawseti, which also
        // pops the string. Lua lists count from 1: item 0 goes to slot 1.
        pushString(list.at(i));
        lua_rawseti(L, -2, i + 1);
    }
}

// Stricter than readCString: a number is refused here, not converted to text.
bool TLuaArgs::getStringItem(int index, TString& out) const {
    if (lua_type(state(), index) != LUA_TSTRING)
        return false;
    size_t len = 0;
    const char* text = lua_tolstring(state(), index, &len);
    out = TString(std::string(text, len));
    return true;
}

// Appends to out without clearing it and returns how many strings were added. Items of other types
// are skipped without an error.
int TLuaArgs::readStringList(int index, TStringList& out, bool raiseIt) const {
    lua_State* L = state();
    if (raiseIt)
        luaL_checktype(L, index, LUA_TTABLE);
    else if (lua_type(L, index) != LUA_TTABLE)
        return 0;
    // A relative index would go wrong once the key is pushed: -1 would then mean the nil, no
    // longer the table.
    const int table = lua_absindex(L, index);
    int added = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        TString item;
        if (getStringItem(-1, item)) {
            out.add(item);
            ++added;
        }
        // Pops the value only; the key must stay, because lua_next continues from it.
        lua_pop(L, 1);
    }
    return added;
}

int TLuaArgs::readColorNumber(int index, bool raiseIt) const {
    const double d = readNumber(index, raiseIt);
    // Written as a negation so that NaN is refused too. In the quiet mode there is no range error:
    // a value that is not a number gives 0, and one that is too large is clamped.
    if (raiseIt && !(d >= 0 && d < 2147483648.0))
        raise(luaErrColorNumber);
    return luaTruncInt(d);
}

// Accepts an object of either line class; null comes back only in the quiet mode.
TLuaObject* TLuaArgs::getLineArg(int index, bool raiseIt) const {
    if (TLuaObject* o = testObject(metaSrcLine, index))
        return o;
    if (TLuaObject* o = testObject(metaRefLine, index))
        return o;
    if (raiseIt)
        raise(luaErrParamValue);
    return nullptr;
}

// ---------------------------------------------------------------- common methods

int luaCommonClone(lua_State* L, const char* metaName) {
    TLuaArgs args(L);
    int n = 0;
    TLuaObject* self = args.checkSelf(metaName, 1, n, -1);
    // Copied while the original is still on the stack, since clearing it may drop the last
    // reference to the userdata that owns self.
    TLuaObject* copy = self->clone();
    args.clearStack();
    args.pushObject(copy);
    return 1;
}

int luaCommonIsLinked(lua_State* L, const char* metaName) {
    TLuaArgs args(L);
    int n = 0;
    TLuaObject* self = args.checkSelf(metaName, 1, n, -1);
    const bool linked = self->getLink() != nullptr;
    args.clearStack();
    lua_pushboolean(L, linked);
    return 1;
}

int luaCommonHasSameLink(lua_State* L, const char* metaName) {
    TLuaArgs args(L);
    int n = 0;
    TLuaObject* self = args.checkSelf(metaName, 2, n, -1);
    TLuaObject* other = args.checkObject(metaName, 2);
    // Compares the link addresses, so two objects without a link count as having the same one.
    const bool same = self->getLink() == other->getLink();
    args.clearStack();
    lua_pushboolean(L, same);
    return 1;
}

int luaCommonGc(lua_State* L, const char* metaName) {
    auto** slot = static_cast<TLuaObject**>(luaL_testudata(L, lua_gettop(L), metaName));
    // The slot is emptied after the delete, so another __gc call on the same userdata finds null
    // and does not delete twice. A value of another type is ignored, not an error.
    if (slot && *slot) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

// ---------------------------------------------------------------- property accessors

namespace {
// Property calls take exactly one argument for a get, the object, and two for a set.
TLuaObject* propSelf(TLuaArgs& args, const char* metaName, bool isGet) {
    int n = 0;
    return args.checkSelf(metaName, isGet ? 1 : 2, n, -1);
}

// An accessor's result: nothing after a set; after a get, the value push() pushes.
template <class Push>
int propResult(TLuaArgs& args, bool isGet, Push push) {
    // The stack is emptied before the push, so the value must already be held in C++. The return
    // value is the number of results Lua takes from the stack.
    args.clearStack();
    if (!isGet)
        return 0;
    push();
    return 1;
}
}  // namespace

int luaStrProp(lua_State* L, const char* metaName, int propId, bool isGet) {
    TLuaArgs args(L);
    TLuaObject* self = propSelf(args, metaName, isGet);
    TString value;
    if (!isGet)
        args.readString(value, 2, true);
    self->getSetStrProp(value, propId, isGet, args);
    return propResult(args, isGet, [&] { args.pushString(value); });
}

int luaBoolProp(lua_State* L, const char* metaName, int propId, bool isGet) {
    TLuaArgs args(L);
    TLuaObject* self = propSelf(args, metaName, isGet);
    // A set needs a real boolean; 1 or "true" raises.
    bool value = isGet ? false : args.readBool(2, true);
    self->getSetBoolProp(value, propId, isGet, args);
    return propResult(args, isGet, [&] { lua_pushboolean(L, value); });
}

int luaIntProp(lua_State* L, const char* metaName, int propId, bool isGet) {
    TLuaArgs args(L);
    TLuaObject* self = propSelf(args, metaName, isGet);
    int value = isGet ? 0 : args.readInt(2, true);
    self->getSetIntProp(value, propId, isGet, args);
    return propResult(args, isGet, [&] { lua_pushinteger(L, value); });
}

int luaColorProp(lua_State* L, const char* metaName, int propId, bool isGet) {
    TLuaArgs args(L);
    TLuaObject* self = propSelf(args, metaName, isGet);
    int value = isGet ? 0 : args.readColorNumber(2, true);
    self->getSetColorProp(value, propId, isGet, args);
    // Pushed as unsigned so that a colour with its top bit set reads as a positive number: a
    // stored -1 becomes 4294967295.
    return propResult(args, isGet, [&] { lua_pushnumber(L, static_cast<double>(static_cast<uint32_t>(value))); });
}

int luaNumProp(lua_State* L, const char* metaName, int propId, bool isGet) {
    TLuaArgs args(L);
    TLuaObject* self = propSelf(args, metaName, isGet);
    double value = isGet ? 0.0 : args.readNumber(2, true);
    self->getSetNumProp(value, propId, isGet, args);
    return propResult(args, isGet, [&] { lua_pushnumber(L, value); });
}

// The limits include the object: 10 is the object and nine numbers, 13 the object and twelve. n is
// also the index of the last argument, so three vectors give n = 4 and the range 2 to 4. Counts in
// between that fit no form are refused by the reader.
int luaMatrixProp(lua_State* L, const char* metaName, int propId, bool isGet, TLuaPropForm form) {
    TLuaArgs args(L);
    int n = 0;
    TLuaObject* self = isGet ? args.checkSelf(metaName, 1, n, -1)
                             : args.checkSelf(metaName, 2, n, form == lpfOrientation ? 10 : 13);
    TMatrix value;
    if (!isGet) {
        if (form == lpfOrientation)
            args.readOrientation(2, n, value);
        else
            args.readMatrix(2, n, value);
    }
    self->getSetMatrixProp(value, propId, isGet, args);
    return propResult(args, isGet, [&] { pushLuaMatrix(args, value); });
}

int luaVectorProp(lua_State* L, const char* metaName, int propId, bool isGet) {
    TLuaArgs args(L);
    int n = 0;
    // At most 4: the object and three coordinates. Two values pass this check and are refused by
    // readVector.
    TLuaObject* self = isGet ? args.checkSelf(metaName, 1, n, -1) : args.checkSelf(metaName, 2, n, 4);
    TPoint3 value;
    if (!isGet)
        args.readVector(2, n, value, true);
    self->getSetVectorProp(value, propId, isGet, args);
    return propResult(args, isGet, [&] { pushLuaVector(args, value); });
}

// ---------------------------------------------------------------- registration

int luaReadOnlyGuard(lua_State* L) { return luaL_error(L, "%s", luaErrReadOnly); }

// Expects the table that is to hold the class on top of the stack and leaves the stack as it was.
void registerLuaClass(lua_State* L, const char* name, const luaL_Reg* classFns, const char* metaName,
                      const luaL_Reg* methods) {
    lua_pushstring(L, name);
    lua_newtable(L);
    // Filled before the metatable is set, because a __newindex entry in classFns would otherwise
    // catch fields added after it.
    luaL_setfuncs(L, classFns, 0);
    lua_pushvalue(L, -1);
    // The class table is its own metatable, so __call and __newindex from classFns act on the
    // table itself.
    lua_setmetatable(L, -2);
    lua_rawset(L, -3);
    luaL_newmetatable(L, metaName);
    lua_pushvalue(L, -1);
    // The metatable is its own __index, which lets objects find their methods in it.
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__metatable");
    luaL_setfuncs(L, methods, 0);
    lua_pop(L, 1);
}

// Gives at most three decimals without trailing zeros: 2.5 is printed as 2.500 and cut to 2.5, and
// 3 goes from 3.000 to 3. A tiny negative such as -0.0001 becomes -0.000, then -0, and ends as 0.
std::string luaNumberText(double value) {
    // Large enough for the longest double: 309 digits, sign, point, three decimals and the end
    // mark make 315.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.3f", value);
    std::string text(buf);
    // snprintf follows the C locale, which the program never changes from "C" for numbers;
    // a comma still becomes the point.
    for (char& c : text)
        if (c == ',')
            c = '.';
    // Texts without a point, such as those for infinity and NaN, are left as they are.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}
