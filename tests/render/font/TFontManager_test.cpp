// Font look-up and face preparation: families tried in order with one warning per missing one,
// faces shared per file and size, look-ups cached, the default family and the dummy face.
#include "render/font/TFontManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "foundation/platform/FileSys.h"
#include "render/font/TestFonts.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

TString internal(const std::string& native) { return TString(zplat::fromNativePath(native), true); }

TStringList& folders(TStringList& list, std::initializer_list<std::string> natives) {
    list.clear();
    for (const std::string& n : natives)
        list.add(internal(n));
    return list;
}

struct Fonts {
    TFontManager manager;
    explicit Fonts(bool systemLookup, std::initializer_list<std::string> fontFolders = {}) {
        manager.setUseSystemLookup(systemLookup);
        TStringList list;
        manager.init(folders(list, fontFolders));
    }
};

}  // namespace

TEST(TFontManager, MissingFirstFamilyFallsBackToTheNextWithOneWarning) {
    ZARVO_REQUIRE_DEJAVU();
    zarvo_test::LogCapture log;
    Fonts f(true);
    TFontRef ref;
    ref.set(TString("guiFont"), TString("NoSuchFamilyZq, DejaVuSans, FreeSans"), 14);
    TFontTexture* face = f.manager.prepFace(ref);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(ref.face(), face);
    EXPECT_TRUE(face->hasFace());
    EXPECT_FALSE(face->isDummy());
    EXPECT_EQ(face->path(), internal(zarvo_test::dejaVuSansFile()));
    EXPECT_EQ(log.count(logLevelWarning), 1) << log.dump();
    EXPECT_TRUE(log.hasWarning("Could not locate font file for \"NoSuchFamilyZq\"")) << log.dump();
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    EXPECT_TRUE(log.contains("Trying \"DejaVuSans\" at 14px"));
    // The record keeps its face: asking again neither looks up nor logs.
    log.clear();
    EXPECT_EQ(f.manager.prepFace(ref), face);
    EXPECT_EQ(log.count(), 0);
}

TEST(TFontManager, FacesAreSharedPerFileAndSizeAndLookUpsAreCached) {
    ZARVO_REQUIRE_DEJAVU();
    zarvo_test::LogCapture log;
    Fonts f(true);
    TFontRef a, b, c, d;
    a.set(TString("a"), TString("Missing1,DejaVuSans"), 14);
    b.set(TString("b"), TString("missing1,dejavusans"), 14);  // the cache ignores case
    c.set(TString("c"), TString("DejaVu Sans"), 14);          // another name of the same file
    d.set(TString("d"), TString("DejaVuSans"), 20);
    TFontTexture* fa = f.manager.prepFace(a);
    TFontTexture* fb = f.manager.prepFace(b);
    TFontTexture* fc = f.manager.prepFace(c);
    TFontTexture* fd = f.manager.prepFace(d);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(fa, fc);
    EXPECT_NE(fa, fd);
    EXPECT_EQ(fd->pixelSize(), 20);
    EXPECT_EQ(f.manager.faceCount(), 2);
    EXPECT_EQ(f.manager.findPreppedFace(fa->path(), 14), 0);
    EXPECT_EQ(f.manager.findPreppedFace(fa->path(), 15), -1);
    // "Missing1", "DejaVuSans" and "DejaVu Sans" went to disk once each, found or not.
    EXPECT_EQ(f.manager.diskLookups(), 3);
    EXPECT_EQ(f.manager.familyCache().count(), 3);
    EXPECT_TRUE(f.manager.pathCache()[0].isEmpty());
    EXPECT_EQ(log.count(logLevelWarning), 2);  // the missing family, once per record that named it
    EXPECT_TRUE(log.contains("Using previous prepped font face \"")) << log.dump();
}

TEST(TFontManager, FolderSearchIgnoresLetterCaseRecursesAndSurvivesLinkLoops) {
    ZARVO_REQUIRE_DEJAVU();
    zarvo_test::TempDir tmp;
    const std::string bytes = zarvo_test::readBytes(zarvo_test::dejaVuSansFile());
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(zplat::makeDir(zplat::fromNativePath(tmp.file("a"))));
    ASSERT_TRUE(zplat::makeDir(zplat::fromNativePath(tmp.file("a/b"))));
    ASSERT_EQ(symlink(tmp.path().c_str(), tmp.file("a/loop").c_str()), 0);
    ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("a/b/MyFace.TTF"), bytes));
    ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("Exact.ttc"), bytes));
    ASSERT_TRUE(zarvo_test::writeBytes(tmp.file("Broken.ttf"), "not a font at all"));

    zarvo_test::LogCapture log;
    Fonts f(false, {tmp.path() + "/nowhere", tmp.path()});
    TString path;
    EXPECT_TRUE(f.manager.locateFontFile(TString("myface"), path));
    EXPECT_EQ(path, internal(tmp.file("a/b/MyFace.TTF")));
    EXPECT_TRUE(f.manager.locateFontFile(TString("Exact"), path));
    EXPECT_EQ(path, internal(tmp.file("Exact.ttc")));
    const struct {
        const char* family;
    } refused[] = {{"NotThere"}, {"../tmp"}, {"a\\b\\MyFace"}, {"a/b/MyFace"}, {""}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.family);
        EXPECT_FALSE(f.manager.locateFontFile(TString(r.family), path));
        EXPECT_TRUE(path.isEmpty());
    }
    EXPECT_FALSE(f.manager.searchFolder(internal(tmp.path()), TString("MyFace"), path, false));

    // A file that is no font: its family is skipped with the reason, the next one is used.
    TFontRef ref;
    ref.set(TString("r"), TString("Broken,MyFace"), 12);
    TFontTexture* face = f.manager.prepFace(ref);
    EXPECT_TRUE(log.hasError("Unknown file format.")) << log.dump();
    EXPECT_TRUE(face->hasFace());
    EXPECT_EQ(face->path(), internal(tmp.file("a/b/MyFace.TTF")));
    EXPECT_EQ(f.manager.faceCount(), 1);  // the broken face was not kept
}

TEST(TFontManager, NoFamilyLoadsGivesTheDummyFaceAfterTheDefaultFamily) {
    zarvo_test::LogCapture log;
    Fonts f(false);  // no folders, no system look-up: nothing can be found
    TFontRef ref;
    ref.set(TString("status"), TString("Nope"), 10);
    TFontTexture* face = f.manager.prepFace(ref);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isDummy());
    EXPECT_FALSE(face->failed());
    EXPECT_EQ(face->cols(), 1);
    EXPECT_EQ(face->cellWidth(), 10);
    EXPECT_EQ(face->lineHeight(), 14);
    EXPECT_EQ(face->spaceAdvance(), 2);
    EXPECT_TRUE(log.hasWarning("Could not locate font file for \"Nope\""));
    EXPECT_TRUE(log.hasWarning("Could not locate font file for \"DejaVuSans\""));
    EXPECT_TRUE(log.hasError("Could not prep any of the requested font faces, falling back to a dummy fontface"));
    // Every character is a placeholder cross that advances by the cell width plus 2.
    TDynArray<int32_t> slots;
    face->toGlyphs(TString("ab"), slots);
    ASSERT_EQ(slots.count, 2);
    int w = 0, h = 0;
    face->measure(slots, w, h);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 10);
    EXPECT_FALSE(face->hasGlyph('a'));
}

// A window restored before the start-up has started the manager asks for its face too early:
// it gets none and keeps none, so the next request after the start finds the real font (a
// dummy kept for good would draw crosses in place of every character).
TEST(TFontManager, ARecordAskedBeforeTheStartKeepsNoFaceAndGetsTheRealOneAfterwards) {
    ZARVO_REQUIRE_DEJAVU();
    zarvo_test::LogCapture log;
    TFontManager manager;
    TFontRef ref;
    ref.set(TString("bin_viewNr"), TString("DejaVuSans"), 18);
    EXPECT_EQ(ref.prepFace(manager), nullptr);
    EXPECT_EQ(ref.face(), nullptr);
    EXPECT_EQ(manager.faceCount(), 0);
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();

    manager.init(TStringList());
    TFontTexture* face = ref.prepFace(manager);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->isDummy());
    EXPECT_TRUE(face->hasGlyph('1'));
    EXPECT_EQ(ref.face(), face);

    // Once it has ended, a record new to it gets nothing either.
    manager.deinit();
    TFontRef late;
    late.set(TString("late"), TString("DejaVuSans"), 12);
    EXPECT_EQ(manager.prepFace(late), nullptr);
    EXPECT_EQ(manager.faceCount(), 0);
}

// A size from a hostile template: no dummy page larger than a texture (one glyph of a million
// pixels square would take a terabyte), and INT_MAX does not wrap the cell sums.
TEST(TFontManager, AHugeDummyFaceMakesNoPage) {
    for (int size : {1000000, 2147483647}) {
        TFontTexture face(nullptr, TString(), size);
        face.loadFont(nullptr);
        EXPECT_GT(face.cellWidth(), 0) << size;
        EXPECT_GT(face.lineHeight(), 0) << size;
        EXPECT_EQ(face.cols(), 0) << size;
        EXPECT_EQ(face.glyphSlot('a'), -1) << size;
        EXPECT_EQ(face.pageCount(), 0) << size;
    }
}

TEST(TFontManager, ReleasingPagesMovesEveryFaceToANewGeneration) {
    ZARVO_REQUIRE_DEJAVU();
    Fonts f(true);
    TFontRef a, b;
    a.set(TString("a"), TString("DejaVuSans"), 12);
    b.set(TString("b"), TString("DejaVuSans"), 16);
    TFontTexture* fa = f.manager.prepFace(a);
    TFontTexture* fb = f.manager.prepFace(b);
    TDynArray<int32_t> slots;
    fa->toGlyphs(TString("abc"), slots);
    int released = 0;
    f.manager.setTextureReleaser([&](TTexture&) { ++released; });
    f.manager.releaseGlyphPages();
    EXPECT_EQ(fa->generation(), 1);
    EXPECT_EQ(fb->generation(), 1);
    EXPECT_EQ(fa->slotCount(), 0);
    EXPECT_EQ(fa->pageCount(), 0);
    EXPECT_EQ(released, 0);  // nothing was uploaded
}
