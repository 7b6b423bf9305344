// The "matrix" class of the zrv library: a placement (row vectors, translation in the fourth
// row), a value class. A matrix made without arguments is filled with the identity only when
// first used.
#pragma once

#include "script/TLuaArgs.h"

class TLuaMatrix : public TLuaObject {
public:
    TLuaMatrix() = default;
    explicit TLuaMatrix(const TMatrix& m) : m_(m), identityPending_(false) {}
    TLuaObject* clone() const override;
    const char* getMetaName() const override { return metaMatrix; }

    // Fills a pending identity.
    TMatrix& m() {
        if (identityPending_) {
            m_.setIdentity();
            identityPending_ = false;
        }
        return m_;
    }
    // The identity while pending, without filling it.
    TMatrix value() const { return identityPending_ ? TMatrix() : m_; }
    void set(const TMatrix& m) {
        m_ = m;
        identityPending_ = false;
    }
    bool identityPending() const { return identityPending_; }

private:
    TMatrix m_;
    bool identityPending_ = true;
};

extern const luaL_Reg luaMatrixClassFns[];
extern const luaL_Reg luaMatrixMethods[];

TLuaMatrix* pushLuaMatrix(const TLuaArgs& args, const TMatrix& m);
