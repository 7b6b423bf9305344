// The snapInfo, partBin and colorBin classes of the zrv library: a copy of one snap point of a
// subfile, and the editing manager's working part and working colour.
#include <cmath>

#include "edit/TEditManager.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/model/TLDRenderData.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "script/TLuaMatrix.h"
#include "script/TLuaModel.h"
#include "script/TLuaVector.h"

namespace {

// Lets scripts read a snap point as plain values and read or change the editing manager's working
// part and colour. luaSubfileSnapInfo picks a point from a subfile's list and fill copies it,
// after which the getters answer from the copy and need no link to the subfile. The two bin
// classes have no fields of their own: each call asks for the manager again, so separate bin
// objects act on the same working part or colour. The method tables tie script names to property
// numbers, which must match the switch and arrays in the getSet methods.
constexpr const char* metaSnapInfo = "zrvSnapInfo";
constexpr const char* metaPartBin = "zrvPartBin";
constexpr const char* metaColorBin = "zrvColorBin";

// The first number past the five kind names, so an object that was never filled gives an empty
// text for its kind.
enum : int { snapNone = 5 };

class TLuaSnapInfo : public TLuaObject {
public:
    // Copies field by field, so a field added to the class must be added here too or copies will
    // keep its default. The constructor called with a snapInfo argument relies on this as well.
    TLuaObject* clone() const override {
        auto* copy = new TLuaSnapInfo();
        copy->id = id;
        copy->group = group;
        copy->kind = kind;
        copy->gender = gender;
        copy->placement = placement;
        copy->length = length;
        copy->yOffset = yOffset;
        copy->minRadius = minRadius;
        copy->maxRadius = maxRadius;
        copy->radius = radius;
        return copy;
    }
    const char* getMetaName() const override { return metaSnapInfo; }

    void getSetStrProp(TString& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        // The properties are read-only: a set request is ignored without an error, here and in the
        // other getSet methods of this class.
        if (!isGet)
            return;
        // Indexed by kind, so the order must follow the numbers of the kind constants.
        static const char* const kinds[] = {"CYL", "CLP", "SPH", "FGR", "GEN"};
        switch (propId) {
        case 0: value = id; break;
        case 1: value = group; break;
        case 2: value = TString(kind >= 0 && kind < 5 ? kinds[kind] : ""); break;
        // Gender has three states: 1 gives M, 0 gives F, and the default -1 gives an empty text.
        default: value = TString(gender == 1 ? "M" : gender == 0 ? "F" : ""); break;
        }
    }
    void getSetBoolProp(bool& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        if (!isGet)
            return;
        static const int kinds[] = {skCyl, skClip, skFgr, skGen};
        // Numbers 0 to 3 compare the kind and must be handled before gender, as they index the
        // array. Number 4 asks for gender 1 and 5 for gender 0, so a point with gender -1 is
        // neither male nor female.
        value = propId < 4 ? kind == kinds[propId] : gender == (propId == 4 ? 1 : 0);
    }
    void getSetNumProp(double& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        if (!isGet)
            return;
        // The order is that of the numbers in snapMethods, from getLength at 0 to getRadius at 4.
        const double values[] = {length, yOffset, minRadius, maxRadius, radius};
        value = propId >= 0 && propId < 5 ? values[propId] : 0.0;
    }
    void getSetMatrixProp(TMatrix& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        if (!isGet)
            return;
        value = placement;
        // Property 1 is the orientation alone: the same matrix with its position set to zero.
        // Property 0 keeps the position.
        if (propId == 1)
            value.setPos(TPoint3(0, 0, 0));
    }
    void getSetVectorProp(TPoint3& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)args;
        (void)propId;
        if (isGet)
            value = placement.pos();
    }

    // Expects a freshly made object: a kind that is neither axial nor skGen sets no gender or
    // sizes, so these keep their defaults of -1 and 0.
    void fill(const TSnapInfo& info) {
        kind = info.kind;
        placement = info.placement;
        id = snapIdText(info.idIndex);
        group = snapGroupText(info.groupIndex);
        if (info.isAxial()) {
            const auto& axial = static_cast<const TAxialSnapInfo&>(info);
            gender = axial.isMale() ? 1 : 0;
            // Radii, length and bottom are stored as hundredths, so a stored 600 reaches the
            // script as 6.0.
            minRadius = axial.getMinRadius() / 100.0;
            maxRadius = axial.getMaxRadius() / 100.0;
            radius = maxRadius;
            length = axial.getLength() / 100.0;
            yOffset = axial.getBottom() / 100.0;
        } else if (info.kind == skGen) {
            const auto& gen = static_cast<const TGenSnapInfo&>(info);
            gender = gen.male ? 1 : 0;
            TBoundBox box;
            gen.getBounds(box);
            // The length is the height of the bounding box: from -4 to 8 along y gives 12. It is
            // not divided by 100 as the radius is, and a box that is not valid gives 0.
            length = box.valid ? double(box.extMax().y - box.extMin().y) : 0.0;
            yOffset = 0;
            minRadius = maxRadius = radius = gen.shape.r / 100.0;
        }
    }

    TString id;
    TString group;
    int kind = snapNone;
    int gender = -1;
    TMatrix placement;
    double length = 0, yOffset = 0, minRadius = 0, maxRadius = 0, radius = 0;
};

int snapConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 0, 2);
    // Argument 1 is the class table, so a count of 2 means a snapInfo to copy; otherwise the new
    // object is blank.
    TLuaObject* made = n == 2 ? args.checkObject(metaSnapInfo, 2)->clone() : new TLuaSnapInfo();
    return luakit::pushNew(args, made);
}

using TSnapCommonFns = luakit::TLuaCommonFns<metaSnapInfo>;
using TSnapProps = luakit::TLuaPropFns<metaSnapInfo>;

int snapToString(lua_State* L) {
    lua_settop(L, 0);
    lua_pushstring(L, "snapInfo");
    return 1;
}
int snapGetPosOri(lua_State* L) { return luaMatrixProp(L, metaSnapInfo, 0, true, lpfFullMatrix); }
int snapGetOri(lua_State* L) { return luaMatrixProp(L, metaSnapInfo, 1, true, lpfFullMatrix); }

const luaL_Reg snapClassFns[] = {{"__call", snapConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};
// The number after each property function counts within that value type only, so getID, isCYL and
// getLength can all be 0. Changing one means changing the matching getSet method.
const luaL_Reg snapMethods[] = {
    {"clone", TSnapCommonFns::clone},
    {"getID", TSnapProps::get<luaStrProp, 0>},
    {"getGroup", TSnapProps::get<luaStrProp, 1>},
    {"getKind", TSnapProps::get<luaStrProp, 2>},
    {"getGender", TSnapProps::get<luaStrProp, 3>},
    {"isCYL", TSnapProps::get<luaBoolProp, 0>},
    {"isCLP", TSnapProps::get<luaBoolProp, 1>},
    {"isFGR", TSnapProps::get<luaBoolProp, 2>},
    {"isGEN", TSnapProps::get<luaBoolProp, 3>},
    {"isMale", TSnapProps::get<luaBoolProp, 4>},
    {"isFemale", TSnapProps::get<luaBoolProp, 5>},
    {"getLength", TSnapProps::get<luaNumProp, 0>},
    {"getYOfs", TSnapProps::get<luaNumProp, 1>},
    {"getMinRadius", TSnapProps::get<luaNumProp, 2>},
    {"getMaxRadius", TSnapProps::get<luaNumProp, 3>},
    {"getRadius", TSnapProps::get<luaNumProp, 4>},
    {"getPosOri", snapGetPosOri},
    {"getPos", TSnapProps::get<luaVectorProp, 0>},
    {"getOri", snapGetOri},
    {"__tostring", snapToString},
    {"__gc", TSnapCommonFns::gc},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- partBin and colorBin

class TLuaPartBin : public TLuaObject {
public:
    TLuaObject* clone() const override { return new TLuaPartBin(); }
    const char* getMetaName() const override { return metaPartBin; }
};

class TLuaColorBin : public TLuaObject {
public:
    TLuaObject* clone() const override { return new TLuaColorBin(); }
    const char* getMetaName() const override { return metaColorBin; }
    // Without a manager nothing happens and value keeps what the caller put in. Reading without a
    // library gives 16, the LDraw code for the main colour.
    void getSetColorProp(int& value, int propId, bool isGet, TLuaArgs& args) override {
        (void)propId;
        (void)args;
        TEditManager* manager = editManager();
        TLDLibraryLink* lib = ldservices::library();
        if (!manager)
            return;
        if (isGet) {
            value = lib ? lib->colorCode(manager->workColor()) : 16;
            return;
        }
        TLDrawColor* color = lib ? lib->getColor(value) : nullptr;
        // Code 16 falls back to the library's current main colour if getColor has no entry for it.
        // Any other unknown code leaves color null, and the working colour stays as it was.
        if (!color && lib && value == 16)
            color = lib->getCurMainColor();
        if (color)
            manager->setWorkColor(color);
    }
};

// Only the class table may be passed, as a bin has nothing to be set up with.
template <class T>
int binConstruct(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() != 1)
        args.raise(luaErrParamCount);
    return luakit::pushNew(args, new T());
}

using TPartBinCommonFns = luakit::TLuaCommonFns<metaPartBin>;

int pbToString(lua_State* L) {
    lua_settop(L, 0);
    lua_pushstring(L, "partBin");
    return 1;
}

int pbGetWorkPart(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    args.checkSelf(metaPartBin, 1, n, -1);
    TEditManager* manager = editManager();
    // The working part can be of another kind than a subfile; it is then treated like no part at
    // all and null is pushed.
    TLDSubFile* part = manager && manager->workPart().kind() == TWorkPart::wkSubFile ? manager->workPart().subFile() : nullptr;
    return luakit::pushSubfile(args, part);
}

// Takes a part name or a subfile object. lua_type does not count a number as a string, so a number
// ends in the parameter error instead of being looked up as a name.
int pbSetWorkPart(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    args.checkSelf(metaPartBin, 2, n, -1);
    TEditManager* manager = editManager();
    if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        TLDLibraryLink* lib = ldservices::library();
        TString found;
        // Resolved as a type 1 reference would be; an unknown name changes nothing.
        TLDSubFile* part = lib ? lib->getSubFile(name, TString(), nullptr, found, false, true) : nullptr;
        if (part && manager)
            manager->setWorkPart(part, false);
    } else if (TLuaObject* o = args.testObject(metaSubfile, 2)) {
        TLDSubFile* part = static_cast<TLuaSubfile*>(o)->target();
        if (manager) {
            // An unlinked subfile object is not ignored as an unknown name is: it sets a null
            // working line in place of the part.
            if (part)
                manager->setWorkPart(part, false);
            else
                manager->setWorkPartLine(nullptr, false);
        }
    } else {
        args.raise(luaErrParamValue);
    }
    args.clearStack();
    return 0;
}

const luaL_Reg pbClassFns[] = {
    {"__call", binConstruct<TLuaPartBin>}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};
const luaL_Reg pbMethods[] = {
    {"clone", TPartBinCommonFns::clone}, {"getWorkPart", pbGetWorkPart},  {"setWorkPart", pbSetWorkPart},
    {"__tostring", pbToString},          {"__gc", TPartBinCommonFns::gc}, {nullptr, nullptr},
};

using TColorBinCommonFns = luakit::TLuaCommonFns<metaColorBin>;

int cbToString(lua_State* L) {
    lua_settop(L, 0);
    lua_pushstring(L, "colorBin");
    return 1;
}
int cbGetWorkColor(lua_State* L) { return luaColorProp(L, metaColorBin, 0, true); }
int cbSetWorkColor(lua_State* L) { return luaColorProp(L, metaColorBin, 0, false); }

const luaL_Reg cbClassFns[] = {
    {"__call", binConstruct<TLuaColorBin>}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};
const luaL_Reg cbMethods[] = {
    {"clone", TColorBinCommonFns::clone}, {"getWorkColor", cbGetWorkColor}, {"setWorkColor", cbSetWorkColor},
    {"__tostring", cbToString},           {"__gc", TColorBinCommonFns::gc}, {nullptr, nullptr},
};

}  // namespace

// Makes a snapInfo from the subfile's point with the given number. The link is checked before the
// list is fetched, and a missing list counts as empty, so every index then fails.
int luaSubfileSnapInfo(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    auto* self = args.self<TLuaSubfile>(metaSubfile, 2, n, -1);
    self->checkLink(&args);
    const TSnapInfoList* snaps = self->snapInfos();
    const int count = snaps ? snaps->count() : 0;
    const int i = luaTruncInt(luaL_checknumber(L, 2));
    // Scripts count from 1, so with four points 4 reads entry 3, and 0 or 5 raises. Testing before
    // the object is made means a bad index leaves nothing to free.
    if (i < 1 || i > count)
        args.raise(luaErrIndex);
    auto* info = new TLuaSnapInfo();
    info->fill(*snaps->at(i - 1));
    return luakit::pushNew(args, info);
}

void installLuaSnapBinClasses() {
    addLuaClass({"snapInfo", snapClassFns, metaSnapInfo, snapMethods});
    addLuaClass({"partBin", pbClassFns, metaPartBin, pbMethods});
    addLuaClass({"colorBin", cbClassFns, metaColorBin, cbMethods});
}
