// Using templates (inlined, as a new MPD subfile, as a new loose file) and copying subfiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"
#include "support/LogCapture.h"

namespace {

using zarvo_test::DocFixture;
using zarvo_test::lineTexts;
using Lines = std::vector<std::string>;

// Answers the template question with a fixed index and keeps what was offered.
class ChoosingUi : public TLDDocUi {
public:
    // Registers itself as the global UI for as long as it lives, and the destructor leaves none
    // behind. Tests put each instance in its own block for this reason: two alive at once would
    // replace each other, and the first to go would clear the registration.
    explicit ChoosingUi(int answer) : answer_(answer) { ldservices::setUi(this); }
    ~ChoosingUi() override { ldservices::setUi(nullptr); }
    void showMessage(const TString&, const TString&) override {}
    // Reports the dialog as not confirmed, so no line is edited through it.
    bool runLineDialog(const std::string&, TLDLineBase*, TEditManagerSession*, const TString&) override {
        return false;
    }
    int choose(const TString& text, const std::vector<TString>& items) override {
        // The question is overwritten on each call while the offered items pile up, so an instance
        // is good for checking a single question.
        question = text.toUtf8();
        for (const TString& item : items)
            offered.push_back(item.toUtf8());
        return answer_;
    }
    std::string question;
    Lines offered;

private:
    int answer_;
};

// A library that makes new loose files as the manager does.
class NewFileDocs : public DocFixture {
public:
    // The fixture's list owns the new file and the caller gets a borrowed pointer to its main
    // subfile, valid while the fixture lives. The template is handed to the TLDFile constructor,
    // which makes the content from it.
    TLDSubFile* newFile(TLDDocKind docKind, const TTemplateUse* templateUse) override {
        files.push_back(std::make_unique<TLDFile>(TString(), TString(), lkPlain, docKind, true, false, templateUse));
        return files.back()->mainSubFile();
    }
};

// Four header lines and five content lines. The first reference has colour 16 and the second a
// fixed colour 4, which shows whether a given colour replaces only 16. The STEP line shows which
// ways of using the template keep steps.
const char* const kTemplate =
    "0 Bike\n0 Name: bike.ldr\n0 Author: Template Maker\n0 !LICENSE Redistributable\n"
    "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 4 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 STEP\n"
    "1 16 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n1 16 60 0 0 1 0 0 0 1 0 0 0 1 3003.dat\n";

// Gathers the outputs of addSubFileUse. The pointers are borrowed: the lines belong to their
// subfile and the created subfile to its file.
struct UseResult {
    bool ok = false, cancelled = false, refMade = false;
    TLDSubFile* created = nullptr;
    std::vector<TLDLineBase*> added;
};

// Appends the use at the end of the target with a fresh position. Mind the order: colour comes
// before matrix here so that the matrix can be left out, while addSubFileUse takes the matrix
// first.
UseResult use(TLDSubFile* into, TLDSubFile* used, TLDrawColor* color, const TMatrix* matrix = nullptr) {
    UseResult r;
    TLDInsertPos pos;
    int step = 0;
    r.ok = into->addSubFileUse(used, matrix, color, pos, true, step, r.added, r.cancelled, r.refMade, &r.created);
    return r;
}

}  // namespace

// Goes through the answers 0, 1, 2 and -1 on one model, so the blocks build on each other: the
// model already holds the inlined lines when the second block appends its reference. Later blocks
// therefore compare the last line or the line count instead of the whole text.
TEST(TLDSubFileUse, EachTemplateChoice) {
    NewFileDocs docs;
    TLDSubFile* tmpl = docs.load("\\tpl\\bike.ldr", kTemplate, {6, false, nullptr, "bike.ldr"})->mainSubFile();
    TLDFile* model = docs.load("\\m\\m.ldr", "0 Model\n");
    TLDSubFile* s = model->mainSubFile();
    TLDrawColor* red = docs.getColor(4);
    {
        ChoosingUi ui(0);
        TMatrix up;
        // Inlining has to place every reference by this matrix, so each y of 0 becomes -24 while
        // the x offsets 0, 20, 40 and 60 stay.
        up.translate(0, -24, 0);
        const UseResult r = use(s, tmpl, docs.getColor(1), &up);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(ui.question, "How do you want to use this template");
        EXPECT_EQ(ui.offered, (Lines{"Inline template into current session.",
                                     "create a new MPD subfile with this template.",
                                     "create a new loose file with this template."}));
        // The content was copied in, so there is no reference to the template itself.
        EXPECT_FALSE(r.refMade);
        // The four references, not the STEP line; colour 16 takes the colour given.
        EXPECT_EQ(lineTexts(s), (Lines{"0 Model", "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat",
                                       "1 4 20 -24 0 1 0 0 0 1 0 0 0 1 3001.dat",
                                       "1 1 40 -24 0 1 0 0 0 1 0 0 0 1 3002.dat",
                                       "1 1 60 -24 0 1 0 0 0 1 0 0 0 1 3003.dat"}));
    }
    {
        ChoosingUi ui(1);
        const UseResult r = use(s, tmpl, red);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.created);
        EXPECT_TRUE(r.refMade);
        // The model was loaded as a single-part file, and it must become multi-part to hold a
        // second subfile.
        EXPECT_TRUE(model->isMPD());
        EXPECT_EQ(r.created->file(), model);
        // With no matrix given the reference sits at the origin without rotation. The given colour
        // 4 goes on the reference, and the content of the new subfile keeps its 16.
        EXPECT_EQ(lineTexts(s).back(), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 bike.ldr");
        // The header comes from the record (the user's default author: none here), the rest
        // from the template, once.
        EXPECT_EQ(lineTexts(r.created),
                  (Lines{"0 FILE bike.ldr", "0 Bike", "0 Name: bike.ldr", "0 !LICENSE Redistributable",
                         "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 4 20 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "0 STEP",
                         "1 16 40 0 0 1 0 0 0 1 0 0 0 1 3002.dat", "1 16 60 0 0 1 0 0 0 1 0 0 0 1 3003.dat"}));
        // The new subfile must end up ready, or later edits to it would be refused as they are
        // during loading.
        EXPECT_EQ(r.created->loadState(), lsReady);
    }
    {
        ChoosingUi ui(2);
        const UseResult r = use(s, tmpl, red);
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.created);
        EXPECT_NE(r.created->file(), model);
        EXPECT_EQ(r.created->getDescription().toUtf8(), "Bike");
        // One line less than the new MPD subfile of the block before, as a loose file has no FILE
        // line. The template's author line is left out here too.
        EXPECT_EQ(r.created->lineCount(), 8);  // description, name, licence and five lines
    }
    {
        ChoosingUi ui(-1);
        // Cancelling must leave the target untouched, and it is reported apart from a plain
        // failure through its own flag.
        const int before = s->lineCount();
        const UseResult r = use(s, tmpl, red);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(s->lineCount(), before);
    }
    // Without a UI nothing is chosen.
    EXPECT_TRUE(use(s, tmpl, red).cancelled);
}

// Mesh content isn't offered for inlining, so the answers move up by one: 0 means the MPD subfile
// here, while it means inlining for a model template. Code that handles the answer must work from
// the list offered, not from fixed numbers.
TEST(TLDSubFileUse, APartTemplateOffersOnlyTheTwoCreations) {
    NewFileDocs docs;
    TLDSubFile* tmpl = docs.load("\\tpl\\p.dat", "0 Part template\n3 16 0 0 0 1 0 0 0 1 0\n",
                                 {6, true, nullptr, "p.dat"})->mainSubFile();
    TLDSubFile* s = docs.load("\\m\\m.ldr", "0 Model\n")->mainSubFile();
    ChoosingUi ui(0);
    const UseResult r = use(s, tmpl, nullptr);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ui.offered.size(), 2u);
    ASSERT_TRUE(r.created);
    EXPECT_EQ(r.created->file(), s->file());  // the first choice is the new MPD subfile
}

// No UI is registered, yet the use succeeds. A template would come back cancelled in that
// situation, so this also shows that no question is asked for an ordinary part.
TEST(TLDSubFileUse, APlainSubfileGetsOneReference) {
    DocFixture docs;
    TLDSubFile* part = docs.load("\\lib\\3001.dat", "0 Brick\n", {2, true, nullptr, "3001.dat"})->mainSubFile();
    TLDSubFile* s = docs.load("\\m\\m.ldr", "0 Model\n")->mainSubFile();
    const UseResult r = use(s, part, docs.getColor(14));
    EXPECT_TRUE(r.ok && r.refMade && !r.cancelled);
    EXPECT_EQ(lineTexts(s).back(), "1 14 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
}

// The main subfile has 12 lines: FILE, the description and ten references. Its FILE line isn't
// copied, hence 11 of 12, and the copy has 12 again because it gets a FILE line with its own name.
TEST(TLDSubFileUse, DuplicateCountsTheLinesCopied) {
    DocFixture docs;
    std::string text = "0 FILE main.ldr\n0 Main\n";
    for (int i = 0; i < 10; ++i)
        text += "1 16 " + std::to_string(i * 20) + " 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    TLDFile* file = docs.load("\\m\\m.mpd", text + "0 FILE other.ldr\n");
    zarvo_test::LogCapture log;
    TLDSubFile* copy = file->mainSubFile()->duplicate(false, true);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(log.has(logLevelInfo, "Duplicated 11 of 12 lines.")) << log.dump();
    EXPECT_EQ(copy->subFileName().toUtf8(), "subModel-1.ldr");
    EXPECT_EQ(copy->lineCount(), 12);  // its own FILE line and the eleven
    EXPECT_EQ(lineTexts(copy)[1], "0 Main");

    // Takes ownership of the file made for the loose copy. The returned subfile belongs to that
    // file, so it is valid only while this pointer holds it.
    std::unique_ptr<TLDFile> loose;
    TLDSubFile* looseCopy = file->subFiles()[1]->duplicate(true, true, &loose);
    ASSERT_TRUE(loose);
    EXPECT_EQ(looseCopy, loose->mainSubFile());
    EXPECT_EQ(looseCopy->lineCount(), 0);  // other.ldr holds only its FILE line
    // No file to take the loose copy: none.
    EXPECT_EQ(file->subFiles()[1]->duplicate(true, false), nullptr);
}

namespace {

// Places a use its own way and tells so.
class PlacingGenerator : public TGeneratorBase {
public:
    // The owner is passed on to the base, and the flag decides whether the generator places the
    // use itself or leaves it to the subfile.
    PlacingGenerator(TLDSubFile* owner, bool handles) : TGeneratorBase(owner), handles(handles) {}
    TLDDocKind getDocKind() const override { return dkPath; }
    bool insertSubFileUse(TLDSubFile* used, const TMatrix*, TLDrawColor*, TLDInsertPos&, bool, int&,
                          std::vector<TLDLineBase*>&, bool&, bool&, bool& handled) override {
        // Notes the request before answering, so a test can tell a generator that declined from
        // one that wasn't asked. Handled decides whether the subfile goes on to add a reference of
        // its own.
        placed.push_back(used);
        handled = handles;
        return handles;
    }
    // Public and changeable, so one generator can first take a use and then decline the next.
    bool handles;
    std::vector<TLDSubFile*> placed;
};

}  // namespace

// Checks who gets to place a use: a part in an editing session takes snap information, a generated
// subfile asks its generator, and otherwise a plain reference is added.
TEST(TLDSubFileUse, WhoPlacesTheUseGeneratorSnapIncludeOrReference) {
    DocFixture docs;
    TLDSubFile* brick = docs.load("\\lib\\3001.dat", "0 Brick\n", {2, true, nullptr, "3001.dat"})->mainSubFile();
    TMatrix moved;
    moved.setPos(TPoint3(10, -8, 0));

    // A part edited in a session takes the part's snap information, placed, and no reference.
    TLDSubFile* part = docs.load("\\p\\mine.dat", "0 My part\n3 16 0 0 0 1 0 0 0 1 0\n", {0, true})->mainSubFile();
    // Only the address matters: it gives the part a session pointer that isn't null. It points to
    // an int, so nothing reached by this test may read through it as a session.
    int dummySession = 0;
    part->setSession(reinterpret_cast<TEditManagerSession*>(&dummySession), dkPart);
    UseResult r = use(part, brick, docs.getColor(4), &moved);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.refMade);
    // Must stop the test if it fails, since the next check reads the first entry.
    ASSERT_EQ(r.added.size(), 1u);
    EXPECT_EQ(r.added[0]->getMetaID(), metaSnapIncl);
    EXPECT_EQ(lineTexts(part).back(), "0 !ZARVO SNAP_INCL [ref=3001.dat] [pos=10 -8 0]");
    part->setSession(nullptr);

    // A generated subfile lets its generator place it; a generator that leaves it gets a reference.
    TLDSubFile* path = docs.load("\\m\\hose.ldr", "0 Hose\n")->mainSubFile();
    auto placing = std::make_unique<PlacingGenerator>(path, true);
    // The subfile takes ownership in the next statement, so this plain pointer is kept to inspect
    // and change the generator. It is valid as long as the subfile keeps that generator.
    PlacingGenerator* gen = placing.get();
    path->setGenerator(std::move(placing));
    const int before = path->lineCount();
    r = use(path, brick, nullptr);
    EXPECT_TRUE(r.ok && !r.refMade);
    EXPECT_EQ(gen->placed, std::vector<TLDSubFile*>{brick});
    // The generator took the use and added no line, so the subfile must not add one either.
    EXPECT_EQ(path->lineCount(), before);
    // From here the generator declines, and the same call has to fall back to a reference.
    gen->handles = false;
    r = use(path, brick, docs.getColor(1));
    EXPECT_TRUE(r.ok && r.refMade);
    EXPECT_EQ(lineTexts(path).back(), "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");

    // Which of them the editing manager opens a session for.
    EXPECT_FALSE(brick->wantsSession());  // a library part
    EXPECT_FALSE(part->wantsSession());   // part content without generator
    EXPECT_TRUE(path->wantsSession());    // generated content outside the library
    EXPECT_TRUE(docs.load("\\m\\m.ldr", "0 Model\n")->mainSubFile()->wantsSession());
    // This and the next are both loaded as templates. The single-part one gets no session, while
    // the multi-part one does.
    EXPECT_FALSE(docs.load("\\tpl\\t.ldr", "0 Model\n", {6})->mainSubFile()->wantsSession());
    EXPECT_TRUE(docs.load("\\tpl\\t.mpd", "0 FILE a.ldr\n0 FILE b.ldr\n", {6})->mainSubFile()->wantsSession());
}
