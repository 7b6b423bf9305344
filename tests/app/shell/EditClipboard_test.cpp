// Copy from an edit session lands on the real system clipboard as the selected lines' texts,
// and pasting it back adds the same lines.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "app/TEnvironmentManager.h"
#include "app/TNotifyHub.h"
#include "app/shell/TSystemClipboard.h"
#include "dialogs/common/DialogDisplay.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace {

TEST(EditClipboard, CopyPutsExactlyTheSelectedTextsOnTheSystemClipboard) {
    ZARVO_NEED_DISPLAY();
    TNotifyHub hub;
    // The hub and the environment manager are locals published through globals, so both globals
    // are set back to null before the function returns.
    setNotifyHub(&hub);
    zarvo_test::ClipboardLock clipboardLock;
    TWxClipboard clipboard;
    TEnvironmentManager env;
    TEnvDialogLinks links;
    links.clipboard = &clipboard;
    env.setDialogLinks(links);
    setEnvironmentManager(&env);
    {
        // The inner block destroys the session and the document while the hub and the environment
        // manager are still set.
        zarvo_test::DocFixture docs;
        TLDFile* file = docs.load("\\m\\a.ldr",
                                  "0 model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                  "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n");
        TEditManagerSession session(file->mainSubFile());
        TLDSubFile* sub = file->mainSubFile();
        session.selection()->selectLines({sub->lineAt(1), sub->lineAt(3)}, false, srReplaced);
        ASSERT_TRUE(session.copySelection());
        wxTextDataObject data;
        {
            // The locker keeps the clipboard open until its block ends. It has to be closed again
            // before the paste below reads from it.
            wxClipboardLocker lock;
            ASSERT_TRUE(!!lock);
            ASSERT_TRUE(wxTheClipboard->GetData(data));
        }
        // The lines are joined by "\r\n", with no line end after the last one.
        EXPECT_EQ(data.GetText().utf8_string(),
                  "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat");

        const int count = sub->lineCount();
        // The position equal to the line count means after the last line, so the two pasted lines
        // land at count and count + 1.
        TPasteTarget target{sub, count};
        ASSERT_TRUE(session.paste(false, &target));
        ASSERT_EQ(sub->lineCount(), count + 2);
        TString a, b;
        sub->lineAt(count)->getFileText(a);
        sub->lineAt(count + 1)->getFileText(b);
        EXPECT_EQ(a.toUtf8(), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
        EXPECT_EQ(b.toUtf8(), "1 1 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat");
        // The copy and the paste of two lines leave a single history entry between them.
        EXPECT_EQ(session.historyCount(), 1);
    }
    setEnvironmentManager(nullptr);
    setNotifyHub(nullptr);
}

}  // namespace
