// The camera class of the zrv library: a camera set-up in one of four modes, applied to a view or
// used as an animation's camera.
#include <cmath>
#include <cstdio>

#include "edit/TEditManager.h"
#include "script/TLuaAnimationObjects.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "script/TLuaMatrix.h"

// Without an edit manager there are no settings to ask, so 45 stands in.
double luaDefaultFov() {
    TEditManager* edit = editManager();
    return edit ? edit->settings().horFov : 45.0;
}

// The mode is cast without a range test; callers pass 0 to 3, either as a template constant or
// through modeArg.
TCameraDef luaFreshCamera(int mode) {
    TCameraDef c;
    c.mode = TCameraMode(mode);
    c.reset(luaDefaultFov());
    return c;
}

namespace {

// Camera set-up from argument first on (the mode's optional arguments).
void setUpCamera(TLuaArgs& args, TCameraDef& camera, int mode, int first) {
    const int n = args.count();
    // Arguments before first are not counted: the constructor passes 3 and a setter 2, so a setter
    // called with self alone has 1 - 2 + 1 = 0 given and takes the defaults throughout.
    const int given = n - first + 1;
    // Indexed by mode, 0 to 3. Callers leave the upper bound open, so this is where surplus
    // arguments are refused.
    const int maxArgs[4] = {3, 5, 3, 5};
    if (given > maxArgs[mode])
        args.raise(luaErrParamCount);
    // i counts from 0 at first. Only arguments missing at the end get the default; a nil passed in
    // the middle counts as given and goes to readNumber.
    auto num = [&](int i, double def) { return i < given ? args.readNumber(first + i, true) : def; };
    // The make functions below replace the whole camera, so the field of view is kept here and put
    // back after the switch.
    const double fov = camera.horFov;
    switch (mode) {
    case 0: {
        TPoint3 eye;
        TMatrix orientation;
        if (given > 0) {
            TMatrix m;
            // The eye may come as a vector or as a matrix, of which only the position is used; the
            // matrix's rotation is not taken over as the orientation.
            if (luakit::matrixArg(args, first, m))
                eye = m.pos();
            else
                eye = luakit::vectorArg(args, first);
        }
        if (given > 1) {
            TMatrix m;
            // For anything but a matrix luaL_checkudata raises and does not return, so m is filled
            // when its rotation is taken.
            if (!luakit::matrixArg(args, first + 1, m))
                luaL_checkudata(args.L(), first + 1, metaMatrix);
            m.rotationOnly(orientation);
        }
        camera = TCameraDef::makeAdvanced(eye, orientation, num(2, 250));
        break;
    }
    case 1:
        camera = TCameraDef::makeFirstPerson(given > 0 ? luakit::vectorArg(args, first) : TPoint3(), num(1, 250),
                                             num(2, 0), num(3, 0), num(4, 0));
        break;
    case 2: {
        const TPoint3 eye = given > 0 ? luakit::vectorArg(args, first) : TPoint3();
        // Without a second point the camera looks 250 units along +z from the eye: eye (10, 0, 5)
        // gives look-at (10, 0, 255).
        const TPoint3 lookAt = given > 1 ? luakit::vectorArg(args, first + 1) : TPoint3(eye.x, eye.y, eye.z + 250);
        camera = TCameraDef::makeTwoPoints(eye, lookAt, num(2, 0));
        break;
    }
    default:
        camera = TCameraDef::makeThirdPerson(given > 0 ? luakit::vectorArg(args, first) : TPoint3(), num(1, 250),
                                             num(2, 0), num(3, 0), num(4, 0));
        break;
    }
    camera.horFov = fov;
    // Marks values derived from the set-up as stale; camText, for one, calls updateIfDirty before
    // it reads the camera.
    camera.dirty = true;
}

int camConstruct(lua_State* L) {
    TLuaArgs args(L);
    // The helper handles calls for a fresh camera, built here in mode 3, or a copy; true means the
    // result is already pushed. Otherwise argument 2 must be a mode and the set-up starts at
    // argument 3, as argument 1 is the class table that __call passes.
    if (luaConstructFreshOrCopy(args, metaCam, [] { return new TLuaCamera(luaFreshCamera(3)); }))
        return 1;
    const int n = args.count();
    const int mode = luakit::modeArg(args, 2, 3);
    TCameraDef c = luaFreshCamera(mode);
    if (n > 2)
        setUpCamera(args, c, mode, 3);
    return luakit::pushNew(args, new TLuaCamera(c));
}

TLuaCamera* camSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaCamera>(metaCam, min, n, max); }

int camGetMode(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const int mode = int(camSelf(args, 1, -1, n)->camera()->mode);
    return luakit::pushInt(args, mode);
}

int camSetMode(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaCamera* self = camSelf(args, 2, -1, n);
    const int mode = luakit::modeArg(args, 2, 3);
    // A change of mode can be refused by the camera itself, which raises a different error from a
    // mode number outside 0 to 3.
    if (!self->camera()->setMode(TCameraMode(mode)))
        args.raise(luaErrCamMode);
    return luakit::done(args);
}

template <int mode>
int camIsMode(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const bool is = int(camSelf(args, 1, -1, n)->camera()->mode) == mode;
    return luakit::pushBool(args, is);
}

// Builds the new set-up in a separate camera and assigns it last, so an argument error in
// setUpCamera leaves the script's camera as it was. Of the old values only the horizontal field of
// view is carried over. The -2 lifts the upper argument limit here because setUpCamera applies the
// limit of the mode.
template <int mode>
int camSetUp(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaCamera* self = camSelf(args, 1, -2, n);
    TCameraDef* c = self->camera();
    TCameraDef fresh = luaFreshCamera(mode);
    fresh.horFov = c->horFov;
    setUpCamera(args, fresh, mode, 2);
    *c = fresh;
    return luakit::done(args);
}

// One number carries both property and direction: prop >= 0 reads that property, a negative one
// writes property -prop - 1. So camNum<-2> sets property 1. The shift by one is needed because 0
// has no negative to mark its setter.
template <int prop>
int camNum(lua_State* L) {
    return luaNumProp(L, metaCam, prop < 0 ? -prop - 1 : prop, prop >= 0);
}

// Property 0 is exchanged in the orientation form, property 1 as a full matrix.
template <int prop, bool get>
int camMat(lua_State* L) {
    return luaMatrixProp(L, metaCam, prop, get, prop == 0 ? lpfOrientation : lpfFullMatrix);
}

int camGetIndex(lua_State* L) { return luaIntProp(L, metaCam, 0, true); }

int camApply(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaCamera* self = camSelf(args, 1, 2, n);
    TCameraDef* c = self->camera();
    bool result = false;
    // A camera owned by an animation becomes that animation's output camera and is shown in view
    // 0, so a view number is refused. A camera without an owner goes to the view given, 0 by
    // default, and the script gets the outcome of applying it.
    if (TAnimation* owner = self->owner()) {
        if (n != 1)
            args.raise(luaErrParamCount);
        const int index = owner->indexOfCamera(c);
        // A negative index means the owner does not list this camera; then neither the output
        // camera nor the view is touched.
        if (index >= 0) {
            owner->setOutputCamera(index);
            luaApplyCameraToView(*c, 0);
        }
        result = true;
    } else {
        const int number = n == 2 ? args.readInt(2, true) : 0;
        result = luaApplyCameraToView(*c, number);
    }
    return luakit::pushBool(args, result);
}

int camText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TCameraDef* c = camSelf(args, 1, -1, n)->camera();
    // Must run before the fields are copied below, since set-up calls only mark the camera dirty.
    c->updateIfDirty();
    // Starts empty so that a mode matching no case yields an empty string; snprintf cuts longer
    // text to fit and keeps the terminator.
    char text[512] = "";
    const TPoint3 e = c->eye, l = c->lookAt;
    switch (c->mode) {
    case TCameraMode::advanced: {
        const TMatrix& o = c->orientation;
        // The nine orientation numbers are printed with the first index running fastest: m[0][0],
        // m[1][0], m[2][0], then m[0][1] and so on.
        std::snprintf(text, sizeof text,
                      "mode: Advanced; eye: %.2f, %.2f, %.2f; distance: %.2f; ori: %.3f, %.3f, %.3f, %.3f, %.3f, "
                      "%.3f, %.3f, %.3f, %.3f; horFOV: %.2f",
                      e.x, e.y, e.z, c->distance, o.m[0][0], o.m[1][0], o.m[2][0], o.m[0][1], o.m[1][1], o.m[2][1],
                      o.m[0][2], o.m[1][2], o.m[2][2], c->horFov);
        break;
    }
    case TCameraMode::firstPerson:
        std::snprintf(text, sizeof text,
                      "mode: First person; eye: %.2f, %.2f, %.2f; distance: %.2f; yaw: %.2f; tilt: %.2f; roll: %.2f; "
                      "horFOV: %.2f",
                      e.x, e.y, e.z, c->distance, c->yaw, c->tilt, c->roll, c->horFov);
        break;
    case TCameraMode::twoPoints:
        std::snprintf(text, sizeof text,
                      "mode: Two points; lookat: %.2f, %.2f, %.2f; eye: %.2f, %.2f, %.3f; roll: %.2f; horFOV: %.2f",
                      l.x, l.y, l.z, e.x, e.y, e.z, c->roll, c->horFov);
        break;
    case TCameraMode::thirdPerson:
        std::snprintf(text, sizeof text,
                      "mode: Third person; lookat: %.2f, %.2f, %.2f; distance: %.2f; yaw: %.2f; tilt: %.2f; roll: "
                      "%.2f; horFOV: %.2f",
                      l.x, l.y, l.z, c->distance, c->yaw, c->tilt, c->roll, c->horFov);
        break;
    }
    // The text is complete by now, so the camera is no longer needed once its userdata leaves the
    // stack; lua_pushstring makes its own copy of the buffer.
    args.clearStack();
    lua_pushstring(L, text);
    return 1;
}

using TCamCommonFns = luakit::TLuaCommonFns<metaCam>;
using TCamProps = luakit::TLuaPropFns<metaCam>;

const luaL_Reg camClassFns[] = {{"__call", camConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// The numbers given to camNum, camMat and TCamProps are property ids handed to the object's typed
// property methods, so they must match what those expect. Vector, matrix and number ids are
// counted separately: 0 is the look-at point, the orientation and the field of view. The null
// entry ends the list.
const luaL_Reg camMethods[] = {
    {"getMode", camGetMode},
    {"setMode", camSetMode},
    {"isAdvanced", camIsMode<0>},
    {"isFirstPerson", camIsMode<1>},
    {"isTwoPoint", camIsMode<2>},
    {"isThirdPerson", camIsMode<3>},
    {"setAdvanced", camSetUp<0>},
    {"setFirstPerson", camSetUp<1>},
    {"setTwoPoint", camSetUp<2>},
    {"setThirdPerson", camSetUp<3>},
    {"getHorFOV", camNum<0>},
    {"setHorFOV", camNum<-1>},
    {"getDistance", camNum<1>},
    {"setDistance", camNum<-2>},
    {"getRoll", camNum<2>},
    {"setRoll", camNum<-3>},
    {"getTilt", camNum<3>},
    {"setTilt", camNum<-4>},
    {"getYaw", camNum<4>},
    {"setYaw", camNum<-5>},
    {"getLookAt", TCamProps::get<luaVectorProp, 0>},
    {"setLookAt", TCamProps::set<luaVectorProp, 0>},
    {"getEye", TCamProps::get<luaVectorProp, 1>},
    {"setEye", TCamProps::set<luaVectorProp, 1>},
    {"getPos", TCamProps::get<luaVectorProp, 2>},
    {"setPos", TCamProps::set<luaVectorProp, 2>},
    {"getOri", camMat<0, true>},
    {"setOri", camMat<0, false>},
    {"getPosOri", camMat<1, true>},
    {"setPosOri", camMat<1, false>},
    {"getIndex", camGetIndex},
    {"apply", camApply},
    {"__tostring", camText},
    LUAKIT_COMMON_METHODS(TCamCommonFns),
    {nullptr, nullptr},
};

}  // namespace

void installLuaCameraClass() { addLuaClass({"camera", camClassFns, metaCam, camMethods}); }
