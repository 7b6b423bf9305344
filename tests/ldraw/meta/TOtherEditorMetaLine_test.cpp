/*
 * Checks the metas of other editors, MLCAD and LPUB, whose content is kept as plain text behind
 * the keyword. Parsing stores that text and logs a warning, setText replaces it, and the line can
 * be written back, split into styled runs or shown in a properties dialog. The last test also
 * sends a group and a mirror info line through the dialogs for comparison.
 */
#include <gtest/gtest.h>

#include "MetaTestSupport.h"
#include "ldraw/meta/TOtherEditorMetaLine.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/LogCapture.h"

using namespace metatest;

namespace {

TEST(TOtherEditorMetaLine, KeepsTheTextAndWarns) {
    struct Case {
        const char* line;
        int metaID;
        int lineKind;
        // The text starts after a single separating blank. With two blanks behind mlcad the second
        // belongs to the text, hence " HIDE".
        const char* text;
        // Generated text puts the keyword in upper case and adds a blank only if text follows, so
        // an empty LPUB line has no trailing blank.
        const char* rebuilt;
        const char* description;
        const char* warning;
    } cases[] = {
        {"0 MLCAD BGT MyGroup", 53, 33, "BGT MyGroup", "0 MLCAD BGT MyGroup", "Unknown MLCad meta.",
         "MLCAD meta recognized but not yet fully supported."},
        {"0 mlcad  HIDE 1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", 53, 33, " HIDE 1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat",
         "0 MLCAD  HIDE 1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "Unknown MLCad meta.",
         "MLCAD meta recognized but not yet fully supported."},
        {"0 LPUB", 57, 35, "", "0 LPUB", "Unknown LPub meta.", "LPUB meta recognized but not yet fully supported."},
        {"0 LPUB PLI BEGIN SUB 3001.dat 4", 57, 35, "PLI BEGIN SUB 3001.dat 4", "0 LPUB PLI BEGIN SUB 3001.dat 4",
         "Unknown LPub meta.", "LPUB meta recognized but not yet fully supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zarvo_test::LogCapture log;
        std::unique_ptr<TLDLineBase> line = parse(c.line, log.sink());
        // The rows produce different classes for MLCAD and LPUB, so the cast goes to the base they
        // share.
        auto* meta = dynamic_cast<TLDTextMetaLine*>(line.get());
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->getMetaID(), c.metaID);
        EXPECT_EQ(int(meta->getLineKind()), c.lineKind);
        EXPECT_EQ(meta->getTextState(), tsParsed);
        EXPECT_EQ(u8(meta->getMetaText()), c.text);
        EXPECT_EQ(description(*meta), c.description);
        // The untouched line keeps its own spelling, such as the lower-case mlcad that rebuilt
        // changes.
        EXPECT_EQ(written(*meta), c.line);
        EXPECT_EQ(rebuilt(*meta), c.rebuilt);
        EXPECT_EQ(log.count(), 1) << log.dump();
        EXPECT_TRUE(log.hasWarning(c.warning)) << log.dump();
        // These kinds offer no default line, so a caller of newDefault has to cope with null.
        EXPECT_EQ(meta->newDefault(false, nullptr, nullptr), nullptr);
    }
}

TEST(TOtherEditorMetaLine, ReportsNothingWithoutTargetOrBelowWarnings) {
    // The capture takes errors only, which filters out the warning that parsing logs. With no sink
    // at all, as for b, parsing must still succeed.
    zarvo_test::LogCapture quiet(logLevelError);
    std::unique_ptr<TLDLineBase> a = parse("0 LPUB X", quiet.sink());
    std::unique_ptr<TLDLineBase> b = parse("0 MLCAD X", nullptr);
    EXPECT_EQ(quiet.count(), 0) << quiet.dump();
    EXPECT_EQ(a->getTextState(), tsParsed);
    EXPECT_EQ(b->getTextState(), tsParsed);
}

TEST(TOtherEditorMetaLine, SetTextTrimsAndMarksChangedOnlyOnADifference) {
    std::unique_ptr<TLDLineBase> line = parse("0 MLCAD   BTG x", nullptr);
    auto* meta = dynamic_cast<TMLEdMetaLine*>(line.get());
    ASSERT_NE(meta, nullptr);
    // One of the three blanks in the source is the separator, so the stored text is "  BTG x". The
    // new text is trimmed at both ends to "BTG x", which differs and marks the line changed.
    meta->setText(TString("  BTG x\t\r\n", true));
    EXPECT_EQ(u8(meta->getMetaText()), "BTG x");
    EXPECT_EQ(meta->getChangeState(), csChanged);
    EXPECT_EQ(written(*meta), "0 MLCAD BTG x");

    std::unique_ptr<TLDLineBase> other = parse("0 LPUB A B", nullptr);
    auto* lpub = dynamic_cast<TLDLPubMetaLine*>(other.get());
    ASSERT_NE(lpub, nullptr);
    // Trimming comes before the comparison: " A B " becomes "A B", equals the stored text and
    // leaves the line unchanged.
    lpub->setText(TString(" A B "));
    EXPECT_EQ(lpub->getChangeState(), csUnchanged);
    lpub->setText(TString(""));
    EXPECT_EQ(written(*lpub), "0 LPUB");
}

}  // namespace

#include "ldraw/meta/TGroupMetaLine.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"

namespace {

TEST(TOtherEditorMetaLine, SourceRunsAndDialogs) {
    std::unique_ptr<TLDLineBase> line = parse("0 LPUB PLI END", nullptr);
    RunRecorder all;
    line->writeSourceRuns(all);
    EXPECT_EQ(all.text(), "0 LPUB PLI END");
    EXPECT_EQ(all.styleOf("LPUB"), "LDrawHL_metaKW");
    EXPECT_EQ(all.styleOf("PLI END"), "LDrawHL_metaParam");
    // Two runs are enough for "0 LPUB" but leave no room for PLI END.
    RunRecorder two(2);  // stops at the first run that does not fit
    line->writeSourceRuns(two);
    EXPECT_EQ(two.text(), "0 LPUB");

    FakeUi ui;
    // With this answer the dialog calls below return false, yet ui still records each of them.
    ui.answer = false;
    std::unique_ptr<TLDLineBase> mlcad = parse("0 MLCAD BTG x", nullptr);
    std::unique_ptr<TLDLineBase> group = parse("0 GROUP 1 x", nullptr);
    std::unique_ptr<TLDLineBase> mirror = parse("0 !ZARVO MIRROR_INFO", nullptr);
    EXPECT_FALSE(line->showPropsDialog(nullptr));
    EXPECT_FALSE(mlcad->showPropsDialog(nullptr));
    EXPECT_FALSE(group->showPropsDialog(nullptr));
    EXPECT_FALSE(mirror->showPropsDialog(nullptr));
    // The list follows the order of the four calls above. The first three lines share one dialog
    // and differ in the title, while mirror info has a dialog of its own.
    EXPECT_EQ(ui.dialogs, (std::vector<std::string>{"runMainLineMetaDlg LPub meta properties",
                                                    "runMainLineMetaDlg MLCad meta properties",
                                                    "runMainLineMetaDlg Meta properties",
                                                    "runMirrorInfoMetaDlg Mirror info properties"}));
}

}  // namespace
