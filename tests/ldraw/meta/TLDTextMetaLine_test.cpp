/*
 * Checks how a meta line with an unknown keyword is read, edited, shown and written. An unchanged
 * line is written exactly as it was read; a changed one is put together again from its keyword and
 * text, so the tests compare both forms. Edits go through setText or setMetaText, which also move
 * the change state or the text state.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/ForcedLine.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

TEST(UnknownMeta, KeepsKeywordAndTextAndRebuildsThem) {
    // One separator behind the keyword is dropped on reading and comes back as a blank. Three
    // blanks before "bar" therefore leave two in the text, a tab turns into a blank, and a bare
    // "!FOO" is rebuilt with a blank at its end.
    struct Case {
        const char* line;      // as read
        const char* rest;      // as the line parser hands it over: from the keyword on
        const char* keyword;
        const char* text;
        const char* rebuilt;
    } cases[] = {
        {"0 !FOO bar baz", "!FOO bar baz", "!FOO", "bar baz", "0 !FOO bar baz"},
        {"0 !FOO   bar  baz ", "!FOO   bar  baz ", "!FOO", "  bar  baz ", "0 !FOO   bar  baz "},
        {"0 !FOO", "!FOO", "!FOO", "", "0 !FOO "},
        {"0 !foo\tbar", "!foo\tbar", "!foo", "bar", "0 !foo bar"},
        {"0\t\t!FOO bar", "\t!FOO bar", "!FOO", "bar", "0 !FOO bar"},
        {"0 !FOO \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80", "!FOO \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80", "!FOO",
         "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80", "0 !FOO \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto meta = read<TLDUnknownMetaLine>(c.line, c.rest);
        EXPECT_EQ(u8(meta->keywordText), c.keyword);
        EXPECT_EQ(u8(meta->metaText), c.text);
        EXPECT_EQ(meta->getTextState(), tsParsed);
        EXPECT_EQ(meta->getMetaID(), 0);
        EXPECT_EQ(meta->getLineKind(), 0);
        EXPECT_EQ(written(*meta), c.line);  // unchanged: written exactly as read
        EXPECT_EQ(rebuilt(*meta), c.rebuilt);
        meta->markChanged();
        EXPECT_EQ(written(*meta), c.rebuilt);
    }
}

TEST(UnknownMeta, DescribesItselfAndHasNoDefault) {
    auto meta = read<TLDUnknownMetaLine>("0 !FOO bar", "!FOO bar");
    EXPECT_EQ(description(*meta), "Unknown meta.");
    EXPECT_EQ(meta->newDefault(true, nullptr, nullptr), nullptr);
}

TEST(UnknownMeta, SourceRunsShowNoBlankBehindABareKeyword) {
    auto bare = read<TLDUnknownMetaLine>("0 !FOO", "!FOO");
    RunRecorder runs;
    bare->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 !FOO");
    EXPECT_EQ(runs.styleOf("0"), "LDrawHL_lineType");
    EXPECT_EQ(runs.styleOf("!FOO"), "LDrawHL_metaKW");

    auto full = read<TLDUnknownMetaLine>("0 !FOO bar", "!FOO bar");
    RunRecorder all, cut(2);
    full->writeSourceRuns(all);
    EXPECT_EQ(all.text(), "0 !FOO bar");
    EXPECT_EQ(all.styleOf("bar"), "LDrawHL_metaParam");
    full->writeSourceRuns(cut);  // stops at the first run that does not fit
    EXPECT_EQ(cut.text(), "0 !FOO");
}

TEST(UnknownMeta, SetTextTrimsAndMarksOnlyRealChanges) {
    auto meta = read<TLDUnknownMetaLine>("0 !FOO bar", "!FOO bar");
    // The trimmed text equals the stored "bar", so the line stays unchanged and keeps its source
    // text.
    meta->setText(TString("  bar \t"));
    EXPECT_EQ(meta->getChangeState(), csUnchanged);
    EXPECT_EQ(written(*meta), "0 !FOO bar");
    meta->setText(TString(" new text "));
    EXPECT_EQ(meta->getChangeState(), csChanged);
    EXPECT_EQ(u8(meta->keywordText), "!FOO");
    EXPECT_EQ(written(*meta), "0 !FOO new text");
}

TEST(UnknownMeta, PropertiesDialogGoesThroughTheShell) {
    auto meta = read<TLDUnknownMetaLine>("0 !FOO bar", "!FOO bar");
    EXPECT_FALSE(meta->showPropsDialog(nullptr));  // no shell: nothing shown
    // The shell is there from here on, so the check without one has to come first.
    FakeUi ui;
    EXPECT_TRUE(meta->showPropsDialog(nullptr));
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0], "runMainLineMetaDlg Meta properties");
}

TEST(TextMeta, SetMetaTextSuppressesAndRestores) {
    auto meta = read<zarvo_test::ForcedLine<TLDUnknownMetaLine>>("0 !FOO bar", "!FOO bar");
    // An empty text suppresses a parsed line; the next text that is not empty brings it back to
    // tsParsed.
    meta->setMetaText(TString(""), true, false);
    EXPECT_EQ(meta->getTextState(), tsSuppressed);
    EXPECT_TRUE(meta->metaText.isEmpty());
    meta->setMetaText(TString("back"), true, false);
    EXPECT_EQ(meta->getTextState(), tsParsed);
    EXPECT_EQ(written(*meta), "0 !FOO back");

    // A line kept as read is not suppressed.
    meta->force(tsUnsupported);
    meta->setMetaText(TString(), true, false);
    EXPECT_EQ(meta->getTextState(), tsUnsupported);

    // Without trim the text is taken as it is.
    meta->setMetaText(TString(" x "), false, false);
    EXPECT_EQ(u8(meta->metaText), " x ");
}

TEST(TextMeta, LineBreaksNeverReachTheFile) {
    zarvo_test::LogCapture log;
    auto meta = read<TLDUnknownMetaLine>("0 !FOO bar", "!FOO bar");
    // Carriage return and line feed each become one blank, hence the two blanks behind "one". If
    // the break were written, the rest would be read back as a line of its own, here a type 1 line
    // that places 3001.dat.
    meta->setText(TString("one\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"));
    EXPECT_EQ(written(*meta), "0 !FOO one  1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    EXPECT_TRUE(log.hasWarning("Line breaks in the text of a meta line were replaced by blanks."));
}

}  // namespace
