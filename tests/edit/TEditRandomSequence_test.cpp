#include <gtest/gtest.h>

#include <random>

#include "edit/EditFixture.h"
#include "edit/TEditClipboard.h"
#include "edit/TEditSelection.h"
#include "ldraw/model/TLDLineParser.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::EditFixture;
using zarvo_test::savedText;

// Random moves, rotations, recolours, deletions, insertions, replacements, pastes, reference
// dialog changes and script calls over a real model:
// undoing all of them gives the file as read, byte for byte; redoing all gives the edited file.
TEST(TEditManagerSession, RandomEditsOnARealModelUndoToTheFileRead) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string bytes = zarvo_test::readBytes(zarvo_test::ldrawDataDir() + "/models/40448 - Vintage Car.mpd");
    ASSERT_FALSE(bytes.empty());
    EditFixture f;
    TEditManagerSession* s = f.open("\\m\\car.mpd", bytes);
    TLDSubFile* brick = f.docs.load("\\lib\\3004.dat", "0 brick\r\n")->mainSubFile();
    const std::string original = savedText(s->subFile()->file());
    std::mt19937 rng(29);
    int committed = 0;
    for (int step = 0; step < 80; ++step) {
        auto lines = EditFixture::placed(s);
        if (lines.empty())
            break;
        std::shuffle(lines.begin(), lines.end(), rng);
        lines.resize(1 + rng() % std::min<size_t>(lines.size(), 6));
        s->selection()->selectLines(lines, false, 0);
        const int before = s->historyCount();
        switch (rng() % 9) {
        case 0: {
            TMatrix m;
            m.translate(double(int(rng() % 41) - 20), -8, 10);
            s->transformSelection(m, false);
            break;
        }
        case 1:
            s->setRotateStep(rng() % 2 ? 22.5 : 90);
            s->rotateSelection(int(rng() % 3), rng() % 2 ? 1 : -1);
            break;
        case 2:
            s->setSelectionColor(f.docs.getColor(int(rng() % 16)));
            break;
        case 3:
            s->deleteSelection();
            break;
        case 4: {
            TString rest;
            std::vector<std::unique_ptr<TLDLineBase>> add;
            add.push_back(parseLDLine(s->subFile()->file(), s->subFile(),
                                      TString("1 7 0 -24 0 1 0 0 0 1 0 0 0 1 3005.dat"), rest));
            s->insertLines(std::move(add), int(rng() % (s->subFile()->lineCount() + 1)));
            break;
        }
        case 5:
            s->replaceSelectedParts(brick, rng() % 2 ? f.docs.getColor(4) : nullptr);
            break;
        case 6: {
            TPasteTarget target{s->subFile(), int(rng() % (s->subFile()->lineCount() + 1))};
            s->pasteText(s->selectionClipboardText(), &target);
            break;
        }
        case 7: {
            TSelItem* main = s->selection()->mainItem();
            if (!main || !main->line() || !main->line()->isSubFileRef())
                break;
            TMatrix m = *main->line()->getMatrix();
            m.translate(0, -8, double(int(rng() % 21) - 10));
            s->applyLDRefPropsMutation(TString(rng() % 2 ? "3005.dat" : "s/3004.dat"), m, int(rng() % 16), nullptr,
                                       rng() % 2 == 0);
            break;
        }
        default: {
            s->clearScriptFlags();
            s->scriptAddNewLines(s->subFile(), int(rng() % 8) - 1, TString("1 3 0 -48 0 1 0 0 0 1 0 0 0 1 3003.dat"),
                                 nullptr);
            s->scriptMoveLine(lines.front(), int(rng() % 12));
            if (lines.size() > 1)
                s->scriptDeleteLine(lines.back());
            s->flushScriptChanges();
            break;
        }
        }
        committed += s->historyCount() - before;
    }
    ASSERT_GT(committed, 40);
    const std::string edited = savedText(s->subFile()->file());
    ASSERT_NE(edited, original);
    while (s->undo()) {
    }
    EXPECT_EQ(s->historyPos(), -1);
    EXPECT_EQ(savedText(s->subFile()->file()), original);
    while (s->redo()) {
    }
    EXPECT_EQ(savedText(s->subFile()->file()), edited);
}

}  // namespace
