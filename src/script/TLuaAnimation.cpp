// The animation class of the zrv library. An animation object holds an animation of its script
// (pointer and serial, checked on every use); the camera, view and light classes have their own
// files.
#include <cmath>

#include "script/TLuaAnimationObjects.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"

namespace {

// An object counts as an animation only when its userdata carries the metatable of this name. It
// has to stay a named constant, because TAniCommonFns takes it as a template argument and a string
// literal can not be one.
constexpr const char* metaAni = "zrvAni";

constexpr const char* errAniLink = "Active animation link needed.";
constexpr const char* errDuringPlayback = "Value can not be changed during during playback.";
constexpr const char* errStartEvent = "Function can only be used inside a start event.";

// The getSet overrides are called by the lua...Prop accessors, and propId is numbered separately
// for each value type. Int 0 to 4 are the frame rate, frame number, frame count, camera count and
// light count; number 0 is the frame time and 1 the length; bool 0 is the link and 1 the POV
// export. The method table below relies on these numbers.
class TLuaAnimation : public TLuaObject {
public:
    explicit TLuaAnimation(TAnimation* animation) { set(animation); }
    // The copy starts from the checked pointer, so cloning an object whose animation is gone gives
    // a plainly unlinked one instead of carrying the dead pointer on.
    TLuaObject* clone() const override { return new TLuaAnimation(animation()); }
    const char* getMetaName() const override { return metaAni; }
    const void* getLink() const override { return animation(); }
    const char* getLinkError() const override { return errAniLink; }

    // The address alone proves nothing, since a later animation may be allocated where a deleted
    // one was; the serial tells the two apart. The result is null without a manager too, so
    // callers either run checkLink first or handle null.
    TAnimation* animation() const {
        TAnimationManager* m = animationManager();
        return m && m->alive(animation_, serial_) ? animation_ : nullptr;
    }
    void set(TAnimation* animation) {
        animation_ = animation;
        serial_ = animation ? animation->serial() : 0;
    }

    void getSetBoolProp(bool& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)isGet;
        // This property reports the link itself, so it must be answered before checkLink, which
        // would raise for exactly the objects that should give false.
        if (propId == 0) {
            value = animation() != nullptr;
            return;
        }
        checkLink(&args);
        value = animation()->povExport();
    }
    void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) override {
        // Raises when the animation is gone, so the pointer fetched next can be used without a
        // null test.
        checkLink(&args);
        TAnimation* a = animation();
        switch (propId) {
        case 0:
            if (isGet)
                value = a->fps();
            else
                a->setFPS(value, 1);
            break;
        case 1: value = a->scriptFrameNr(); break;
        case 2: value = a->scriptFrameCount(); break;
        // The animation decides whether its count may change, and its refusal becomes the start
        // event error. This is narrower than the check in aniSetCount, which only asks for a
        // running animation event.
        case 3:
            if (isGet)
                value = a->cameraCount();
            else if (!a->setCameraCount(value))
                args.raise(errStartEvent);
            break;
        case 4:
            if (isGet)
                value = a->lightCount();
            else if (!a->setLightCount(value))
                args.raise(errStartEvent);
            break;
        default: break;
        }
    }
    void getSetNumProp(double& value, int propId, bool isGet, TLuaArgs& args) override {
        checkLink(&args);
        TAnimation* a = animation();
        if (propId == 0) {
            value = a->scriptFrameTime();
        } else if (isGet) {
            value = a->length();
        } else {
            // The length is passed on as a whole number: 12.9 becomes 12. A value that setLength
            // refuses raises the general parameter error.
            TString error;
            if (!a->setLength(luaTruncInt(value), &error))
                args.raise(luaErrParamValue);
        }
    }

private:
    TAnimation* animation_ = nullptr;
    // Belongs to animation_ and is set together with it; 0 goes with a null pointer.
    uint64_t serial_ = 0;
};

// For calls that can not go on without a manager. aniConstruct and aniGetCurrent ask for the
// manager directly instead, because there a missing one only means an unlinked object.
TAnimationManager* aniManager(TLuaArgs& args) {
    TAnimationManager* m = animationManager();
    if (!m)
        args.raise(luaErrAnimNeeded);
    return m;
}

// The name lookup handed to the constructor, register and link helpers. A missing name or manager
// raises, while a Lua state without an environment gives null, so the result still needs a test.
TAnimation* animationNamed(TLuaArgs& args, int index, bool create) {
    TString name;
    args.readString(name, index, true);
    TAnimationManager* m = aniManager(args);
    TLuaEnv* env = getLuaEnv(args.L());
    if (!env)
        return nullptr;
    return m->findOrAddAnimation(name, env, create);
}

// The counts include the object itself: a getter passes min 1, a setter with one value min 2. Only
// aniSetEvent gives a real max; the others pass -1.
TLuaAnimation* aniSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaAnimation>(metaAni, min, n, max); }

// The order matters: checkLink raises on a dead link before animation() could return null, so
// callers may dereference the result at once.
TAnimation* aniLinked(TLuaArgs& args, TLuaAnimation* self) {
    self->checkLink(&args);
    return self->animation();
}

// ---------------------------------------------------------------- animation functions

int aniConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 0, 2);
    TAnimation* a = nullptr;
    // Lua passes the class table as argument 1 of __call, so a count of 2 means one parameter was
    // given. Without a parameter the running animation is taken, and without a manager the object
    // starts unlinked.
    if (n == 2) {
        a = luakit::constructedTarget(args, metaAni, &TLuaAnimation::animation, animationNamed);
    } else {
        TAnimationManager* m = animationManager();
        a = m ? m->running() : nullptr;
    }
    return luakit::pushNew(args, new TLuaAnimation(a));
}

int aniGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    TAnimationManager* m = animationManager();
    return luakit::pushNew(args, new TLuaAnimation(m ? m->running() : nullptr));
}

int aniGetName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    // There is no link check here because __tostring uses this function as well: an object whose
    // animation is gone gives an empty text instead of an error.
    TAnimation* a = aniSelf(args, 1, -1, n)->animation();
    const TString name = a ? a->name() : TString();
    return luakit::pushText(args, name);
}

int aniRegister(lua_State* L) { return luakit::registerNamed<TLuaAnimation>(L, metaAni, animationNamed); }
int aniLink(lua_State* L) { return luakit::linkNamed<TLuaAnimation>(L, metaAni, animationNamed); }

int aniGetFPS(lua_State* L) { return luaIntProp(L, metaAni, 0, true); }

// setFPS and setLength: a linked animation, outside any animation's run and not playing.
void aniCheckSettable(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TAnimation* a = aniLinked(args, aniSelf(args, 2, -1, n));
    args.checkAnimationState(false, true);
    // A separate test from the one above: checkAnimationState asks about the program as a whole,
    // active() about this one animation.
    if (a->active())
        args.raise(errDuringPlayback);
}

int aniSetFPS(lua_State* L) {
    // The check must leave the arguments on the stack, because luaIntProp reads the object and the
    // value from there again.
    aniCheckSettable(L);
    return luaIntProp(L, metaAni, 0, false);
}

// Reads (get) or writes property prop of a linked animation through access (luaIntProp,
// luaNumProp); inEvent: only while an animation event runs.
int aniLinkedProp(lua_State* L, luakit::TLuaPropAccess access, int prop, bool get, bool inEvent) {
    TLuaArgs args(L);
    int n = 0;
    // The argument count and the link are tested before the event state, so a dead link is
    // reported first even when no event runs.
    aniLinked(args, aniSelf(args, get ? 1 : 2, -1, n));
    if (inEvent)
        args.checkAnimationState(true, true);
    return access(L, metaAni, prop, get);
}

// The frame number, count and time and the length, asked during an animation event.
template <luakit::TLuaPropAccess access, int prop>
int aniEventGet(lua_State* L) {
    // The accessor and property number are template arguments, so each instantiation is a plain C
    // function that fits into a luaL_Reg entry without upvalues.
    return aniLinkedProp(L, access, prop, true, true);
}

int aniSetLength(lua_State* L) {
    aniCheckSettable(L);
    return luaNumProp(L, metaAni, 1, false);
}

int aniSetEvent(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(false, true);
    int n = 0;
    TLuaAnimation* self = aniSelf(args, 2, 3, n);
    TAnimation* a = aniLinked(args, self);
    if (a->active())
        args.raise(errDuringPlayback);
    TString event, function;
    // n is 2 or 3 with the object counted, so the argument after the event may be left out.
    luakit::readEventArgs(args, n, event, function);
    if (!a->setEvent(event, function))
        args.raise("Unknown event.");
    return luakit::done(args);
}

// The camera and light counts; set only during an animation event.
template <int prop>
int aniGetCount(lua_State* L) {
    return aniLinkedProp(L, luaIntProp, prop, true, false);
}

template <int prop>
int aniSetCount(lua_State* L) {
    return aniLinkedProp(L, luaIntProp, prop, false, true);
}

// addCamera / addLight, getCamera / getLight and setCamera / setLight: Object is TLuaCamera or
// TLuaLight, on the animation's records of its kind.
template <class Object>
int aniAddRecord(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = aniLinked(args, aniSelf(args, 2, -1, n));
    auto* object = static_cast<Object*>(args.checkObject(Object::metaName, 2));
    // Copied before adding, as the source may itself be one of this animation's records; the new
    // record then does not depend on what adding does to the list.
    const typename Object::Record copy = *object->record();
    const int index = Object::addRecord(*a, copy);
    if (index < 0)
        args.raise(errStartEvent);
    // The new object is linked to the added record, not to the source. Changes made through it
    // reach the animation, while the object passed in keeps its own record.
    return luakit::pushNew(args, new Object(a, Object::recordAt(*a, index)));
}

// The linked animation of a get or set call with at least min arguments during an animation
// event, and the 0-based index of its record of Object's kind that argument 2 names.
template <class Object>
TAnimation* aniRecordArgs(TLuaArgs& args, int min, int& index) {
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = aniLinked(args, aniSelf(args, min, -1, n));
    // In double: the end of the int range cannot overflow.
    index = luaTruncInt(std::trunc(args.readNumber(2, true)) - 1);
    // Scripts count from 1: with two records, 1 and 2 become 0 and 1, while 0 gives -1 and 3 gives
    // 2, and both of these raise.
    if (index < 0 || index >= Object::recordCount(*a))
        args.raise(luaErrIndex);
    return a;
}

template <class Object>
int aniGetRecord(lua_State* L) {
    TLuaArgs args(L);
    int index = 0;
    TAnimation* a = aniRecordArgs<Object>(args, 2, index);
    return luakit::pushNew(args, new Object(a, Object::recordAt(*a, index)));
}

template <class Object>
int aniSetRecord(lua_State* L) {
    TLuaArgs args(L);
    int index = 0;
    TAnimation* a = aniRecordArgs<Object>(args, 3, index);
    // The contents are copied into the existing record, whose address stays the same, so other
    // objects linked to it see the new values.
    auto* object = static_cast<Object*>(args.checkObject(Object::metaName, 3));
    *Object::recordAt(*a, index) = *object->record();
    return luakit::done(args);
}

int aniGetOutputCamera(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = aniLinked(args, aniSelf(args, 1, -1, n));
    const int index = a->outputCamera();
    args.clearStack();
    // An output camera index outside the list is an ordinary answer here and gives nil, not an
    // error.
    if (index < 0 || index >= a->cameraCount()) {
        lua_pushnil(L);
        return 1;
    }
    args.pushObject(new TLuaCamera(a, a->camera(index)));
    return 1;
}

int aniSetOutputCamera(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = aniLinked(args, aniSelf(args, 2, -1, n));
    int index = -1;
    if (auto* cam = static_cast<TLuaCamera*>(args.testObject(metaCam, 2))) {
        TCameraDef* record = cam->camera();
        TAnimation* owner = cam->owner();
        // The index from indexOfCamera already counts from 0. A standalone camera, or one of
        // another animation, has no place in this list and is passed on as -1.
        index = owner == a ? a->indexOfCamera(record) : -1;
    } else {
        // Cutting the fraction before subtracting keeps 0.5 out: it becomes 0 and then -1, while
        // 0.5 - 1 = -0.5 would be cut to 0, the first camera.
        index = luaTruncInt(std::trunc(args.readNumber(2, true)) - 1);
    }
    if (!a->setOutputCamera(index))
        args.raise(luaErrIndex);
    return luakit::done(args);
}

int aniIsPov(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    aniLinked(args, aniSelf(args, 1, -1, n));
    return luaBoolProp(L, metaAni, 1, true);
}

using TAniCommonFns = luakit::TLuaCommonFns<metaAni>;

const luaL_Reg aniClassFns[] = {
    {"__call", aniConstruct}, {"getCurrent", aniGetCurrent}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// The template numbers are the propIds of TLuaAnimation and must change together with its
// switches. The accessor counts as well: 1 with luaIntProp is the frame number, 1 with luaNumProp
// the length.
const luaL_Reg aniMethods[] = {
    {"getName", aniGetName},
    {"__tostring", aniGetName},
    {"register", aniRegister},
    {"link", aniLink},
    {"getFPS", aniGetFPS},
    {"setFPS", aniSetFPS},
    {"getFrameNr", aniEventGet<luaIntProp, 1>},
    {"getFrameCount", aniEventGet<luaIntProp, 2>},
    {"getFrameTime", aniEventGet<luaNumProp, 0>},
    {"getLength", aniEventGet<luaNumProp, 1>},
    {"setLength", aniSetLength},
    {"setEvent", aniSetEvent},
    {"getCameraCount", aniGetCount<3>},
    {"setCameraCount", aniSetCount<3>},
    {"getLightCount", aniGetCount<4>},
    {"setLightCount", aniSetCount<4>},
    {"addCamera", aniAddRecord<TLuaCamera>},
    {"addLight", aniAddRecord<TLuaLight>},
    {"getCamera", aniGetRecord<TLuaCamera>},
    {"setCamera", aniSetRecord<TLuaCamera>},
    {"getLight", aniGetRecord<TLuaLight>},
    {"setLight", aniSetRecord<TLuaLight>},
    {"getOutputCamera", aniGetOutputCamera},
    {"setOutputCamera", aniSetOutputCamera},
    {"isPOVRayExport", aniIsPov},
    LUAKIT_COMMON_METHODS(TAniCommonFns),
    {nullptr, nullptr},
};
}  // namespace

// The classes of the camera, view and light files.
void installLuaCameraClass();
void installLuaViewClass();
void installLuaLightClass();

void installLuaAnimationClasses() {
    addLuaClass({"animation", aniClassFns, metaAni, aniMethods});
    installLuaCameraClass();
    installLuaViewClass();
    installLuaLightClass();
}
