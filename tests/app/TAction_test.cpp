// The shared parts of every action: hot-key exchange with a key group, captions with state and
// hints with the hot key.
#include "app/TAction.h"

#include <gtest/gtest.h>

#include "FakeAction.h"
#include "foundation/TIniValueIO.h"
#include "render/THotKeyCode.h"

using acttest::FakeAction;

namespace {

// A code is the key's index times 8 plus a modifier number. Letters count from A = 0, so O is 14
// and 14 * 8 + 1 = 113 reads as CTRL+O.
constexpr int ctrlO = 14 * 8 + 1;
constexpr int actionCtrlS = 18 * 8 + 1;

}  // namespace

TEST(TAction, HotKeyExchangeWithAKeyGroup) {
    struct Case {
        const char* what;
        const char* line;  // nullptr: no line
        int loaded;
    };
    // The default is CTRL+O, so a result of CTRL+S can only come from the line, and noHotKey shows
    // that a present but empty or unreadable value suppresses the default.
    const Case cases[] = {
        {"key and value read without regard to case", "FILE_SAVEAS=ctrl+s", actionCtrlS},
        {"an empty value removes the default", "file_saveAs=", noHotKey},
        {"an unreadable value gives none", "file_saveAs=ctrl+banana", noHotKey},
        {"a missing line gives the default", nullptr, ctrlO},
        {"a line of another id gives the default", "file_save=CTRL+S", ctrlO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TIniValueIO values;
        // Without a line the set stays empty, which differs from "file_saveAs=", where the key
        // exists with an empty value.
        if (c.line)
            values.parseLine(TString(c.line), TString("="));
        FakeAction a("file_saveAs", 1, ctrlO);
        a.hotKeyIO(values, true);
        EXPECT_EQ(a.hotKey(), c.loaded);
        // Written back in file form under the id text; none as an empty value.
        TIniValueIO written;
        a.hotKeyIO(written, false);
        // Stops here on a wrong count, since the checks below read entry 0.
        ASSERT_EQ(written.count(), 1);
        EXPECT_EQ(written.keyAt(0), TString("file_saveAs"));
        EXPECT_EQ(written.valueAt(0), hotKeyToText(c.loaded, false, false));
    }
}

TEST(TAction, CaptionsAndHintsShowStateAndHotKey) {
    FakeAction a("file_open", 1);
    // The old text shows that the call replaces its output instead of adding to it.
    TString out("junk");
    a.getCaptionWithState(out);
    EXPECT_EQ(out, TString("Caption (?)"));  // the base state text

    struct Case {
        const char* text;
        bool append;
        int hotKey;
        const char* result;
    };
    // Appending trims the text and joins with one space; otherwise the text is dropped. Without a
    // hot key no brackets appear.
    const Case cases[] = {
        {"Open  ", true, ctrlO, "Open [ctrl+o]"},
        {"", true, ctrlO, "[ctrl+o]"},
        {"  Open ", true, noHotKey, "Open"},
        {"Open", false, ctrlO, "[ctrl+o]"},
        {"Open", false, noHotKey, ""},
    };
    for (const Case& c : cases) {
        a.setHotKey(c.hotKey);
        TString text(c.text);
        a.appendHotKeyText(text, c.append);
        EXPECT_EQ(text.toUtf8(), c.result) << "'" << c.text << "'";
    }

    // Modifier 4 on S (18) gives 148, CTRL+SHIFT+S.
    a.setHotKey(18 * 8 + 4);
    // The first flag asks for the hot key, the second for the detailed hint.
    a.getHintWithHotKey(out, true, true);
    EXPECT_EQ(out, TString("Detailed hint. [ctrl+shift+s]"));
    a.getHintWithHotKey(out, false, false);
    EXPECT_EQ(out, TString("Hint."));
    a.setHotKey(noHotKey);
    a.getHintWithHotKey(out, true, false);
    EXPECT_EQ(out, TString("Hint."));

    yesNoText(true, out);
    EXPECT_EQ(out, TString("Yes"));
    enabledText(false, out);
    EXPECT_EQ(out, TString("Disabled"));
}
