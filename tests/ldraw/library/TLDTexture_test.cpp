// TEXMAP textures of the library manager: located through the search list in folders and zip
// libraries, one shared entry per path and wrap modes, pictures decoded once; damaged pictures
// give a logged failure and an entry whose picture is the blank stand-in.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "LibraryFixture.h"
#include "ManagerFixture.h"
#include "ldraw/library/TLDImageCache.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/meta/TLDTexMapMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/PngFixture.h"

namespace {

using libtest::utf8;
using zarvo_test::LogCapture;

// An official library with two intact pictures and three unusable ones, each spoiled in its own
// way: broken.png loses the second half of its bytes, text.png holds no PNG data, and huge.png is
// given a size of 100000 x 100000. flat.png lies directly in parts, so it can be found only by a
// search that goes on past the textures folder.
struct TextureLibrary : mantest::ManagedLibrary {
    TextureLibrary() {
        good = pngtest::encode(4, 2, PNG_FORMAT_RGBA);
        tree.add("lib/parts/textures/Good.png", good);
        tree.add("lib/parts/textures/broken.png", good.substr(0, good.size() / 2));
        tree.add("lib/parts/textures/text.png", "0 FILE not a picture\r\n");
        tree.add("lib/parts/textures/huge.png", pngtest::withSize(good, 100000, 100000));
        tree.add("lib/parts/flat.png", pngtest::encode(3, 3, PNG_FORMAT_RGB));
        tree.add("lib/p/", "");
        tree.add("models/", "");
        start({{TLDSearchPathEntry::sptOfficial, "lib"}}, 2);
    }
    // The whole 4 x 2 picture, from which the constructor makes the damaged variants.
    std::string good;
};

// A manager for lib over lib.zip, holding the items, as its one official location.
void startOnZip(mantest::ManagedLibrary& lib, const std::vector<libtest::ZipItem>& items) {
    // ASSERT_TRUE needs a function returning void, so the new manager is handed back through lib.
    ASSERT_TRUE(zarvo_test::writeBytes(lib.tree.native("lib.zip"), libtest::buildZip(items).bytes));
    lib.manager = std::make_unique<TLDrawManager>();
    lib.installed = std::make_unique<TLibraryInstall>(*lib.manager);
    lib.manager->configuredLocations().add(
        TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, lib.tree.file("lib.zip"), TString()));
    // init comes after the zip has been put in the list of locations.
    lib.manager->init();
}

TEST(TLDTexture, LocatedInTheTexturesFolderThenByNameIgnoringCase) {
    TextureLibrary lib;
    LogCapture log;
    const TString models = lib.tree.folder("models");
    // The file on disk is Good.png. Both spellings of the request return the path as the disk
    // spells it, not as it was asked for.
    EXPECT_EQ(lib.manager->locateTexture(TString("good.png"), models), lib.tree.file("lib/parts/textures/Good.png"));
    EXPECT_EQ(lib.manager->locateTexture(TString("GOOD.PNG"), models), lib.tree.file("lib/parts/textures/Good.png"));
    EXPECT_EQ(lib.manager->locateTexture(TString("flat.png"), models), lib.tree.file("lib/parts/flat.png"));
    // Counted before the lookup of none.png, which adds an error to the same log.
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    EXPECT_TRUE(lib.manager->locateTexture(TString("none.png"), models).isEmpty());
    EXPECT_TRUE(log.hasError("Could not locate texture \"none.png\".")) << log.dump();
    EXPECT_TRUE(lib.manager->locateTexture(TString(), models).isEmpty());
}

TEST(TLDTexture, OneEntryPerPathAndWrapModesWithItsPictureDecoded) {
    TextureLibrary lib;
    LogCapture log;
    const TString path = lib.tree.file("lib/parts/textures/Good.png");
    TLDTexture* clamped = lib.manager->getTexture(path, false, false);
    ASSERT_NE(clamped, nullptr);
    // No wait is needed: the picture has been decoded by the time getTexture returns.
    EXPECT_EQ(clamped->state(), tsLoaded);
    EXPECT_EQ(clamped->image().width(), 4);
    EXPECT_EQ(clamped->image().height(), 2);
    EXPECT_TRUE(clamped->image().hasAlpha());
    // Column 3, row 1 is the last pixel of the 4 x 2 picture, compared in its third channel.
    EXPECT_EQ(clamped->image().pixelAt(3, 1)[2], pngtest::pixelOf(3, 1, 2));

    TString upper = path;
    upper.setCase(1);
    EXPECT_EQ(lib.manager->getTexture(upper, false, false), clamped);  // same file, other case
    // The flags are the repeat modes for S and T, in that order, and belong to the key of an entry
    // along with the path.
    TLDTexture* repeated = lib.manager->getTexture(path, true, false);
    EXPECT_NE(repeated, clamped);
    EXPECT_TRUE(repeated->repeatS());
    EXPECT_FALSE(repeated->repeatT());
    EXPECT_NE(lib.manager->getTexture(path, false, true), repeated);
    EXPECT_EQ(lib.manager->getTexture(path, true, false), repeated);
    // Three entries: no repeat, S only and T only. The call with the upper case path and the
    // second one for S only found existing entries.
    EXPECT_EQ(lib.manager->textureCount(), 3);
    // findTexture answers with the index of an entry, here 1 for the second one made, or -1. It
    // makes no entry itself: the count is still 3 after the search for the unused pair of modes.
    EXPECT_EQ(lib.manager->findTexture(upper, true, false), 1);
    EXPECT_EQ(lib.manager->findTexture(path, true, true), -1);
    // An empty path gives null and no entry, unlike the path of a missing file, which gets a
    // failed entry.
    EXPECT_EQ(lib.manager->getTexture(TString(), false, false), nullptr);
    EXPECT_EQ(lib.manager->textureCount(), 3);
    EXPECT_EQ(log.count(logLevelError) + log.count(logLevelWarning), 0) << log.dump();

    // The entries belong to the manager, so clamped and repeated are not used after this call.
    lib.manager->deleteTextures();
    EXPECT_EQ(lib.manager->textureCount(), 0);
}

TEST(TLDTexture, DamagedPicturesFailWithALoggedReasonAndTheBlankPicture) {
    TextureLibrary lib;
    struct Case {
        const char* file;
        // Null where the loop checks just the general "can not be used" message; the specific
        // errors for gone.png and 3001.dat are checked after the loop.
        const char* error;
    };
    // A cut file and an absurd size are both reported as a non supported format, whereas plain
    // text under a .png name is reported by its zero size.
    const Case cases[] = {
        {"lib/parts/textures/broken.png", "The resource is of a non supported format."},
        {"lib/parts/textures/huge.png", "The resource is of a non supported format."},
        {"lib/parts/textures/text.png", "Picture's width and/or height is/are zero."},
        {"lib/parts/textures/gone.png", nullptr},
        {"lib/parts/3001.dat", nullptr},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from an earlier picture can not satisfy a
        // later check.
        LogCapture log;
        TLDTexture* texture = lib.manager->getTexture(lib.tree.file(c.file), false, false);
        ASSERT_NE(texture, nullptr) << c.file;
        EXPECT_EQ(texture->state(), tsFailed) << c.file;
        // 128 x 128 without alpha: a white cross on black.
        const TImageData& blank = texture->image();
        // An assertion rather than an expectation, because the pixel reads below need a picture of
        // this size. The point (64, 64) lies on the cross and (64, 0) lies off it.
        ASSERT_EQ(blank.width(), 128) << c.file;
        EXPECT_EQ(blank.height(), 128) << c.file;
        EXPECT_FALSE(blank.hasAlpha()) << c.file;
        EXPECT_EQ(blank.pixelAt(64, 64)[0], 255) << c.file;
        EXPECT_EQ(blank.pixelAt(64, 0)[0], 0) << c.file;
        if (c.error) {
            EXPECT_TRUE(log.hasError(c.error)) << c.file << "\n" << log.dump();
        }
        EXPECT_TRUE(log.contains("can not be used")) << c.file << "\n" << log.dump();
        // Asked again: the same failed entry, not a second attempt.
        log.clear();
        EXPECT_EQ(lib.manager->getTexture(lib.tree.file(c.file), false, false), texture);
        EXPECT_EQ(log.count(), 0) << c.file;
    }
    LogCapture log;
    // Other wrap modes mean a new entry, so loading is tried again and its error is logged here.
    // With false, false the failed entry from the loop would answer without a message.
    lib.manager->getTexture(lib.tree.file("lib/parts/textures/gone.png"), true, true);
    EXPECT_TRUE(log.hasError("Could not find \"" + lib.tree.native("lib/parts/textures/gone.png") + "\"."))
        << log.dump();
    // A path with the wrong extension is refused with a message of its own, yet it still yields an
    // entry that can be drawn with the 128 wide blank.
    EXPECT_EQ(lib.manager->getTexture(lib.tree.file("lib/parts/3001.dat"), true, true)->image().width(), 128);
    EXPECT_TRUE(log.hasError("Requested resources \"" + std::string(lib.tree.native("lib/parts/3001.dat")) +
                             "\" has an unsupported extension."))
        << log.dump();
}

// With the program's picture cache the cache's blank picture stands in, asked for under the name
// of the picture that failed: the file's path, or the zip library and its entry.
TEST(TLDTexture, AFailedPictureTakesTheCachesBlankPictureUnderItsName) {
    // Offers no picture from either loadImage, so each failed picture ends in a blankImage call,
    // and records those calls in order.
    struct Cache : TLDImageCache {
        const TImageData* loadImage(const TString&, bool) override { return nullptr; }
        const TImageData* loadImage(const TLDZipLibrary&, const TString&, bool) override { return nullptr; }
        // Returns the address of the one blank member whatever size is asked for; the cache keeps
        // ownership.
        const TImageData* blankImage(int width, int height, const TString& path) override {
            asked.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + path.toUtf8());
            return &blank;
        }
        // Writes the archive and the entry apart, with a bar between them, so the record also
        // shows which overload was called.
        const TImageData* blankImage(int width, int height, const TLDZipLibrary& zip, const TString& entry) override {
            asked.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + zip.archivePath().toUtf8() +
                            " | " + entry.toUtf8());
            return &blank;
        }
        TImageData blank;
        std::vector<std::string> asked;
    } cache;
    ASSERT_TRUE(cache.blank.create(128, 128, false));
    // Declared after cache and therefore destroyed before it, so the manager does not outlive the
    // cache its links point to.
    mantest::ManagedLibrary lib;
    const std::string good = pngtest::encode(6, 5, PNG_FORMAT_RGB);
    // 40 bytes cover the 8 byte PNG signature, the 25 byte IHDR chunk and 7 bytes of the next
    // chunk: the size is there but no picture data.
    lib.tree.add("models/broken.png", good.substr(0, 40));
    startOnZip(lib, {{"ldraw/parts/3001.dat", "0 brick\r\n"}, {"ldraw/parts/textures/cut.png", good.substr(0, 40)}});
    // Taken from the manager, changed in one field and set again, which leaves the other links as
    // they were.
    TLDManagerLinks links = lib.manager->links();
    links.images = &cache;
    lib.manager->setLinks(links);
    LogCapture log;
    const TString broken = lib.tree.file("models/broken.png");
    TLDTexture* texture = lib.manager->getTexture(broken, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->state(), tsFailed);
    // Compares addresses: the texture refers to the cache's own picture, not to a copy.
    EXPECT_EQ(&texture->image(), &cache.blank);
    EXPECT_TRUE(log.contains("a blank image stands in")) << log.dump();
    TLDTexture* cut =
        lib.manager->getTexture(lib.tree.file("lib.zip") + TString("\\ldraw\\parts\\textures\\cut.png"), false, false);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(&cut->image(), &cache.blank);
    // One request for each failed picture. The entry is named with backslashes, although the zip
    // was built with forward slashes.
    EXPECT_EQ(cache.asked, (std::vector<std::string>{
                               "128x128 " + broken.toUtf8(),
                               "128x128 " + lib.tree.file("lib.zip").toUtf8() + " | ldraw\\parts\\textures\\cut.png"}));
}

TEST(TLDTexture, ReadFromAZipLibrary) {
    mantest::ManagedLibrary lib;
    const std::string good = pngtest::encode(6, 5, PNG_FORMAT_RGB);
    lib.tree.add("models/", "");
    startOnZip(lib, {{"ldraw/parts/3001.dat", "0 brick\r\n"},
                     {"ldraw/parts/textures/sticker.png", good},
                     {"ldraw/parts/textures/cut.png", good.substr(0, 40)},
                     {"ldraw/p/4-4disc.dat", "0 disc\r\n"}});
    LogCapture log;
    const TString path = lib.manager->locateTexture(TString("STICKER.png"), lib.tree.folder("models"));
    // A picture in a zip is addressed by the archive's path, a backslash and the member's name in
    // backslashes, spelled as in the archive. getTexture takes the same form back.
    EXPECT_EQ(path, lib.tree.file("lib.zip") + TString("\\ldraw\\parts\\textures\\sticker.png"));
    TLDTexture* texture = lib.manager->getTexture(path, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->state(), tsLoaded) << log.dump();
    EXPECT_EQ(texture->image().width(), 6);
    EXPECT_FALSE(texture->image().hasAlpha());
    // Has to be checked before cut.png is requested, as that failure is logged to the same
    // capture.
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();

    // The folder of the model may be empty here, since the picture is found in the zip.
    TLDTexture* cut = lib.manager->getTexture(lib.manager->locateTexture(TString("cut.png"), TString()), false, false);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->state(), tsFailed);
    EXPECT_TRUE(log.hasError("The resource is of a non supported format.")) << log.dump();
    // A path into the archive that holds no such member.
    TLDTexture* none =
        lib.manager->getTexture(lib.tree.file("lib.zip") + TString("\\ldraw\\parts\\textures\\no.png"), false, false);
    EXPECT_EQ(none->state(), tsFailed);
}

TEST(TLDTexture, ConcurrentRequestsShareOneEntryDecodedOnce) {
    TextureLibrary lib;
    LogCapture log;
    const TString path = lib.tree.file("lib/parts/textures/Good.png");
    const TString broken = lib.tree.file("lib/parts/textures/broken.png");
    // Thread i writes slot i alone, and the slots are compared after the join, so the vector needs
    // no lock.
    std::vector<TLDTexture*> got(16, nullptr);
    std::vector<std::thread> threads;
    // Holds the threads back until all 16 exist, so that their requests overlap instead of running
    // one by one.
    std::atomic<bool> go{false};
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            // Odd threads ask for the intact picture and even ones for the broken one, eight of
            // each.
            got[i] = lib.manager->getTexture(i % 2 ? path : broken, false, false);
            // Once answered, the picture is there to read.
            if (i % 2) {
                EXPECT_EQ(got[i]->image().width(), 4);
            }
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    // Slots 0 and 1 are the references: got[2] is compared with got[0], got[3] with got[1], and so
    // on.
    for (size_t i = 2; i < got.size(); ++i)
        EXPECT_EQ(got[i], got[i % 2]);
    EXPECT_EQ(lib.manager->textureCount(), 2);
    EXPECT_EQ(got[1]->state(), tsLoaded);
    EXPECT_EQ(got[0]->state(), tsFailed);
    // Each further attempt at broken.png would add a warning of its own, so the number of warnings
    // tells how often it was decoded.
    int warnings = 0;
    for (const std::string& m : log.messages(logLevelWarning))
        warnings += m.find("can not be used") != std::string::npos;
    EXPECT_EQ(warnings, 1) << log.dump();  // decoded (and failed) once
}

// A TEXMAP line of a part makes its projection with the library's texture; a damaged picture
// still gives the projection (drawn with the blank picture).
TEST(TLDTexture, TexmapLinesOfAPartResolveTheirTexture) {
    TextureLibrary lib;
    // Three textured blocks, in the order of starts below: a plane with an intact picture, a
    // cylinder spanning 360 degrees with a damaged one, and a plane whose picture does not exist.
    lib.tree.add("lib/parts/sticker.dat",
                 "0 sticker\r\n"
                 "0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 good.png\r\n"
                 "3 16 0 0 0 10 0 0 0 0 10\r\n"
                 "0 !TEXMAP END\r\n"
                 "0 !TEXMAP START CYLINDRICAL 0 0 0 0 -10 0 5 0 0 360 broken.png\r\n"
                 "3 16 0 0 0 10 0 0 0 0 10\r\n"
                 "0 !TEXMAP END\r\n"
                 "0 !TEXMAP START PLANAR 0 0 0 10 0 0 0 0 10 missing.png\r\n"
                 "3 16 0 0 0 10 0 0 0 0 10\r\n"
                 "0 !TEXMAP END\r\n");
    LogCapture log;
    TLDSubFile* part = lib.open("lib/parts/sticker.dat");
    ASSERT_NE(part, nullptr);
    std::vector<TLDTexMapMetaLine*> starts;
    for (TLDLineBase* line : part->file()->lines())
        if (line->getLineKind() == lkTexMap) {
            // The kind was checked just before, which makes the static cast valid. END lines are
            // of the same kind, so the variant has to be checked as well.
            auto* texmap = static_cast<TLDTexMapMetaLine*>(line);
            if (texmap->variant == TLDTexMapMetaLine::tvStart)
                starts.push_back(texmap);
        }
    // Stops the test here if a line was not recognised, because the indexes below rely on three
    // entries.
    ASSERT_EQ(starts.size(), 3u);
    const TMatrix identity;
    auto planar = starts[0]->createProjection(identity);
    ASSERT_NE(planar, nullptr);
    ASSERT_NE(planar->texture(), nullptr);
    EXPECT_EQ(planar->texture()->state(), tsLoaded);
    EXPECT_FALSE(planar->texture()->repeatS());
    auto cylinder = starts[1]->createProjection(identity);
    ASSERT_NE(cylinder, nullptr);
    // The cylinder asks for its texture with S repeated, while the plane above leaves it off.
    EXPECT_TRUE(cylinder->texture()->repeatS());  // wraps fully
    EXPECT_EQ(cylinder->texture()->state(), tsFailed);
    // A picture that can not be located gives no projection at all, unlike a damaged one, which
    // was located and has an entry with the blank.
    EXPECT_EQ(starts[2]->createProjection(identity), nullptr);
    EXPECT_TRUE(log.hasError("Could not locate texture \"missing.png\".")) << log.dump();
}

}  // namespace
