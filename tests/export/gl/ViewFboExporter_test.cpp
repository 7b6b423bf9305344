// The program's picture export of an editing view, drawn off screen and read back.
#include "export/gl/TViewFboExporter.h"

#include "render/gldraw/GLDrawFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TAppNotification.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "export/TImageExportOptions.h"
#include "foundation/image/TImageFile.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TSubFileDrawWalk.h"
#include "render/TSubFileRenderPrep.h"
#include "support/TestSupport.h"
#include "view/TEditorView.h"

using gldraw::GLDrawTest;

namespace {

TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

class ViewFboExport : public GLDrawTest {
protected:
    void TearDown() override {
        setOpenSessions(nullptr);
        setEditManager(nullptr);
        edit.reset();
        library.reset();
        GLDrawTest::TearDown();
    }

    // A library with one triangle part; the model a red triangle on the left in step 1 and
    // one on the right in step 2, open in a session.
    void load() {
        std::filesystem::create_directories(dir.file("lib/parts"));
        std::filesystem::create_directories(dir.file("lib/p"));
        zarvo_test::writeBytes(dir.file("lib/LDConfig.ldr"),
                  "0 !COLOUR Red CODE 4 VALUE #E00000 EDGE #000000\n"
                  "0 !COLOUR Main_Colour CODE 16 VALUE #7F7F7F EDGE #333333\n"
                  "0 !COLOUR Edge_Colour CODE 24 VALUE #7F7F7F EDGE #333333\n");
        zarvo_test::writeBytes(dir.file("lib/parts/tri.dat"), "0 Triangle\n3 16 -30 30 0 30 30 0 0 -30 0\n");
        zarvo_test::writeBytes(dir.file("model.ldr"), "0 Model\n1 4 -50 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n0 STEP\n"
                                         "1 4 50 0 0 1 0 0 0 1 0 0 0 1 tri.dat\n");
        library = std::make_unique<TLDrawManager>();
        installed = std::make_unique<TLibraryInstall>(*library);
        TLDManagerLinks links;
        links.preparer = &preparer;
        library->setLinks(links);
        library->configuredLocations().add(
            TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, internal(dir.file("lib") + "/"), TString()));
        library->editSettings().defThreadCount = 1;
        library->init();
        top = library->loadFileByPath(internal(dir.file("model.ldr")), true, nullptr);
        library->waitLoadsIdle();
        ASSERT_NE(top, nullptr);
        prepareModelMeshes(*library, top);
        edit = std::make_unique<TEditManager>();
        setEditManager(edit.get());
        setOpenSessions(edit.get());
        session = edit->addSession(top, false);
        ASSERT_NE(session, nullptr);
        edit->setCurrentSession(session, false);
    }

    // The number of red pixels of the picture the exporter draws now.
    int redPixels(TViewFboExporter& exporter, const std::string& name) {
        exporter.renderFrame();
        const std::string file = dir.file(name);
        EXPECT_TRUE(exporter.savePng(internal(file)));
        TImageFile png(internal(file));
        if (!png.load(nullptr)) {
            ADD_FAILURE() << png.failure();
            return -1;
        }
        int red = 0;
        for (int y = 0; y < png.height(); ++y) {
            const uint8_t* row = png.pixels() + size_t(png.rowBytes()) * size_t(y);
            for (int x = 0; x < png.width(); ++x)
                red += row[x * 3] > 150 && row[x * 3 + 2] < 100 ? 1 : 0;
        }
        return red;
    }

    zarvo_test::TempDir dir;
    TRenderPrepLink preparer;
    std::unique_ptr<TLDrawManager> library;
    std::unique_ptr<TLibraryInstall> installed;
    TLDSubFile* top = nullptr;
    std::unique_ptr<TEditManager> edit;
    TEditManagerSession* session = nullptr;
};

}  // namespace

// The picture shows the model as far as the session's current step, as each picture is drawn.
TEST_F(ViewFboExport, APictureShowsTheModelUpToTheCurrentStep) {
    load();
    if (HasFatalFailure())
        return;
    TEditorView view(nullptr, session);
    view.camera().setViewport(100, 100);
    view.camera().setPerspective(false, false);
    ASSERT_TRUE(view.camera().setViewAngle(4, false));  // front: the triangles face the camera
    TBoundBox box;
    ASSERT_TRUE(calcSubFileBounds(*top, box, nullptr, 0, -1, nullptr));
    view.camera().fitToModel(box, false);

    TImageExportOptions options;
    options.singleFile = true;
    options.setDefaults();
    options.width = options.height = 64;
    options.aaKind = 0;
    options.bgColor = 0x2040A0;
    TViewFboExporterLinks links;
    links.renderer = [] { return &gldraw::glEnv().renderer; };
    TLDrawManager* lib = library.get();
    links.library = [lib] { return lib; };
    TViewFboExporter exporter(links, options);
    ASSERT_TRUE(exporter.begin(view));

    ASSERT_EQ(session->getCurStep(), 2);  // a new session shows every step
    const int both = redPixels(exporter, "two.png");
    // The step changes between two pictures of one export, as in an animation.
    ASSERT_TRUE(session->setCurStep(1, false));
    const int first = redPixels(exporter, "one.png");
    exporter.end();
    EXPECT_GT(first, 0);
    EXPECT_GT(both, first + first / 2) << both << " red pixels with two steps, " << first << " with one";
}
