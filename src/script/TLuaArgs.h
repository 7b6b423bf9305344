// The object framework of the Lua API: TLuaObject (every program object a script holds, one
// per userdata), TLuaArgs (counts, checks and reads the arguments of one call and pushes its
// results) and the registration of a class as a read-only class table of the "zrv" library plus
// a named metatable.
//
// Errors are Lua errors (luaL_error or the auxiliary library's argument errors); Lua is built as
// C++, so they unwind the binding functions' C++ frames. GUI thread only.
#pragma once

#include <lua.hpp>

#include "app/TLuaCallContext.h"
#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "foundation/TVector.h"

class TAppNotification;
class TLuaArgs;

// The shared error texts.
inline constexpr const char* luaErrParamCount = "Invalid number of parameters.";
inline constexpr const char* luaErrUnknownParams = "Invalid / unknown parameters.";
inline constexpr const char* luaErrParamValue = "Invalid parameter value.";
inline constexpr const char* luaErrColorNumber = "Invalid LDraw color number.";
inline constexpr const char* luaErrAnimActive = "Not allowed while an animation is active.";
inline constexpr const char* luaErrAnimNeeded = "Active animation needed.";
inline constexpr const char* luaErrReadOnly = "Attempt to change read only table.";
inline constexpr const char* luaErrIndex = "Index out of bound.";
inline constexpr const char* luaErrDivZero = "Division by zero detected.";

inline constexpr const char* metaVector = "zrvVector";
inline constexpr const char* metaMatrix = "zrvMatrix";
inline constexpr const char* metaDialog = "zrvDlg";
inline constexpr const char* metaSrcLine = "zrvLine";
inline constexpr const char* metaRefLine = "zrvRef";

// A number cut toward zero into the int range: beyond it the nearer end, NaN the lowest. Every
// number a binding takes as an int goes through it.
int luaTruncInt(double d);

class TLuaObject {
public:
    TLuaObject() = default;
    TLuaObject(const TLuaObject&) = delete;
    TLuaObject& operator=(const TLuaObject&) = delete;

    // Typed properties: on get the override writes value, on set it takes it.
    virtual void getSetStrProp(TString& value, int propId, bool isGet, TLuaArgs& args);
    virtual void getSetBoolProp(bool& value, int propId, bool isGet, TLuaArgs& args);
    virtual void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args);
    virtual void getSetColorProp(int& value, int propId, bool isGet, TLuaArgs& args);
    virtual void getSetNumProp(double& value, int propId, bool isGet, TLuaArgs& args);
    virtual void getSetMatrixProp(TMatrix& value, int propId, bool isGet, TLuaArgs& args);
    virtual void getSetVectorProp(TPoint3& value, int propId, bool isGet, TLuaArgs& args);
    // The linked program object (link classes), null for value classes and dead links.
    virtual const void* getLink() const { return nullptr; }
    // Raised when the target is needed and missing; null: never raised.
    virtual const char* getLinkError() const { return nullptr; }
    virtual ~TLuaObject() = default;
    virtual TLuaObject* clone() const = 0;
    virtual const char* getMetaName() const = 0;
    // Link objects in the script manager's registries hear of model changes here.
    virtual void modelChanged(TAppNotification* msg) { (void)msg; }

    // True with a target; without one false, or the class's link error raised when args given.
    bool checkLink(TLuaArgs* args) const;
};

class TLuaArgs : public TLuaCallContext {
public:
    explicit TLuaArgs(lua_State* state) : TLuaCallContext(state) {}

    lua_State* L() const { return state(); }
    int count() const { return lua_gettop(state()); }

    [[noreturn]] void raise(const char* text) const;

    // Stores the argument count; max -1: exactly min, -2: no upper bound. Then checkObject(1).
    TLuaObject* checkSelf(const char* metaName, int min, int& count, int max) const;
    TLuaObject* checkObject(const char* metaName, int index) const;
    template <class T>
    T* self(const char* metaName, int min, int& n, int max) const {
        return static_cast<T*>(checkSelf(metaName, min, n, max));
    }
    // The held object when the value at index is a userdata of that class, else null.
    TLuaObject* testObject(const char* metaName, int index) const;
    // A new userdata holding object (now owned by Lua).
    TLuaObject* pushObject(TLuaObject* object) const;
    // Clears the stack (binding functions do before pushing results).
    void clearStack() const { lua_settop(state(), 0); }

    // False when "an animation is active" equals wantActive, else raises (when asked) and true.
    bool checkAnimationState(bool wantActive, bool raise) const;

    double readNumber(int index, bool raise) const;
    // readNumber through luaTruncInt.
    int readInt(int index, bool raise) const { return luaTruncInt(readNumber(index, raise)); }
    bool readBool(int index, bool raise) const;
    // Byte by byte, not UTF-8.
    bool readString(TString& out, int index, bool raise) const;
    const char* readCString(int index, bool raise) const;
    bool getNumber(int index, double& out) const;
    bool getInteger(int index, int& out) const;
    bool readVector(int first, int last, TPoint3& out, bool raise) const;
    void readOrientation(int first, int last, TMatrix& out) const;
    void readMatrix(int first, int last, TMatrix& out) const;
    void pushStringList(const TStringList& list) const;
    bool getStringItem(int index, TString& out) const;
    int readStringList(int index, TStringList& out, bool raise) const;
    // With raise, a number that is no colour code (negative, beyond the int range, not finite)
    // raises "Invalid LDraw color number.".
    int readColorNumber(int index, bool raise) const;
    // A srcLine or refLine object at index; otherwise raises (when asked) or null.
    TLuaObject* getLineArg(int index, bool raise) const;
    // UTF-8.
    void pushString(const TString& text) const;
};

// Whether an animation event function runs; installed by the animation manager.
void setLuaAnimationProbe(bool (*active)());

// Common methods shared by the classes; each gets the class's metatable name.
int luaCommonClone(lua_State* L, const char* metaName);
int luaCommonIsLinked(lua_State* L, const char* metaName);
int luaCommonHasSameLink(lua_State* L, const char* metaName);
int luaCommonGc(lua_State* L, const char* metaName);

// Typed property accessors (get: exactly self; set: self and the value).
enum TLuaPropForm : int { lpfOrientation = 0, lpfFullMatrix = 1 };
int luaStrProp(lua_State* L, const char* metaName, int propId, bool isGet);
int luaBoolProp(lua_State* L, const char* metaName, int propId, bool isGet);
int luaIntProp(lua_State* L, const char* metaName, int propId, bool isGet);
int luaColorProp(lua_State* L, const char* metaName, int propId, bool isGet);
int luaNumProp(lua_State* L, const char* metaName, int propId, bool isGet);
int luaMatrixProp(lua_State* L, const char* metaName, int propId, bool isGet, TLuaPropForm form);
int luaVectorProp(lua_State* L, const char* metaName, int propId, bool isGet);

// With the library table on top of the stack: the class table under name (its own metatable,
// with __call and __newindex among classFns) and the registry metatable metaName filled with
// methods (__index and __metatable itself).
void registerLuaClass(lua_State* L, const char* name, const luaL_Reg* classFns, const char* metaName,
                      const luaL_Reg* methods);
// The class table's __newindex: refuses new keys.
int luaReadOnlyGuard(lua_State* L);

// The text of a number for scripts: fixed point with three decimals, trailing zeros and a
// bare point dropped, "-0" as "0"; classic locale.
std::string luaNumberText(double value);
