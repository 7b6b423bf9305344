// The animation, camera, view and light classes of the zrv library. An animation object holds
// an animation of its script (pointer and serial, checked on every use). Camera and light
// objects hold a record of their own or one of an animation's records; an animation record is
// reached only while its animation still holds it (the records live from the start event to
// the stop), afterwards the object acts as a standalone one with default values.
#include <cmath>
#include <cstdio>
#include <memory>

#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "script/TAnimationManager.h"
#include "script/TLuaEnv.h"
#include "script/TLuaMatrix.h"
#include "script/TLuaVector.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

constexpr const char* metaAni = "zrvAni";
constexpr const char* metaCam = "zrvCam";
constexpr const char* metaView = "zrvView";
constexpr const char* metaLight = "zrvLight";

constexpr const char* errAniLink = "Active animation link needed.";
constexpr const char* errDuringPlayback = "Value can not be changed during during playback.";
constexpr const char* errStartEvent = "Function can only be used inside a start event.";
constexpr const char* errCamMode = "Action not supported in current camera mode.";
constexpr const char* errViewLink = "Active view link needed.";

double defaultFov() {
    TEditManager* edit = editManager();
    return edit ? edit->settings().horFov : 45.0;
}

// ---------------------------------------------------------------- animation

class TLuaAnimation : public TLuaObject {
public:
    explicit TLuaAnimation(TAnimation* animation) { set(animation); }
    TLuaObject* clone() const override { return new TLuaAnimation(animation()); }
    const char* getMetaName() const override { return metaAni; }
    const void* getLink() const override { return animation(); }
    const char* getLinkError() const override { return errAniLink; }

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
        if (propId == 0) {
            value = animation() != nullptr;
            return;
        }
        checkLink(&args);
        value = animation()->povExport();
    }
    void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) override {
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
            TString error;
            if (!a->setLength(int(std::trunc(value)), &error))
                args.raise(luaErrParamValue);
        }
    }

private:
    TAnimation* animation_ = nullptr;
    uint64_t serial_ = 0;
};

// ---------------------------------------------------------------- camera

// A record of an animation (owner, serial and the start it was made in), or one of its own.
template <class Record>
class TAnimRecordLink {
public:
    Record* get(int (TAnimation::*indexOf)(const Record*) const) const {
        if (!owner_)
            return own_.get();
        TAnimationManager* m = animationManager();
        if (m && m->alive(owner_, serial_) && owner_->recordEpoch() == epoch_ && (owner_->*indexOf)(record_) >= 0)
            return record_;
        // The animation stopped and freed its records: standalone from now on.
        owner_ = nullptr;
        own_ = std::make_unique<Record>();
        resetOwn(*own_);
        return own_.get();
    }
    TAnimation* owner() const { return owner_; }
    bool linked(int (TAnimation::*indexOf)(const Record*) const) const {
        get(indexOf);
        return owner_ != nullptr;
    }
    void linkTo(TAnimation* owner, Record* record) {
        owner_ = owner;
        serial_ = owner->serial();
        epoch_ = owner->recordEpoch();
        record_ = record;
        own_.reset();
    }
    void own(std::unique_ptr<Record> record) {
        owner_ = nullptr;
        record_ = nullptr;
        own_ = std::move(record);
    }
    static void resetOwn(TCameraDef& camera) {
        camera.mode = TCameraMode::thirdPerson;
        camera.reset(defaultFov());
    }
    static void resetOwn(TLightDef&) {}

private:
    mutable TAnimation* owner_ = nullptr;
    uint64_t serial_ = 0;
    uint64_t epoch_ = 0;
    Record* record_ = nullptr;
    mutable std::unique_ptr<Record> own_;
};

class TLuaCamera : public TLuaObject {
public:
    explicit TLuaCamera(const TCameraDef& camera) { link_.own(std::make_unique<TCameraDef>(camera)); }
    TLuaCamera(TAnimation* owner, TCameraDef* record) { link_.linkTo(owner, record); }
    TLuaObject* clone() const override {
        TCameraDef* c = camera();
        if (TAnimation* owner = link_.owner())
            return new TLuaCamera(owner, c);
        return new TLuaCamera(*c);
    }
    const char* getMetaName() const override { return metaCam; }
    const void* getLink() const override {
        TCameraDef* c = camera();
        return link_.owner() ? c : nullptr;
    }
    TCameraDef* camera() const { return link_.get(&TAnimation::indexOfCamera); }
    TAnimation* owner() const {
        camera();
        return link_.owner();
    }

    void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)isGet;
        (void)args;
        if (propId == 0) {
            TCameraDef* c = camera();
            TAnimation* o = link_.owner();
            value = o ? o->indexOfCamera(c) + 1 : 0;
        }
    }
    void getSetNumProp(double& value, int propId, bool isGet, TLuaArgs& args) override {
        TCameraDef* c = camera();
        if (isGet)
            c->updateIfDirty();
        if (!c->getSetScalar(propId, value, isGet))
            args.raise(errCamMode);
    }
    void getSetVectorProp(TPoint3& value, int propId, bool isGet, TLuaArgs& args) override {
        TCameraDef* c = camera();
        if (isGet)
            c->updateIfDirty();
        if (!c->getSetPoint(propId, value, isGet))
            args.raise(errCamMode);
    }
    void getSetMatrixProp(TMatrix& value, int propId, bool isGet, TLuaArgs& args) override {
        TCameraDef* c = camera();
        if (isGet) {
            c->updateIfDirty();
            value = c->orientation;
            value.setPos(propId == 1 ? c->position() : TPoint3());
            return;
        }
        TMatrix rot;
        value.rotationOnly(rot);
        if (!c->setOrientation(rot))
            args.raise(errCamMode);
        if (propId == 1)
            c->setPosition(value.pos());
    }

private:
    TAnimRecordLink<TCameraDef> link_;
};

// ---------------------------------------------------------------- light

class TLuaLight : public TLuaObject {
public:
    explicit TLuaLight(const TLightDef& light) { link_.own(std::make_unique<TLightDef>(light)); }
    TLuaLight(TAnimation* owner, TLightDef* record) { link_.linkTo(owner, record); }
    TLuaObject* clone() const override {
        TLightDef* l = light();
        if (TAnimation* owner = link_.owner())
            return new TLuaLight(owner, l);
        return new TLuaLight(*l);
    }
    const char* getMetaName() const override { return metaLight; }
    const void* getLink() const override {
        light();
        return link_.owner();
    }
    TLightDef* light() const { return link_.get(&TAnimation::indexOfLight); }
    TAnimation* owner() const {
        light();
        return link_.owner();
    }

    void getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) override {
        TLightDef* l = light();
        if (propId != 0)
            return;
        if (isGet) {
            value = l->kind;
        } else {
            if (value < 0 || value > 2)
                args.raise(luaErrParamValue);
            l->kind = value;
        }
    }
    void getSetBoolProp(bool& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        TLightDef* l = light();
        bool& field = propId == 1 ? l->enabled : l->castShadows;
        if (isGet)
            value = field;
        else
            field = value;
    }
    void getSetNumProp(double& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        TLightDef* l = light();
        double& field = propId == 0 ? l->radius : l->falloff;
        if (isGet) {
            value = field;
            return;
        }
        field = value <= 0 ? 1 : value >= 90 ? 89 : value;
    }
    void getSetVectorProp(TPoint3& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        TLightDef* l = light();
        TPoint3& field = propId == 0 ? l->position : l->target;
        if (isGet)
            value = field;
        else
            field = value;
    }

private:
    TAnimRecordLink<TLightDef> link_;
};

// ---------------------------------------------------------------- view

TEditorView* viewOfNumber(int number) {
    if (number == 0) {
        TEditManager* edit = editManager();
        TEditWindow* w = edit && edit->activeEditWindow() ? edit->activeEditWindow() : TEditWindow::active();
        return w ? w->currentView() : nullptr;
    }
    const std::vector<TEditWindow*> panes = TEditWindow::windows();
    if (number < 1 || number > int(panes.size()))
        return nullptr;
    return panes[size_t(number - 1)]->currentView();
}

bool applyToView(TCameraDef& camera, int number) {
    TEditorView* view = viewOfNumber(number);
    if (!view)
        return false;
    TEditManagerSession* session = view->session();
    const bool aniCams = !session || session->viewOption(svoAniCams) != 0;
    return view->camera().applyCamera(camera, aniCams, session && session->intMode() == imAnimation);
}

class TLuaView : public TLuaObject {
public:
    explicit TLuaView(int number) : number(number) {}
    TLuaObject* clone() const override { return new TLuaView(number); }
    const char* getMetaName() const override { return metaView; }
    const void* getLink() const override { return viewOfNumber(number); }
    const char* getLinkError() const override { return errViewLink; }
    int number;
};

// ---------------------------------------------------------------- helpers

TAnimationManager* manager(TLuaArgs& args) {
    TAnimationManager* m = animationManager();
    if (!m)
        args.raise(luaErrAnimNeeded);
    return m;
}

TAnimation* animationNamed(TLuaArgs& args, int index, bool create) {
    TString name;
    args.readString(name, index, true);
    TAnimationManager* m = manager(args);
    TLuaEnv* env = getLuaEnv(args.L());
    if (!env)
        return nullptr;
    return m->findOrAddAnimation(name, env, create);
}

TLuaAnimation* aniSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaAnimation>(metaAni, min, n, max); }

TAnimation* linked(TLuaArgs& args, TLuaAnimation* self) {
    self->checkLink(&args);
    return self->animation();
}

bool readVectorArg(TLuaArgs& args, int index, TPoint3& out) {
    if (TLuaObject* v = args.testObject(metaVector, index)) {
        out = static_cast<TLuaVector*>(v)->v;
        return true;
    }
    return false;
}

TPoint3 vectorArg(TLuaArgs& args, int index) {
    TPoint3 p;
    if (!readVectorArg(args, index, p))
        luaL_checkudata(args.L(), index, metaVector);
    return p;
}

bool matrixArg(TLuaArgs& args, int index, TMatrix& out) {
    if (auto* m = static_cast<TLuaMatrix*>(args.testObject(metaMatrix, index))) {
        out = m->value();
        return true;
    }
    return false;
}

// Camera set-up from argument first on (the mode's optional arguments).
void setUpCamera(TLuaArgs& args, TCameraDef& camera, int mode, int first) {
    const int n = args.count();
    const int given = n - first + 1;
    const int maxArgs[4] = {3, 5, 3, 5};
    if (given > maxArgs[mode])
        args.raise(luaErrParamCount);
    auto num = [&](int i, double def) { return i < given ? args.readNumber(first + i, true) : def; };
    const double fov = camera.horFov;
    switch (mode) {
    case 0: {
        TPoint3 eye;
        TMatrix orientation;
        if (given > 0) {
            TMatrix m;
            if (matrixArg(args, first, m))
                eye = m.pos();
            else
                eye = vectorArg(args, first);
        }
        if (given > 1) {
            TMatrix m;
            if (!matrixArg(args, first + 1, m))
                luaL_checkudata(args.L(), first + 1, metaMatrix);
            m.rotationOnly(orientation);
        }
        camera = TCameraDef::makeAdvanced(eye, orientation, num(2, 250));
        break;
    }
    case 1:
        camera = TCameraDef::makeFirstPerson(given > 0 ? vectorArg(args, first) : TPoint3(), num(1, 250), num(2, 0),
                                             num(3, 0), num(4, 0));
        break;
    case 2: {
        const TPoint3 eye = given > 0 ? vectorArg(args, first) : TPoint3();
        const TPoint3 lookAt = given > 1 ? vectorArg(args, first + 1) : TPoint3(eye.x, eye.y, eye.z + 250);
        camera = TCameraDef::makeTwoPoints(eye, lookAt, num(2, 0));
        break;
    }
    default:
        camera = TCameraDef::makeThirdPerson(given > 0 ? vectorArg(args, first) : TPoint3(), num(1, 250), num(2, 0),
                                             num(3, 0), num(4, 0));
        break;
    }
    camera.horFov = fov;
    camera.dirty = true;
}

int modeArg(TLuaArgs& args, int index, int last) {
    const double v = std::trunc(args.readNumber(index, true));
    if (v < 0 || v > last)
        args.raise(luaErrParamValue);
    return int(v);
}

TCameraDef freshCamera(int mode) {
    TCameraDef c;
    c.mode = TCameraMode(mode);
    c.reset(defaultFov());
    return c;
}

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
        if (matrixArg(args, i, m)) {
            position = m.pos();
            const TPoint3 y = m.row(1);
            target = TPoint3(position.x + y.x, position.y + y.y, position.z + y.z);
            ++i;
        } else if (readVectorArg(args, i, position)) {
            vectorPos = true;
            ++i;
        }
    }
    // For spot and parallel lights the vector after a vector position is the point-at.
    if (kind != 0 && vectorPos && i <= n && readVectorArg(args, i, target))
        ++i;
    if (kind == 1) {
        if (i <= n && lua_type(args.L(), i) == LUA_TNUMBER)
            radius = args.readNumber(i++, true);
        if (i <= n && lua_type(args.L(), i) == LUA_TNUMBER)
            falloff = args.readNumber(i++, true);
    }
    if (i <= n) {
        TPoint3 c;
        if (!readVectorArg(args, i, c))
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

// ---------------------------------------------------------------- animation functions

int aniConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    if (n > 2)
        args.raise(luaErrParamCount);
    TAnimation* a = nullptr;
    if (n == 2) {
        if (TLuaObject* o = args.testObject(metaAni, 2)) {
            a = static_cast<TLuaAnimation*>(o)->animation();
        } else {
            args.checkAnimationState(false, true);
            a = animationNamed(args, 2, true);
        }
    } else {
        TAnimationManager* m = animationManager();
        a = m ? m->running() : nullptr;
    }
    args.clearStack();
    args.pushObject(new TLuaAnimation(a));
    return 1;
}

int aniGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    TAnimationManager* m = animationManager();
    args.clearStack();
    args.pushObject(new TLuaAnimation(m ? m->running() : nullptr));
    return 1;
}

int aniGetName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TAnimation* a = aniSelf(args, 1, -1, n)->animation();
    const TString name = a ? a->name() : TString();
    args.clearStack();
    args.pushString(name);
    return 1;
}

int aniRegister(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaAnimation* self = aniSelf(args, 2, -1, n);
    args.checkAnimationState(false, true);
    self->set(animationNamed(args, 2, true));
    args.clearStack();
    return 0;
}

int aniLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaAnimation* self = aniSelf(args, 2, -1, n);
    self->set(animationNamed(args, 2, false));
    const bool ok = self->animation() != nullptr;
    args.clearStack();
    lua_pushboolean(L, ok);
    return 1;
}

int aniGetFPS(lua_State* L) { return luaIntProp(L, metaAni, 0, true); }

int aniSetFPS(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaAnimation* self = aniSelf(args, 2, -1, n);
    TAnimation* a = linked(args, self);
    args.checkAnimationState(false, true);
    if (a->active())
        args.raise(errDuringPlayback);
    return luaIntProp(L, metaAni, 0, false);
}

template <int prop>
int aniEventInt(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    linked(args, aniSelf(args, 1, -1, n));
    args.checkAnimationState(true, true);
    return luaIntProp(L, metaAni, prop, true);
}

int aniGetFrameTime(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    linked(args, aniSelf(args, 1, -1, n));
    args.checkAnimationState(true, true);
    return luaNumProp(L, metaAni, 0, true);
}

int aniGetLength(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    linked(args, aniSelf(args, 1, -1, n));
    args.checkAnimationState(true, true);
    return luaNumProp(L, metaAni, 1, true);
}

int aniSetLength(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 2, -1, n));
    args.checkAnimationState(false, true);
    if (a->active())
        args.raise(errDuringPlayback);
    return luaNumProp(L, metaAni, 1, false);
}

int aniSetEvent(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(false, true);
    int n = 0;
    TLuaAnimation* self = aniSelf(args, 2, 3, n);
    TAnimation* a = linked(args, self);
    if (a->active())
        args.raise(errDuringPlayback);
    TString event, function;
    args.readString(event, 2, true);
    if (n == 3)
        args.readString(function, 3, true);
    else
        function = event;
    if (!a->setEvent(event, function))
        args.raise("Unknown event.");
    args.clearStack();
    return 0;
}

template <int prop>
int aniGetCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    linked(args, aniSelf(args, 1, -1, n));
    return luaIntProp(L, metaAni, prop, true);
}

template <int prop>
int aniSetCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    linked(args, aniSelf(args, 2, -1, n));
    args.checkAnimationState(true, true);
    return luaIntProp(L, metaAni, prop, false);
}

int aniAddCamera(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 2, -1, n));
    auto* cam = static_cast<TLuaCamera*>(args.checkObject(metaCam, 2));
    const TCameraDef copy = *cam->camera();
    const int index = a->addCamera(copy);
    if (index < 0)
        args.raise(errStartEvent);
    args.clearStack();
    args.pushObject(new TLuaCamera(a, a->camera(index)));
    return 1;
}

int aniAddLight(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 2, -1, n));
    auto* light = static_cast<TLuaLight*>(args.checkObject(metaLight, 2));
    const TLightDef copy = *light->light();
    const int index = a->addLight(copy);
    if (index < 0)
        args.raise(errStartEvent);
    args.clearStack();
    args.pushObject(new TLuaLight(a, a->light(index)));
    return 1;
}

int indexArg(TLuaArgs& args, int i, int count) {
    const int index = int(std::trunc(args.readNumber(i, true))) - 1;
    if (index < 0 || index >= count)
        args.raise(luaErrIndex);
    return index;
}

int aniGetCamera(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 2, -1, n));
    const int index = indexArg(args, 2, a->cameraCount());
    args.clearStack();
    args.pushObject(new TLuaCamera(a, a->camera(index)));
    return 1;
}

int aniSetCamera(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 3, -1, n));
    const int index = indexArg(args, 2, a->cameraCount());
    auto* cam = static_cast<TLuaCamera*>(args.checkObject(metaCam, 3));
    *a->camera(index) = *cam->camera();
    args.clearStack();
    return 0;
}

int aniGetLight(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 2, -1, n));
    const int index = indexArg(args, 2, a->lightCount());
    args.clearStack();
    args.pushObject(new TLuaLight(a, a->light(index)));
    return 1;
}

int aniSetLight(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 3, -1, n));
    const int index = indexArg(args, 2, a->lightCount());
    auto* light = static_cast<TLuaLight*>(args.checkObject(metaLight, 3));
    *a->light(index) = *light->light();
    args.clearStack();
    return 0;
}

int aniGetOutputCamera(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TAnimation* a = linked(args, aniSelf(args, 1, -1, n));
    const int index = a->outputCamera();
    args.clearStack();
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
    TAnimation* a = linked(args, aniSelf(args, 2, -1, n));
    int index = -1;
    if (auto* cam = static_cast<TLuaCamera*>(args.testObject(metaCam, 2))) {
        TCameraDef* record = cam->camera();
        TAnimation* owner = cam->owner();
        index = owner == a ? a->indexOfCamera(record) : -1;
    } else {
        index = int(std::trunc(args.readNumber(2, true))) - 1;
    }
    if (!a->setOutputCamera(index))
        args.raise(luaErrIndex);
    args.clearStack();
    return 0;
}

int aniIsPov(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    linked(args, aniSelf(args, 1, -1, n));
    return luaBoolProp(L, metaAni, 1, true);
}

int aniClone(lua_State* L) { return luaCommonClone(L, metaAni); }
int aniIsLinked(lua_State* L) { return luaCommonIsLinked(L, metaAni); }
int aniHasSameLink(lua_State* L) { return luaCommonHasSameLink(L, metaAni); }
int aniGc(lua_State* L) { return luaCommonGc(L, metaAni); }

const luaL_Reg aniClassFns[] = {
    {"__call", aniConstruct}, {"getCurrent", aniGetCurrent}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg aniMethods[] = {
    {"getName", aniGetName},
    {"__tostring", aniGetName},
    {"register", aniRegister},
    {"link", aniLink},
    {"getFPS", aniGetFPS},
    {"setFPS", aniSetFPS},
    {"getFrameNr", aniEventInt<1>},
    {"getFrameCount", aniEventInt<2>},
    {"getFrameTime", aniGetFrameTime},
    {"getLength", aniGetLength},
    {"setLength", aniSetLength},
    {"setEvent", aniSetEvent},
    {"getCameraCount", aniGetCount<3>},
    {"setCameraCount", aniSetCount<3>},
    {"getLightCount", aniGetCount<4>},
    {"setLightCount", aniSetCount<4>},
    {"addCamera", aniAddCamera},
    {"addLight", aniAddLight},
    {"getCamera", aniGetCamera},
    {"setCamera", aniSetCamera},
    {"getLight", aniGetLight},
    {"setLight", aniSetLight},
    {"getOutputCamera", aniGetOutputCamera},
    {"setOutputCamera", aniSetOutputCamera},
    {"isPOVRayExport", aniIsPov},
    {"clone", aniClone},
    {"isLinked", aniIsLinked},
    {"hasSameLink", aniHasSameLink},
    {"__gc", aniGc},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- camera functions

int camConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    if (n == 1) {
        args.clearStack();
        args.pushObject(new TLuaCamera(freshCamera(3)));
        return 1;
    }
    if (TLuaObject* o = args.testObject(metaCam, 2)) {
        if (n != 2)
            args.raise(luaErrParamCount);
        TLuaObject* copy = o->clone();
        args.clearStack();
        args.pushObject(copy);
        return 1;
    }
    const int mode = modeArg(args, 2, 3);
    TCameraDef c = freshCamera(mode);
    if (n > 2)
        setUpCamera(args, c, mode, 3);
    args.clearStack();
    args.pushObject(new TLuaCamera(c));
    return 1;
}

TLuaCamera* camSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaCamera>(metaCam, min, n, max); }

int camGetMode(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const int mode = int(camSelf(args, 1, -1, n)->camera()->mode);
    args.clearStack();
    lua_pushinteger(L, mode);
    return 1;
}

int camSetMode(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaCamera* self = camSelf(args, 2, -1, n);
    const int mode = modeArg(args, 2, 3);
    if (!self->camera()->setMode(TCameraMode(mode)))
        args.raise(errCamMode);
    args.clearStack();
    return 0;
}

template <int mode>
int camIsMode(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const bool is = int(camSelf(args, 1, -1, n)->camera()->mode) == mode;
    args.clearStack();
    lua_pushboolean(L, is);
    return 1;
}

template <int mode>
int camSetUp(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaCamera* self = camSelf(args, 1, -2, n);
    TCameraDef* c = self->camera();
    TCameraDef fresh = freshCamera(mode);
    fresh.horFov = c->horFov;
    setUpCamera(args, fresh, mode, 2);
    *c = fresh;
    args.clearStack();
    return 0;
}

template <int prop>
int camNum(lua_State* L) {
    return luaNumProp(L, metaCam, prop < 0 ? -prop - 1 : prop, prop >= 0);
}

template <int prop, bool get>
int camVec(lua_State* L) {
    return luaVectorProp(L, metaCam, prop, get);
}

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
    if (TAnimation* owner = self->owner()) {
        if (n != 1)
            args.raise(luaErrParamCount);
        const int index = owner->indexOfCamera(c);
        if (index >= 0) {
            owner->setOutputCamera(index);
            applyToView(*c, 0);
        }
        result = true;
    } else {
        const int number = n == 2 ? int(std::trunc(args.readNumber(2, true))) : 0;
        result = applyToView(*c, number);
    }
    args.clearStack();
    lua_pushboolean(L, result);
    return 1;
}

int camText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TCameraDef* c = camSelf(args, 1, -1, n)->camera();
    c->updateIfDirty();
    char text[512] = "";
    const TPoint3 e = c->eye, l = c->lookAt;
    switch (c->mode) {
    case TCameraMode::advanced: {
        const TMatrix& o = c->orientation;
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
                      "mode: Two points; lookat: %.2f, %.2f, %.2f; eye: %.2f, %.2f, %.3f; roll: %.2f; horFOV: %.2f", l.x,
                      l.y, l.z, e.x, e.y, e.z, c->roll, c->horFov);
        break;
    case TCameraMode::thirdPerson:
        std::snprintf(text, sizeof text,
                      "mode: Third person; lookat: %.2f, %.2f, %.2f; distance: %.2f; yaw: %.2f; tilt: %.2f; roll: "
                      "%.2f; horFOV: %.2f",
                      l.x, l.y, l.z, c->distance, c->yaw, c->tilt, c->roll, c->horFov);
        break;
    }
    args.clearStack();
    lua_pushstring(L, text);
    return 1;
}

int camIsLinked(lua_State* L) { return luaCommonIsLinked(L, metaCam); }
int camClone(lua_State* L) { return luaCommonClone(L, metaCam); }
int camHasSameLink(lua_State* L) { return luaCommonHasSameLink(L, metaCam); }
int camGc(lua_State* L) { return luaCommonGc(L, metaCam); }

const luaL_Reg camClassFns[] = {{"__call", camConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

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
    {"getLookAt", camVec<0, true>},
    {"setLookAt", camVec<0, false>},
    {"getEye", camVec<1, true>},
    {"setEye", camVec<1, false>},
    {"getPos", camVec<2, true>},
    {"setPos", camVec<2, false>},
    {"getOri", camMat<0, true>},
    {"setOri", camMat<0, false>},
    {"getPosOri", camMat<1, true>},
    {"setPosOri", camMat<1, false>},
    {"getIndex", camGetIndex},
    {"apply", camApply},
    {"__tostring", camText},
    {"isLinked", camIsLinked},
    {"hasSameLink", camHasSameLink},
    {"clone", camClone},
    {"__gc", camGc},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- view functions

int viewConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    if (n > 2)
        args.raise(luaErrParamCount);
    int number = 0;
    if (n == 2) {
        if (auto* v = static_cast<TLuaView*>(args.testObject(metaView, 2)))
            number = v->number;
        else
            number = int(std::trunc(args.readNumber(2, true)));
    }
    args.clearStack();
    args.pushObject(new TLuaView(number));
    return 1;
}

int viewGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() > 0)
        args.raise(luaErrParamCount);
    args.pushObject(new TLuaView(0));
    return 1;
}

int viewGetCount(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() > 0)
        args.raise(luaErrParamCount);
    args.pushObject(new TLuaView(int(TEditWindow::windows().size())));
    return 1;
}

TLuaView* viewSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaView>(metaView, min, n, max); }

int viewLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaView* self = viewSelf(args, 1, 2, n);
    self->number = n == 2 ? int(std::trunc(args.readNumber(2, true))) : 0;
    const bool ok = self->getLink() != nullptr;
    args.clearStack();
    lua_pushboolean(L, ok);
    return 1;
}

int viewGetIndex(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const int number = viewSelf(args, 1, -1, n)->number;
    args.clearStack();
    lua_pushinteger(L, number);
    return 1;
}

int viewText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const int number = viewSelf(args, 1, -1, n)->number;
    args.clearStack();
    lua_pushfstring(L, "%d", number);
    return 1;
}

int viewGetCamera(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaView* self = viewSelf(args, 1, -1, n);
    TEditorView* view = viewOfNumber(self->number);
    if (!view)
        args.raise(errViewLink);
    TCameraDef c = freshCamera(0);
    c.setFromView(view->camera());
    args.clearStack();
    args.pushObject(new TLuaCamera(c));
    return 1;
}

int viewSetCamera(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaView* self = viewSelf(args, 2, -1, n);
    auto* cam = static_cast<TLuaCamera*>(args.checkObject(metaCam, 2));
    const bool ok = applyToView(*cam->camera(), self->number);
    args.clearStack();
    lua_pushboolean(L, ok);
    return 1;
}

int viewIsLinked(lua_State* L) { return luaCommonIsLinked(L, metaView); }
int viewClone(lua_State* L) { return luaCommonClone(L, metaView); }
int viewHasSameLink(lua_State* L) { return luaCommonHasSameLink(L, metaView); }
int viewGc(lua_State* L) { return luaCommonGc(L, metaView); }

const luaL_Reg viewClassFns[] = {{"__call", viewConstruct},
                                 {"getCurrent", viewGetCurrent},
                                 {"getCount", viewGetCount},
                                 {"__newindex", luaReadOnlyGuard},
                                 {nullptr, nullptr}};

const luaL_Reg viewMethods[] = {
    {"link", viewLink},         {"getIndex", viewGetIndex}, {"__tostring", viewText},
    {"getCamera", viewGetCamera}, {"setCamera", viewSetCamera}, {"isLinked", viewIsLinked},
    {"hasSameLink", viewHasSameLink}, {"clone", viewClone},   {"__gc", viewGc},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- light functions

int lightConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    if (n == 1) {
        args.clearStack();
        args.pushObject(new TLuaLight(TLightDef()));
        return 1;
    }
    if (TLuaObject* o = args.testObject(metaLight, 2)) {
        if (n != 2)
            args.raise(luaErrParamCount);
        TLuaObject* copy = o->clone();
        args.clearStack();
        args.pushObject(copy);
        return 1;
    }
    const int kind = modeArg(args, 2, 2);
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
    args.clearStack();
    return 0;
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
    args.clearStack();
    return 0;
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

int lightIsLinked(lua_State* L) { return luaCommonIsLinked(L, metaLight); }
int lightClone(lua_State* L) { return luaCommonClone(L, metaLight); }
int lightHasSameLink(lua_State* L) { return luaCommonHasSameLink(L, metaLight); }
int lightGc(lua_State* L) { return luaCommonGc(L, metaLight); }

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
    {"isLinked", lightIsLinked},
    {"hasSameLink", lightHasSameLink},
    {"clone", lightClone},
    {"__gc", lightGc},
    {nullptr, nullptr},
};

}  // namespace

void installLuaAnimationClasses() {
    addLuaClass({"animation", aniClassFns, metaAni, aniMethods});
    addLuaClass({"camera", camClassFns, metaCam, camMethods});
    addLuaClass({"view", viewClassFns, metaView, viewMethods});
    addLuaClass({"light", lightClassFns, metaLight, lightMethods});
}
