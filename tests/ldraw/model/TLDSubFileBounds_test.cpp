/*
 * Checks that the boxes cached on references and subfiles equal boxes computed afresh from the
 * parts, that writes moving content make them stale, and that nothing is measured again without
 * need. CubeMeasure takes the place of the part measuring service, answers with plain cubes and
 * counts its answers. walkBox composes the expected box directly from those cubes, and
 * expectCachesMatchWalk compares it with what the references return. A CubeMeasure has to exist
 * before any bounds are asked for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "ldraw/model/DocFixture.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDPartMeasure.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

// Parts at mesh level measure as cubes: half edge 5 for names starting with "q", else 1.
struct CubeMeasure : TLDPartMeasure {
    // Registers itself for its own lifetime. The destructor sets null instead of restoring an
    // earlier measure, so two instances must not overlap.
    CubeMeasure() { ldservices::setPartMeasure(this); }
    ~CubeMeasure() override { ldservices::setPartMeasure(nullptr); }
    bool partBounds(TLDSubFile*, TBoundBox&) override { return false; }
    bool updateDeps(TLDSubFile*) override { return true; }
    bool boundsStale(TLDSubFile* part) override { return part->boundsStale(); }
    TLDStandIn standInBounds(const TLDSubFile& s, TBoundBox& out) override {
        if (!s.isMeshLevel())
            return siNone;
        // Counted after the mesh level check, so refusals do not show up in the number the tests
        // compare.
        ++measured;
        out.setCube(half(s));
        return siMesh;
    }
    static float half(const TLDSubFile& s) { return s.subFileName().toUtf8()[0] == 'q' ? 5.0f : 1.0f; }
    int measured = 0;
};

// The box without any cache: every part's cube placed by its composed matrix.
void walkBox(const TLDSubFile& s, const TMatrix& m, TBoundBox& box) {
    // A mesh level subfile ends the descent: its cube stands for all its content, and its lines
    // are not read.
    if (s.isMeshLevel()) {
        TBoundBox cube;
        cube.setCube(CubeMeasure::half(s));
        box.addTransformedBox(&cube, m);
        return;
    }
    for (int i = 0; i < s.lineCount(); ++i) {
        // Lines that are not parsed or have no bound subfile add nothing. There is no guard
        // against cycles, so this must not be called on subfiles that refer to each other in a
        // loop.
        const TLDLineBase* line = s.lineAt(i);
        if (line->getTextState() == tsParsed && line->getRefSubFile())
            walkBox(*line->getRefSubFile(), *line->getMatrix() * m, box);
    }
}

// A failed assertion leaves just this helper and the caller goes on, hence the text naming the
// case. Two invalid boxes count as equal without a look at their corners.
void expectSameBox(const TBoundBox& got, const TBoundBox& want, const std::string& what) {
    ASSERT_EQ(got.valid, want.valid) << what;
    if (!want.valid)
        return;
    EXPECT_TRUE(got.extMin().sameAs(want.extMin(), 1e-4))
        << what << ": " << got.extMin().toText().toUtf8() << " != " << want.extMin().toText().toUtf8();
    EXPECT_TRUE(got.extMax().sameAs(want.extMax(), 1e-4))
        << what << ": " << got.extMax().toText().toUtf8() << " != " << want.extMax().toText().toUtf8();
}

// Every reference's cached box against the walk.
void expectCachesMatchWalk(const TLDFile& file, const std::string& what) {
    for (TLDSubFile* s : file.subFiles()) {
        for (int i = 0; i < s->lineCount(); ++i) {
            TLDLineBase* line = s->lineAt(i);
            if (line->getLineKind() != lkSubFile || line->getTextState() != tsParsed || !line->getRefSubFile())
                continue;
            const TBoundBox* cached = nullptr;
            EXPECT_TRUE(line->getBounds(cached)) << what;
            TBoundBox walked;
            walkBox(*line->getRefSubFile(), *line->getMatrix(), walked);
            expectSameBox(*cached, walked, what + ", line " + line->text().toUtf8());
        }
    }
}

// A turn of 45 degrees about y, twice: the cached box follows the parts, not the turned box of
// the turned box (which would be twice as wide).
const char* const kTurn = "0.70710678 0 0.70710678 0 1 0 -0.70710678 0 0.70710678";

// The measure is a member, so it is registered before the constructor body loads anything, and
// being declared after docs it is unregistered before the documents are destroyed.
struct NestedDoc {
    DocFixture docs;
    CubeMeasure measure;
    TLDFile* model = nullptr;
    TLDSubFile* top = nullptr;
    TLDSubFile* sub = nullptr;

    NestedDoc() {
        docs.load("\\lib\\parts\\p.dat", "0 p\n", {2, true});
        docs.load("\\lib\\parts\\q.dat", "0 q\n", {2, true});
        // The chain is t.ldr to s.ldr to p.dat with one turn at each step. q.dat is loaded but not
        // referred to yet; the edits of a later test switch to it.
        const std::string text = std::string("0 FILE t.ldr\n1 16 0 0 0 ") + kTurn + " s.ldr\n" +
                                 "0 FILE s.ldr\n1 16 0 0 0 " + kTurn + " p.dat\n";
        model = docs.load("\\tmp\\t.mpd", text);
        top = model->subFiles()[0];
        sub = model->subFiles()[1];
    }
};

TEST(TLDSubFileBounds, ReferencesPlaceNestedContentExactlyAndMeasureOnce) {
    NestedDoc doc;
    TLDLineBase* ref = doc.top->lineAt(1);
    ASSERT_EQ(ref->getLineKind(), lkSubFile);
    const TBoundBox* box = nullptr;
    // One turn widens the cube's half extent in x and z from 1 to about 1.414, and boxing that box
    // after the second turn would give 2. Composing the matrices first gives 1 again.
    ASSERT_TRUE(ref->getBounds(box));
    // Turned by 90 degrees in all: the unit cube again.
    expectSameBox(*box, [] { TBoundBox b; b.setCube(1); return b; }(), "nested turn");
    EXPECT_TRUE(doc.top->refreshBounds());
    expectSameBox(doc.top->boundVolume(), *box, "subfile bounds");
    EXPECT_FALSE(doc.top->boundsStale());

    const int measured = doc.measure.measured;
    ref->getBounds(box);
    doc.top->refreshBounds();
    EXPECT_EQ(doc.measure.measured, measured) << "nothing measured again while nothing changed";

    // The reference's own questions.
    EXPECT_FALSE(ref->isRefLeaf());
    // This line leads to p.dat, which refers to nothing further, while the line in the top leads
    // to s.ldr, which holds a reference itself.
    EXPECT_TRUE(doc.sub->lineAt(1)->isRefLeaf());
    EXPECT_FALSE(ref->isRefAlias());
    EXPECT_TRUE(ref->isBFCRelevant());
    EXPECT_TRUE(ref->hasWinding());
    EXPECT_EQ(ref->getEditCaps(), 2);
}

TEST(TLDSubFileBounds, EveryWriteThatMovesContentRenewsTheCachesOfItsUsers) {
    NestedDoc doc;
    expectCachesMatchWalk(*doc.model, "as read");
    TLDFile* file = doc.model;
    TLDSubFile* sub = doc.sub;
    struct Edit {
        const char* name;
        std::function<void()> write;
    };
    const Edit edits[] = {
        {"matrix", [&] {
             TMatrix m;
             m.setPos({10, 0, 0});
             sub->lineAt(1)->setMatrix(m);
         }},
        {"inserted", [&] {
             auto line = std::make_unique<TLDRefLine>(file, TString(), sub);
             line->parseText(TString("16 0 20 0 1 0 0 0 1 0 0 0 1 p.dat"), false, nullptr);
             line->reresolveRef(nullptr);
             file->insertLine(std::move(line), -1, false);
         }},
        {"renamed", [&] { sub->lineAt(1)->setRefName(TString("q.dat")); }},
        {"detached", [&] { file->removeLines(sub, 2, 2); }},
        {"text", [&] { sub->lineAt(1)->parseText(TString("16 0 -30 0 1 0 0 0 1 0 0 0 1 q.dat"), false, nullptr); }},
    };
    TBoundBox before = doc.top->boundVolume();
    for (const Edit& edit : edits) {
        // Bounds have to be fresh before the write; otherwise the stale flag checked after it
        // could be left over from the previous edit.
        doc.top->refreshBounds();
        before = doc.top->boundVolume();
        edit.write();
        // The write touches s.ldr, one level down, so the staleness has to travel up to the
        // subfile that refers to it.
        EXPECT_TRUE(doc.top->boundsStale()) << edit.name << ": the user's bounds went stale";
        expectCachesMatchWalk(*file, edit.name);
        ASSERT_TRUE(doc.top->refreshBounds()) << edit.name;
        TBoundBox walked;
        walkBox(*doc.top, TMatrix(), walked);
        expectSameBox(doc.top->boundVolume(), walked, edit.name);
        // A difference in either corner is enough. Without this check an edit that changed nothing
        // would pass the comparison with an outdated box.
        EXPECT_FALSE(doc.top->boundVolume().extMin().sameAs(before.extMin(), 1e-4) &&
                     doc.top->boundVolume().extMax().sameAs(before.extMax(), 1e-4))
            << edit.name << ": the edit moved the content";
    }

    // A colour moves nothing: nothing is measured again.
    doc.top->refreshBounds();
    const TBoundBox* box = nullptr;
    doc.top->lineAt(1)->getBounds(box);
    // Taken once the reference and the subfile are both up to date, so any later increase could
    // come only from the colour change.
    const int measured = doc.measure.measured;
    doc.top->lineAt(1)->setColor(doc.docs.getColor(4), false);
    doc.top->lineAt(1)->getBounds(box);
    doc.top->refreshBounds();
    EXPECT_EQ(doc.measure.measured, measured);
}

TEST(TLDSubFileBounds, UnboundReferenceAndCycleAddNothing) {
    DocFixture docs;
    CubeMeasure measure;
    TLDFile* file = docs.load("\\tmp\\c.mpd", "0 FILE a.ldr\n1 16 5 5 5 1 0 0 0 1 0 0 0 1 b.ldr\n"
                                              "0 FILE b.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n");
    TLDSubFile* a = file->subFiles()[0];
    // The resulting box is not examined; returning at all is what counts here.
    a->refreshBounds();  // the cycle check cuts the loop; nothing hangs
    // Without a file the name x.dat cannot be bound. getBounds still answers true but with an
    // invalid box, so a caller has to look at valid and not just at the return value.
    TLDRefLine unbound(nullptr, TString(), nullptr);
    unbound.parseText(TString("16 5 5 5 1 0 0 0 1 0 0 0 1 x.dat"), false, nullptr);
    const TBoundBox* box = nullptr;
    EXPECT_TRUE(unbound.getBounds(box));
    EXPECT_FALSE(box->valid) << "no box at the origin for a reference that places nothing";
}

}  // namespace
