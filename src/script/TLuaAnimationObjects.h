// The camera and light objects of the zrv library, shared by the animation, camera, light and
// view bindings. A camera or light object holds a record of its own or one of an animation's
// records; an animation record is reached only while its animation still holds it (the records
// live from the start event to the stop), afterwards the object acts as a standalone one with
// default values. Internal to the script folder.
#pragma once

#include <memory>

#include "script/TAnimation.h"
#include "script/TAnimationManager.h"
#include "script/TLuaArgs.h"

inline constexpr const char* metaCam = "zrvCam";
inline constexpr const char* metaLight = "zrvLight";

inline constexpr const char* luaErrCamMode = "Action not supported in current camera mode.";

// The editing manager's horizontal field of view, else 45.
double luaDefaultFov();
// A camera of the mode (0 advanced .. 3 third person) reset to the default field of view.
TCameraDef luaFreshCamera(int mode);
// Applies the camera to view number (0: the active view); false without that view.
bool luaApplyCameraToView(TCameraDef& camera, int number);

// The short forms of the camera and light constructors: no arguments (fresh()) or a copy of an
// object of the class. True when one of them pushed the new object.
template <class Fresh>
bool luaConstructFreshOrCopy(const TLuaArgs& args, const char* meta, Fresh fresh) {
    const int n = args.count();
    TLuaObject* made = nullptr;
    if (n == 1) {
        made = fresh();
    } else if (TLuaObject* o = args.testObject(meta, 2)) {
        if (n != 2)
            args.raise(luaErrParamCount);
        made = o->clone();
    } else {
        return false;
    }
    args.clearStack();
    args.pushObject(made);
    return true;
}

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
        camera.reset(luaDefaultFov());
    }
    static void resetOwn(TLightDef&) {}

private:
    mutable TAnimation* owner_ = nullptr;
    uint64_t serial_ = 0;
    uint64_t epoch_ = 0;
    Record* record_ = nullptr;
    mutable std::unique_ptr<Record> own_;
};

// What camera and light objects share: the record (owned, or an animation's) and its copy, and
// what the animation bindings ask of both alike (the class, count, entry and adding of the
// animation's records of that kind).
template <class Object, class RecordType, const char* const& meta, int (TAnimation::*indexOf)(const RecordType*) const>
class TLuaRecordObject : public TLuaObject {
public:
    using Record = RecordType;
    static constexpr const char* const& metaName = meta;

    TLuaObject* clone() const override {
        Record* r = record();
        if (TAnimation* o = link_.owner())
            return new Object(o, r);
        return new Object(*r);
    }
    const char* getMetaName() const override { return meta; }
    Record* record() const { return link_.get(indexOf); }
    TAnimation* owner() const {
        record();
        return link_.owner();
    }

protected:
    explicit TLuaRecordObject(const Record& own) { link_.own(std::make_unique<Record>(own)); }
    TLuaRecordObject(TAnimation* owner, Record* record) { link_.linkTo(owner, record); }

    TAnimRecordLink<Record> link_;
};

class TLuaCamera : public TLuaRecordObject<TLuaCamera, TCameraDef, metaCam, &TAnimation::indexOfCamera> {
public:
    explicit TLuaCamera(const TCameraDef& camera) : TLuaRecordObject(camera) {}
    TLuaCamera(TAnimation* owner, TCameraDef* record) : TLuaRecordObject(owner, record) {}
    static int recordCount(const TAnimation& a) { return a.cameraCount(); }
    static Record* recordAt(const TAnimation& a, int i) { return a.camera(i); }
    static int addRecord(TAnimation& a, const Record& r) { return a.addCamera(r); }

    const void* getLink() const override {
        TCameraDef* c = camera();
        return link_.owner() ? c : nullptr;
    }
    TCameraDef* camera() const { return record(); }
    // The camera, brought up to date first for a read.
    TCameraDef* cameraFor(bool isGet) const {
        TCameraDef* c = camera();
        if (isGet)
            c->updateIfDirty();
        return c;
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
        if (!cameraFor(isGet)->getSetScalar(propId, value, isGet))
            args.raise(luaErrCamMode);
    }
    void getSetVectorProp(TPoint3& value, int propId, bool isGet, TLuaArgs& args) override {
        if (!cameraFor(isGet)->getSetPoint(propId, value, isGet))
            args.raise(luaErrCamMode);
    }
    void getSetMatrixProp(TMatrix& value, int propId, bool isGet, TLuaArgs& args) override {
        TCameraDef* c = cameraFor(isGet);
        if (isGet) {
            value = c->orientation;
            value.setPos(propId == 1 ? c->position() : TPoint3());
            return;
        }
        TMatrix rot;
        value.rotationOnly(rot);
        if (!c->setOrientation(rot))
            args.raise(luaErrCamMode);
        if (propId == 1)
            c->setPosition(value.pos());
    }
};

class TLuaLight : public TLuaRecordObject<TLuaLight, TLightDef, metaLight, &TAnimation::indexOfLight> {
public:
    explicit TLuaLight(const TLightDef& light) : TLuaRecordObject(light) {}
    TLuaLight(TAnimation* owner, TLightDef* record) : TLuaRecordObject(owner, record) {}
    static int recordCount(const TAnimation& a) { return a.lightCount(); }
    static Record* recordAt(const TAnimation& a, int i) { return a.light(i); }
    static int addRecord(TAnimation& a, const Record& r) { return a.addLight(r); }

    const void* getLink() const override { return owner(); }
    TLightDef* light() const { return record(); }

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
        readOrWrite(value, propId == 1 ? l->enabled : l->castShadows, isGet);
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
        readOrWrite(value, propId == 0 ? l->position : l->target, isGet);
    }

private:
    template <class T>
    static void readOrWrite(T& value, T& field, bool isGet) {
        if (isGet)
            value = field;
        else
            field = value;
    }
};
