// The real library's TEXMAP pictures: a textured part finds its picture in parts/textures of
// the unpacked library and of library.zip, and every picture there decodes. Skipped when the
// data is absent.
#include <gtest/gtest.h>

#include <string>

#include "LibraryFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

// The picture of the first TEXMAP START line of the part, through the manager's search.
const TLDTexture* textureOfPart(TLDrawManager& manager, const char* part) {
    TString found;
    TLDSubFile* sub = manager.getSubFile(TString(part), TString(), nullptr, found, false, false);
    EXPECT_NE(sub, nullptr) << part;
    if (!sub)
        return nullptr;
    manager.waitLoadsIdle();
    for (TLDLineBase* line : sub->file()->lines())
        if (line->getLineKind() == lkTexMap) {
            auto* texmap = static_cast<TLDTexMapMetaLine*>(line);
            if (texmap->variant != TLDTexMapMetaLine::tvStart)
                continue;
            auto projection = texmap->createProjection(TMatrix());
            EXPECT_NE(projection, nullptr) << part;
            return projection ? projection->texture() : nullptr;
        }
    ADD_FAILURE() << part << " has no TEXMAP START line";
    return nullptr;
}

// Messages other than the analysis's note on the "~" of subpart descriptions.
int problemCount(const zarvo_test::LogCapture& log) {
    int n = 0;
    for (const std::string& m : log.messages())
        if (m != "Description prefix includes '~' character, it might be a subpart or obsolete.")
            ++n;
    return n;
}

TEST(RealTextures, APartFindsItsPictureInTheFolderAndInTheZip) {
    ZARVO_REQUIRE_LDRAW_DATA();
    zarvo_test::LogCapture log(logLevelWarning);
    const TString zipPath = libtest::internal(zarvo_test::ldrawDataDir() + "/library.zip");
    TLDrawManager zipped;
    TLibraryInstall zippedInstalled{zipped};
    zipped.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, zipPath, TString()));
    zipped.init();
    const TLDTexture* fromZip = textureOfPart(zipped, "19204p01.dat");
    ASSERT_NE(fromZip, nullptr);
    EXPECT_EQ(fromZip->state(), tsLoaded);
    EXPECT_TRUE(fromZip->path().equals(zipPath + TString("\\ldraw\\parts\\textures\\19204p01.png"), true))
        << fromZip->path().toUtf8();
    EXPECT_GT(fromZip->image().width(), 0);

    // Every picture of parts/textures decodes (every one in the sanitizer builds' stride), but
    // for one whose pixel data are damaged in this library release: that one fails, logged.
    const TString damaged("66645bp01.png");
    TLDZipLibrary* zip = zipped.getZipLibrary(zipPath);
    TStringList names;
    zip->listFolder(TString("parts\\textures\\"), names, true, false);
    ASSERT_GT(names.count(), 0);
    for (int i = 0; i < names.count(); i += zarvo_test::realDataStride()) {
        if (names[i] == damaged)
            continue;
        const TLDTexture* t =
            zipped.getTexture(zip->rootPath() + TString("parts\\textures\\") + names[i], false, false);
        EXPECT_EQ(t->state(), tsLoaded) << names[i].toUtf8();
    }
    EXPECT_EQ(problemCount(log), 0) << log.dump();
    const TLDTexture* bad = zipped.getTexture(zip->rootPath() + TString("parts\\textures\\") + damaged, false, false);
    EXPECT_EQ(bad->state(), tsFailed);
    EXPECT_EQ(bad->image().width(), 128);  // the blank picture stands in
    EXPECT_TRUE(log.hasError("The resource is of a non supported format.")) << log.dump();
    EXPECT_TRUE(log.contains("66645bp01.png\" can not be used")) << log.dump();
    log.clear();

    const std::string unpacked = zarvo_test::unpackedLibraryDir();
    if (unpacked.empty())
        GTEST_SKIP() << "the library could not be unpacked into the build folder; the folder half is skipped";
    TLDrawManager folder;
    TLibraryInstall folderInstalled{folder};
    folder.configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, libtest::internal(unpacked) + TString("\\"), TString()));
    folder.init();
    const TLDTexture* fromFolder = textureOfPart(folder, "19204p01.dat");
    ASSERT_NE(fromFolder, nullptr);
    EXPECT_EQ(fromFolder->state(), tsLoaded);
    EXPECT_TRUE(fromFolder->path().endsWith(TString("\\parts\\textures\\19204p01.png"))) << fromFolder->path().toUtf8();
    EXPECT_EQ(fromFolder->image().width(), fromZip->image().width());
    EXPECT_EQ(fromFolder->image().height(), fromZip->image().height());
    EXPECT_EQ(fromFolder->image().hasAlpha(), fromZip->image().hasAlpha());
    EXPECT_EQ(problemCount(log), 0) << log.dump();
}

}  // namespace
