/*
 * Measures the scripting layer by writing a Lua script to a temporary folder, opening it as an
 * environment and running its functions by name. runLuaCases times two loops that run inside Lua
 * and divides by their call counts. runLuaMacroCases runs a macro on the bench's session, checks
 * its effect on the model and the undo history, and then undoes it. Both keep their managers in an
 * inner block, so these are gone before the script and folder are deleted.
 */
#include "LuaBench.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/platform/FileSys.h"
#include "EditBench.h"
#include "edit/TEditManagerSession.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TMacroManager.h"
#include "script/TScriptManager.h"

namespace {

// v and m are set once when the file runs, so the loops do not time making them. The loop counts
// must match the calls passed to timedCall.
const char* const script =
    "local v = zrv.vector(1, 2, 3)\n"
    "local m = zrv.matrix(1, 2, 3, 0, 1, 0, -1, 0, 0, 0, 0, 1)\n"
    "function luaCall() for i = 1, 1000000 do v:getX() end end\n"
    "function luaObject() for i = 1, 100000 do v:getTransformed(m) end end\n";

// Times one run of function and spreads it over calls, so the loop's own cost is included: 250,000
// us for 1,000,000 calls prints 0.2500. A failed run prints no figure.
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
    // A writable array, because mkdtemp replaces the X characters in place.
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
    // rmdir removes only an empty folder, so the script has to be deleted first.
    rmdir(folder);
    return rc;
}

namespace {

// Running the file only defines the functions and ties the macro's run event to lift; no reference
// moves until the macro runs. count leaves its result in the global REFS, where the C++ side reads
// it.
const char* const macroScript =
    "function lift()\n"
    "  local sf = zrv.subfile()\n"
    "  local down = zrv.vector(0, -8, 0)\n"
    "  for i = 1, sf:getRefCount() do\n"
    "    local r = sf:getRef(i)\n"
    "    local m = r:getPosOri()\n"
    "    m:setPos(m:getPos():getAdd(down))\n"
    "    r:setPosOri(m)\n"
    "  end\n"
    "end\n"
    "function count() REFS = zrv.subfile():getRefCount() end\n"
    "zrv.macro('lift'):setEvent('run', 'lift')\n";

}  // namespace

int runLuaMacroCases(EditBench& bench) {
    char folder[] = "/tmp/zarvo-lua-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string file = std::string(folder) + "/macro.lua";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fputs(macroScript, f);
        std::fclose(f);
    }
    int rc = 0;
    {
        TScriptManager manager;
        TMacroManager macros;
        // Both managers are installed before addEnv, as the script registers its macro while it is
        // being opened.
        setScriptManager(&manager);
        setMacroManager(&macros);
        manager.setMaxExecTime(0);
        manager.setScriptsDir(TString(zplat::fromNativePath(folder), true));
        TEditManagerSession* session = bench.session();
        TLuaEnv& env = *manager.addEnv(TString(zplat::fromNativePath(file), true), session);
        const int at = macros.indexOf(TString("lift"), &env);
        if (!env.isOpen() || at < 0 || !env.runFunction(TString("count"))) {
            rc = 1;
        } else {
            lua_getglobal(env.L(), "REFS");
            std::printf("lua-macro-refs %d\n", int(lua_tointeger(env.L(), -1)));
            // Takes the value pushed by lua_getglobal off again, so the Lua stack is left as it
            // was.
            lua_pop(env.L(), 1);
            const int entries = session->historyCount();
            // The first reference's height shows the move and its undo.
            TLDLineBase* first = nullptr;
            for (int i = 0; i < session->subFile()->lineCount() && !first; ++i)
                if (session->subFile()->lineAt(i)->getCategory() == lcRef)
                    first = session->subFile()->lineAt(i);
            const double y0 = first && first->getMatrix() ? first->getMatrix()->pos().y : 0;
            auto start = std::chrono::steady_clock::now();
            const bool ran = macros.at(at)->run();
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const double y1 = first && first->getMatrix() ? first->getMatrix()->pos().y : 0;
            // The move must add exactly one history entry, however many references it touched, and
            // lift the first one by 8: from -24 to -32, for example. Without any reference both
            // heights are 0, so the case fails.
            if (!ran || session->historyCount() != entries + 1 || y1 != y0 - 8) {
                std::fprintf(stderr, "zarvo_edit_bench: lua-macro-move failed\n");
                rc = 1;
            } else {
                std::printf("lua-macro-move ms %.2f\n", ms);
                start = std::chrono::steady_clock::now();
                const bool undone = session->undo();
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                // The undo has to bring back the exact starting height, not just report success.
                if (!undone || !first || first->getMatrix()->pos().y != y0)
                    rc = 1;
                else
                    std::printf("lua-macro-undo ms %.2f\n", ms);
            }
        }
        // macros is declared after manager and so ends first; the environments are therefore
        // cleared while both still exist, and the installed pointers are reset before the locals
        // end.
        manager.clear();
        setMacroManager(nullptr);
        setScriptManager(nullptr);
    }
    std::remove(file.c_str());
    rmdir(folder);
    return rc;
}
