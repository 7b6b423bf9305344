// The shell's wiring of the editing views to the GUI template.
#include "view/TViewStartup.h"

#include <gtest/gtest.h>

#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "foundation/TIniValueIO.h"
#include "gui/TGuiColorTable.h"

// Colours read again with a coloured editor background switch the XOR grid lines off; a black
// one keeps them, and a table without the hook leaves them alone.
TEST(TViewStartup, ReadColoursTurnTheXorGridLinesOffOverAColouredBackground) {
    TNotifyHub hub;
    setNotifyHub(&hub);
    TEditManager manager(nullptr);
    setEditManager(&manager);
    struct Case {
        const char* background;
        bool hooked;
        bool kept;
    } cases[] = {{"0 0 0", true, true}, {"0.2 0 0", true, false}, {"0.2 0 0", false, true}};
    for (const Case& c : cases) {
        manager.settings().useXorGridLines = true;
        TGuiColorTable colors;
        if (c.hooked)
            colors.setReadHook(xorGridColorCheck);
        TIniValueIO group;
        group.setValue(TString("editor_BG"), TString(c.background));
        colors.colorsIO(group, true);
        EXPECT_EQ(manager.settings().useXorGridLines, c.kept) << c.background << " hooked " << c.hooked;
    }
    setEditManager(nullptr);
    setNotifyHub(nullptr);
}
