/*
 * Turns the outcome of a script call into Lua stack results and turns script arguments into
 * checked C++ values for the zrv bindings. A binding reads its arguments first, since the push
 * helpers empty the stack before pushing; the int they return is the number of results Lua takes
 * from the top. Argument checks leave through a Lua error, so the code after them can rely on the
 * value. A second group links script objects to the program: they enter and leave the script
 * manager's registries and pick the affected files or subfile out of a notification.
 */
#include "script/TLuaBindingKit.h"

#include <algorithm>
#include <cmath>

#include "edit/TScriptSessionOps.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDReadNumbers.h"
#include "ldraw/model/TLDServices.h"
#include "script/TLuaMatrix.h"
#include "script/TLuaModel.h"
#include "script/TLuaVector.h"

namespace luakit {

int done(const TLuaArgs& args) {
    args.clearStack();
    return 0;
}

int pushBool(const TLuaArgs& args, bool value) {
    args.clearStack();
    lua_pushboolean(args.L(), value);
    return 1;
}

int pushInt(const TLuaArgs& args, long long value) {
    args.clearStack();
    lua_pushinteger(args.L(), value);
    return 1;
}

int pushText(const TLuaArgs& args, const TString& text) {
    args.clearStack();
    args.pushString(text);
    return 1;
}

int pushNew(const TLuaArgs& args, TLuaObject* object) {
    args.clearStack();
    args.pushObject(object);
    return 1;
}

int pushSubfile(const TLuaArgs& args, TLDSubFile* target) {
    args.clearStack();
    pushLuaSubfile(args, target);
    return 1;
}

int argCount(const TLuaArgs& args, int min, int max) {
    const int n = args.count();
    if (n < min || n > max)
        args.raise(luaErrParamCount);
    return n;
}

int indexArg(const TLuaArgs& args, int at, size_t count) {
    // The cut toward zero comes before the range test: 2.9 becomes 2 and gives index 1, while 0.5
    // becomes 0 and raises. NaN becomes the lowest int and raises too.
    const int i = luaTruncInt(luaL_checknumber(args.L(), at));
    // The test against 1 must come first, because a negative i cast to size_t would turn into a
    // huge number.
    if (i < 1 || size_t(i) > count)
        args.raise(luaErrIndex);
    return i - 1;
}

bool readVectorArg(const TLuaArgs& args, int index, TPoint3& out) {
    if (TLuaObject* v = args.testObject(metaVector, index)) {
        out = static_cast<TLuaVector*>(v)->v;
        return true;
    }
    return false;
}

// The check after a failed read is there to raise Lua's argument error naming the expected type,
// so p is returned only once it is filled.
TPoint3 vectorArg(const TLuaArgs& args, int index) {
    TPoint3 p;
    if (!readVectorArg(args, index, p))
        luaL_checkudata(args.L(), index, metaVector);
    return p;
}

bool matrixArg(const TLuaArgs& args, int index, TMatrix& out) {
    if (auto* m = static_cast<TLuaMatrix*>(args.testObject(metaMatrix, index))) {
        out = m->value();
        return true;
    }
    return false;
}

int modeArg(const TLuaArgs& args, int index, int last) {
    const int v = args.readInt(index, true);
    if (v < 0 || v > last)
        args.raise(luaErrParamValue);
    return v;
}

void readEventArgs(const TLuaArgs& args, int n, TString& event, TString& function) {
    args.readString(event, 2, true);
    if (n == 3)
        args.readString(function, 3, true);
    else
        function = event;
}

void checkFinite(const TLuaArgs& args, const TMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.m[r][c]))
                args.raise(luaErrParamValue);
}

void checkPlacement(const TLuaArgs& args, const TLDLineBase& line, const TMatrix& m) {
    if (!lineTakesMatrix(line, m))
        args.raise(luaErrParamValue);
}

TLDrawColor* colorOf(int code) {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return nullptr;
    // A code without a colour of its own falls back to the current main colour; null is returned
    // only without a library or when that fallback is null too.
    TLDrawColor* color = lib->getColor(code);
    return color ? color : lib->getCurMainColor();
}

void enroll(TScriptManager::TLinkRegistry registry, TLuaObject* object) {
    if (TScriptManager* manager = scriptManager())
        manager->registerLink(registry, object);
}

void leave(TScriptManager::TLinkRegistry registry, TLuaObject* object) {
    if (TScriptManager* manager = scriptManager())
        manager->unregisterLink(registry, object);
}

bool editsModel(const TEditManagerSession* session) {
    if (!session)
        return false;
    const TIntMode mode = scriptSessionOps().intMode(*session);
    return mode == imNormal || mode == imNested;
}

const std::vector<TLDFile*>* closingFiles(TAppNotification* msg) {
    if (msg->kind() != nkFilesClosing)
        return nullptr;
    auto* note = notificationCast<TLDFileNotification>(msg);
    return note ? note->payload().files : nullptr;
}

bool closes(const std::vector<TLDFile*>* files, const TLDFile* file) {
    // Null files count as "not closing", so the result of closingFiles can be passed straight in.
    return files && file && std::find(files->begin(), files->end(), file) != files->end();
}

TLDSubFile* removedSubFile(TAppNotification* msg) {
    if (msg->kind() != nkSubFileRemoved)
        return nullptr;
    auto* note = notificationCast<TLDFileNotification>(msg);
    return note ? note->payload().subFile : nullptr;
}

// m is taken by value, so clearing its position for the orientation part leaves the caller's
// placement alone.
int pushPlacement(const TLuaArgs& args, TMatrix m, TPlacementPart part) {
    args.clearStack();
    if (part == TPlacementPart::pos) {
        pushLuaVector(args, m.pos());
        return 1;
    }
    if (part == TPlacementPart::ori)
        m.setPos(TPoint3(0, 0, 0));
    pushLuaMatrix(args, m);
    return 1;
}

}  // namespace luakit
