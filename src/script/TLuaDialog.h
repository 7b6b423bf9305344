// The "dialog" class of the zrv library: the texts of a message, input, confirmation or choice
// dialog, shown through the script ui (the environment manager's modal questions).
#pragma once

#include "script/TLuaArgs.h"

class TLuaDialog : public TLuaObject {
public:
    TLuaObject* clone() const override;
    const char* getMetaName() const override { return metaDialog; }

    TString caption, message, value;
    TStringList choices;
};

extern const luaL_Reg luaDialogClassFns[];
extern const luaL_Reg luaDialogMethods[];
