// The current view's picture export: the dialog's answer, the exporter's failures, the folder,
// the overwrite question and the message each outcome gives, with a fake frame exporter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "edit/EditFixture.h"
#include "edit/ScriptedStructureDialogs.h"
#include "edit/TEditManager.h"
#include "export/TImageExportOptions.h"
#include "export/TViewImageExport.h"
#include "foundation/platform/FileSys.h"
#include "support/TestSupport.h"
#include "view/TEditorView.h"

namespace {

struct FakeExporter : TViewFrameExporter {
    bool beginOk = true;
    bool saveOk = true;
    // Points to a counter outside the exporter, because the one made for an export is gone when
    // the test looks. It must be set before renderFrame, which doesn't check it.
    int* rendered = nullptr;
    bool begin(TEditorView&) override { return beginOk; }
    void renderFrame() override { ++*rendered; }
    bool savePng(const TString& fileName) override {
        // Fails before the stream is opened, so a failed save leaves the old file as it was.
        if (!saveOk)
            return false;
        // A stream creates no folders. The text arrives in the file only if the target folder was
        // made before this call.
        std::ofstream(zplat::toNativePath(fileName.toUtf8())) << "png";
        return true;
    }
    void end() override {}
};

std::string readText(const std::string& path) {
    // A file that can't be opened reads as an empty string, which differs from each text the tests
    // compare with.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Export : zarvo_test::EditFixture {
    Export() {
        setEditManager(&manager);
        installViewImageExportOptions(manager);
        options = viewImageExportOptions(manager);
        session = open("\\m\\a.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 box.dat\n");
        view = std::make_unique<TEditorView>(nullptr, session);
        TImageExportLinks l;
        // Both functions read the fixture's flags when they are called, so a test can change a
        // flag between two exports without installing the links again.
        l.runDialog = [this](TImageExportOptions&) { return dialogAnswer; };
        l.makeExporter = [this](const TImageExportOptions&) {
            auto e = std::make_unique<FakeExporter>();
            e->beginOk = beginOk;
            e->saveOk = saveOk;
            e->rendered = &rendered;
            return e;
        };
        setImageExportLinks(l);
    }
    ~Export() {
        // The links hold a pointer to this fixture and must be replaced before it goes. The view
        // is then destroyed while the edit manager is still set.
        setImageExportLinks(TImageExportLinks());
        setEnvironmentManager(nullptr);
        view.reset();
        setEditManager(nullptr);
    }
    TString internal(const std::string& path) const { return TString(zplat::fromNativePath(path), true); }

    TEditManager manager;
    TImageExportOptions* options = nullptr;
    TEditManagerSession* session = nullptr;
    std::unique_ptr<TEditorView> view;
    zarvo_test::ScriptedStructureDialogs dialogs;
    zarvo_test::TempDir dir;
    bool dialogAnswer = true, beginOk = true, saveOk = true;
    int rendered = 0;
};

}  // namespace

TEST(ViewImageExport, EachOutcomeGivesItsMessage) {
    Export e;
    // The folder "out" doesn't exist yet, so the first successful export also shows that it gets
    // created.
    const std::string file = e.dir.file("out/pic.png");
    e.options->dst = e.internal(file);

    e.dialogAnswer = false;
    EXPECT_FALSE(exportCurrentView(*e.view));
    EXPECT_TRUE(e.dialogs.messages.empty()) << "a cancelled dialog says nothing";

    e.dialogAnswer = true;
    e.beginOk = false;
    EXPECT_FALSE(exportCurrentView(*e.view));
    EXPECT_EQ(e.dialogs.messages.back(),
              "Export failed, could not initialize OpenGL dependencies, see log for more info.");

    e.beginOk = true;
    e.options->width = 640;
    e.options->height = 480;
    EXPECT_TRUE(exportCurrentView(*e.view));
    EXPECT_EQ(e.dialogs.messages.back(), "Current view successfully exported to a 640x480 png image.");
    EXPECT_EQ(readText(file), "png");
    // One picture so far: neither the cancelled dialog nor the failed begin may have drawn
    // anything.
    EXPECT_EQ(e.rendered, 1);

    // An existing file: No and Cancel both leave it alone.
    std::ofstream(file) << "old";
    for (TQuestionAnswer answer : {qaNo, qaCancel}) {
        // Set anew in each round, so that every export finds exactly one answer.
        e.dialogs.answers = {answer};
        EXPECT_FALSE(exportCurrentView(*e.view));
        EXPECT_EQ(e.dialogs.messages.back(), "Current view export canceled.");
        EXPECT_EQ(e.dialogs.questions.back(), "File \"" + file + "\" exists, overwrite?");
        EXPECT_EQ(readText(file), "old");
    }
    e.dialogs.answers = {qaYes};
    EXPECT_TRUE(exportCurrentView(*e.view));
    EXPECT_EQ(readText(file), "png");

    // The overwrite is agreed to, so the message has to come from the failed save and not from the
    // question.
    e.saveOk = false;
    e.dialogs.answers = {qaYes};
    EXPECT_FALSE(exportCurrentView(*e.view));
    EXPECT_EQ(e.dialogs.messages.back(), "Could not create or write \"" + file + "\"");
}

TEST(ViewImageExport, AFolderThatCanNotBeMadeIsReportedAndNothingIsWritten) {
    Export e;
    // A regular file takes the place of a parent folder, so nothing can be created below it.
    std::ofstream(e.dir.file("plain")) << "x";
    e.options->dst = e.internal(e.dir.file("plain/sub/pic.png"));
    EXPECT_FALSE(exportCurrentView(*e.view));
    EXPECT_EQ(e.dialogs.messages.back(),
              "Could not create folder (or one of its parents) \"" + e.dir.file("plain/sub/pic.png") + "\"");
    // The folder is dealt with before drawing, so a bad path costs no rendering.
    EXPECT_EQ(e.rendered, 0);
    EXPECT_FALSE(std::filesystem::exists(e.dir.file("plain/sub")));
}

TEST(ViewImageExport, SavedPicturesAskBeforeReplacingAFile) {
    Export e;
    TImageExportOptions ani(false);
    ani.dst = e.internal(e.dir.path() + "/");
    ani.validate();
    FakeExporter fake;
    int rendered = 0;
    // Here the test makes the exporter itself, so it must supply the counter as well.
    fake.rendered = &rendered;
    TString name;
    // The results are 0 for saved, 1 for No, 2 for Cancel and 3 for a failed save; the different
    // values let a caller skip one picture or stop the series.
    EXPECT_EQ(fake.saveImage(ani, e.session->subFile(), 3, 12, &name), 0);
    // The number is padded to the digits of the total: picture 3 of 12 becomes "03". The name in
    // front is that of the model file, a.ldr.
    EXPECT_EQ(name.toUtf8(), ani.dst.toUtf8() + "a-03.png");
    e.dialogs.answers = {qaNo};
    EXPECT_EQ(fake.saveImage(ani, e.session->subFile(), 3, 12, nullptr), 1);
    e.dialogs.answers = {qaCancel};
    EXPECT_EQ(fake.saveImage(ani, e.session->subFile(), 3, 12, nullptr), 2);
    // Picture 4 has no file yet, so no question comes up and the failed save alone decides the
    // result.
    fake.saveOk = false;
    EXPECT_EQ(fake.saveImage(ani, e.session->subFile(), 4, 12, nullptr), 3);
}
