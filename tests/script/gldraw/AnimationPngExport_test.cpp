// The OpenGL animation export for real: a script's frame event moves a red triangle, each
// frame is drawn off screen and written as a PNG file, and the files are read back.
#include "render/gldraw/GLDrawFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TActionRegistry.h"
#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "export/TImageExportOptions.h"
#include "export/TViewImageExport.h"
#include "foundation/image/TImageFile.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileRenderPrep.h"
#include "render/gl/TFboFrameExporter.h"
#include "render/gl/TModelPainter.h"
#include "script/ScriptFixture.h"
#include "script/TAnimationManager.h"
#include "support/TestSupport.h"
#include "view/TEditorView.h"

using gldraw::GLDrawTest;
using namespace zarvo_test;

namespace {

void writeText(const std::string& path, const std::string& text) { writeBytes(path, text); }

// The view's frames drawn with a fixed front camera: x and y from -100 to 100.
class GLFrames : public TViewFrameExporter {
public:
    GLFrames(TLDrawManager& library, const TImageExportOptions& options) : library_(library), options_(options) {}
    bool begin(TEditorView& view) override {
        session_ = view.session();
        TFboExportStyle style;
        style.width = options_.width;
        style.height = options_.height;
        style.aaKind = 0;
        style.bgColor = 0x2040A0;
        fbo_ = std::make_unique<TFboFrameExporter>(style);
        return fbo_->begin(view.getCurSubFile(), std::make_shared<TLDrawSettings>(library_.settings()), nullptr,
                           TRenderSessionState());
    }
    void renderFrame() override {
        TFboExportCamera c;
        // The current animation's lights, as the program's exporter takes them.
        animationManager()->sceneLights(session_, c.lights);
        c.modelView.setScale(0.01, -0.01, -0.01);
        c.frustum = TFrustum(-1, 1, -1, 1, -1, 1);
        c.perspective = false;
        c.viewWidth = c.viewHeight = 100;
        fbo_->renderFrame(painter_, c);
    }
    bool savePng(const TString& fileName) override { return fbo_->savePng(fileName); }
    void end() override {
        if (fbo_)
            fbo_->end();
        fbo_.reset();
        painter_.releaseGL();
    }

private:
    TLDrawManager& library_;
    const TImageExportOptions& options_;
    std::unique_ptr<TFboFrameExporter> fbo_;
    TModelPainter painter_{gldraw::glEnv().renderer};
    TEditManagerSession* session_ = nullptr;
};

class AnimationPngExport : public GLDrawTest, public ScriptFixture {
protected:
    void TearDown() override {
        setImageExportLinks(TImageExportLinks());
        setAnimationCommands(TAnimationCommands());
        setAnimationManager(nullptr);
        animations.reset();
        manager->clear();
        setOpenSessions(nullptr);
        setEditManager(nullptr);
        edit.reset();
        library.reset();
        GLDrawTest::TearDown();
    }

    // A library with one triangle part, the model of one reference to it in colour, open in
    // a session; an animation "a" of the script made current, in animation mode, frames 0 to 2.
    void loadAnimated(int colour, const std::string& script) {
        std::filesystem::create_directories(dir.file("lib/parts"));
        std::filesystem::create_directories(dir.file("lib/p"));
        writeText(dir.file("lib/LDConfig.ldr"),
                  "0 !COLOUR Red CODE 4 VALUE #E00000 EDGE #000000\n"
                  "0 !COLOUR White CODE 15 VALUE #FFFFFF EDGE #333333\n"
                  "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
                  "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n");
        writeText(dir.file("lib/parts/tri.dat"), "0 Triangle\n3 16 -30 30 0 30 30 0 0 -30 0\n");
        writeText(dir.file("model.ldr"),
                  "0 Model\n1 " + std::to_string(colour) + " 0 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n");
        library = std::make_unique<TLDrawManager>();
        installed = std::make_unique<TLibraryInstall>(*library);
        TLDManagerLinks links;
        links.preparer = &preparer;
        library->setLinks(links);
        library->configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internalPath(dir.file("lib") + "/"), TString()));
        library->editSettings().defThreadCount = 1;
        library->init();
        top = library->loadFileByPath(internalPath(dir.file("model.ldr")), true, nullptr);
        library->waitLoadsIdle();
        ASSERT_NE(top, nullptr);
        prepareModelMeshes(*library, top);

        edit = std::make_unique<TEditManager>();
        setEditManager(edit.get());
        setOpenSessions(edit.get());
        animations = std::make_unique<TAnimationManager>(&registry);
        setAnimationManager(animations.get());
        setAnimationCommands(animationSessionCommands());
        session = edit->addSession(top, false);
        edit->setCurrentSession(session, false);
        TLuaEnv* env = load("a.lua", script);
        ASSERT_NE(env, nullptr);
        TAnimation* a = animations->findOrAddAnimation(TString("a"), env, false);
        ASSERT_NE(a, nullptr);
        animations->setCurrentAnimation(a, false);
        ASSERT_TRUE(session->toggleAnimationMode(false));
        a->setInterval(0, 2);
    }

    // Exports the current animation as 64x64 frames "frames/a-N.png"; their pixels (rgb rows).
    void exportFrames(std::vector<std::vector<uint8_t>>& pictures) {
        TImageExportLinks exportLinks;
        exportLinks.runDialog = [](TImageExportOptions& o) {
            o.width = 64;
            o.height = 64;
            o.fps = 0;
            return true;
        };
        TLDrawManager* lib = library.get();
        exportLinks.makeExporter = [lib](const TImageExportOptions& o) { return std::make_unique<GLFrames>(*lib, o); };
        setImageExportLinks(exportLinks);
        TImageExportOptions& options = animations->glExportOptions();
        options.dst = internalPath(dir.file("frames") + "/");
        options.baseName = TString("a");
        {
            TEditorView view(nullptr, session);
            EXPECT_TRUE(animations->exportOpenGL(&view)) << (ui.asked.empty() ? "" : ui.asked.back());
        }
        setImageExportLinks(TImageExportLinks());
        ASSERT_FALSE(ui.asked.empty());
        EXPECT_NE(ui.asked.back().find("exported to 3 frames; Created 3 png images at 64x64."), std::string::npos)
            << ui.asked.back();
        for (const char* name : {"a-0.png", "a-1.png", "a-2.png"}) {
            TImageFile png(internalPath(dir.file(std::string("frames/") + name)));
            ASSERT_TRUE(png.load(nullptr)) << name << ": " << png.failure();
            ASSERT_EQ(png.width(), 64);
            ASSERT_EQ(png.height(), 64);
            const uint8_t* p = png.pixels();
            pictures.emplace_back(p, p + size_t(png.rowBytes()) * 64);
            // The background in the corner.
            EXPECT_EQ(p[0], 0x20) << name;
        }
    }

    TRenderPrepLink preparer;
    std::unique_ptr<TLDrawManager> library;
    std::unique_ptr<TLibraryInstall> installed;
    TLDSubFile* top = nullptr;
    std::unique_ptr<TEditManager> edit;
    TActionRegistry registry;
    std::unique_ptr<TAnimationManager> animations;
    TEditManagerSession* session = nullptr;
};

// The pixel in the middle of a 64x64 picture (inside the triangle).
const uint8_t* middle(const std::vector<uint8_t>& picture) { return picture.data() + (32 * 64 + 32) * 3; }

TEST_F(AnimationPngExport, EachFrameIsAPngOfTheMovedModel) {
    // Frame n puts the triangle 20 LDU further right.
    loadAnimated(4, "F = 0\n"
                    "function frame() F = F + 1 local m = zrv.matrix() "
                    "m:setPos(zrv.vector(F * 20 - 40, 0, 0)) zrv.subfile():getRef(1):setPosOri(m) end\n"
                    "ani = zrv.animation('a') ani:setEvent('frame')\n");
    if (HasFatalFailure())
        return;
    std::vector<std::vector<uint8_t>> pictures;
    exportFrames(pictures);
    ASSERT_EQ(pictures.size(), 3u);
    for (const auto& picture : pictures) {
        bool red = false;
        for (size_t i = 0; i + 2 < picture.size(); i += 3)
            red = red || (picture[i] > 150 && picture[i + 1] < 60);
        EXPECT_TRUE(red);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    // The model itself is as it was.
    TString text;
    top->lineAt(1)->getFileText(text);
    EXPECT_EQ(text.toUtf8(), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 tri.dat");
}

// A light the script adds at the start and recolours each frame lights the pictures: a white
// triangle is red in the even frames and blue in the odd one (white under the head light).
TEST_F(AnimationPngExport, ScriptLightsReachThePictures) {
    loadAnimated(15, "function start() local l = zrv.light() "
                     "l:setParallel(zrv.vector(0, 0, -100), zrv.vector(0, 0, 0), zrv.vector(0, 1, 0)) "
                     "ani:addLight(l) end\n"
                     "function frame() local odd = ani:getFrameNr() % 2 "
                     "ani:getLight(1):setColor(zrv.vector(1 - odd, 0, odd)) end\n"
                     "ani = zrv.animation('a') ani:setEvent('start') ani:setEvent('frame')\n");
    if (HasFatalFailure())
        return;
    std::vector<std::vector<uint8_t>> pictures;
    exportFrames(pictures);
    ASSERT_EQ(pictures.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* p = middle(pictures[size_t(i)]);
        const int lit = i % 2 ? p[2] : p[0];
        const int dark = i % 2 ? p[0] : p[2];
        // The light's colour over what the scene's ambient light gives every channel alike.
        EXPECT_GE(lit - dark, 40) << "frame " << i << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        EXPECT_NEAR(p[1], dark, 2) << "frame " << i;
    }
    EXPECT_EQ(pictures[0], pictures[2]);
}

}  // namespace
