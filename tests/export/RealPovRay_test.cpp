// Scenes made of the export's building blocks, parsed and rendered by a real POV-Ray 3.7: our
// configuration set, the materials and mesh2 declarations of real parts, and the frame state
// tables. Skipped when povray or the real LDraw data is absent.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <set>

#include "PovFixture.h"
#include "app/TNotifyHub.h"
#include "foundation/image/TImageFile.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TTexmapProjection.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderLists.h"
#include "render/TSubFileRenderPrep.h"
#include "support/TestSupport.h"

namespace {

// Turns parts of a real LDraw model into a POV-Ray scene, runs the povray program on it in a
// temporary folder and checks pixels of the PNG. LoadedModel supplies the prepared meshes, and
// declareAndPlace writes them into an exporter while growing the bounds and collecting the
// placement lines. The scene text then follows a fixed order, because POV-Ray reads from top to
// bottom and a name must be declared before it is used: writeHead, materials, seams, mesh
// declarations, placed objects, writeTail. The bounds must therefore be complete before writeHead
// runs.
bool realPovRayHavePovray() { return std::system("command -v povray > /dev/null 2>&1") == 0; }

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on. The do/while makes it a single statement.
#define REQUIRE_POVRAY_TO_RENDER()                                                                              \
    do {                                                                                              \
        if (!realPovRayHavePovray())                                                                            \
            GTEST_SKIP() << "povray is not installed (Debian package povray); skipping the real renders"; \
    } while (0)

// Renders scene.pov of the folder into out (160 x 120, no display); the exit status, with the
// end of POV-Ray's messages on failure.
int realPovRayRender(const std::string& dir, const std::string& out, const std::string& extra, std::string& messages) {
    // The cd lets the scene, its images and the output be named relative to the folder. The extra
    // switches come after the fixed ones, so a caller can add an animation range.
    const std::string cmd = "cd '" + dir + "' && povray +Iscene.pov +O" + out +
                            " +W160 +H120 -D +FN +A0.3 " + extra + " > povray.log 2>&1";
    const int rc = std::system(cmd.c_str());
    messages = zarvo_test::readBytes(dir + "/povray.log");
    // POV-Ray reports a fatal error at the end of its output, so the tail is the part worth
    // keeping: of 5000 bytes the first 2000 are dropped.
    if (messages.size() > 3000)
        messages = messages.substr(messages.size() - 3000);
    // system() gives a wait status, not an exit code, so it has to be unpacked. -1 stands for a
    // shell that could not be started or did not exit normally, which also fails a comparison with
    // 0.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Returns false for a missing or empty file as well as for one that does not decode; out is
// assigned only on success.
bool realPovRayDecodePng(const std::string& path, TImageData& out) {
    const std::string bytes = zarvo_test::readBytes(path);
    TImageFile file(povtest::internal(path));
    if (bytes.empty() || !file.loadFromBuffer(bytes.data(), bytes.size(), nullptr))
        return false;
    out = std::move(file);
    return true;
}

// A model loaded from the real library with every part prepared, and its placed meshes.
struct LoadedModel {
    // If the file does not load, top and helper both stay null, so a test must assert top before
    // it touches helper.
    explicit LoadedModel(const std::string& modelPath) {
        setNotifyHub(&hub);
        TLDManagerLinks links;
        links.preparer = &preparer;
        // The preparer link and the library location are set before init() and before the first
        // load, so that both are in place when parts are looked up and prepared.
        manager.setLinks(links);
        manager.configuredLocations().add(TLDSearchPathEntry(
            TLDSearchPathEntry::sptOfficial, povtest::internal(zarvo_test::ldrawDataDir() + "/library.zip"), TString()));
        manager.init();
        top = manager.loadFileByPath(povtest::internal(modelPath), true, nullptr);
        if (!top)
            return;
        manager.waitLoadsIdle();
        helper = std::make_unique<TLDSubFileRenderHelper>(top, TLDSubFileRenderHelper::Flags{});
        // refresh() returns false while something is still outstanding; each round then waits for
        // the workers and takes in their results before asking again. The limit of 50 keeps a part
        // that never gets ready from hanging the test, so the loop can also end with an incomplete
        // list.
        for (int round = 0; !helper->refresh() && round < 50; ++round) {
            manager.waitIdle();
            manager.processResults();
        }
    }
    // The helper goes first, while the hub is still registered and the manager still holds the
    // subfile it was built on. The hub is then unregistered before it is destroyed as a member.
    ~LoadedModel() {
        helper.reset();
        setNotifyHub(nullptr);
    }

    // The order of these members matters: destruction runs backwards, so the manager goes before
    // the preparer and the hub whose addresses were handed out.
    TNotifyHub hub;
    TRenderPrepLink preparer;
    TLDrawManager manager;
    TLibraryInstall installed{manager};
    // Belongs to the manager's loaded files and is not deleted here; null when loading failed.
    TLDSubFile* top = nullptr;
    std::unique_ptr<TLDSubFileRenderHelper> helper;
};

// Uses the exporter's own number format, so hand-written scene lines and exported ones spell
// numbers alike.
std::string num(double v) { return TPovRayExporter::numText(v).toUtf8(); }
std::string vec(const TVec3& v) { return "<" + num(v.x) + "," + num(v.y) + "," + num(v.z) + ">"; }

// The options, bounds and global settings the main script would write.
void writeHead(TPovRayExporter& x, const TBoundBox& box) {
    // POV-Ray 3.7 expects the version directive ahead of everything else in the scene.
    x.writeVersion(3.7f);
    // Declared before globalSettings.pov so that it and the later includes can refer to these
    // names. dstAspectRatio is left as an expression for POV-Ray to evaluate: at 160 x 120 it
    // gives 1.3333.
    for (const auto& d : std::vector<std::pair<const char*, std::string>>{
             {"assumedGamma", "1"}, {"dstAspectRatio", "image_width/image_height"}, {"srcAspectRatio", "1.333333"},
             {"doCorFOV", "true"}, {"doRadiosity", "false"}, {"doRadiosityHQ", "false"}, {"doFloor", "true"},
             {"doSky", "true"}, {"doSeams", "true"}, {"seamSize", "0.3"}, {"minX", num(box.extMin().x)},
             {"maxX", num(box.extMax().x)}, {"minY", num(box.extMin().y)}, {"maxY", num(box.extMax().y)}})
        x.writeDeclare(TString(d.first), TString(d.second.c_str()), TString());
    x.copyIncludeFile(TString("globalSettings.pov"));
}

// Floor, sky, the camera looking at the box from above and in front, and a light.
void writeTail(TPovRayExporter& x, const TBoundBox& box, double distance) {
    x.writeLine(TString("#if (doFloor)"), 1);
    x.copyIncludeFile(TString("floor.pov"));
    x.writeLine(TString("#end"), -1);
    x.writeLine(TString("#if (doSky)"), 1);
    x.copyIncludeFile(TString("sky.pov"));
    x.writeLine(TString("#end"), -1);
    // Must come before the camera block, whose angle calls corFOV.
    x.copyIncludeFile(TString("corFOV.pov"));
    const TVec3 c = box.extCentre();
    const double d = distance;
    // LDraw's Y axis points down, so subtracting from y raises the eye. A distance of 140 puts it
    // at (+42, -84, -140) from the centre, about 169 units away, since the three factors together
    // give roughly 1.2 times the distance.
    const TVec3 eye(float(c.x + 0.3 * d), float(c.y - 0.6 * d), float(c.z - d));
    // The negative right vector turns POV-Ray's left-handed axes into LDraw's right-handed ones;
    // with a positive one the picture would be mirrored. The sky vector makes -Y up and stands
    // before look_at, which orients the camera by it. The second light is a weaker fill without
    // shadows.
    for (const std::string& line :
         {std::string("camera {"), std::string(" perspective"), std::string(" angle corFOV(40)"),
          " location " + vec(eye), std::string(" right -dstAspectRatio*x"), std::string(" up y"),
          std::string(" sky <0,-1,0>"), " look_at " + vec(c), std::string("}"),
          "light_source { " + vec(TVec3(eye.x * 2, eye.y * 3, eye.z * 2)) + " color rgb 1 }",
          "light_source { " + vec(TVec3(-eye.x * 2, eye.y * 2, eye.z)) + " color rgb 0.4 shadowless }"})
        x.writeLine(TString(line.c_str()), 0);
}

// Declares every distinct mesh of the model (a macro when it is textured), places every item
// with its colour's material, and lists the colours and texture images met.
std::string declareAndPlace(TPovRayExporter& x, LoadedModel& model, TBoundBox& box, std::vector<std::string>& objects) {
    // The set only answers whether a mesh was met before. The vector keeps the order of first use,
    // because the order of a set of pointers can change from run to run.
    std::set<const TRenderMesh*> seen;
    std::vector<const TRenderMesh*> meshes;
    TLDrawColor* main = model.manager.getCurMainColor();
    for (int i = 0; i < model.helper->itemCount(); ++i) {
        const TRenderListItem& item = model.helper->item(i);
        if (!item.mesh || !item.mesh->owner())
            continue;
        // Skipped items add nothing to the bounds, just as they are neither declared nor placed.
        box.addTransformedBox(&item.mesh->bounds(), item.matrix);
        // An item without a colour of its own takes the current main colour, here and again when
        // it is placed.
        x.addColor(item.color ? item.color : main, nullptr, true);
        if (seen.insert(item.mesh).second)
            meshes.push_back(item.mesh);
    }
    // Polygon groups can bring fixed colours and texture images that no item names, so these are
    // registered too, before the first mesh is written.
    for (const TRenderMesh* mesh : meshes)
        for (const auto& g : mesh->groups())
            if (g->isPolygon())
                x.addColor(g->color.color, g->projection ? g->projection->texture() : nullptr, false);
    for (const TRenderMesh* mesh : meshes) {
        // Registers the name that subFileIdentifier looks up in the placing loop below, so the
        // declarations have to run first.
        const TString id = x.addSubFileName(mesh->owner(), model.top);
        // A textured mesh needs the colour of each placement inside its own materials, so it
        // becomes a macro that takes the colour code. An untextured mesh is declared once and gets
        // its colour from the material on the object.
        if (mesh->texturedPolyGroups() > 0) {
            x.writeLine(TString("#macro ") + id + TString("(ldCode)"), 1);
            x.writeMesh2(*mesh, TString(), true);
            x.writeLine(TString("#end"), -1);
        } else {
            x.writeMesh2(*mesh, TString("#declare ") + id + TString("="), true);
        }
    }
    for (int i = 0; i < model.helper->itemCount(); ++i) {
        const TRenderListItem& item = model.helper->item(i);
        if (!item.mesh || !item.mesh->owner())
            continue;
        const TLDrawColor* c = item.color ? item.color : main;
        std::string id = x.subFileIdentifier(item.mesh->owner()).toUtf8();
        // Calls the macro with the item's colour, for example id(14). 16 is LDraw's code for the
        // main colour, used when there is no colour at all.
        if (item.mesh->texturedPolyGroups() > 0)
            id += "(" + std::to_string(c ? c->code() : 16) + ")";
        // Only collected, not written: the caller puts these lines after the head, the materials
        // and the declarations.
        objects.push_back("object { " + id + " matrix " + TPovRayExporter::matrixText(item.matrix, false).toUtf8() +
                          (c ? " material { " + x.getMatName(c->code()).toUtf8() + " }" : std::string()) + " }");
    }
    // Counts distinct meshes, not placed items.
    return std::to_string(meshes.size());
}

}  // namespace

// Two exporters share the work: one receives the mesh text, the other writes the final scene. The
// head and materials come first in the file but depend on colours, images and bounds known only
// after the meshes are written.
TEST(RealPovRay, FalconPartsMaterialsAndConfigurationRender) {
    REQUIRE_POVRAY_TO_RENDER();
    ZARVO_REQUIRE_LDRAW_DATA();
    LoadedModel model(zarvo_test::ldrawDataDir() + "/models/10179-1 - Millennium Falcon - UCS.mpd");
    ASSERT_TRUE(model.top);
    // Also catches a model that loaded only in part, which could otherwise still render without an
    // error.
    ASSERT_GT(model.helper->itemCount(), 4000);
    zarvo_test::TempDir dir;
    povtest::Exporter e;
    e.options.baseName = TString("falcon");
    e.mainColour = model.manager.getCurMainColor();
    e->setRootSubfile(model.top);
    // The meshes go first into a second exporter of the same run, so that the materials of
    // every colour met are known when the head is written.
    povtest::Exporter meshes;
    meshes.options.baseName = TString("falcon");
    meshes.mainColour = e.mainColour;
    meshes->setRootSubfile(model.top);
    TBoundBox box;
    std::vector<std::string> objects;
    const std::string meshCount = declareAndPlace(*meshes.exporter, model, box, objects);
    // Colours and images are handed over in the order they were found, as the image file names are
    // later asked for by index. Both exporters use the same base name for the same reason.
    for (int i = 0; i < meshes->usedColors().count; ++i)
        e->addColor(meshes->usedColors()[i], nullptr, false);
    for (int i = 0; i < meshes->textureImages().count(); ++i)
        e->addColor(nullptr, static_cast<const TLDTexture*>(meshes->textureImages().objectAt(i)), false);
    writeHead(*e.exporter, box);
    e->writeMaterials();
    e->copyIncludeFile(TString("seams.pov"));
    // The finished mesh text is spliced in after the materials and seams.pov, and before the
    // objects that name the meshes.
    for (int i = 0; i < meshes->lines().count(); ++i)
        e->lines().add(meshes->lines()[i]);
    for (const std::string& o : objects)
        e->writeLine(TString(o.c_str()), 0);
    // With the factor of about 1.2 in writeTail, the eye ends up roughly 1.08 diameters from the
    // centre.
    writeTail(*e.exporter, box, box.extDiameter() * 0.9);
    TString error;
    ASSERT_TRUE(e->writeTextFile(e->lines(), povtest::internal(dir.file("scene.pov")), false, error)) << error.toUtf8();
    // The scene refers to its images by file name, so they must lie in the folder where povray
    // runs.
    for (int i = 0; i < e->textureImages().count(); ++i)
        ASSERT_TRUE(e->copyOutputFile(e->textureImages()[i], povtest::internal(dir.file(e->getTexImgFileName(i).toUtf8())),
                                      false, error))
            << error.toUtf8();
    std::string messages;
    ASSERT_EQ(realPovRayRender(dir.path(), "falcon.png", "", messages), 0) << messages;
    TImageData picture;
    ASSERT_TRUE(realPovRayDecodePng(dir.file("falcon.png"), picture));
    EXPECT_EQ(picture.width(), 160);
    std::printf("falcon scene: %s meshes, %d colours, %d texture images, %d lines\n", meshCount.c_str(),
                e->usedColors().count, e->textureImages().count(), e->lines().count());
    // Set the variable to an existing folder to keep the picture; copy_file throws if the folder
    // is missing.
    if (const char* out = std::getenv("ZARVO_KEEP_POV"))
        std::filesystem::copy_file(dir.file("falcon.png"), std::string(out) + "/falcon.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

namespace {

// A red 2 x 4 brick declared from the library, for the small scenes.
struct BrickScene {
    // The default is an LDraw type 1 line: colour 4, position 0 0 0, an identity matrix, then the
    // part. The file has to be written before LoadedModel reads it.
    explicit BrickScene(const char* line = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n") {
        zarvo_test::writeBytes(dir.file("brick.ldr"), line);
        model = std::make_unique<LoadedModel>(dir.file("brick.ldr"));
    }
    // Declared before the model, so the folder outlives it.
    zarvo_test::TempDir dir;
    std::unique_ptr<LoadedModel> model;
};

}  // namespace

TEST(RealPovRay, ARedBrickRendersRed) {
    REQUIRE_POVRAY_TO_RENDER();
    ZARVO_REQUIRE_LDRAW_DATA();
    BrickScene scene;
    ASSERT_TRUE(scene.model->top);
    ASSERT_EQ(scene.model->helper->itemCount(), 1);
    povtest::Exporter e;
    e.mainColour = scene.model->manager.getCurMainColor();
    povtest::Exporter body;
    body.mainColour = e.mainColour;
    TBoundBox box;
    std::vector<std::string> objects;
    declareAndPlace(*body.exporter, *scene.model, box, objects);
    // Guards the index 0 used next, and shows that the brick brings in no colour besides the one
    // it is placed with.
    ASSERT_EQ(body->usedColors().count, 1);
    e->addColor(body->usedColors()[0], nullptr, false);
    writeHead(*e.exporter, box);
    e->writeMaterials();
    e->copyIncludeFile(TString("seams.pov"));
    for (int i = 0; i < body->lines().count(); ++i)
        e->lines().add(body->lines()[i]);
    e->writeLine(TString(objects[0].c_str()), 0);
    writeTail(*e.exporter, box, 140);
    TString error;
    ASSERT_TRUE(e->writeTextFile(e->lines(), povtest::internal(scene.dir.file("scene.pov")), false, error));
    std::string messages;
    ASSERT_EQ(realPovRayRender(scene.dir.path(), "brick.png", "", messages), 0) << messages;
    TImageData picture;
    ASSERT_TRUE(realPovRayDecodePng(scene.dir.file("brick.png"), picture));
    ASSERT_EQ(picture.width(), 160);
    ASSERT_EQ(picture.height(), 120);
    // The middle of the 160 x 120 picture, where look_at puts the centre of the brick's bounds.
    const uint8_t* p = picture.pixelAt(80, 60);
    EXPECT_GT(p[0], 100) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    // The ratios tell red from merely bright: (150, 40, 40) passes, while a light grey of (200,
    // 200, 200) fails because 200 is not above 400.
    EXPECT_GT(p[0], 2 * p[1]) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    EXPECT_GT(p[0], 2 * p[2]) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
}

// The worked example: hidden in frames 0 and 1, moved between frames 3 and 4.
TEST(RealPovRay, FrameStatesChangeThePicture) {
    REQUIRE_POVRAY_TO_RENDER();
    ZARVO_REQUIRE_LDRAW_DATA();
    BrickScene scene;
    ASSERT_TRUE(scene.model->top);
    povtest::Exporter e;
    e.mainColour = scene.model->manager.getCurMainColor();
    povtest::Exporter body;
    body.mainColour = e.mainColour;
    TBoundBox box;
    std::vector<std::string> objects;
    declareAndPlace(*body.exporter, *scene.model, box, objects);
    e->addColor(body->usedColors()[0], nullptr, false);

    // A minimal writer helper that offers one visibility list and one placement list. The ids
    // start at -1 and get their values through collectStates, so they are read only after
    // writeStateLookup.
    struct Ref : TPovWriterHelper {
        Ref() : TPovWriterHelper(pwkReference, nullptr) {}
        bool usesSubFile(const TLDSubFile*) const override { return false; }
        void collectStates(TIdListSet& set) override {
            set.add(visId, vis);
            set.addMatrixStates(matrixId, placement, matrices);
        }
        TRunLengthList vis, placement;
        TMatrixList matrices;
        int visId = -1, matrixId = -1;
    };
    auto* ref = new Ref;
    TMatrix p, q;
    // p keeps its default placement; q shifts by 30 along X and adds a quarter turn about Y, so
    // both the position and the outline of the brick change.
    q.set(30, 0, 0, 0, 0, 1, 0, 1, 0, -1, 0, 0);
    // Visibility runs 0,0,1,1,1,1 over the six frames. Placement uses p for frames 0 to 3 and q
    // for 4 and 5, so only two matrices are stored.
    for (int frame = 0; frame < 6; ++frame) {
        addIndexRunLength(frame >= 2 ? 1 : 0, ref->vis);
        findOrAddMatrix(frame < 4 ? p : q, ref->placement, ref->matrices);
    }
    e->objects().add(ref);
    writeHead(*e.exporter, box);
    // Makes the frame number count from 0, as the states above do.
    e->writeDeclare(TString("frameNr"), TString("frame_number-initial_frame"), TString());
    e->writeMaterials();
    e->writeStateLookup();
    e->copyIncludeFile(TString("seams.pov"));
    for (int i = 0; i < body->lines().count(); ++i)
        e->lines().add(body->lines()[i]);
    // Asked of the exporter that declared the mesh; the other one never registered this subfile.
    const std::string id = body->subFileIdentifier(scene.model->helper->item(0).mesh->owner()).toUtf8();
    // In a hidden frame the condition drops the whole object, so POV-Ray does not even create it.
    e->writeLine(TString("#if (") + e->visStateText(true, ref->visId) + TString(") object {"), 1);
    e->writeLine(TString(id.c_str()));
    e->writeLine(TString("matrix ") + e->matrixStateText(nullptr, ref->matrixId));
    e->writeLine(TString("material {ldMat4}"));
    e->writeLine(TString("} #end"), -1);
    writeTail(*e.exporter, box, 160);
    TString error;
    ASSERT_TRUE(e->writeTextFile(e->lines(), povtest::internal(scene.dir.file("scene.pov")), false, error));
    std::string messages;
    // The same scene is rendered twice as part of a 0 to 5 animation, one frame each time: frame 0
    // without the brick, frame 5 with it in its moved placement.
    ASSERT_EQ(realPovRayRender(scene.dir.path(), "frame.png", "+KFI0 +KFF5 +SF0 +EF0", messages), 0) << messages;
    ASSERT_EQ(realPovRayRender(scene.dir.path(), "frame.png", "+KFI0 +KFF5 +SF5 +EF5", messages), 0) << messages;
    TImageData first, last;
    // For an animation POV-Ray adds the frame number to the output name, with one digit here
    // because the last frame is 5.
    ASSERT_TRUE(realPovRayDecodePng(scene.dir.file("frame0.png"), first)) << messages;
    ASSERT_TRUE(realPovRayDecodePng(scene.dir.file("frame5.png"), last)) << messages;
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (std::memcmp(first.pixelAt(x, y), last.pixelAt(x, y), 3) != 0)
                ++differing;
    // 500 of 19200 pixels is about 2.6 percent, more than a few stray edge pixels would give.
    EXPECT_GT(differing, 500);
}

// A part with a TEXMAP image: declared as a macro of its colour, the image copied out of the
// zip library beside the scene.
TEST(RealPovRay, ATexturedPartRendersWithItsImage) {
    REQUIRE_POVRAY_TO_RENDER();
    ZARVO_REQUIRE_LDRAW_DATA();
    BrickScene scene("1 14 0 0 0 1 0 0 0 1 0 0 0 1 3626cpx3.dat\r\n");
    ASSERT_TRUE(scene.model->top);
    ASSERT_EQ(scene.model->helper->itemCount(), 1);
    // Without this the test could pass through the plain #declare path and never use an image.
    ASSERT_GT(scene.model->helper->item(0).mesh->texturedPolyGroups(), 0);
    povtest::Exporter e;
    e.options.baseName = TString("head");
    e.mainColour = scene.model->manager.getCurMainColor();
    e->addColor(e.mainColour, nullptr, false);
    TBoundBox box;
    std::vector<std::string> objects;
    // One exporter does everything here, so the mesh lines are cut out from this index on, the
    // list is cleared, and they are added back behind the head and materials. The colours and
    // images registered meanwhile are still needed after the clear.
    const int before = e->lines().count();
    declareAndPlace(*e.exporter, *scene.model, box, objects);
    ASSERT_GT(e->textureImages().count(), 0);
    TStringList body;
    for (int i = before; i < e->lines().count(); ++i)
        body.add(e->lines()[i]);
    e->lines().clear();
    writeHead(*e.exporter, box);
    e->writeMaterials();
    e->copyIncludeFile(TString("seams.pov"));
    e->lines().addAll(body);
    e->writeLine(TString(objects[0].c_str()), 0);
    writeTail(*e.exporter, box, 90);
    TString error;
    ASSERT_TRUE(e->writeTextFile(e->lines(), povtest::internal(scene.dir.file("scene.pov")), false, error));
    for (int i = 0; i < e->textureImages().count(); ++i) {
        const std::string name = e->getTexImgFileName(i).toUtf8();
        ASSERT_TRUE(e->copyOutputFile(e->textureImages()[i], povtest::internal(scene.dir.file(name)), false, error))
            << error.toUtf8();
        // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset
        // of 1.
        EXPECT_EQ(zarvo_test::readBytes(scene.dir.file(name)).substr(1, 3), "PNG");
    }
    std::string messages;
    ASSERT_EQ(realPovRayRender(scene.dir.path(), "head.png", "", messages), 0) << messages;
    // the printed face lies over the yellow of the head (the image's transparent parts show it)
    TImageData picture;
    ASSERT_TRUE(realPovRayDecodePng(scene.dir.file("head.png"), picture));
    const uint8_t* p = picture.pixelAt(70, 64);
    // Yellow means strong red and green with blue under 60 percent of red: (240, 200, 60) passes
    // because 60 is below 144.
    EXPECT_TRUE(p[0] > 150 && p[1] > 100 && p[2] < p[0] * 6 / 10) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    if (const char* out = std::getenv("ZARVO_KEEP_POV"))
        std::filesystem::copy_file(scene.dir.file("head.png"), std::string(out) + "/head.png",
                                   std::filesystem::copy_options::overwrite_existing);
}
