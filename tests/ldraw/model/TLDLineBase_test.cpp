/*
 * Checks the behaviour that line classes share: which text is written back, how text and change
 * states move, copying, linking, matrix tracking and property dialogs. Lines are parsed from short
 * texts, either detached or handed to a subfile through append(), and then observed through the
 * base interface. Placement matters, because a line reaches its content generator through its
 * subfile. Within a test the steps build on each other: the states, links and matrix left by one
 * are where the next starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ForcedLine.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// parseLDLine() picks the class and leaves the unread remainder in rest; the new line then reads
// its fields from that remainder, so the two calls must stay in this order. Null for file and s
// gives a detached line.
std::unique_ptr<TLDLineBase> parse(TLDFile* file, TLDSubFile* s, const char* text) {
    TString rest;
    std::unique_ptr<TLDLineBase> line = parseLDLine(file, s, TString(text), rest);
    line->parseLine(rest, nullptr);
    return line;
}

// Appends the line to its subfile; the file owns it from then on.
TLDLineBase* append(TLDFile& file, std::unique_ptr<TLDLineBase> line) {
    TLDLineBase* placed = line.get();
    file.insertLine(std::move(line), -1, false);
    return placed;
}

// Takes the place of the shell and records what a line asks it to show. runLineDialog() answers
// true, so a dialog that ran can be told from one that was not offered.
class RecordingUi : public TLDDocUi {
public:
    void showMessage(const TString& text, const TString&) override { message = text.toUtf8(); }
    bool runLineDialog(const std::string& dialog, TLDLineBase*, TEditManagerSession*, const TString&) override {
        lastDialog = dialog;
        return true;
    }
    std::string message, lastDialog;
};

}  // namespace

TEST(TLDLineBase, TextIsWrittenAsReadUnlessChanged) {
    struct Case {
        const char* text;
        TLDTextState textState;  // forced after parsing
        TLDChangeState changeState;
        const char* written;
    };
    // An unchanged line gives its raw text back, double blank included. A touched or changed one
    // is rebuilt when its state is tsParsed or tsRefused, so "3  16 0.50" becomes "3 16 0.50". In
    // the states tsUnsupported and tsMalformed the raw text wins even over csChanged.
    const Case cases[] = {
        // Rebuilt, the numbers keep their text as read; the blanks between them do not.
        {"3  16 0.50 0 0 1 0 0 0 1 0", tsParsed, csUnchanged, "3  16 0.50 0 0 1 0 0 0 1 0"},
        {"3  16 0.50 0 0 1 0 0 0 1 0", tsParsed, csTouched, "3 16 0.50 0 0 1 0 0 0 1 0"},
        {"3  16 0.50 0 0 1 0 0 0 1 0", tsRefused, csChanged, "3 16 0.50 0 0 1 0 0 0 1 0"},
        {"3  16 0.50 0 0 1 0 0 0 1 0", tsUnsupported, csChanged, "3  16 0.50 0 0 1 0 0 0 1 0"},
        {"3  16 0.50 0 0 1 0 0 0 1 0", tsMalformed, csChanged, "3  16 0.50 0 0 1 0 0 0 1 0"},
        {"0 !:  3 16 0.50 0 0 1 0 0 0 1 0", tsParsed, csUnchanged, "0 !:  3 16 0.50 0 0 1 0 0 0 1 0"},
        {"0 !:  3 16 0.50 0 0 1 0 0 0 1 0", tsParsed, csChanged, "0 !: 3 16 0.50 0 0 1 0 0 0 1 0"},
    };
    for (const Case& c : cases) {
        auto line = zarvo_test::readForced<TLDTriangleLine>(nullptr, nullptr, c.text);
        line->force(c.textState, c.changeState);
        EXPECT_EQ(line->text().toUtf8(), c.written) << c.text << " " << c.textState << "/" << c.changeState;
    }
}

TEST(TLDLineBase, StatesWithoutAndWithSubFile) {
    std::unique_ptr<TLDLineBase> detached(new TLDEmptyLine(nullptr, TString(), nullptr));
    EXPECT_EQ(detached->getTextState(), tsNone);
    EXPECT_EQ(detached->getDecimals(true), 6);
    EXPECT_EQ(detached->getFileIndex(), -1);

    TLDFile file(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    auto owned = zarvo_test::readForced<TCommentMetaLine>(&file, s, "0 // remark");
    auto* line = owned.get();
    EXPECT_EQ(line->getTextState(), tsParsed);
    append(file, std::move(owned));
    line->markChanged();
    line->touch(true);
    EXPECT_EQ(line->getChangeState(), csChanged);  // touch keeps a full change
    const_cast<TLDHeaderInfo&>(s->headerInfo()).markStale();  // behind the subfile's back
    // The line is already csChanged here, so the rebuild must not depend on the change state
    // actually moving.
    line->markChanged();
    EXPECT_FALSE(s->headerInfo().isStale());  // a meta's subfile rebuilds its header cache at once

    // Suppression: states 4 and 5 swap, lower states only with force.
    line->setSuppressed(true, true, false);
    EXPECT_EQ(line->getTextState(), tsSuppressed);
    line->setSuppressed(false, true, false);
    EXPECT_EQ(line->getTextState(), tsParsed);
    // tsRefused is one of the lower states: a plain request to suppress leaves it alone, and only
    // a third argument of true overrides it.
    line->force(tsRefused);
    line->setSuppressed(true, false, false);
    EXPECT_EQ(line->getTextState(), tsRefused);
    line->setSuppressed(true, false, true);
    EXPECT_EQ(line->getTextState(), tsSuppressed);
}

TEST(TLDLineBase, CopiesAreRegeneratedAndKeepTheTexMapFlag) {
    TLDFile file(TString("\\tmp\\p.dat"), TString(), lkPlain, dkPart, true, false);
    TLDSubFile* s = file.mainSubFile();
    std::unique_ptr<TLDLineBase> source(parse(&file, nullptr, "0 !: 4 16 0 0 0 1 0 0 1 1 0 0 1 0"));
    std::unique_ptr<TLDLineBase> copy(source->duplicate(nullptr, s, nullptr, dmClone));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isTexMapOnly());
    EXPECT_EQ(copy->getChangeState(), csChanged);
    EXPECT_EQ(copy->getSubFile(), s);
    EXPECT_EQ(copy->text().toUtf8(), "0 !: 4 16 0 0 0 1 0 0 1 1 0 0 1 0");

    // A filler line's text is its whole content: copies keep it.
    for (const char* filler : {"7 foo", "  ", "0 !: 7 foo", "0 !:"}) {
        std::unique_ptr<TLDLineBase> kept(parse(&file, s, filler));
        std::unique_ptr<TLDLineBase> keptCopy(kept->duplicate(nullptr, s, nullptr, dmClone));
        // A bare "0 !:" has no content behind its prefix. The copy writes the prefix, a blank and
        // then nothing, which gives the one extra blank.
        EXPECT_EQ(keptCopy->text().toUtf8(), std::string(filler) == "0 !:" ? "0 !: " : filler) << filler;
    }

    std::unique_ptr<TLDLineBase> ref(parse(&file, nullptr, "1 4 1 2 3 1 0 0 0 1 0 0 0 1 3001.dat"));
    TMatrix m;
    m.set(7, 8, 9, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    // dmFresh takes over nothing but the matrix passed in: colour 4 falls back to 16 and the part
    // name is empty, which leaves the blank at the end. dmClone below keeps both and replaces just
    // the placement.
    std::unique_ptr<TLDLineBase> fresh(ref->duplicate(&m, s, nullptr, dmFresh));
    TString t;
    fresh->getText(t, true, true);
    EXPECT_EQ(t.toUtf8(), "1 16 7 8 9 1 0 0 0 1 0 0 0 1 ");  // a fresh default with the matrix
    std::unique_ptr<TLDLineBase> placed(ref->duplicate(&m, s, nullptr, dmClone));
    EXPECT_EQ(placed->text().toUtf8(), "1 4 7 8 9 1 0 0 0 1 0 0 0 1 3001.dat");
}

TEST(TLDLineBase, LinksAndTracking) {
    TLDFile file(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    // The reference is appended first, so it stands before its meta and keepLinkBefore() really
    // has to change the order.
    TLDLineBase* ref = append(file, parse(&file, s, "1 4 1 2 3 1 0 0 0 1 0 0 0 1 3001.dat"));
    TLDLineBase* meta = append(file, parse(&file, s, "0 !ZARVO GROUP_NXT [ids=1]"));
    ref->setLinked(meta);
    EXPECT_EQ(meta->getLinkedBy(), ref);
    ref->keepLinkBefore();  // the linked meta is moved to stand right before its line
    EXPECT_EQ(s->lineAt(0), meta);
    EXPECT_EQ(s->lineAt(1), ref);
    s->delLineOf(ref, true);  // deleting one side clears the other
    EXPECT_EQ(meta->getLinkedBy(), nullptr);

    TLDLineBase* moved = append(file, parse(&file, s, "1 4 1 2 3 1 0 0 0 1 0 0 0 1 3001.dat"));
    TMatrix target;
    target.set(9, 9, 9, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    // Without a generator the same target counts each time, so both calls answer true. m[3][0] is
    // the x of the position: 9 from the target while tracking, and 1 again once endTracking() has
    // restored the start.
    EXPECT_TRUE(moved->trackMatrix(target));
    EXPECT_TRUE(moved->trackMatrix(target));
    EXPECT_EQ(moved->getMatrix()->m[3][0], 9);
    EXPECT_EQ(moved->getChangeState(), csUnchanged);  // tracking never marks the line
    moved->endTracking(true, true);
    EXPECT_EQ(moved->getMatrix()->m[3][0], 1);
    EXPECT_EQ(moved->getTracker(), nullptr);

    // With a content generator only a real move counts and asks for new content.
    struct CountingGenerator : TGeneratorBase {
        using TGeneratorBase::TGeneratorBase;
        void markForRegeneration() override { ++marks; }
        int marks = 0;
    };
    auto owned = std::make_unique<CountingGenerator>(s);
    CountingGenerator* generator = owned.get();
    EXPECT_EQ(moved->getGenerator(), nullptr);
    s->setGenerator(std::move(owned));
    EXPECT_EQ(moved->getGenerator(), generator);
    EXPECT_EQ(meta->getGenerator(), generator);
    EXPECT_EQ(parse(&file, nullptr, "2 24 0 0 0 1 0 0")->getGenerator(), nullptr);  // not placed
    // The first call moves x from 1 to 9 and marks once; the second brings the same matrix, so it
    // answers false and marks nothing. Ending with a restore moves the line back, which is the
    // second mark.
    EXPECT_TRUE(moved->trackMatrix(target));
    EXPECT_FALSE(moved->trackMatrix(target));
    EXPECT_EQ(generator->marks, 1);
    moved->endTracking(true, true);
    EXPECT_EQ(moved->getMatrix()->m[3][0], 1);  // the matrix saved at the first call
    EXPECT_EQ(generator->marks, 2);
}

TEST(TLDLineBase, DialogsGoThroughTheShell) {
    std::unique_ptr<TLDLineBase> empty(new TLDEmptyLine(nullptr, TString(), nullptr));
    std::unique_ptr<TLDLineBase> tri(parse(nullptr, nullptr, "3 16 0 0 0 1 0 0 0 1 0"));
    EXPECT_FALSE(empty->showPropsDialog(nullptr));  // no shell: nothing shown
    RecordingUi ui;
    // The shell is set apart from any line and stays set, while ui is local to this test, so the
    // pointer has to go back to null before the test ends.
    ldservices::setUi(&ui);
    EXPECT_FALSE(empty->showPropsDialog(nullptr));
    EXPECT_EQ(ui.message, "There is no property dialog available for the selected line type.");
    EXPECT_TRUE(tri->showPropsDialog(nullptr));
    EXPECT_EQ(ui.lastDialog, "runLineColorDlg");
    ldservices::setUi(nullptr);
}
