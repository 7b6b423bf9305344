// A flexible part's generated block holds names of its own file: only a new name there (its
// file's or one of its subfiles') asks for the block to be written again. The library hands
// every rename to every open file; the others stay unchanged.
#include <gtest/gtest.h>

#include "PathFixture.h"
#include "generated/TContentGenerator.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

// A hose as a save writes it: the describing metas, then its generated block.
std::string savedHose() {
    return pathtest::straightHose(40, "0 !ZARVO PATH_SKIN [donPart=seg.dat]\n") +
           "\n0 !ZARVO GENERATED [generator=Zarvo 1.6d]\n"
           "1 16 0 -10 0 1 0 0 0 1 0 0 0 1 seg.dat\n"
           "1 16 0 -30 0 1 0 0 0 1 0 0 0 1 seg.dat\n";
}

bool dirty(TLDSubFile* s) { return dynamic_cast<TContentGenerator&>(*s->generator()).contentDirty; }

TString path(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

}  // namespace

TEST(FlexRenames, ARenameElsewhereLeavesAFlexiblePartUnchanged) {
    zarvo_test::TempDir dir;
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("seg.dat"), pathtest::kDonor));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("hose.ldr"), savedHose()));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("model.ldr"), "0 Model\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 hose.ldr\n"));
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("flex.mpd"),
                                       "0 FILE flex.ldr\n0 Flex\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                       "0 FILE sub.ldr\n0 Sub\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 seg.dat\n"
                                       "0 FILE inner.ldr\n" +
                                           savedHose()));
    zarvo_test::LogCapture log(logLevelError);
    installGenerators();
    {
        TLDrawManager manager;
        TLibraryInstall managerInstalled{manager};
        manager.editSettings().defThreadCount = 2;
        manager.init();
        TLDSubFile* model = manager.loadFileByPath(path(dir.file("model.ldr")), false, nullptr);
        TLDSubFile* flex = manager.loadFileByPath(path(dir.file("flex.mpd")), false, nullptr);
        manager.waitLoadsIdle();
        ASSERT_TRUE(model && flex);
        TLDSubFile* hose = model->lineAt(1)->getRefSubFile();
        ASSERT_TRUE(hose && hose->generator());
        ASSERT_GT(hose->generator()->getContentStart(), 0);
        TLDFile* hoseFile = hose->file();
        TLDFile* flexFile = flex->file();
        TLDSubFile* sub = flex->lineAt(2)->getRefSubFile();
        ASSERT_TRUE(sub && sub->file() == flexFile);
        for (TLDFile* f : {model->file(), hoseFile, flexFile})
            ASSERT_FALSE(f->mainChanged()) << f->name().toUtf8();

        // The model saved under a new name, a submodel of the MPD renamed: the hose file has
        // nothing to write.
        model->file()->rename(path(dir.file("model2.ldr")), true);
        sub->setMPDSubModelFileName(TString("part.ldr"));
        EXPECT_TRUE(flexFile->mainChanged());
        EXPECT_FALSE(hoseFile->mainChanged()) << "a rename elsewhere marked the hose changed";

        // The MPD's own hose subfile heard the rename in its file and is written anew.
        TLDSubFile* inner = nullptr;
        for (TLDSubFile* s : flexFile->subFiles())
            if (s->generator())
                inner = s;
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(dirty(inner));

        // Its own new name does reach the hose.
        hoseFile->rename(path(dir.file("hose2.ldr")), true);
        EXPECT_TRUE(hoseFile->mainChanged());
        EXPECT_TRUE(dirty(hose));
    }
    removeGenerators();
}
