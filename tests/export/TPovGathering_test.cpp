// Gathering over frames: a frame driver changes the model between the writeFrames calls the
// way an animation does, and the written script shows what each frame recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "ExportRunFixture.h"
#include "app/TProgressDialogLink.h"
#include "edit/THiddenLines.h"
#include "export/TLightDef.h"
#include "export/TPovExportAnimation.h"
#include "export/TPovWriters.h"
#include "foundation/TStopRequest.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/meta/TSpringMetas.h"
#include "view/TCameraDef.h"

using povtest::ExportRun;

namespace {

// The animation's side of a run: its cameras, lights and hidden lines.
struct FakeAnimation : TPovExportAnimation {
    int cameraCount() const override { return int(cameras.size()); }
    TCameraDef* camera(int i) const override { return cameras[size_t(i)]; }
    int lightCount() const override { return int(lights.size()); }
    TLightDef* light(int i) const override { return lights[size_t(i)]; }
    int outputCameraIndex() const override { return output; }
    // Lines are matched by address, so a hidden entry affects that one line object and not others
    // with the same content.
    bool lineVisible(const TLDLineBase& line) const override {
        return std::find(hidden.begin(), hidden.end(), &line) == hidden.end();
    }
    // The pointers are not owned: the cameras and lights a test puts here must outlive the run.
    std::vector<TCameraDef*> cameras;
    std::vector<TLightDef*> lights;
    std::vector<const TLDLineBase*> hidden;
    int output = 0;
};

// A run over frames; before each frame, driver(frame) changes what it likes.
struct FramesRun : ExportRun {
    // Replaces the fixture's exporter with one bound to the animation. This is done in the body
    // because the animation member is built only after the base class.
    explicit FramesRun(const std::string& model = povtest::modelText()) : ExportRun(model) {
        exporter.exporter = std::make_unique<TPovRayExporter>(&exporter.options, &animation, links());
    }
    TPovExportLinks links() {
        TPovExportLinks l;
        // The answer is read when the question is asked, not when the links are made, so a test
        // may still change it after construction. The captured pointer ties the links to this
        // object's address.
        l.confirm = [this](const TString&, const TString&) { return exporter.answer; };
        // A fixed time keeps the clock from making two runs differ.
        l.clock = [] { return std::time_t(1463800000); };
        l.povCfgDir = povtest::sourceCfgRoot();
        return l;
    }
    // The script's lines (empty when it was not written).
    std::vector<std::string> run(int frames, const std::function<void(int)>& driver = nullptr) {
        TString error;
        bool cancelled = false;
        // The calls have a fixed order: exportModel starts the run, writeFrames follows once per
        // frame, and writeMainScript closes it. A failed start is reported here, but the loop
        // still goes on.
        EXPECT_TRUE(exporter->exportModel(view.get(), error, frames, 24)) << error.toUtf8();
        for (int f = 0; f < frames && !cancelled; ++f) {
            // The driver runs before writeFrames so that its change is recorded for this same
            // frame.
            if (driver)
                driver(f);
            exporter->writeFrames(cancelled);
        }
        // After a cancelled frame the main script is not attempted, and the empty result tells the
        // test so.
        if (cancelled || !exporter->writeMainScript(error, cancelled))
            return {};
        return povtest::splitLines(zarvo_test::readBytes(outFile("car.pov")));
    }
    TLDLineBase* rootLine(int i) const { return file->mainSubFile()->lineAt(i); }
    FakeAnimation animation;
};

// Compares whole lines, so leading blanks in the expected text count.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The match is anchored at the start of a line: indentation belongs in the prefix, and a line
// shorter than the prefix never counts.
int countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; }));
}

TEST(PovGathering, SubfilesAreDeclaredBeforeTheirFirstUser) {
    // The root uses a, a uses b and c, b uses c, and c uses the brick. Walking each file's
    // references before listing the file itself gives brick, c, b, a, root. The second use of c
    // adds no second entry.
    ExportRun run("0 FILE root.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.ldr\n0 NOFILE\n"
                  "0 FILE a.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 c.ldr\n0 NOFILE\n"
                  "0 FILE b.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 c.ldr\n0 NOFILE\n"
                  "0 FILE c.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 NOFILE\n");
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
    std::vector<std::string> names;
    for (int i = 0; i < run.exporter->subfileNames().count(); ++i)
        names.push_back(run.exporter->subfileNames()[i].toUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"sf_3001_dot_dat", "sf_c_dot_ldr", "sf_b_dot_ldr", "sf_a_dot_ldr",
                                               "sf_car_dot_ldr"}));
}

TEST(PovGathering, StepLimitCutsTheRootOnlyAndHiddenLinesAreLeftOut) {
    std::string root = "0 FILE root.ldr\n";
    // Brick number n stands at x = n * 100 and closes step n, so a matrix line in the script tells
    // which step it came from.
    for (int step = 1; step <= 10; ++step)
        root += "1 4 " + std::to_string(step * 100) + " 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 STEP\n";
    root += "0 NOFILE\n0 FILE sub.ldr\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 STEP\n"
            "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n0 NOFILE\n";
    // the submodel goes into step 2
    root.insert(root.find("0 STEP\n") + 7, "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n");
    ExportRun run(root);
    // Step 3 is the last one shown: the brick at 300 stays and the one at 400 goes.
    run.session->setCurStep(3, false);
    // A line counts as hidden while its stamp equals the current counter value.
    run.file->mainSubFile()->lineAt(1)->hideStamp = visibilityCounter();  // a hidden group's line
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
    const std::vector<std::string> lines = povtest::splitLines(zarvo_test::readBytes(run.outFile("car.pov")));
    EXPECT_FALSE(has(lines, "  matrix <1,0,0,0,1,0,0,0,1,100,0,0>"));  // hidden
    EXPECT_TRUE(has(lines, "  matrix <1,0,0,0,1,0,0,0,1,200,0,0>"));
    EXPECT_TRUE(has(lines, "  matrix <1,0,0,0,1,0,0,0,1,300,0,0>"));
    EXPECT_FALSE(has(lines, "  matrix <1,0,0,0,1,0,0,0,1,400,0,0>"));  // step 4
    // The offset -24 belongs to the submodel's second step, which shows that the limit is not
    // applied inside a submodel.
    EXPECT_TRUE(has(lines, "  matrix <1,0,0,0,1,0,0,0,1,0,-24,0>"));   // the submodel whole
}

TEST(PovGathering, ReferenceFirstMetLaterIsInvisibleBefore) {
    FramesRun run;
    TLDLineBase* late = run.rootLine(5);  // the first brick, hidden until frame 3
    // Frames 0 to 2 carry the hiding stamp. From frame 3 the stamp is -1, which does not match the
    // counter, so the brick is seen.
    const std::vector<std::string> lines = run.run(6, [&](int f) { late->hideStamp = f < 3 ? visibilityCounter() : -1; });
    ASSERT_FALSE(lines.empty());
    // visible only from frame 3 on: a visibility state 0 0 0 1 1 1
    EXPECT_TRUE(has(lines, " #if (getVisState(0)) object {")) << "first reference";
    EXPECT_TRUE(has(lines, " } #end"));
    EXPECT_TRUE(has(lines, "#declare stateMap=array[4] {"));
    // A negative entry repeats the value before it that many more times: 0,-2 stands for 0 0 0 and
    // 1,-2 for 1 1 1, which covers the six frames. The four entries are the array size checked
    // above.
    EXPECT_TRUE(has(lines, " 0,-2,1,-2"));
}

TEST(PovGathering, ScriptHiddenReferenceGetsVisibilityState) {
    FramesRun run;
    TLDLineBase* brick = run.rootLine(4);
    const std::vector<std::string> lines = run.run(4, [&](int f) {
        // Cleared on every frame so that the list describes this frame alone; otherwise the brick
        // would stay hidden in frame 3.
        run.animation.hidden.clear();
        if (f == 1 || f == 2)
            run.animation.hidden.push_back(brick);
    });
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has(lines, " #if (getVisState(0)) object {"));
    // A single closing line means that the references visible throughout got no condition around
    // them.
    EXPECT_EQ(countOf(lines, " } #end"), 1);
    // Reads as 1, then 0 with one repeat, then 1: shown, hidden, hidden, shown.
    EXPECT_TRUE(has(lines, " 1,0,-1,1"));
}

TEST(PovGathering, InheritedColourOfAReferenceRecordsNoMaterial) {
    FramesRun run;
    TLDLineBase* wheel = nullptr;
    // The loop ends at the first match. Lines that refer to no subfile give null and are passed
    // over before the name is compared.
    for (int i = 0; !wheel && i < run.file->mainSubFile()->lineCount(); ++i)
        if (run.rootLine(i)->getRefSubFile() && run.rootLine(i)->getRefSubFile()->subFileName() == TString("wheel.ldr"))
            wheel = run.rootLine(i);
    ASSERT_NE(wheel, nullptr);
    // colour 16 in the first two frames, red after
    const std::vector<std::string> lines =
        run.run(4, [&](int f) { wheel->setColor(run.paths.docs.getColor(f < 2 ? 16 : 4), true); });
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines) {
        // Colour 16 means the colour of the parent in LDraw, so it names no material of its own.
        // The change to colour 4 at frame 2 must therefore not produce a material that switches
        // between frames.
        EXPECT_EQ(l.find("ldMat16"), std::string::npos) << l;
        EXPECT_EQ(l.find("getMaterialState("), std::string::npos) << l;
    }
    EXPECT_TRUE(has(lines, "#declare ldMat4=material {"));
}

TEST(PovGathering, CamerasAndLightsOfTheAnimation) {
    // Declared outside both blocks, because the runs below keep only pointers to the cameras and
    // the light.
    TCameraDef one = TCameraDef::makeTwoPoints(TPoint3(0, -100, -200), TPoint3(), 0);
    TCameraDef two = TCameraDef::makeTwoPoints(TPoint3(200, -100, 0), TPoint3(), 0);
    TLightDef off;
    off.enabled = false;
    {
        FramesRun run;
        run.animation.cameras = {&one};
        run.animation.lights = {&off};
        const std::vector<std::string> lines = run.run(2);
        ASSERT_FALSE(lines.empty());
        // With one camera there is nothing to choose between, so neither the condition nor the
        // override line is written.
        EXPECT_EQ(countOf(lines, "#if (camOutputIdx="), 0);
        EXPECT_FALSE(has(lines, "#declare camOutputIdxOverride=-1; //Set this to 0..0 to override the animated output camera."));
        EXPECT_TRUE(has(lines, "#if (false)"));  // the disabled light is still written
        // flexible parts element by element: the hose's skin as copies of its donor, the
        // spring's one section as its own mesh
        EXPECT_TRUE(has(lines, "#declare sf_hose_dot_ldr=union {"));
        EXPECT_TRUE(has(lines, "#declare sf_spring_dot_ldr=union {"));
        EXPECT_EQ(countOf(lines, "  sf_seg_dot_dat"), 3);
        EXPECT_EQ(countOf(lines, " mesh2 {"), 1);
        EXPECT_TRUE(has(lines, " light_source {"));
    }
    {
        FramesRun run;
        run.animation.cameras = {&one, &two};
        run.animation.lights = {&off};
        // The output camera follows the frame number, so it changes once over the two frames and
        // has to be stored as a state.
        const std::vector<std::string> lines = run.run(2, [&](int f) { run.animation.output = f; });
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(has(lines, "#if (camOutputIdx=0)"));
        EXPECT_TRUE(has(lines, "#if (camOutputIdx=1)"));
        // The upper end of the range is the camera count less one.
        EXPECT_TRUE(has(lines, "#declare camOutputIdxOverride=-1; //Set this to 0..1 to override the animated output camera."));
        EXPECT_EQ(countOf(lines, " #declare camOutputIdx=getNumState("), 1);
    }
}

TEST(PovGathering, RenamedSkinGivesAnObjectPerShape) {
    FramesRun run;
    TLDSubFile* hose = run.rootLine(10)->getRefSubFile();
    ASSERT_NE(hose, nullptr);
    TLDLineBase* element = hose->lineAt(1);  // a line of its own: the whole part is lineAt(0)
    const TRenderMesh* mesh = renderMeshOf(hose);
    ASSERT_NE(mesh, nullptr);
    // The same mesh and element are passed in all eight frames; only the name changes, at frame 5.
    // Two objects in the result therefore show that the name tells shapes apart.
    run.run(8, [&](int f) {
        run.exporter->addGeneratedPart(element, mesh, TString(f < 5 ? "skin-a" : "skin-b"), true, false);
    });
    std::vector<TPovGeneratedPartObject*> parts;
    for (int i = 0; i < run.exporter->objects().count; ++i)
        if (run.exporter->objects()[i]->kind == pwkGeneratedPart) {
            auto* part = static_cast<TPovGeneratedPartObject*>(run.exporter->objects()[i]);
            // The run also gathers the model's own flexible parts, so only names starting with
            // "skin-" are kept.
            if (part->name.toUtf8().compare(0, 5, "skin-") == 0)
                parts.push_back(part);
        }
    ASSERT_EQ(parts.size(), 2u);
    auto entries = [](const TPovFlagRecord& r) { return std::vector<int>(r.entries.begin(), r.entries.end()); };
    // 1,-4 is five visible frames and 0,-2 three hidden ones. The second object was first met in
    // frame 5, so its record is filled with zeros for the five frames before.
    EXPECT_EQ(entries(parts[0]->visible), (std::vector<int>{1, -4, 0, -2}));
    EXPECT_EQ(entries(parts[1]->visible), (std::vector<int>{0, -4, 1, -2}));
}

// Beside the fixture's placed hose: a bent hose with an end cap and a spring of two sections.
povtest::ExtraParts flexibleParts() {
    // The skin placed with "deform" has to be written as a mesh of its own, unlike the fixture's
    // hose. The spring's second section sets a winding count so that the two sections differ in
    // shape.
    return {{"bent.ldr", pathtest::straightHose(60,
                                                "0 !ZARVO PATH_SKIN [donPart=seg.dat] [donPlace=deform] [segSize=10] "
                                                "[segsMaxMerge=1]\n",
                                                "0 !ZARVO PATH_CAP [group=end] [part=end.dat]\n")},
            {"coil.ldr", springtest::spring(40, "", "0 !ZARVO SPRING_SECTION\n0 !ZARVO SPRING_SECTION [windingCnt=3]\n")}};
}

std::string flexibleModel() {
    return povtest::modelText("1 14 0 0 -120 1 0 0 0 1 0 0 0 1 bent.ldr\n1 0 100 0 60 1 0 0 0 1 0 0 0 1 coil.ldr\n");
}

// The generated objects of one subfile, in the order they were made.
std::vector<TPovWriterHelper*> objectsIn(TPovRayExporter& exporter, TPovWriterKind kind, const TLDSubFile* subFile) {
    std::vector<TPovWriterHelper*> out;
    for (int i = 0; i < exporter.objects().count; ++i) {
        TPovWriterHelper* o = exporter.objects()[i];
        // The kind is checked here, which is what lets callers cast the results to the matching
        // class without a further test.
        if (o->kind == kind && o->usesSubFile(subFile))
            out.push_back(o);
    }
    return out;
}

TEST(PovGathering, FlexiblePartsAreWalkedElementByElement) {
    ExportRun run(flexibleModel(), flexibleParts());
    TString error;
    bool cancelled = false;
    ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
    TLDSubFile* hose = run.file->mainSubFile()->lineAt(10)->getRefSubFile();
    TLDSubFile* bent = run.file->mainSubFile()->lineAt(12)->getRefSubFile();
    TLDSubFile* coil = run.file->mainSubFile()->lineAt(13)->getRefSubFile();
    ASSERT_TRUE(hose && bent && coil);

    // a placed skin: copies of its donor under the skin's mesh revision
    const auto placed = objectsIn(*run.exporter.exporter, pwkGeneratedPlacements, hose);
    ASSERT_EQ(placed.size(), 1u);
    auto* copies = static_cast<TPovGeneratedPlacementsObject*>(placed[0]);
    EXPECT_EQ(copies->placements.count(), 3);
    EXPECT_EQ(copies->donor->subFileName().toUtf8(), "seg.dat");
    // The name is the skin's index text, so a skin that is built anew with another text becomes
    // another object.
    TString revision;
    static_cast<TZRVPathSkinMetaLine*>(copies->element())->getIndexText(revision);
    EXPECT_EQ(copies->name, revision);
    EXPECT_TRUE(objectsIn(*run.exporter.exporter, pwkGeneratedPart, hose).empty());

    // a bent skin: its own mesh; the cap: a reference to its part
    const auto bentParts = objectsIn(*run.exporter.exporter, pwkGeneratedPart, bent);
    ASSERT_EQ(bentParts.size(), 1u);
    const TRenderMesh* bentMesh = static_cast<TPovGeneratedPartObject*>(bentParts[0])->mesh();
    ASSERT_NE(bentMesh, nullptr);
    EXPECT_GT(bentMesh->triangleCount() + bentMesh->quadCount(), 0);
    const auto caps = objectsIn(*run.exporter.exporter, pwkReference, bent);
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(static_cast<TPovRefObject*>(caps[0])->line()->getRefSubFile()->subFileName().toUtf8(), "end.dat");
    // The cap's part must be listed among the subfiles, since a reference in the script needs a
    // declaration to point to.
    EXPECT_GE(run.exporter->subfileNames().indexOfObject(static_cast<TPovRefObject*>(caps[0])->line()->getRefSubFile()), 0);

    // a spring: one mesh per section, named by the section's mesh key
    const auto sections = objectsIn(*run.exporter.exporter, pwkGeneratedPart, coil);
    ASSERT_EQ(sections.size(), 2u);
    for (TPovWriterHelper* o : sections) {
        auto* part = static_cast<TPovGeneratedPartObject*>(o);
        TString key;
        static_cast<TSpringSectionMetaLine*>(part->element())->buildMeshKey(key);
        EXPECT_EQ(part->name, key);
        ASSERT_NE(part->mesh(), nullptr);
        EXPECT_GT(part->mesh()->quadCount(), 0);
    }
    // Sections with equal keys would share a name, so the different winding count has to show up
    // in the key.
    EXPECT_NE(static_cast<TPovGeneratedPartObject*>(sections[0])->name,
              static_cast<TPovGeneratedPartObject*>(sections[1])->name);
}

// A flexible part's generated elements are whole whatever became of its last preparation: its
// block rewritten by a save (a new build, no mesh), its meshes let go, or a preparation that
// ended before its meshes (as a refused mesh or a stop request ends it).
TEST(PovGathering, FlexiblePartsAreWholeWhateverTheirPreparation) {
    // Each entry spoils a part's preparation in a different way; the export that follows must give
    // the same result after all of them.
    const std::function<void(TGeneratorBase&)> changes[] = {
        [](TGeneratorBase& g) {
            g.setContentDirty();
            g.regenerate(nullptr);
        },
        [](TGeneratorBase& g) { g.releaseMeshes(); },
        [](TGeneratorBase& g) {
            // The stop request is global. It is raised only around the preparation and cleared
            // straight after, or the export below would meet it too.
            zstop::request();
            ExportRun::prep(g.owner);
            zstop::clearForTests();
        },
    };
    for (size_t c = 0; c < std::size(changes); ++c) {
        // A new run for each change keeps one kind of damage from carrying over into the next.
        ExportRun run(flexibleModel(), flexibleParts());
        TLDSubFile* hose = run.file->mainSubFile()->lineAt(10)->getRefSubFile();
        TLDSubFile* bent = run.file->mainSubFile()->lineAt(12)->getRefSubFile();
        TLDSubFile* coil = run.file->mainSubFile()->lineAt(13)->getRefSubFile();
        ASSERT_TRUE(hose && bent && coil);
        for (TLDSubFile* part : {hose, bent, coil})
            changes[c](*part->generator());
        TString error;
        bool cancelled = false;
        ASSERT_TRUE(run.still(error, cancelled)) << error.toUtf8();
        const auto placed = objectsIn(*run.exporter.exporter, pwkGeneratedPlacements, hose);
        ASSERT_EQ(placed.size(), 1u) << c;
        EXPECT_EQ(static_cast<TPovGeneratedPlacementsObject*>(placed[0])->placements.count(), 3) << c;
        const auto bentParts = objectsIn(*run.exporter.exporter, pwkGeneratedPart, bent);
        ASSERT_EQ(bentParts.size(), 1u) << c;
        const TRenderMesh* mesh = static_cast<TPovGeneratedPartObject*>(bentParts[0])->mesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->triangleCount() + mesh->quadCount(), 0) << c;
        EXPECT_EQ(objectsIn(*run.exporter.exporter, pwkGeneratedPart, coil).size(), 2u) << c;
        const std::vector<std::string> lines = povtest::splitLines(zarvo_test::readBytes(run.outFile("car.pov")));
        // Checks the written text as well as the gathered objects: three copies of the donor, one
        // per placement.
        EXPECT_EQ(countOf(lines, "  sf_seg_dot_dat"), 3) << c;
    }
}

TEST(PovGathering, RegeneratedSkinGetsASecondObjectFromItsFrame) {
    FramesRun run;
    TLDSubFile* hose = run.rootLine(10)->getRefSubFile();
    ASSERT_NE(hose, nullptr);
    // the part is prepared again before frame 5 (as when a script moved a point): a new shape
    const std::vector<std::string> lines = run.run(8, [&](int f) {
        if (f == 5)
            ExportRun::prep(hose);
    });
    ASSERT_FALSE(lines.empty());
    const auto placed = objectsIn(*run.exporter.exporter, pwkGeneratedPlacements, hose);
    ASSERT_EQ(placed.size(), 2u);
    // Preparing the part again gives the skin a new name even though no point was moved, and that
    // is what splits it into two objects at frame 5.
    EXPECT_NE(static_cast<TPovGeneratedObject*>(placed[0])->name, static_cast<TPovGeneratedObject*>(placed[1])->name);
    auto entries = [](const TPovFlagRecord& r) { return std::vector<int>(r.entries.begin(), r.entries.end()); };
    EXPECT_EQ(entries(static_cast<TPovGeneratedObject*>(placed[0])->visible), (std::vector<int>{1, -4, 0, -2}));
    EXPECT_EQ(entries(static_cast<TPovGeneratedObject*>(placed[1])->visible), (std::vector<int>{0, -4, 1, -2}));
    // each kept its own copies: the first object's outlived the skin that made them
    EXPECT_EQ(static_cast<TPovGeneratedPlacementsObject*>(placed[0])->placements.count(), 3);
}

TEST(PovGathering, AbortAndDeclinedOverwriteWriteNothingMore) {
    struct Abort : TProgressDialog {
        // The counter lives in the test, because the dialog itself is handed over to whoever asked
        // the maker for it.
        int* updates;
        int abortAt;
        // Counts first and compares after: with a limit of 4, calls one to three return true and
        // the fourth returns false.
        bool update(int, const TString&) override { return ++*updates < abortAt; }
    };
    int updates = 0;
    setProgressDialogMaker([&](const TString&, const TString&, int) -> std::unique_ptr<TProgressDialog> {
        auto d = std::make_unique<Abort>();
        d->updates = &updates;
        d->abortAt = 4;  // the step of frame 3 (counting from 0)
        return d;
    });
    {
        FramesRun run;
        EXPECT_TRUE(run.run(6).empty());
        // Frames 0, 1 and 2 were recorded; the fourth update stopped the run before frame 3 was
        // added.
        EXPECT_EQ(run.exporter->frameCount, 3);
        EXPECT_FALSE(std::filesystem::exists(run.outFile("car.pov")));
    }
    // The maker is global and refers to the local counter, so it must be removed before the test
    // returns.
    setProgressDialogMaker(nullptr);
    {
        ExportRun run;
        run.exporter.options.doIni = true;
        std::filesystem::create_directories(run.outFile(""));
        std::ofstream(run.outFile("car.pov")) << "old";
        // Declining is not an error: the export returns false with an empty message, the old
        // script keeps its bytes and the ini file is not created.
        run.exporter.answer = false;
        TString error;
        bool cancelled = false;
        EXPECT_FALSE(run.still(error, cancelled));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(zarvo_test::readBytes(run.outFile("car.pov")), "old");
        EXPECT_FALSE(std::filesystem::exists(run.outFile("car.ini")));
    }
}

TEST(PovGathering, IniFilesOfStillAndAnimation) {
    {
        ExportRun run;
        run.exporter.options.doIni = true;
        TString error;
        bool cancelled = false;
        ASSERT_TRUE(run.still(error, cancelled));
        // Lines end in carriage return and line feed. A still gets no output name and no frame
        // range.
        EXPECT_EQ(zarvo_test::readBytes(run.outFile("car.ini")),
                  "Input_File_Name=\"car.pov\"\r\nWidth=1920\r\nHeight=1080\r\nAntialias=On\r\n"
                  "Antialias_Threshold=0.3\r\n");
    }
    {
        FramesRun run;
        run.exporter.options.doIni = true;
        run.exporter.options.doAA = false;
        run.exporter.options.aa = 0.25;
        ASSERT_FALSE(run.run(48).empty());
        // Frames are numbered from 1 here, so 48 frames end at 48. The threshold is written even
        // with antialiasing off.
        EXPECT_EQ(zarvo_test::readBytes(run.outFile("car.ini")),
                  "Input_File_Name=\"car.pov\"\r\nOutput_File_Name=\"car-.png\"\r\nFinal_Frame=48\r\n"
                  "Subset_Start_Frame=1\r\nSubset_End_Frame=48\r\nWidth=1920\r\nHeight=1080\r\nAntialias=Off\r\n"
                  "Antialias_Threshold=0.25\r\n");
    }
}

}  // namespace
