// Pasting LDraw text into a subfile: which lines stay, where the block goes, and the options.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/model/TClipboardOptions.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::lineTexts;
using Lines = std::vector<std::string>;

// The position (10, 20, 30) is followed by the matrix rows 0 0 1, 0 1 0 and -1 0 0, so both the
// position and the rotation correction have something to remove.
const char* const kBrickAt = "1 4 10 20 30 0 0 1 0 1 0 -1 0 0 3001.dat";  // turned 90 degrees about Y

// Callers dereference the returned pointer in place, so the list lives only until the end of the
// paste expression.
std::unique_ptr<TStringList> subFilePasteTexts(const Lines& lines) {
    auto list = std::make_unique<TStringList>();
    for (const std::string& l : lines)
        list->add(TString(l, true));
    return list;
}

// Records the paste options dialog; cancels when asked to.
class PasteUi : public TLDDocUi {
public:
    // Registers itself as the global user interface for as long as it exists, so it has to be
    // created before the paste that may ask.
    explicit PasteUi(bool ok) : ok_(ok) { ldservices::setUi(this); }
    // Sets the interface to null instead of restoring an earlier one, so two of these must not
    // overlap.
    ~PasteUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override {
        return false;
    }
    // Goes through the whole range of entries, so a question that was not expected shows up in the
    // list as well.
    bool runPasteOptionsDlg(TClipboardOptions& options) override {
        ++shown;
        for (int e = 0; e < ceCount; ++e)
            if (options.asks(TClipEntry(e)))
                askedFor.push_back(e);
        return ok_;
    }
    int shown = 0;
    // Entry numbers in ascending order for each showing; they pile up if the dialog is shown
    // again.
    std::vector<int> askedFor;

private:
    bool ok_;
};

// Starts from a fresh record and sets four choices, in the order position, rotation, steps,
// invisible lines. In these tests ccAlways applies a correction, ccNever leaves it out and
// ccYesThisTime puts it to the dialog.
TClipboardOptions remembered(int choice6, int choice7, int choice8, int choice9) {
    TClipboardOptions o;
    o.setFresh();
    o.entries[pasteCorPos].choice = choice6;
    o.entries[pasteCorOri].choice = choice7;
    o.entries[pasteStripSteps].choice = choice8;
    o.entries[pasteStripNonVis].choice = choice9;
    return o;
}

}  // namespace

// A refused line does not stop the paste: the first case offers two lines and adds one. Its
// triangle has the right number of values, but its three corners coincide.
TEST(TLDSubFilePaste, ValidAndMalformedLines) {
    const struct {
        const char* name;
        Lines paste;
        int count;
        const char* warned;  // the text of the line refused, or null
    } cases[] = {
        {"valid and malformed", {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "3 16 0 0 0 0 0 0 0 0 0"}, 1,
         "3 16 0 0 0 0 0 0 0 0 0"},
        {"comments only", {"0 first", "0 // second"}, 2, nullptr},
        {"a FILE line is not pasted", {"0 FILE x.ldr", kBrickAt}, 1, "0 FILE x.ldr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps the expected line count at the one loaded line plus
        // those pasted.
        DocFixture docs;
        TLDFile* file = docs.load("\\m\\m.ldr", "0 Model\n");
        TLDSubFile* s = file->mainSubFile();
        // Created after loading, so the warnings counted below come from the paste.
        zarvo_test::LogCapture log;
        TLDInsertPos pos;
        int step = 0;
        std::vector<TLDLineBase*> added;
        EXPECT_EQ(s->addNewLinesOf(*subFilePasteTexts(c.paste), pos, true, step, TMatrix(), added, nullptr, nullptr, nullptr),
                  c.count);
        EXPECT_EQ(int(added.size()), c.count);
        EXPECT_EQ(s->lineCount(), 1 + c.count);
        // The message gives the number of lines added, not the number offered.
        EXPECT_TRUE(log.has(logLevelInfo, "Pasted " + std::to_string(c.count) + " line(s)."));
        if (c.warned)
            EXPECT_TRUE(log.hasWarning(
                std::string("Line not supported for paste or not allowed in target subfile, line: ") + c.warned))
                << log.dump();
        else
            EXPECT_EQ(log.count(logLevelWarning), 0) << log.dump();
    }
}

TEST(TLDSubFilePaste, AFreshRecordOnlyAppliesTheTargetMatrix) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.ldr", "0 Model\n");
    TLDSubFile* s = file->mainSubFile();
    // The same position object serves both pastes; the second block lands behind the first, at
    // index 2.
    TLDInsertPos pos;
    int step = 0;
    std::vector<TLDLineBase*> added;
    // Starts as false, so the true expected below must come from the paste. It goes with the
    // rotated work matrix, which leaves the pasted line untouched.
    bool ignoreWorkOri = false;
    TMatrix work;
    work.setRotation(90, 0, 1, 0, true);
    ASSERT_EQ(s->addNewLinesOf(*subFilePasteTexts({kBrickAt}), pos, true, step, work, added, &ignoreWorkOri, nullptr, nullptr), 1);
    EXPECT_TRUE(ignoreWorkOri);
    EXPECT_EQ(lineTexts(s)[1], kBrickAt);  // no target: as pasted

    TMatrix target;
    target.translate(100, 0, 0);
    ASSERT_EQ(s->addNewLinesOf(*subFilePasteTexts({kBrickAt}), pos, true, step, work, added, nullptr, &target, nullptr), 1);
    // The target only moves: 10 + 100 gives 110, and the rotation stays as it was.
    EXPECT_EQ(lineTexts(s)[2], "1 4 110 20 30 0 0 1 0 1 0 -1 0 0 3001.dat");
}

TEST(TLDSubFilePaste, RemovedPositionKeepsTheRestOfTheBlockInPlace) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.ldr", "0 Model\n");
    TLDSubFile* s = file->mainSubFile();
    // Removes the position and keeps the rotation, with no stripping.
    TClipboardOptions options = remembered(ccAlways, ccNever, ccNever, ccNever);
    TMatrix target;
    target.translate(0, -8, 0);
    TLDInsertPos pos;
    int step = 0;
    std::vector<TLDLineBase*> added;
    ASSERT_EQ(s->addNewLinesOf(*subFilePasteTexts({kBrickAt, "1 1 10 -4 30 1 0 0 0 1 0 0 0 1 3024.dat"}), pos, true, step,
                               TMatrix(), added, nullptr, &target, &options),
              2);
    // The anchor goes to the target's position with its own rotation; the plate keeps its
    // place relative to it.
    EXPECT_EQ(lineTexts(s)[1], "1 4 0 -8 0 0 0 1 0 1 0 -1 0 0 3001.dat");
    // The plate was 24 above the anchor, at -4 against 20, with equal x and z. With the anchor at
    // -8 this gives -8 - 24 = -32.
    EXPECT_EQ(lineTexts(s)[2], "1 1 0 -32 0 1 0 0 0 1 0 0 0 1 3024.dat");

    // Rotation removed as well: the plate turns with the anchor's inverse rotation.
    options = remembered(ccAlways, ccAlways, ccNever, ccNever);
    // No target this time, so the anchor ends up at the origin without rotation.
    ASSERT_EQ(s->addNewLinesOf(*subFilePasteTexts({kBrickAt, "1 1 20 20 30 1 0 0 0 1 0 0 0 1 3024.dat"}), pos, true, step,
                               TMatrix(), added, nullptr, nullptr, &options),
              2);
    EXPECT_EQ(lineTexts(s)[3], "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    // The offset to the anchor is (10, 0, 0). The inverse rotation has the rows 0 0 -1, 0 1 0 and
    // 1 0 0, which turns the offset into (0, 0, 10) and becomes the plate's own rotation.
    EXPECT_EQ(lineTexts(s)[4], "1 1 0 0 10 0 0 -1 0 1 0 1 0 0 3024.dat");
}

TEST(TLDSubFilePaste, StripOptionsQuestionsAndCancel) {
    DocFixture docs;
    TLDFile* file = docs.load("\\m\\m.ldr", "0 Model\n");
    TLDSubFile* s = file->mainSubFile();
    TLDInsertPos pos;
    int step = 0;
    std::vector<TLDLineBase*> added;
    zarvo_test::LogCapture log;

    // Steps and invisible lines stripped; every line gone: nothing changed.
    TClipboardOptions strip = remembered(ccNever, ccNever, ccAlways, ccAlways);
    // The step goes by the third choice and the comment by the fourth. A paste that ends up empty
    // still logs its count.
    EXPECT_EQ(s->addNewLinesOf(*subFilePasteTexts({"0 STEP", "0 a comment"}), pos, true, step, TMatrix(), added, nullptr, nullptr,
                               &strip),
              0);
    EXPECT_TRUE(log.has(logLevelInfo, "Pasted 0 line(s)."));
    EXPECT_EQ(s->lineCount(), 1);
    EXPECT_EQ(s->addNewLinesOf(*subFilePasteTexts({"0 STEP", "0 a comment", kBrickAt}), pos, true, step, TMatrix(), added, nullptr,
                               nullptr, &strip),
              1);
    EXPECT_EQ(lineTexts(s)[1], kBrickAt);

    // A position within 0.0001 of the origin is no position: nothing to ask.
    {
        // This dialog would accept, so only the zero count below proves that it was not opened.
        // The offset of 0.00005 is half the limit, and the line has no rotation either.
        PasteUi ui(true);
        TClipboardOptions ask = remembered(ccYesThisTime, ccYesThisTime, ccNever, ccNever);
        EXPECT_EQ(s->addNewLinesOf(*subFilePasteTexts({"1 4 0.00005 0 0 1 0 0 0 1 0 0 0 1 3001.dat"}), pos, true, step, TMatrix(),
                                   added, nullptr, nullptr, &ask),
                  1);
        EXPECT_EQ(ui.shown, 0);
    }
    // Asked about the position only; cancelling takes the whole paste back.
    {
        PasteUi ui(false);
        // Rotation is set to ask as well, but the pasted brick is not rotated, so that question
        // falls away.
        TClipboardOptions ask = remembered(ccYesThisTime, ccYesThisTime, ccNever, ccNever);
        const int before = s->lineCount();
        EXPECT_EQ(s->addNewLinesOf(*subFilePasteTexts({"1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "0 note"}), pos, true, step,
                                   TMatrix(), added, nullptr, nullptr, &ask),
                  0);
        EXPECT_EQ(ui.askedFor, (std::vector<int>{pasteCorPos}));
        EXPECT_EQ(s->lineCount(), before);
        // The vector still held the brick from an earlier paste, so a cancelled paste must drop
        // old entries as well as its own.
        EXPECT_TRUE(added.empty());
    }
}
