// Model statistics, sizes in studs, bricks and millimetres, and the captions of subfiles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TSubFileStats.h"

namespace {

using zarvo_test::DocFixture;

// std::to_string writes a double with six decimals, so an x of 40 becomes "40.000000". Tests that
// compare whole lines have to expect that form.
std::string subFileStatsRef(int color, double x, const std::string& name) {
    return "1 " + std::to_string(color) + " " + std::to_string(x) + " 0 0 1 0 0 0 1 0 0 0 1 " + name + "\n";
}

// A part whose content spans (0,0,0) to (w,h,d).
std::string boxPart(const std::string& description, double w, double h, double d) {
    // One triangle is enough to span the box: its corners are (0,0,0), (w,h,0) and (0,0,d). The
    // bounding box is then exactly w by h by d.
    return "0 " + description + "\n3 16 0 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 0 0 0 " +
           std::to_string(d) + "\n";
}

std::string caption(const TLDSubFile* s, bool flags, bool description) {
    TString out;
    s->getDisplayName(out, flags, description);
    return out.toUtf8();
}

std::string status(const TLDSubFile* s, const TLDSubFile* source) {
    TString out;
    s->getStatusCaption(source, out);
    return out.toUtf8();
}

}  // namespace

TEST(TSubFileStats, SizesInStudsBricksAndMillimetres) {
    const struct {
        // Sizes are in LDraw units: 20 to a stud, 24 to a brick height and 0.4 mm each. Studs
        // round to the nearest number, so 29 / 20 = 1.45 gives 1. Millimetres round up, so 31 *
        // 0.4 = 12.4 gives 13.
        double x, y, z;
        int studsX, bricksY, studsZ, mmX, mmY, mmZ;
    } cases[] = {
        {40, 32, 20, 2, 2, 1, 16, 13, 8},  // 32 / 24 = 1.33: a third of a brick counts
        {30, 24, 10, 2, 1, 1, 12, 10, 4},  // 1.5 studs round up, 0.5 too
        {29, 31, 9, 1, 1, 0, 12, 13, 4},   // 31 / 24 = 1.29 stays one brick
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        TSubFileStats s;
        s.setSizes(c.x, c.y, c.z);
        EXPECT_EQ(s.sizeStudsX, c.studsX);
        EXPECT_EQ(s.sizeBricksY, c.bricksY);
        EXPECT_EQ(s.sizeStudsZ, c.studsZ);
        EXPECT_EQ(s.sizeMmX, c.mmX);
        EXPECT_EQ(s.sizeMmY, c.mmY);
        EXPECT_EQ(s.sizeMmZ, c.mmZ);
    }
}

TEST(TSubFileStats, ModelStatsCountVisibleHiddenAndColoursAndMeasureEveryPart) {
    DocFixture docs;
    docs.load("\\lib\\3001.dat", boxPart("Brick 2 x 4", 40, 32, 20), {2, true});
    docs.load("\\lib\\3002.dat", boxPart("Brick 2 x 3", 20, 24, 20), {2, true});
    TLDFile* model = docs.load("\\m\\m.ldr", subFileStatsRef(4, 0, "3001.dat") + subFileStatsRef(4, 100, "3001.dat") +
                                                 subFileStatsRef(1, 200, "3002.dat"));
    TLDSubFile* s = model->mainSubFile();
    // Hiding the line takes it out of the visible counts, but the step counts and the measured box
    // still include it.
    s->lineAt(2)->visibility = 0;  // hidden (a buffer exchange retrieved it away)

    TSubFileStats stats;
    s->getModelStats(stats, true, -1, 0);
    EXPECT_EQ(stats.visiblePartRefs, 2);
    // References and distinct parts are counted apart: two visible references use the same part,
    // 3001.
    EXPECT_EQ(stats.visibleParts, 1);
    EXPECT_EQ(stats.visibleColours, 1);
    EXPECT_EQ(stats.stepPartRefs, 3);  // step -1: every reference is in step
    EXPECT_EQ(stats.stepParts, 2);
    EXPECT_EQ(stats.stepColours, 2);
    EXPECT_EQ(stats.selectedPartRefs, 0);  // no line carries stamp 0
    // The hidden 3002 still grows the box: x from 0 to 220.
    EXPECT_EQ(stats.sizeMmX, 88);
    // 220 / 20 = 11 studs. The height comes from the tallest part: 32 units are 1.33 bricks and
    // count as 2.
    EXPECT_EQ(stats.sizeStudsX, 11);
    EXPECT_EQ(stats.sizeBricksY, 2);
    EXPECT_EQ(stats.sizeMmZ, 8);
}

TEST(TSubFileStats, StepAndSelectionCountsGoThroughSubmodels) {
    DocFixture docs;
    docs.load("\\lib\\3001.dat", boxPart("Brick 2 x 4", 40, 24, 20), {2, true});
    TLDFile* model = docs.load("\\m\\m.mpd", "0 FILE main.ldr\n" + subFileStatsRef(4, 0, "3001.dat") + "0 STEP\n" +
                                                 subFileStatsRef(1, 0, "3001.dat") + subFileStatsRef(2, 0, "sub.ldr") + "0 STEP\n" +
                                                 subFileStatsRef(3, 0, "3001.dat") + "0 FILE sub.ldr\n" +
                                                 subFileStatsRef(5, 0, "3001.dat") + subFileStatsRef(16, 0, "3001.dat"));
    TLDSubFile* main = model->mainSubFile();
    ASSERT_TRUE(main->checkCircularRefs());
    // A line counts as selected when its stamp equals the one passed to getModelStats, here 7.
    main->lineAt(4)->selectStamp = 7;  // the sub.ldr reference is selected

    TSubFileStats stats;
    main->getModelStats(stats, true, 2, 7);
    EXPECT_EQ(stats.stepPartRefs, 3);  // the 1 and the two inside sub.ldr
    EXPECT_EQ(stats.stepModelRefs, 1);
    EXPECT_EQ(stats.stepColours, 3);   // 1, 5 and 16 inherited from colour 2 of the reference
    EXPECT_EQ(stats.selectedModelRefs, 1);
    EXPECT_EQ(stats.selectedPartRefs, 2);  // every part inside the selected submodel
    // The colours are 5 and 2: the part in colour 16 takes colour 2 from the selected reference.
    EXPECT_EQ(stats.selectedColours, 2);
    // Three parts in the main subfile and two inside sub.ldr.
    EXPECT_EQ(stats.visiblePartRefs, 5);
    EXPECT_EQ(stats.visibleModels, 1);

    TSubFileStats flat;
    main->getModelStats(flat, false, 0, 7);
    // With false as second argument the walk stays in this subfile, so the two parts inside
    // sub.ldr are left out.
    EXPECT_EQ(flat.visiblePartRefs, 3);
    // Step 0 means "no step" here, unlike in visitLines, where 0 stands for all steps.
    EXPECT_EQ(flat.stepPartRefs + flat.stepModelRefs, 0);  // step 0: nothing is in step
}

TEST(TSubFileStats, ASubfileStillLoadingGetsZeroCountsAndSizes) {
    TLDFile loading(TString("\\m\\late.ldr"), TString(), lkPlain, dkUnknown, false, false);
    TSubFileStats stats;
    // A value left from earlier use. The zero expected below shows that the call resets the object
    // even when there is nothing to count.
    stats.visiblePartRefs = 9;
    loading.mainSubFile()->getModelStats(stats, true, -1, 0);
    EXPECT_EQ(stats.visiblePartRefs, 0);
    EXPECT_EQ(stats.sizeMmX, 0);
}

TEST(TLDSubFileCaptions, DisplayNamesOfNewMultiPartAndTemplateFiles) {
    TLDFile fresh(TString(), TString(), lkPlain, dkModel, true, false);
    // The second subfile makes the new file a multi-part one. From then on captions give file and
    // subfile, and the main subfile is shown as main.ldr.
    ASSERT_TRUE(fresh.addNewMPDSubFileCore(dkModel, TString("door"), true, nullptr, false));
    EXPECT_EQ(caption(fresh.mainSubFile(), true, false), "[New file]?main.ldr {M}");
    EXPECT_EQ(caption(fresh.subFiles()[1], true, false), "[New file]?door.ldr");

    DocFixture docs;
    TLDFile* plain = docs.load("\\m\\car.ldr", "0 Red car\n" + subFileStatsRef(4, 0, "x.dat"));
    // A file with a single subfile is captioned by its file name alone, with no subfile part and
    // no {M} mark.
    EXPECT_EQ(caption(plain->mainSubFile(), true, false), "car.ldr");
    EXPECT_EQ(caption(plain->mainSubFile(), true, true), "Red car (car.ldr)");

    // The last field is the library name. The display name shows just the file part of it with the
    // {T} mark, while the status caption gives it in full.
    TLDFile* tmpl = docs.load("\\tpl\\models\\bike.ldr", "0 Bike\n", {6, false, nullptr, "models\\bike.ldr"});
    EXPECT_EQ(caption(tmpl->mainSubFile(), true, false), "bike.ldr {T}");
    // A template is named plainly, whoever references it.
    EXPECT_EQ(status(tmpl->mainSubFile(), plain->mainSubFile()), "Bike (models\\bike.ldr)");
}

TEST(TLDSubFileCaptions, StatusCaptionsSayWhatIsWrong) {
    DocFixture docs;
    docs.load("\\lib\\3001.dat", boxPart("Brick 2 x 4", 40, 24, 20), {2, true, nullptr, "3001.dat"});
    TLDFile* model = docs.load("\\m\\m.ldr", subFileStatsRef(4, 0, "3001.dat") + subFileStatsRef(4, 0, "nothere.dat"));
    TLDSubFile* s = model->mainSubFile();
    // A found part shows its description, with the library name in parentheses. The missing one
    // below has no description, so its written name leads.
    EXPECT_EQ(status(s->lineAt(0)->getRefSubFile(), s), "Brick 2 x 4 (3001.dat)");
    EXPECT_EQ(status(s->lineAt(1)->getRefSubFile(), s), "nothere.dat (MISSING)");
    TLDFile loading(TString("\\m\\late.ldr"), TString(), lkPlain, dkUnknown, false, false);
    EXPECT_EQ(status(loading.mainSubFile(), s), "File is still loading, please wait...");
    EXPECT_EQ(s->getEditCaption().toUtf8(), "Edit this model");
    EXPECT_EQ(s->lineAt(0)->getRefSubFile()->getEditCaption().toUtf8(), "Edit this part");
}

namespace {

// Counts the render-reset notices.
class NoticeCounter : public TLDNotifier {
public:
    // The notifier is one global slot. The destructor sets it to null instead of restoring an
    // earlier one, so two counters must not be alive at the same time.
    NoticeCounter() { ldservices::setNotifier(this); }
    ~NoticeCounter() override { ldservices::setNotifier(nullptr); }
    void post(TAppNotification& msg) override {
        // The cast gives null for other notification types, so the kind is read from file
        // notifications alone.
        if (auto* m = notificationCast<TLDFileNotification>(&msg); m && m->kind() == nkRenderDataReset)
            resets.push_back(m->payload().subFile);
    }
    std::vector<TLDSubFile*> resets;
};

// Reports every reaction and answers a change when told to.
class ReactingGenerator : public TGeneratorBase {
public:
    explicit ReactingGenerator(TLDSubFile* owner) : TGeneratorBase(owner) {}
    TLDDocKind getDocKind() const override { return dkPath; }
    // Returning true reports that the generated content changed. The deps test below flips this
    // answer to see both outcomes.
    bool onDepsChanged(const std::vector<TLDFile*>&, const std::vector<TLDSubFile*>&, bool) override {
        ++reactions;
        return reports;
    }
    void releaseMeshes() override { ++resets; }
    int reactions = 0, resets = 0;
    bool reports = true;
};

// A part prepared and ready, with render data.
void makeReady(TLDSubFile* s) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with a subfile
    // that is not ready. The preparation has to be started before its result can be set.
    ASSERT_TRUE(s->startPrep());
    s->setPrepResult(true);
    s->setRenderData(std::make_unique<TLDRenderData>());
}

}  // namespace

TEST(TLDSubFileDeps, ByFileEveryReferenceIntoTheFilesLetsGoAndKeepsItsName) {
    DocFixture docs;
    TLDFile* a = docs.load("\\m\\a.ldr", "0 A\n");
    docs.load("\\lib\\3001.dat", boxPart("Brick", 20, 24, 20), {2, true, nullptr, "3001.dat"});
    TLDSubFile* m = docs.load("\\m\\m.ldr", subFileStatsRef(4, 0, "a.ldr") + subFileStatsRef(4, 20, "3001.dat") + subFileStatsRef(1, 40, "a.ldr"))
                        ->mainSubFile();
    NoticeCounter notices;
    // The subfile is already in the list, so the check below proves that an affected subfile is
    // not added twice.
    std::vector<TLDSubFile*> affected{m};  // joins once
    // With true as last argument the references are matched by file and unbound. The call by
    // subfile in the next test passes false and leaves them bound.
    m->onDepsChanged({a}, {}, affected, true);
    EXPECT_EQ(affected, std::vector<TLDSubFile*>{m});
    EXPECT_EQ(m->lineAt(0)->getRefSubFile(), nullptr);
    EXPECT_EQ(m->lineAt(2)->getRefSubFile(), nullptr);  // the walk goes on after the first
    ASSERT_TRUE(m->lineAt(1)->getRefSubFile());
    // The unbound line keeps its written name, so it can be resolved again later.
    EXPECT_EQ(zarvo_test::lineTexts(m)[2], "1 1 40.000000 0 0 1 0 0 0 1 0 0 0 1 a.ldr");
    EXPECT_EQ(m->loadState(), lsReady);  // a model without render data stays as it is
    EXPECT_TRUE(notices.resets.empty());

    // A subfile that uses none of the files is not concerned.
    std::vector<TLDSubFile*> none;
    // Index 1 is 3001.dat, the second file loaded above. Loading another file before it would
    // shift the index.
    docs.files[1]->mainSubFile()->onDepsChanged({a}, {}, none, true);
    EXPECT_TRUE(none.empty());
}

TEST(TLDSubFileDeps, BySubfileTheFirstUseEndsTheWalkAndAReadyPartNeedsPreparation) {
    DocFixture docs;
    TLDSubFile* stud = docs.load("\\lib\\stud.dat", boxPart("Stud", 4, 4, 4), {2, true, nullptr, "stud.dat"})
                           ->mainSubFile();
    TLDSubFile* brick = docs.load("\\lib\\3001.dat", "0 Brick\n" + subFileStatsRef(16, 0, "stud.dat") + subFileStatsRef(16, 20, "stud.dat"),
                                  {2, true, nullptr, "3001.dat"})
                            ->mainSubFile();
    // The reset below applies to a ready subfile, so the brick must be brought to that state
    // first.
    makeReady(brick);
    NoticeCounter notices;
    std::vector<TLDSubFile*> affected;
    // Render lists holding its mesh hear of the reset before the mesh goes.
    struct ResetHook : TLDChangeHook {
        void beforeChange(const TLDChange&) override {}
        void afterChange(const TLDChange& c) override {
            if (c.kind == ckRenderReset)
                reset.push_back(c.subFile);
        }
        std::vector<TLDSubFile*> reset;
    } render;
    // The hook is a global pointer to a local object and is cleared right after the call, so that
    // it does not outlive the object and records this one reset alone.
    ldservices::setRenderHook(&render);
    brick->onDepsChanged({}, {stud}, affected, false);
    ldservices::setRenderHook(nullptr);
    EXPECT_EQ(affected, std::vector<TLDSubFile*>{brick});
    EXPECT_EQ(brick->loadState(), lsNeedsPrep);
    EXPECT_EQ(brick->renderData(), nullptr);
    EXPECT_EQ(render.reset, std::vector<TLDSubFile*>{brick});
    EXPECT_EQ(notices.resets, std::vector<TLDSubFile*>{brick});
    EXPECT_EQ(brick->lineAt(1)->getRefSubFile(), stud);  // bindings stay

    // With a generator it reacts once, at the first use, and its answer decides.
    auto owned = std::make_unique<ReactingGenerator>(brick);
    // The brick takes ownership in the next line. This plain pointer is kept to read the counters
    // and is valid as long as the brick keeps the generator.
    ReactingGenerator* gen = owned.get();
    brick->setGenerator(std::move(owned));
    // The reset above left the brick in need of preparation, so it has to be made ready again to
    // show what the generator's answer does.
    makeReady(brick);
    gen->reports = false;
    brick->onDepsChanged({}, {stud}, affected, false);
    // The brick references the stud twice, yet there is one reaction, because the walk ends at the
    // first use.
    EXPECT_EQ(gen->reactions, 1);
    EXPECT_EQ(brick->loadState(), lsReady);
    gen->reports = true;
    brick->onDepsChanged({}, {stud}, affected, false);
    EXPECT_EQ(gen->reactions, 2);
    EXPECT_EQ(brick->loadState(), lsNeedsPrep);
    // Two reactions but one release of meshes: the answer false caused none.
    EXPECT_EQ(gen->resets, 1);
    EXPECT_EQ(affected, std::vector<TLDSubFile*>{brick});

    // A subfile that is not ready keeps its state.
    TLDSubFile* idle =
        docs.load("\\lib\\3002.dat", "0 Brick\n" + subFileStatsRef(16, 0, "stud.dat"), {2, true, nullptr, "3002.dat"})
            ->mainSubFile();
    // Render data without a finished preparation: the data alone does not make a subfile ready,
    // and the call below must leave both state and data alone.
    idle->setRenderData(std::make_unique<TLDRenderData>());
    // Ends the life of the generator in the brick, so the plain pointer must not be used from here
    // on.
    brick->setGenerator(nullptr);
    idle->onDepsChanged({}, {stud}, affected, false);
    EXPECT_EQ(idle->loadState(), lsNeedsPrep);
    EXPECT_NE(idle->renderData(), nullptr);
}

namespace {

// Stands for as many part references as its owner has segments.
class SegmentGenerator : public TGeneratorBase {
public:
    SegmentGenerator(TLDSubFile* owner, int segments) : TGeneratorBase(owner), segments(segments) {}
    TLDDocKind getDocKind() const override { return dkPath; }
    void collectExportDeps(TSubFileStats& stats, TSubFileStatsWalk&, bool inStep, const TMatrix& matrix,
                           TLDrawColor*) const override {
        // The generator adds straight to the caller's totals, on top of the reference to its
        // owner, which getModelStats counts itself.
        stats.visiblePartRefs += segments;
        if (inStep)
            stats.stepPartRefs += segments;
        // Records the x position of each placement, which shows how often and with which matrix
        // the walk called the generator.
        placedAt.push_back(matrix.pos().x);
    }
    int segments;
    // Mutable because the collecting method is const but has to record its calls.
    mutable std::vector<double> placedAt;
};

}  // namespace

TEST(TSubFileStats, AGeneratedPartAddsWhatItsGeneratorCounts) {
    DocFixture docs;
    TLDSubFile* hose = docs.load("\\m\\hose.ldr", boxPart("Hose", 40, 4, 4), {0, true})->mainSubFile();
    auto owned = std::make_unique<SegmentGenerator>(hose, 5);
    SegmentGenerator* gen = owned.get();
    hose->setGenerator(std::move(owned));
    TLDSubFile* s =
        docs.load("\\m\\m.ldr", subFileStatsRef(4, 0, "hose.ldr") + "0 STEP\n" + subFileStatsRef(4, 100, "hose.ldr"))->mainSubFile();
    TSubFileStats stats;
    // Step 2 starts after the STEP line, so the second hose lies in it and the first does not.
    s->getModelStats(stats, true, 2, 0);
    EXPECT_EQ(stats.visiblePartRefs, 2 + 2 * 5);  // each reference and what it stands for
    EXPECT_EQ(stats.stepPartRefs, 1 + 5);         // only the second lies in step 2
    // The generator was asked once for each reference, also for the one outside the step, and each
    // time with the matrix of that placement.
    EXPECT_EQ(gen->placedAt, (std::vector<double>{0, 100}));
}
