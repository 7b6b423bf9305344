// Text copied through the environment manager lands on the system clipboard as text and is
// offered back; without a clipboard link nothing is offered and copying does nothing.
#include "app/shell/TSystemClipboard.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "app/TEnvironmentManager.h"
#include "dialogs/common/DialogDisplay.h"
#include "support/TestSupport.h"

namespace {

TEST(SystemClipboard, CopiedTextIsOfferedBack) {
    ZARVO_NEED_DISPLAY();
    zarvo_test::ClipboardLock clipboardLock;
    TWxClipboard clipboard;
    TEnvironmentManager env;
    TEnvDialogLinks links;
    links.clipboard = &clipboard;
    env.setDialogLinks(links);

    const TString lines("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat");
    env.copyToClipboard(lines);
    EXPECT_TRUE(env.isClipboardTextAvailable());
    wxTextDataObject data;
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        ASSERT_TRUE(wxTheClipboard->GetData(data));
    }
    EXPECT_EQ(data.GetText().utf8_string(), lines.toUtf8());

    TEnvironmentManager bare;
    bare.copyToClipboard(TString("lost"));
    EXPECT_FALSE(bare.isClipboardTextAvailable());
}

}  // namespace
