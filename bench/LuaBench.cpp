#include "LuaBench.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/platform/FileSys.h"
#include "script/TScriptManager.h"

namespace {

const char* const script =
    "local v = zrv.vector(1, 2, 3)\n"
    "local m = zrv.matrix(1, 2, 3, 0, 1, 0, -1, 0, 0, 0, 0, 1)\n"
    "function luaCall() for i = 1, 1000000 do v:getX() end end\n"
    "function luaObject() for i = 1, 100000 do v:getTransformed(m) end end\n";

bool timedCall(TLuaEnv& env, const char* function, const char* name, int calls) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = env.runFunction(TString(function));
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        std::fprintf(stderr, "zarvo_edit_bench: %s failed\n", name);
        return false;
    }
    std::printf("%s us %.4f\n", name, us / calls);
    return true;
}

}  // namespace

int runLuaCases() {
    char folder[] = "/tmp/zarvo-lua-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string file = std::string(folder) + "/bench.lua";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fputs(script, f);
        std::fclose(f);
    }
    int rc = 0;
    {
        TScriptManager manager;
        // No limit: the cases run longer than a script run may.
        manager.setMaxExecTime(0);
        manager.setScriptsDir(TString(zplat::fromNativePath(folder), true));
        TLuaEnv& env = *manager.addEnv(TString(zplat::fromNativePath(file), true), nullptr);
        if (!env.isOpen())
            rc = 1;
        else if (!timedCall(env, "luaCall", "lua-call", 1000000) || !timedCall(env, "luaObject", "lua-object", 100000))
            rc = 1;
    }
    std::remove(file.c_str());
    rmdir(folder);
    return rc;
}
