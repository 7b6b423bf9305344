/*
 * Checks comment lines in both styles, with and without "//", and which comment counts as the
 * description of a file. The style table parses each line, rebuilds it and reads the result again,
 * so that a rewrite can't change the comment's text or style. Later tests edit the text through
 * setText, and fill a part file line by line to compare findDescriptionLine with what canDelete
 * allows.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/model/TLDLineParser.h"

using namespace metatest;

namespace {

// Blanks before "//" are kept at the front of the text, and trailing blanks are dropped. From "
// //x  " the text is " x", rebuilt as "0 // x". If the text is blanks alone, the rebuilt line puts
// them in front of "//", because behind it they would be trimmed on the next read and the comment
// would come back empty. A single slash does not make the new style.
TEST(CommentMeta, Styles) {
    struct Case {
        const char* line;
        const char* rest;  // from behind "0" and one separator
        bool newStyle;
        const char* text;
        const char* rebuilt;
        const char* description;
    } cases[] = {
        {"0 // fixed seam", "// fixed seam", true, " fixed seam", "0 // fixed seam", "Comment."},
        {"0 //", "//", true, "", "0 //", "Comment."},
        {"0  //x  ", " //x  ", true, " x", "0 // x", "Comment."},
        {"0 some remark", "some remark", false, "some remark", "0 some remark", "Old style comment or unknown meta."},
        {"0 /not new", "/not new", false, "/not new", "0 /not new", "Old style comment or unknown meta."},
        {"0", "", false, "", "0 ", "Old style comment or unknown meta."},
        {"0   \t", "  \t", false, "", "0 ", "Old style comment or unknown meta."},
        // Blanks alone before "//" stay there; behind it they would be read away.
        {"0 \t//", "\t//", true, "\t", "0 \t//", "Comment."},
        {"0  \t //", " \t //", true, " \t ", "0  \t //", "Comment."},
        {"0 //\t", "//\t", true, "", "0 //", "Comment."},
        {"0 \t// x\ty", "\t// x\ty", true, "\t x\ty", "0 //\t x\ty", "Comment."},
        {"0 \tremark", "\tremark", false, "\tremark", "0 \tremark", "Old style comment or unknown meta."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TString rest;
        std::unique_ptr<TLDLineBase> parsed(parseLDLine(nullptr, nullptr, TString(c.line), rest));
        EXPECT_NE(dynamic_cast<TCommentMetaLine*>(parsed.get()), nullptr);
        EXPECT_EQ(u8(rest), c.rest);  // what the line parser hands over
        auto comment = read<TCommentMetaLine>(c.line, c.rest);
        EXPECT_EQ(comment->isNewStyle, c.newStyle);
        EXPECT_EQ(u8(comment->metaText), c.text);
        EXPECT_EQ(comment->getMetaID(), 1);
        EXPECT_EQ(comment->getLineKind(), 7);
        EXPECT_EQ(description(*comment), c.description);
        // An unchanged comment is written as read, including the trailing blanks that metaText no
        // longer has.
        EXPECT_EQ(written(*comment), c.line);
        EXPECT_EQ(rebuilt(*comment), c.rebuilt);
        // The regenerated line reads back to the same comment.
        auto again = read<TCommentMetaLine>(c.rebuilt, c.rebuilt + 2);
        EXPECT_EQ(again->isNewStyle, c.newStyle);
        EXPECT_EQ(u8(again->metaText), c.text);
        EXPECT_EQ(rebuilt(*again), c.rebuilt);
    }
}

// setText reports whether anything changed. The same text in the same style returns false and
// leaves the line unchanged, while the same text in the other style is a change: "0 //x" becomes
// "0 x". Trailing blanks are cut before storing.
TEST(CommentMeta, SetTextAndSourceRuns) {
    auto comment = read<TCommentMetaLine>("0 // note", "// note");
    EXPECT_FALSE(comment->setText(TString(" note"), true));
    EXPECT_EQ(comment->getChangeState(), csUnchanged);
    EXPECT_TRUE(comment->setText(TString("x  "), true));
    EXPECT_EQ(written(*comment), "0 //x");
    EXPECT_TRUE(comment->setText(TString("x"), false));
    EXPECT_EQ(written(*comment), "0 x");

    RunRecorder oldRuns, newRuns;
    comment->writeSourceRuns(oldRuns);
    EXPECT_EQ(oldRuns.text(), "0 x");
    EXPECT_EQ(oldRuns.styleOf("x"), "LDrawHL_metaComment");
    comment->setText(TString("y"), true);
    comment->writeSourceRuns(newRuns);
    EXPECT_EQ(newRuns.text(), "0 //y");
    // In the new style the line type and the slashes form one run, so they share a style.
    EXPECT_EQ(newRuns.styleOf("0 //"), "LDrawHL_lineType");
}

TEST(CommentMeta, NotDeletableOutsideASubfile) {
    auto comment = read<TCommentMetaLine>("0 remark", "remark");
    EXPECT_FALSE(comment->canDelete());
}

}  // namespace

#include <vector>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The description is the first old style comment, with empty lines, Name, Author and STEP passed
// over on the way. A new style comment, an unknown "!" meta or a part reference met first ends the
// search without a result, even though "0 Brick 2 x 4" follows.
TEST(CommentMeta, DescriptionLineCannotBeDeleted) {
    struct Case {
        std::vector<const char*> lines;
        int description;  // index of the description line, -1 for none
    } cases[] = {
        {{"0 Brick 2 x 4", "0 Name: p.dat", "0 other remark"}, 0},
        {{"", "0 Name: p.dat", "0 Author: A. Builder", "0 STEP", "0 Brick 2 x 4"}, 4},
        {{"0 // new style first", "0 Brick 2 x 4"}, -1},
        {{"0 !FOO bar", "0 Brick 2 x 4"}, -1},
        {{"1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "0 Brick 2 x 4"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        TLDFile file(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
        TLDSubFile* s = file.mainSubFile();
        for (const char* text : c.lines) {
            TLDInsertPos pos;
            // Stops the test if a line is not added, since the indexes in the table count every
            // line.
            ASSERT_NE(s->addNewLine(TString(text), pos, true), nullptr) << text;
        }
        const TLDLineBase* found = findDescriptionLine(s);
        EXPECT_EQ(found, c.description < 0 ? nullptr : s->lineAt(c.description));
        for (int i = 0; i < s->lineCount(); ++i) {
            // Other kinds of line are left out. Among the comments, the description alone must
            // refuse deletion, so "0 other remark" stays deletable.
            if (auto* comment = dynamic_cast<TCommentMetaLine*>(s->lineAt(i))) {
                EXPECT_EQ(comment->canDelete(), i != c.description) << i;
            }
        }
    }
}

}  // namespace
