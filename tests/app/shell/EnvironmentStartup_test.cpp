#include <gtest/gtest.h>

#include "app/TEnvironmentManager.h"
#include "app/shell/TEnvironmentStartup.h"
#include "foundation/TIniFile.h"
#include "ldraw/library/TFileMonitor.h"
#include "support/LogCapture.h"

namespace {

// "useFileMon" of "main.cfg" decides whether the file monitor is made once the file was read.
TEST(EnvironmentStartup, FileMonitorFollowsTheUseFileMonSetting) {
    const struct {
        const char* value;  // null: the key is missing
        bool monitor;
    } cases[] = {{nullptr, true}, {"true", true}, {"false", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        zarvo_test::LogCapture log;
        TEnvironmentParts env;
        env.manager = std::make_unique<TEnvironmentManager>();
        TIniFile ini;
        if (c.value)
            ini.getKeyGroup(TString("envMan"))->store.setValue(TString("useFileMon"), TString(c.value));
        env.manager->configIO(ini, true);
        startFileMonitor(env);
        EXPECT_EQ(env.fileMonitor != nullptr, c.monitor);
        EXPECT_EQ(log.has(logLevelInfo, "File monitoring is disabled."), !c.monitor) << log.dump();
        // A second start keeps the monitor it has.
        TFileMonitor* first = env.fileMonitor.get();
        startFileMonitor(env);
        EXPECT_EQ(env.fileMonitor.get(), first);
    }
}

}  // namespace
