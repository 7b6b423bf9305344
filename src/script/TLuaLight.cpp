// The light class of the zrv library: a point, spot or parallel light of an animation.
#include <cstdio>

#include "script/TLuaAnimationObjects.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "script/TLuaVector.h"

namespace {

// Light set-up from argument first on.
void setUpLight(TLuaArgs& args, TLightDef& light, int kind, int first) {
    const int n = args.count();
    int i = first;
    TPoint3 position = light.position, target = light.target;
    double radius = light.radius, falloff = light.falloff;
    float color[3] = {light.colour.x, light.colour.y, light.colour.z};
    bool vectorPos = false;
    if (i <= n) {
        TMatrix m;
        if (luakit::matrixArg(args, i, m)) {
            position = m.pos();
            const TPoint3 y = m.row(1);
            target = TPoint3(position.x + y.x, position.y + y.y, position.z + y.z);
            ++i;
        } else if (luakit::readVectorArg(args, i, position)) {
            vectorPos = true;
            ++i;
        }
    }
    // For spot and parallel lights the vector after a vector position is the point-at.
    if (kind != 0 && vectorPos && i <= n && luakit::readVectorArg(args, i, target))
        ++i;
    if (kind == 1) {
        if (i <= n && lua_type(args.L(), i) == LUA_TNUMBER)
            radius = args.readNumber(i++, true);
        if (i <= n && lua_type(args.L(), i) == LUA_TNUMBER)
            falloff = args.readNumber(i++, true);
    }
    if (i <= n) {
        TPoint3 c;
        if (!luakit::readVectorArg(args, i, c))
            args.raise(luaErrParamCount);
        color[0] = float(c.x);
        color[1] = float(c.y);
        color[2] = float(c.z);
        ++i;
    }
    if (i <= n)
        args.raise(luaErrParamCount);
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
    setUpLight(args, light, kind, 3);
    args.clearStack();
    args.pushObject(new TLuaLight(light));
    return 1;
}

TLuaLight* lightSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaLight>(metaLight, min, n, max); }

template <int kind>
int lightSet(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLight* self = lightSelf(args, 1, -2, n);
    setUpLight(args, *self->light(), kind, 2);
    return luakit::done(args);
}

template <int prop, bool get>
int lightInt(lua_State* L) {
    return luaIntProp(L, metaLight, prop, get);
}
template <int prop, bool get>
int lightBool(lua_State* L) {
    return luaBoolProp(L, metaLight, prop, get);
}
template <int prop, bool get>
int lightNum(lua_State* L) {
    return luaNumProp(L, metaLight, prop, get);
}
template <int prop, bool get>
int lightVec(lua_State* L) {
    return luaVectorProp(L, metaLight, prop, get);
}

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
    l->colour = TVec4(float(c.x), float(c.y), float(c.z), 1);
    return luakit::done(args);
}

int lightText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLightDef* l = lightSelf(args, 1, -1, n)->light();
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
    lua_pushstring(L, text);
    return 1;
}

using TLightCommonFns = luakit::TLuaCommonFns<metaLight>;

const luaL_Reg lightClassFns[] = {{"__call", lightConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg lightMethods[] = {
    {"getKind", lightInt<0, true>},
    {"setKind", lightInt<0, false>},
    {"setPoint", lightSet<0>},
    {"setSpot", lightSet<1>},
    {"setParallel", lightSet<2>},
    {"getEnabled", lightBool<1, true>},
    {"setEnabled", lightBool<1, false>},
    {"getCastShadows", lightBool<2, true>},
    {"setCastShadows", lightBool<2, false>},
    {"getPos", lightVec<0, true>},
    {"setPos", lightVec<0, false>},
    {"getPointAt", lightVec<1, true>},
    {"setPointAt", lightVec<1, false>},
    {"getRadius", lightNum<0, true>},
    {"setRadius", lightNum<0, false>},
    {"getFalloff", lightNum<1, true>},
    {"setFalloff", lightNum<1, false>},
    {"getColor", lightGetColor},
    {"setColor", lightSetColor},
    {"__tostring", lightText},
    LUAKIT_COMMON_METHODS(TLightCommonFns),
    {nullptr, nullptr},
};

}  // namespace

void installLuaLightClass() { addLuaClass({"light", lightClassFns, metaLight, lightMethods}); }
