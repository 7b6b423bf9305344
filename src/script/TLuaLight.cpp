// The light class of the zrv library: a point, spot or parallel light of an animation.
#include <cstdio>

#include "script/TLuaAnimationObjects.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "script/TLuaVector.h"

namespace {

// Light set-up from argument first on.
void setUpLight(TLuaArgs& args, TLightDef& light, int kind, int first) {
    // The count includes argument 1, so a setter called with a position and a colour has n = 3 and
    // starts at i = 2. From here i moves forward over each argument that is recognised, and a slot
    // that doesn't fit is left for the next step.
    const int n = args.count();
    int i = first;
    // The light's present values are the defaults, so whatever the caller leaves out keeps its old
    // value; a setter called with no arguments changes the kind but not the position or colour.
    TPoint3 position = light.position, target = light.target;
    double radius = light.radius, falloff = light.falloff;
    float color[3] = {light.colour.x, light.colour.y, light.colour.z};
    bool vectorPos = false;
    if (i <= n) {
        TMatrix m;
        // A matrix gives both place and direction: the target is the position plus row 1. With
        // position (10, 0, 0) and row 1 = (0, -1, 0) the target becomes (10, -1, 0).
        if (luakit::matrixArg(args, i, m)) {
            position = m.pos();
            const TPoint3 y = m.row(1);
            target = TPoint3(position.x + y.x, position.y + y.y, position.z + y.z);
            ++i;
        } else if (luakit::readVectorArg(args, i, position)) {
            // Set only for a plain vector. After a matrix the target is already known, so the next
            // vector must be left for the colour.
            vectorPos = true;
            ++i;
        }
    }
    // For spot and parallel lights the vector after a vector position is the point-at.
    if (kind != 0 && vectorPos && i <= n && luakit::readVectorArg(args, i, target))
        ++i;
    // Only a spot light takes numbers, radius first and falloff second. A single number sets the
    // radius and keeps the falloff. The type test doesn't accept numeric strings, which fall
    // through to the colour step.
    if (kind == 1) {
        if (i <= n && lua_type(args.L(), i) == LUA_TNUMBER)
            radius = args.readNumber(i++, true);
        if (i <= n && lua_type(args.L(), i) == LUA_TNUMBER)
            falloff = args.readNumber(i++, true);
    }
    // Whatever is left at this point has to be the colour; an argument that can't be read as a
    // vector is an error.
    if (i <= n) {
        TPoint3 c;
        if (!luakit::readVectorArg(args, i, c))
            args.raise(luaErrParamCount);
        color[0] = float(c.x);
        color[1] = float(c.y);
        color[2] = float(c.z);
        ++i;
    }
    // Anything behind the colour is one argument too many.
    if (i <= n)
        args.raise(luaErrParamCount);
    // The light itself is written only from here on, after the argument checks, so a rejected call
    // leaves it as it was. The fourth colour component is fixed at 1.
    const TVec4 colour(color[0], color[1], color[2], 1);
    if (kind == 1)
        light.initSpot(position, target, radius, falloff, colour);
    else if (kind == 2)
        light.initParallel(position, target, colour);
    else
        light.initPoint(position, colour);
}

int lightConstruct(lua_State* L) {
    TLuaArgs args(L);
    if (luaConstructFreshOrCopy(args, metaLight, [] { return new TLuaLight(TLightDef()); }))
        return 1;
    const int kind = luakit::modeArg(args, 2, 2);
    TLightDef light;
    light.kind = kind;
    // Argument 1 is the class table that __call passes in and argument 2 is the kind, so the
    // light's own data starts at 3.
    setUpLight(args, light, kind, 3);
    return luakit::pushNew(args, new TLuaLight(light));
}

TLuaLight* lightSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaLight>(metaLight, min, n, max); }

// The kind is a template parameter so that each setter is a plain C function that fits the method
// table.
template <int kind>
int lightSet(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLight* self = lightSelf(args, 1, -2, n);
    // Argument 1 is the light, so the data starts at 2.
    setUpLight(args, *self->light(), kind, 2);
    return luakit::done(args);
}

using TLightProps = luakit::TLuaPropFns<metaLight>;

int lightGetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLightDef* l = lightSelf(args, 1, -1, n)->light();
    args.clearStack();
    pushLuaVector(args, TPoint3(l->colour.x, l->colour.y, l->colour.z));
    return 1;
}

int lightSetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLight* self = lightSelf(args, 2, 4, n);
    TPoint3 c;
    args.readVector(2, n, c, true);
    TLightDef* l = self->light();
    // As in setUpLight, the fourth component is set back to 1.
    l->colour = TVec4(float(c.x), float(c.y), float(c.z), 1);
    return luakit::done(args);
}

int lightText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLightDef* l = lightSelf(args, 1, -1, n)->light();
    // Starts empty so that a kind other than 0, 1 or 2 gives an empty string instead of unset
    // memory.
    char text[512] = "";
    const TPoint3 p = l->position, a = l->target;
    const double r = l->colour.x, g = l->colour.y, b = l->colour.z;
    switch (l->kind) {
    case 0:
        std::snprintf(text, sizeof text,
                      "kind: point; enabled: %i; shadows: %i; pos: %.2f, %.2f, %.2f; color: %.2f, %.2f, %.2f",
                      int(l->enabled), int(l->castShadows), p.x, p.y, p.z, r, g, b);
        break;
    case 1:
        std::snprintf(text, sizeof text,
                      "kind: spot; enabled: %i; shadows: %i; pos: %.2f, %.2f, %.2f; pointAt: %.2f, %.2f, %.2f; radius: "
                      "%.2f; falloff: %.2f; color: %.2f, %.2f, %.2f",
                      int(l->enabled), int(l->castShadows), p.x, p.y, p.z, a.x, a.y, a.z, l->radius, l->falloff, r, g,
                      b);
        break;
    case 2:
        std::snprintf(text, sizeof text,
                      "kind: parallel; enabled: %i; shadows: %i; pos: %.2f, %.2f, %.2f; pointAt: %.2f, %.2f, %.2f; "
                      "color: %.2f, %.2f, %.2f",
                      int(l->enabled), int(l->castShadows), p.x, p.y, p.z, a.x, a.y, a.z, r, g, b);
        break;
    default: break;
    }
    args.clearStack();
    // Lua makes its own copy of the text, so the local buffer may go away on return.
    lua_pushstring(L, text);
    return 1;
}

using TLightCommonFns = luakit::TLuaCommonFns<metaLight>;

const luaL_Reg lightClassFns[] = {{"__call", lightConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// The number in each property entry picks the field inside its type's group, so a getter and its
// setter must carry the same type and number.
const luaL_Reg lightMethods[] = {
    {"getKind", TLightProps::get<luaIntProp, 0>},
    {"setKind", TLightProps::set<luaIntProp, 0>},
    {"setPoint", lightSet<0>},
    {"setSpot", lightSet<1>},
    {"setParallel", lightSet<2>},
    {"getEnabled", TLightProps::get<luaBoolProp, 1>},
    {"setEnabled", TLightProps::set<luaBoolProp, 1>},
    {"getCastShadows", TLightProps::get<luaBoolProp, 2>},
    {"setCastShadows", TLightProps::set<luaBoolProp, 2>},
    {"getPos", TLightProps::get<luaVectorProp, 0>},
    {"setPos", TLightProps::set<luaVectorProp, 0>},
    {"getPointAt", TLightProps::get<luaVectorProp, 1>},
    {"setPointAt", TLightProps::set<luaVectorProp, 1>},
    {"getRadius", TLightProps::get<luaNumProp, 0>},
    {"setRadius", TLightProps::set<luaNumProp, 0>},
    {"getFalloff", TLightProps::get<luaNumProp, 1>},
    {"setFalloff", TLightProps::set<luaNumProp, 1>},
    {"getColor", lightGetColor},
    {"setColor", lightSetColor},
    {"__tostring", lightText},
    LUAKIT_COMMON_METHODS(TLightCommonFns),
    {nullptr, nullptr},
};

}  // namespace

void installLuaLightClass() { addLuaClass({"light", lightClassFns, metaLight, lightMethods}); }
