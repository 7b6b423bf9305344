// A scripts folder in a temporary folder, a script manager over it, a notification hub that
// records the script notifications, a scripted ui and the console's entries.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/TAppNotification.h"
#include "app/TNotifyHub.h"
#include "foundation/platform/FileSys.h"
#include "script/TLuaEnv.h"
#include "script/TScriptConsole.h"
#include "script/TScriptManager.h"
#include "support/TestSupport.h"

namespace zarvo_test {

// The temporary folder gives native paths, while the script manager is given internal ones, so
// paths pass through here before they reach it.
inline TString internalPath(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

// Subscribes while it is constructed, so the fixture creates it only after the hub is set. Kinds
// are kept in order of arrival, repeats included.
class ScriptRecorder : public TNotifyClient {
public:
    ScriptRecorder() {
        for (int kind = 112; kind <= 118; ++kind)
            subscribe(TNotifyKind(kind));
    }
    void onNotify(TAppNotification* msg) override { kinds.push_back(msg->kind()); }
    int count(int kind) const {
        int n = 0;
        for (int k : kinds)
            n += k == kind;
        return n;
    }
    std::vector<int> kinds;
};

// Answers from the test; records what was asked.
class FakeUi : public TScriptUi {
public:
    void showMessage(const TString& message, const TString& caption) override {
        asked.push_back("message|" + caption.toUtf8() + "|" + message.toUtf8());
        // In each question the hook runs after the question is recorded and before the answer is
        // read, so a test can look at the program's state at that moment or still change the
        // answer.
        if (during)
            during();
    }
    // Message and caption arrive here in the opposite order to confirm and choice, but the record
    // puts the caption first for all of them, as in "input|Input|new fps|25".
    bool input(TString& value, const TString& message, const TString& caption) override {
        asked.push_back("input|" + caption.toUtf8() + "|" + message.toUtf8() + "|" + value.toUtf8());
        if (during)
            during();
        // A cancelled input leaves value as it was. An empty text can therefore not be given as an
        // answer.
        if (inputAnswer.empty())
            return false;
        value = TString(inputAnswer, true);
        return true;
    }
    bool confirm(const TString& caption, const TString& message) override {
        asked.push_back("confirm|" + caption.toUtf8() + "|" + message.toUtf8());
        if (during)
            during();
        return yes;
    }
    int choice(const TString& caption, const TString& message, const TStringList& items, int def) override {
        std::string text = "choice|" + caption.toUtf8() + "|" + message.toUtf8() + "|" + std::to_string(def);
        for (int i = 0; i < items.count(); ++i)
            text += "|" + items.at(i).toUtf8();
        asked.push_back(text);
        if (during)
            during();
        return chosen;
    }

    std::vector<std::string> asked;
    bool yes = false;
    std::string inputAnswer;  // empty: cancelled
    int chosen = -1;
    std::function<void()> during;
};

// The members declared first are destroyed last, so the hub and the folder outlive the recorder
// and the manager.
struct ScriptFixture {
    // The hub comes first because the recorder and the manager subscribe next. The global pointers
    // to manager and ui are set before any script can be loaded.
    ScriptFixture() {
        setNotifyHub(&hub);
        recorder = std::make_unique<ScriptRecorder>();
        manager = std::make_unique<TScriptManager>();
        manager->subscribe();
        setScriptManager(manager.get());
        setScriptUi(&ui);
        scriptConsole().viewClosed();
        ::mkdir((dir.path() + "/scripts").c_str(), 0755);
        ::mkdir((dir.path() + "/scripts/base").c_str(), 0755);
        ::mkdir((dir.path() + "/scripts/base/global").c_str(), 0755);
        ::mkdir((dir.path() + "/scripts/base/modules").c_str(), 0755);
        ::mkdir((dir.path() + "/scripts/base/templates").c_str(), 0755);
        // Set only once the folders exist; they are made from the outside in, since mkdir creates
        // no parents.
        manager->setScriptsDir(internalPath(dir.path() + "/scripts/"));
    }
    // Scripts are closed while ui, manager and hub can still be reached. Each global pointer is
    // cleared before its object goes, so none is left dangling for the next test.
    ~ScriptFixture() {
        manager->clear();
        setScriptUi(nullptr);
        setScriptManager(nullptr);
        manager.reset();
        recorder.reset();
        scriptConsole().viewClosed();
        setNotifyHub(nullptr);
        // The cap is static and would otherwise carry over from a test that changed it.
        TLuaEnv::setMemoryCap(luaDefaultMemoryCap);
    }

    // Writes the file (native path below the temporary folder); answers its internal path.
    TString write(const std::string& rel, const std::string& text) {
        const std::string native = dir.file(rel);
        writeBytes(native, text);
        return internalPath(native);
    }
    // A script of its own folder "s", loaded as a global script.
    TLuaEnv* load(const std::string& name, const std::string& text) {
        ::mkdir(dir.file("s").c_str(), 0755);
        // The null second argument makes the script global; a session there makes it that
        // session's own. The mkdir result is ignored because the folder exists from the second
        // load on.
        return manager->addEnv(write("s/" + name, text), nullptr);
    }
    // The console's lines, one text each.
    std::vector<std::string> console() const {
        std::vector<std::string> out;
        for (const TString& line : scriptConsole().lines())
            out.push_back(line.toUtf8());
        return out;
    }
    std::string consoleText() const { return scriptConsole().text().toUtf8(); }

    // Runs code in env's state; answers the results joined by blanks, or "error: <message>".
    static std::string eval(TLuaEnv* env, const std::string& code) {
        lua_State* L = env->L();
        const int top = lua_gettop(L);
        // The chunk name "=test" makes messages start with "test:1:", which the expected texts
        // rely on. The call runs only if the code compiled; either failure leaves one message on
        // the stack.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            // An error value that is neither a string nor a number has no text and is shown as
            // "?".
            std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_settop(L, top);
            return "error: " + msg;
        }
        std::string out;
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            size_t len = 0;
            // Honours __tostring and pushes the text, which is popped again below; otherwise the
            // loop's upper bound would grow with each result.
            const char* s = luaL_tolstring(L, i, &len);
            if (i > top + 1)
                out += ' ';
            out.append(s, len);
            lua_pop(L, 1);
        }
        lua_settop(L, top);
        return out;
    }

    TNotifyHub hub;
    TempDir dir;
    FakeUi ui;
    std::unique_ptr<ScriptRecorder> recorder;
    std::unique_ptr<TScriptManager> manager;
};

}  // namespace zarvo_test
