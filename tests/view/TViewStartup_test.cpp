// The shell's wiring of the editing views to the GUI template.
#include "view/TViewStartup.h"

#include <gtest/gtest.h>

#include "app/TNotifyHub.h"
#include "edit/TEditManager.h"
#include "foundation/TIniValueIO.h"
#include "gui/TGuiColorTable.h"
#include "edit/EditFixture.h"
#include "foundation/TStringList.h"
#include "view/TViewEditing.h"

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

// Files dropped "by reference" become reference lines in the current session, named relative
// to its file's folder, placed with the pointer as a paste is.
TEST(TViewStartup, FilesDroppedByReferenceArePastedIntoTheCurrentSession) {
    zarvo_test::EditFixture f;
    TLDFile* file = f.docs.load("\\m\\a.ldr", "0 model\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    TEditManager manager;
    setEditManager(&manager);
    TViewParts::Editing editing(nullptr);
    TStringList names;
    names.add(TString("\\m\\sub\\b.ldr"));
    editing.useByReference(names);  // no session: nothing happens
    TEditManagerSession* s = manager.addSession(file->mainSubFile(), false);
    manager.setCurrentSession(s, false);
    names.add(TString("\\m\\c.ldr"));
    editing.useByReference(names);
    ASSERT_EQ(file->mainSubFile()->lineCount(), 4);
    TString text;
    file->mainSubFile()->lineAt(2)->getFileText(text);
    EXPECT_EQ(text.toUtf8(), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub\\b.ldr");
    file->mainSubFile()->lineAt(3)->getFileText(text);
    EXPECT_EQ(text.toUtf8(), "1 16 0 0 0 1 0 0 0 1 0 0 0 1 c.ldr");
    EXPECT_EQ(s->toolMode(), 9);
    EXPECT_EQ(s->selection()->count(), 2);
    EXPECT_TRUE(s->finishPastePlacement(false));
    setEditManager(nullptr);
}
