// The picture cache: PNG files and zip entries decoded once and kept under their name,
// generated pictures under their key, failures logged and never cached; and its use by the
// library's TEXMAP textures and by several threads at once.
#include "render/texture/TResourceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/image/TImageData.h"
#include "ldraw/library/ManagerFixture.h"
#include "ldraw/library/TLDTexture.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "support/LogCapture.h"
#include "support/PngFixture.h"

namespace {

using zarvo_test::LogCapture;

// RGB pixels 1 2 3 | 4 5 6 | 1 2 3 with 1 2 3 named the transparent colour.
std::string maskedPng() {
    const std::string row("\x01\x02\x03\x04\x05\x06\x01\x02\x03", 9);
    return pngtest::rawPng(3, 1, 8, 2, {row}, pngtest::chunk("tRNS", std::string("\x00\x01\x00\x02\x00\x03", 6)));
}

// Lines of the log that contain every fragment.
int linesWith(const LogCapture& log, const std::vector<std::string>& fragments) {
    int n = 0;
    for (const std::string& line : log.lines()) {
        bool all = true;
        for (const std::string& f : fragments)
            all = all && line.find(f) != std::string::npos;
        n += all;
    }
    return n;
}

struct Pictures {
    Pictures() {
        rgb = pngtest::encode(4, 3, PNG_FORMAT_RGB);
        tree.add("icon.PNG", pngtest::encode(2, 2, PNG_FORMAT_RGBA));
        tree.add("rgb.png", rgb);
        tree.add("masked.png", maskedPng());
        tree.add("icon.jpg", rgb);
        tree.add("noext", rgb);
        tree.add("broken.png", rgb.substr(0, rgb.size() / 2));
        tree.add("text.png", "0 FILE not a picture\r\n");
        tree.add("folder.png/", "");
    }
    TString path(const char* rel) const { return tree.file(rel); }
    std::string shown(const char* rel) const { return tree.native(rel); }

    libtest::TempTree tree;
    std::string rgb;
};

TEST(TResourceManager, PngFilesAreDecodedOnceAndOtherExtensionsRefused) {
    Pictures pics;
    TResourceManager resources;
    LogCapture log;
    struct Case {
        const char* file;
        bool accepted;
    };
    const Case cases[] = {{"icon.PNG", true}, {"rgb.png", true}, {"icon.jpg", false}, {"noext", false}};
    for (const Case& c : cases) {
        log.clear();
        const int before = resources.imageCount();
        const TImageData* image = resources.loadImage(pics.path(c.file), false);
        if (!c.accepted) {
            EXPECT_EQ(image, nullptr) << c.file;
            EXPECT_TRUE(log.hasError("Requested resources \"" + pics.shown(c.file) + "\" has an unsupported extension."))
                << c.file << "\n" << log.dump();
            EXPECT_EQ(resources.imageCount(), before) << c.file;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.file << "\n" << log.dump();
        EXPECT_EQ(image->name(), pics.path(c.file));
        EXPECT_EQ(resources.indexOf(pics.path(c.file)), before);
        // Asked again, even with the colour key: the same picture, not decoded again.
        const int decodes = resources.decodeCount();
        EXPECT_EQ(resources.loadImage(pics.path(c.file), true), image) << c.file;
        EXPECT_EQ(resources.decodeCount(), decodes) << c.file;
        EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    }
    EXPECT_EQ(resources.decodeCount(), 2);
    const TImageData* rgb = resources.loadImage(pics.path("rgb.png"), true);
    EXPECT_FALSE(rgb->hasAlpha());  // stays as first read
    EXPECT_EQ(rgb->byteCount(), 4u * 3u * 3u);
    EXPECT_EQ(rgb->pixelAt(3, 2)[1], pngtest::pixelOf(3, 2, 1));

    // The same file through a path written otherwise is another entry.
    TString upper = pics.path("rgb.png");
    upper.setCase(1);
    EXPECT_EQ(resources.indexOf(upper), -1);
    log.clear();
    EXPECT_EQ(resources.loadImage(TString(), false), nullptr);
    EXPECT_TRUE(log.hasError("Requested resources \"\" has an unsupported extension.")) << log.dump();

    resources.clear();
    EXPECT_EQ(resources.imageCount(), 0);
    EXPECT_EQ(resources.indexOf(pics.path("rgb.png")), -1);
}

TEST(TResourceManager, MaskColourAndColourKeyGiveRgba) {
    Pictures pics;
    TResourceManager resources;
    LogCapture log;
    const TImageData* masked = resources.loadImage(pics.path("masked.png"), false);
    ASSERT_NE(masked, nullptr) << log.dump();
    ASSERT_TRUE(masked->hasAlpha());
    EXPECT_EQ(std::vector<int>(masked->pixels(), masked->pixels() + masked->byteCount()),
              (std::vector<int>{1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0}));

    // Keyed on first load: the top left pixel's colour becomes transparent.
    const TImageData* keyed = resources.loadImage(pics.path("rgb.png"), true);
    ASSERT_NE(keyed, nullptr);
    ASSERT_TRUE(keyed->hasAlpha());
    EXPECT_EQ(keyed->pixelAt(0, 0)[3], 0);
    EXPECT_EQ(keyed->pixelAt(1, 0)[3], 255);
    EXPECT_EQ(keyed->pixelAt(1, 0)[0], pngtest::pixelOf(1, 0, 0));
}

TEST(TResourceManager, BlankImagesAreKeyedBySizeAlphaAndFill) {
    TResourceManager resources;
    TString key;
    const TImageData* icon = resources.getBlankImage(24, 24, true, TImageData::fillCross, key);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(key, TString("24:24:1:2"));
    EXPECT_EQ(icon->name(), key);
    EXPECT_TRUE(icon->hasAlpha());
    EXPECT_EQ(std::vector<int>(icon->pixelAt(5, 5), icon->pixelAt(5, 5) + 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<int>(icon->pixelAt(18, 5), icon->pixelAt(18, 5) + 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<int>(icon->pixelAt(6, 5), icon->pixelAt(6, 5) + 4), (std::vector<int>{0, 0, 0, 0}));

    TString second;
    const TImageData* texmap = resources.getBlankImage(128, 128, false, TImageData::fillCross, second);
    EXPECT_EQ(second, TString("128:128:0:2"));
    EXPECT_FALSE(texmap->hasAlpha());
    EXPECT_EQ(texmap->byteCount(), 128u * 128u * 3u);
    TString again;
    EXPECT_EQ(resources.getBlankImage(128, 128, false, TImageData::fillCross, again), texmap);
    TString atlasKey;
    const TImageData* atlas = resources.getBlankImage(64, 32, true, TImageData::fillBlack, atlasKey);
    EXPECT_EQ(atlasKey, TString("64:32:1:1"));
    EXPECT_NE(atlas, texmap);

    // A caller's own key: whatever size is asked later, the picture made first.
    TString own("tex.png");
    const TImageData* placeholder = resources.getBlankImage(16, 16, false, TImageData::fillCross, own);
    EXPECT_EQ(own, TString("tex.png"));
    EXPECT_EQ(resources.getBlankImage(99, 1, true, TImageData::fillBlack, own), placeholder);
    EXPECT_EQ(placeholder->width(), 16);
    // It stands for a file of that name too: the file is not read.
    EXPECT_EQ(resources.loadImage(own, false), placeholder);
    EXPECT_EQ(resources.decodeCount(), 0);
    {
        // A cached entry of an unknown kind is an inconsistency, answered with no picture.
        LogCapture log;
        zarvo_test::ExpectShouldNotHappen expected;
        TString strange("strange.png");
        const_cast<TImageData*>(resources.getBlankImage(1, 1, false, TImageData::fillBlack, strange))
            ->setKind(static_cast<TImageKind>(1));
        EXPECT_EQ(resources.loadImage(strange, false), nullptr);
        EXPECT_TRUE(log.hasError("Should not happen (TResourceManager::loadImage), this should never happen and is "
                                 "probably caused by e.g. out of sync enum handling."))
            << log.dump();
    }

    // A size that is not positive: an empty picture, cached like the others.
    TString none;
    const TImageData* empty = resources.getBlankImage(0, 5, true, TImageData::fillCross, none);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(none, TString("0:5:1:2"));
    EXPECT_EQ(resources.imageCount(), 6);
    EXPECT_EQ(resources.decodeCount(), 0);
}

TEST(TResourceManager, FailuresAreLoggedAndCacheNothing) {
    Pictures pics;
    TResourceManager resources;
    struct Case {
        const char* file;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"gone.png", {"Could not find \"" + pics.shown("gone.png") + "\"."}},
        {"broken.png", {"The resource is of a non supported format.", "Could not open or read from file."}},
        {"text.png", {"Picture's width and/or height is/are zero.", "Could not open or read from file."}},
        {"folder.png", {"Could not open or read from file."}},
    };
    for (const Case& c : cases)
        for (int attempt = 0; attempt < 2; ++attempt) {  // a second request tries and logs again
            LogCapture log;
            EXPECT_EQ(resources.loadImage(pics.path(c.file), false), nullptr) << c.file;
            for (const std::string& error : c.errors)
                EXPECT_TRUE(log.hasError(error)) << c.file << "\n" << log.dump();
            // In the picture's task log, which closes as failed.
            EXPECT_EQ(linesWith(log, {"PNG file load | " + pics.shown(c.file), c.errors.back()}), 1) << log.dump();
            EXPECT_EQ(linesWith(log, {"PNG file load | " + pics.shown(c.file), "failed"}), 1) << log.dump();
            EXPECT_EQ(resources.imageCount(), 0);
        }
    EXPECT_EQ(resources.decodeCount(), 8);

    // A picture that appears later is read then.
    pics.tree.add("gone.png", pics.rgb);
    LogCapture log;
    const TImageData* image = resources.loadImage(pics.path("gone.png"), false);
    ASSERT_NE(image, nullptr) << log.dump();
    EXPECT_EQ(image->width(), 4);
}

TEST(TResourceManager, ZipEntriesAreKeyedByTheArchiveAndTheEntry) {
    Pictures pics;
    const std::string png = pngtest::encode(5, 2, PNG_FORMAT_RGBA);
    ASSERT_TRUE(zarvo_test::writeBytes(pics.tree.native("lib.zip"),
                                       libtest::buildZip({{"ldraw/parts/textures/sticker.png", png},
                                                          {"ldraw/parts/textures/cut.png", png.substr(0, 40)},
                                                          {"ldraw/parts/textures/sticker.jpg", png}})
                                           .bytes));
    LogCapture log;
    TLDZipLibrary zip(pics.path("lib.zip"), log.sink());
    ASSERT_TRUE(zip.isOpen()) << log.dump();
    TResourceManager resources;
    const TString entry("ldraw\\parts\\textures\\sticker.png");
    const TImageData* sticker = resources.loadImage(zip, entry, false);
    ASSERT_NE(sticker, nullptr) << log.dump();
    EXPECT_EQ(sticker->name(), pics.path("lib.zip") + TString("\\") + entry);
    EXPECT_EQ(sticker->width(), 5);
    EXPECT_EQ(resources.loadImage(zip, entry, false), sticker);
    EXPECT_EQ(resources.decodeCount(), 1);
    // The entry name as a plain path is another entry (and no file).
    EXPECT_EQ(resources.loadImage(entry, false), nullptr);
    EXPECT_EQ(resources.indexOf(entry), -1);

    log.clear();
    EXPECT_EQ(resources.loadImage(zip, TString("ldraw\\parts\\textures\\cut.png"), false), nullptr);
    EXPECT_TRUE(log.hasError("Could not open or read from file.")) << log.dump();
    EXPECT_EQ(resources.loadImage(zip, TString("ldraw\\parts\\textures\\none.png"), false), nullptr);
    log.clear();
    EXPECT_EQ(resources.loadImage(zip, TString("ldraw\\parts\\textures\\sticker.jpg"), false), nullptr);
    EXPECT_TRUE(log.contains("has an unsupported extension.")) << log.dump();
    EXPECT_EQ(resources.imageCount(), 1);
}

// Loading threads and the GUI thread ask at the same time: every picture is decoded once, all
// askers get the same object, and generated pictures of one key are made once. A broken
// picture gives every asker none, logged, and no crash.
TEST(TResourceManager, ThreadsAskingForTheSameAndOtherPicturesDecodeEachOnce) {
    Pictures pics;
    const int pictureCount = 6;
    for (int i = 0; i < pictureCount; ++i)
        pics.tree.add("many/p" + std::to_string(i) + ".png", pngtest::encode(8 + i, 8, PNG_FORMAT_RGBA));
    auto pathOf = [&pics](int i) { return pics.path(("many/p" + std::to_string(i) + ".png").c_str()); };
    TResourceManager resources;
    LogCapture log;
    const int threadCount = 8;
    std::vector<std::vector<const TImageData*>> got(threadCount);
    std::vector<const TImageData*> blanks(threadCount, nullptr);
    auto runThreads = [threadCount](const std::function<void(int)>& work) {
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&go, &work, t] {
                while (!go.load())
                    std::this_thread::yield();
                work(t);
            });
        go = true;
        for (std::thread& thread : threads)
            thread.join();
    };
    runThreads([&](int t) {
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < pictureCount; ++i) {
                const int which = (i + t) % pictureCount;  // each thread in its own order
                const TImageData* image = resources.loadImage(pathOf(which), t % 2 == 0);
                if (round == 0)
                    got[static_cast<size_t>(t)].push_back(image);
                if (image) {
                    EXPECT_EQ(image->width(), 8 + which);
                }
            }
        TString key;
        blanks[static_cast<size_t>(t)] = resources.getBlankImage(16, 16, true, TImageData::fillCross, key);
    });
    EXPECT_EQ(resources.decodeCount(), pictureCount);
    EXPECT_EQ(linesWith(log, {"PNG file load | ", "/many/p", "Starting"}), pictureCount) << log.dump();
    EXPECT_EQ(resources.imageCount(), pictureCount + 1);
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < pictureCount; ++i) {
            const TImageData* image = got[static_cast<size_t>(t)][static_cast<size_t>(i)];
            ASSERT_NE(image, nullptr) << log.dump();
            EXPECT_EQ(image, resources.loadImage(pathOf((i + t) % pictureCount), false));
        }
        EXPECT_EQ(blanks[static_cast<size_t>(t)], blanks[0]);
    }

    // Askers that come while the broken picture is decoded share its failure; later ones try
    // again.
    std::vector<const TImageData*> broken(threadCount, blanks[0]);
    runThreads([&](int t) { broken[static_cast<size_t>(t)] = resources.loadImage(pics.path("broken.png"), false); });
    for (const TImageData* image : broken)
        EXPECT_EQ(image, nullptr);
    EXPECT_GE(resources.decodeCount(), pictureCount + 1);
    EXPECT_LE(resources.decodeCount(), pictureCount + threadCount);
    EXPECT_TRUE(log.hasError("The resource is of a non supported format.")) << log.dump();
    EXPECT_EQ(resources.imageCount(), pictureCount + 1);
}

// TEXMAP pictures of the library come from the cache when it is installed.
TEST(TResourceManager, LibraryTexturesShareTheCachedPictures) {
    mantest::ManagedLibrary lib;
    const std::string good = pngtest::encode(4, 2, PNG_FORMAT_RGBA);
    lib.tree.add("lib/parts/textures/good.png", good);
    lib.tree.add("lib/parts/textures/broken.png", good.substr(0, good.size() / 2));
    lib.tree.add("lib/p/", "");
    lib.start({{TLDSearchPathEntry::sptOfficial, "lib"}}, 2);
    TResourceManager resources;
    TLDManagerLinks links = lib.manager->links();
    links.images = &resources;
    lib.manager->setLinks(links);

    LogCapture log;
    const TString path = lib.tree.file("lib/parts/textures/good.png");
    TLDTexture* clamped = lib.manager->getTexture(path, false, false);
    TLDTexture* repeated = lib.manager->getTexture(path, true, true);
    ASSERT_NE(clamped, nullptr);
    ASSERT_NE(repeated, clamped);
    EXPECT_EQ(clamped->state(), tsLoaded) << log.dump();
    EXPECT_EQ(&clamped->image(), resources.loadImage(path, false));
    EXPECT_EQ(&repeated->image(), &clamped->image());  // one picture for both entries
    EXPECT_EQ(resources.decodeCount(), 1);
    EXPECT_EQ(clamped->image().pixelAt(3, 1)[3], pngtest::pixelOf(3, 1, 3));

    const TString brokenPath = lib.tree.file("lib/parts/textures/broken.png");
    TLDTexture* broken = lib.manager->getTexture(brokenPath, false, false);
    EXPECT_EQ(broken->state(), tsFailed);
    // The blank picture stands in: 128 x 128, no alpha, the cross, cached under the picture's
    // own name.
    EXPECT_EQ(&broken->image(), resources.loadImage(brokenPath, false));
    EXPECT_EQ(broken->image().width(), 128);
    EXPECT_EQ(broken->image().height(), 128);
    EXPECT_FALSE(broken->image().hasAlpha());
    EXPECT_EQ(broken->image().pixelAt(64, 64)[0], 255);
    EXPECT_EQ(broken->image().pixelAt(64, 0)[0], 0);
    EXPECT_TRUE(log.hasError("The resource is of a non supported format.")) << log.dump();
    EXPECT_TRUE(log.contains("can not be used")) << log.dump();
    EXPECT_EQ(resources.imageCount(), 2);  // the good picture and the blank one
    // Mended on disk, the picture is not read again while the program runs: another wrap of it
    // takes the same stand-in.
    lib.tree.add("lib/parts/textures/broken.png", good);
    TLDTexture* repeatedBroken = lib.manager->getTexture(brokenPath, true, true);
    ASSERT_NE(repeatedBroken, broken);
    EXPECT_EQ(&repeatedBroken->image(), &broken->image());
    EXPECT_EQ(resources.decodeCount(), 2);
    // Another failed picture has a stand-in of its own.
    TLDTexture* gone = lib.manager->getTexture(lib.tree.file("lib/parts/textures/gone.png"), false, false);
    EXPECT_NE(&gone->image(), &broken->image());
    EXPECT_EQ(resources.indexOf(lib.tree.file("lib/parts/textures/gone.png")), 2);
}

}  // namespace
