// The "vector" class of the zrv library: three doubles, a value class.
#pragma once

#include "script/TLuaArgs.h"

class TLuaVector : public TLuaObject {
public:
    TLuaVector() = default;
    explicit TLuaVector(const TPoint3& p) : v(p) {}
    TLuaObject* clone() const override { return new TLuaVector(v); }
    const char* getMetaName() const override { return metaVector; }

    TPoint3 v;
};

// The class table's functions and the methods (registration order of the library).
extern const luaL_Reg luaVectorClassFns[];
extern const luaL_Reg luaVectorMethods[];

// Pushes a new vector.
TLuaVector* pushLuaVector(const TLuaArgs& args, const TPoint3& p);
// The point as a row vector times m, translation included.
TPoint3 luaTransform(const TPoint3& p, const TMatrix& m);
