// Helpers the zrv class bindings share: results, index arguments, the link registries, the
// notifications after which a link's target may be gone, and method templates for what every
// class repeats (clone, isLinked, placement get and set). Internal to the script folder.
#pragma once

#include <vector>

#include "foundation/TMatrix.h"
#include "script/TLuaArgs.h"
#include "script/TScriptManager.h"

class TEditManagerSession;
class TLDFile;
class TLDLineBase;
class TLDSubFile;
class TLDrawColor;

namespace luakit {

// ---- results: each clears the stack first
int done(const TLuaArgs& args);
int pushBool(const TLuaArgs& args, bool value);
int pushInt(const TLuaArgs& args, long long value);
int pushText(const TLuaArgs& args, const TString& text);
// A new object, which the stack takes over.
int pushNew(const TLuaArgs& args, TLuaObject* object);
// The subfile object of target (unlinked for null).
int pushSubfile(const TLuaArgs& args, TLDSubFile* target);

// ---- arguments
// The argument count, raising "Invalid number of parameters." outside min..max.
int argCount(const TLuaArgs& args, int min, int max);
// The 1-based index argument within 1..count as a 0-based index, else "Index out of bound.".
int indexArg(const TLuaArgs& args, int at, size_t count);
// The vector or matrix object at index: false for another value (vectorArg raises instead).
bool readVectorArg(const TLuaArgs& args, int index, TPoint3& out);
TPoint3 vectorArg(const TLuaArgs& args, int index);
bool matrixArg(const TLuaArgs& args, int index, TMatrix& out);
// A whole number argument within 0..last, else "Invalid parameter value.".
int modeArg(const TLuaArgs& args, int index, int last);

// The call's self object of the class registered under meta (argument count as TLuaArgs::self),
// raising the class's link error when it has no target.
template <class T>
T* linkedSelf(TLuaArgs& args, const char* meta, int min, int max, int& n) {
    T* self = args.self<T>(meta, min, n, max);
    self->checkLink(&args);
    return self;
}

// clone, isLinked, hasSameLink and __gc of the class registered under meta.
template <const char* const& meta>
struct TLuaCommonFns {
    static int clone(lua_State* L) { return luaCommonClone(L, meta); }
    static int isLinked(lua_State* L) { return luaCommonIsLinked(L, meta); }
    static int hasSameLink(lua_State* L) { return luaCommonHasSameLink(L, meta); }
    static int gc(lua_State* L) { return luaCommonGc(L, meta); }
};

// Their method table entries.
#define LUAKIT_COMMON_METHODS(Fns) \
    {"isLinked", Fns::isLinked}, {"hasSameLink", Fns::hasSameLink}, {"clone", Fns::clone}, { "__gc", Fns::gc }

// Typed property getters and setters of the class registered under meta: access is one of
// luaStrProp, luaBoolProp, luaIntProp, luaNumProp, luaVectorProp (TLuaArgs.h).
using TLuaPropAccess = int (*)(lua_State* L, const char* metaName, int propId, bool isGet);

template <const char* const& meta>
struct TLuaPropFns {
    template <TLuaPropAccess access, int id>
    static int get(lua_State* L) {
        return access(L, meta, id, true);
    }
    template <TLuaPropAccess access, int id>
    static int set(lua_State* L) {
        return access(L, meta, id, false);
    }
};

// The self helpers of one object class T registered under two metas (srcLine and refLine, group
// and selection): second picks secondMeta.
template <class T, const char* const& firstMeta, const char* const& secondMeta>
struct TLuaTwinClass {
    template <bool second>
    static const char* meta() {
        return second ? secondMeta : firstMeta;
    }
    template <bool second>
    static T* self(TLuaArgs& args, int min, int max, int& n) {
        return args.self<T>(meta<second>(), min, n, max);
    }
    template <bool second>
    static T* linked(TLuaArgs& args, int min, int max, int& n) {
        return linkedSelf<T>(args, meta<second>(), min, max, n);
    }
    template <bool second>
    using CommonFns = TLuaCommonFns<second ? secondMeta : firstMeta>;
};

// register and link of a class whose objects name their target: find(args, 2, create) gives the
// target named by argument 2, added to the running script's when create and not there yet.
template <class T, class Find>
int registerNamed(lua_State* L, const char* meta, Find find) {
    TLuaArgs args(L);
    int n = 0;
    T* self = args.self<T>(meta, 2, n, -1);
    args.checkAnimationState(false, true);
    self->set(find(args, 2, true));
    args.clearStack();
    return 0;
}

template <class T, class Find>
int linkNamed(lua_State* L, const char* meta, Find find) {
    TLuaArgs args(L);
    int n = 0;
    T* self = args.self<T>(meta, 2, n, -1);
    self->set(find(args, 2, false));
    const bool linked = self->getLink() != nullptr;
    args.clearStack();
    lua_pushboolean(L, linked);
    return 1;
}

// The target a constructor's argument 2 gives: another object of the class (its target, read
// by target) or a name, added to the running script's as register does.
template <class T, class Target, class Find>
Target* constructedTarget(TLuaArgs& args, const char* meta, Target* (T::*target)() const, Find find) {
    if (TLuaObject* other = args.testObject(meta, 2))
        return (static_cast<T*>(other)->*target)();
    args.checkAnimationState(false, true);
    return find(args, 2, true);
}

// The event name (argument 2) and its handler function (argument 3, else the event's name).
void readEventArgs(const TLuaArgs& args, int n, TString& event, TString& function);

// The colour of a number; 16 stands for the current main colour.
TLDrawColor* colorOf(int code);

// ---- links
void enroll(TScriptManager::TLinkRegistry registry, TLuaObject* object);
void leave(TScriptManager::TLinkRegistry registry, TLuaObject* object);
// The session is open in a mode that edits the model (normal or nested).
bool editsModel(const TEditManagerSession* session);
// The files a kind-25 notification closes, or null.
const std::vector<TLDFile*>* closingFiles(TAppNotification* msg);
bool closes(const std::vector<TLDFile*>* files, const TLDFile* file);
// The subfile a subfile-removed notification names, or null.
TLDSubFile* removedSubFile(TAppNotification* msg);

// ---- placements: getPosOri / setPosOri (a matrix), getPos / setPos (a vector), getOri / setOri
// (the orientation only). Get<part> and Set<part> of a class are one template each.
enum class TPlacementPart { posOri, pos, ori };

// The highest argument count of the setter.
constexpr int placementSetMax(TPlacementPart part) {
    return part == TPlacementPart::posOri ? 13 : part == TPlacementPart::pos ? 4 : 10;
}

// Raises "Invalid parameter value." unless every number of placement m is finite.
void checkFinite(const TLuaArgs& args, const TMatrix& m);
// Raises "Invalid parameter value." unless line can hold m as its placement (lineTakesMatrix).
void checkPlacement(const TLuaArgs& args, const TLDLineBase& line, const TMatrix& m);

// Pushes the part of placement m as the getter's result.
int pushPlacement(const TLuaArgs& args, TMatrix m, TPlacementPart part);

// The placement the setter's arguments 2..n ask for; current() gives the object's placement
// now (asked only for the part that keeps some of it). A number that is not finite raises.
template <class Current>
TMatrix wantedPlacement(const TLuaArgs& args, int n, TPlacementPart part, Current current) {
    TMatrix wanted;
    switch (part) {
    case TPlacementPart::posOri: args.readMatrix(2, n, wanted); break;
    case TPlacementPart::pos: {
        TPoint3 p;
        args.readVector(2, n, p, true);
        wanted = current();
        wanted.setPos(p);
        break;
    }
    case TPlacementPart::ori:
        args.readOrientation(2, n, wanted);
        wanted.setPos(current().pos());
        break;
    }
    checkFinite(args, wanted);
    return wanted;
}

}  // namespace luakit
