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
};

class AnimationPngExport : public GLDrawTest, public ScriptFixture {};

TEST_F(AnimationPngExport, EachFrameIsAPngOfTheMovedModel) {
    std::filesystem::create_directories(dir.file("lib/parts"));
    std::filesystem::create_directories(dir.file("lib/p"));
    writeText(dir.file("lib/LDConfig.ldr"),
              "0 !COLOUR Red CODE 4 VALUE #E00000 EDGE #000000\n"
              "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
              "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n");
    writeText(dir.file("lib/parts/tri.dat"), "0 Triangle\n3 16 -30 30 0 30 30 0 0 -30 0\n");
    writeText(dir.file("model.ldr"), "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n");
    TRenderPrepLink preparer;
    TLDrawManager library;
    TLibraryInstall installed{library};
    TLDManagerLinks links;
    links.preparer = &preparer;
    library.setLinks(links);
    library.configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internalPath(dir.file("lib") + "/"), TString()));
    library.editSettings().defThreadCount = 1;
    library.init();
    TLDSubFile* top = library.loadFileByPath(internalPath(dir.file("model.ldr")), true, nullptr);
    library.waitLoadsIdle();
    ASSERT_NE(top, nullptr);
    prepareModelMeshes(library, top);

    TEditManager edit;
    setEditManager(&edit);
    setOpenSessions(&edit);
    TActionRegistry registry;
    auto animations = std::make_unique<TAnimationManager>(&registry);
    setAnimationManager(animations.get());
    setAnimationCommands(animationSessionCommands());
    TEditManagerSession* session = edit.addSession(top, false);
    edit.setCurrentSession(session, false);
    // Frame n puts the triangle 20 LDU further right.
    TLuaEnv* env = load("a.lua",
                        "F = 0\n"
                        "function frame() F = F + 1 local m = zrv.matrix() "
                        "m:setPos(zrv.vector(F * 20 - 40, 0, 0)) zrv.subfile():getRef(1):setPosOri(m) end\n"
                        "ani = zrv.animation('move') ani:setEvent('frame')\n");
    ASSERT_NE(env, nullptr);
    TAnimation* a = animations->findOrAddAnimation(TString("move"), env, false);
    ASSERT_NE(a, nullptr);
    animations->setCurrentAnimation(a, false);
    ASSERT_TRUE(session->toggleAnimationMode(false));
    a->setInterval(0, 2);

    TImageExportLinks exportLinks;
    exportLinks.runDialog = [](TImageExportOptions& o) {
        o.width = 64;
        o.height = 64;
        o.fps = 0;
        return true;
    };
    exportLinks.makeExporter = [&library](const TImageExportOptions& o) {
        return std::make_unique<GLFrames>(library, o);
    };
    setImageExportLinks(exportLinks);
    TImageExportOptions& options = animations->glExportOptions();
    options.dst = internalPath(dir.file("frames") + "/");
    options.baseName = TString("move");
    {
        TEditorView view(nullptr, session);
        EXPECT_TRUE(animations->exportOpenGL(&view)) << (ui.asked.empty() ? "" : ui.asked.back());
    }
    setImageExportLinks(TImageExportLinks());
    ASSERT_FALSE(ui.asked.empty());
    EXPECT_NE(ui.asked.back().find("exported to 3 frames; Created 3 png images at 64x64."), std::string::npos)
        << ui.asked.back();

    std::vector<std::vector<uint8_t>> pictures;
    for (const char* name : {"move-0.png", "move-1.png", "move-2.png"}) {
        TImageFile png(internalPath(dir.file(std::string("frames/") + name)));
        ASSERT_TRUE(png.load(nullptr)) << name << ": " << png.failure();
        ASSERT_EQ(png.width(), 64);
        ASSERT_EQ(png.height(), 64);
        const uint8_t* p = png.pixels();
        pictures.emplace_back(p, p + size_t(png.rowBytes()) * 64);
        // The background in the corner, red somewhere.
        EXPECT_EQ(p[0], 0x20);
        bool red = false;
        for (size_t i = 0; i + 2 < pictures.back().size(); i += 3)
            red = red || (pictures.back()[i] > 150 && pictures.back()[i + 1] < 60);
        EXPECT_TRUE(red) << name;
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    // The model itself is as it was.
    TString text;
    top->lineAt(1)->getFileText(text);
    EXPECT_EQ(text.toUtf8(), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 tri.dat");

    setAnimationCommands(TAnimationCommands());
    setAnimationManager(nullptr);
    animations.reset();
    manager->clear();
    setOpenSessions(nullptr);
    setEditManager(nullptr);
}

}  // namespace
