// A private world for environment tests: HOME and the XDG folders point into a temporary
// folder, an installation with bin/ and share/zarvo/ lies beside them, and the log is captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/TAppEnv.h"
#include "foundation/platform/FileSys.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace apptest {

inline TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

class EnvWorld : public ::testing::Test {
protected:
    // Saves the variables before overwriting them. Each value is copied into a string because the
    // pointer from getenv need not survive the setenv calls below.
    void SetUp() override {
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            const char* v = std::getenv(var);
            saved_[var] = v ? std::make_unique<std::string>(v) : nullptr;
        }
        const std::string root = tmp.path();
        // Parents stand before their children, so every folder's parent already exists when it is
        // made.
        for (const char* d : {"/home", "/config", "/data", "/state", "/cache", "/inst", "/inst/bin",
                              "/inst/share", "/inst/share/zarvo", "/inst/share/zarvo/seeds"})
            zplat::makeDir(root + d);
        ::setenv("HOME", (root + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    }
    // A variable that was unset is removed again rather than set to empty, since code reading it
    // can tell the two apart.
    void TearDown() override {
        for (auto& [var, value] : saved_) {
            if (value)
                ::setenv(var.c_str(), value->c_str(), 1);
            else
                ::unsetenv(var.c_str());
        }
    }

    std::string native(const std::string& rel) const { return tmp.path() + "/" + rel; }
    TString path(const std::string& rel) const { return internal(native(rel)); }
    // The internal form of a folder ends in one backslash; rel is given without a slash at either
    // end, as in "inst/bin".
    TString folder(const std::string& rel) const { return path(rel) + TString("\\"); }
    TString binFolder() const { return folder("inst/bin"); }
    TString exePath() const { return path("inst/bin/zarvo"); }

    // An environment of the installation, its environment file written from text when given.
    std::unique_ptr<TAppEnv> makeEnv(const char* envText = nullptr) {
        auto env = std::make_unique<TAppEnv>(binFolder());
        env->setExePath(exePath());
        if (envText)
            zarvo_test::writeBytes(native("inst/bin/zarvo.cfg"), envText);
        // Loads from the path the environment itself names, so envText takes effect only while
        // that is inst/bin/zarvo.cfg. With a null envText nothing is written here, and a file left
        // by an earlier call is still there.
        envOk = env->loadEnvFile(env->getEnvFilePath());
        return env;
    }

    zarvo_test::TempDir tmp;
    zarvo_test::LogCapture log;
    // Result of the latest makeEnv load; false before the first.
    bool envOk = false;

private:
    // Null marks a variable that was not set before the test.
    std::map<std::string, std::unique_ptr<std::string>> saved_;
};

}  // namespace apptest
