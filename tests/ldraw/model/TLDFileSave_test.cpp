#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "ldraw/model/TLDRefLine.h"
#include "support/LogCapture.h"

using filetest::internal;
using filetest::joined;
using filetest::loadBytes;
using filetest::logHasLine;
using Lines = std::vector<std::string>;

namespace {

const char* const paddedRef = "1 16 0.000 0 0 1 0 0 0 1 0 0 0 1 3001.dat";
const char* const cleanRef = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat";

std::string shown(const TString& internalPath) {
    TString s = internalPath;
    s.setPathDelim(false);
    return s.toUtf8();
}

}  // namespace

TEST(TLDFileSave, NothingChangedWritesNothing) {
    zarvo_test::TempDir dir;
    const std::string bytes = "0 model\n" + std::string(paddedRef) + "\n";
    zarvo_test::writeBytes(dir.file("a.ldr"), bytes);
    ASSERT_TRUE(zplat::setFileTime(dir.file("a.ldr"), 1000000000, 0));
    zarvo_test::LogCapture log;
    auto file = std::make_unique<TLDFile>(internal(dir.file("a.ldr")), TString(), lkPlain, dkUnknown, false, false);
    file->load();
    ASSERT_FALSE(file->mainChanged());
    // Changed outside meanwhile: the save renews the remembered time all the same.
    ASSERT_TRUE(zplat::setFileTime(dir.file("a.ldr"), 1100000000, 0));

    int outcome = 0;
    EXPECT_TRUE(file->save(false, nullptr, &outcome));
    EXPECT_EQ(outcome, soNoneSkipped);
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), bytes);  // still LF line ends
    EXPECT_EQ(zplat::fileInfo(dir.file("a.ldr")).mtime, 1100000000);
    EXPECT_EQ(file->mainFileTime(), 1100000000);
    EXPECT_TRUE(log.has(logLevelProgress, "Main content has no changes, will not save to \"" + dir.file("a.ldr") + "\""))
        << log.dump();
}

TEST(TLDFileSave, ChangedContentIsWrittenLineByLine) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    // A byte order mark, LF line ends, a line beyond ASCII and invalid UTF-8, content after NOFILE.
    auto file = loadBytes(dir, "a.mpd",
                          "\xEF\xBB\xBF" "0 FILE a.ldr\n0 Caf\xC3\xA9 \xF0\x9F\x9A\x80 \xFF\xFE\n" + std::string(paddedRef) +
                              "\n" + paddedRef + "\n0 drop me\n0 NOFILE\n\n0 after\n");
    ASSERT_EQ(file->mainSubFile()->lineCount(), 5);
    TLDSubFile* s = file->mainSubFile();
    s->lineAt(3)->clearText();                       // rebuilt from its fields
    s->lineAt(4)->setSuppressed(true, false, true);  // never written
    ASSERT_TRUE(file->mainChanged());

    filetest::OneLocationLibrary lib;  // records the recent files
    int outcome = 0;
    EXPECT_TRUE(file->save(true, nullptr, &outcome));
    EXPECT_EQ(outcome, soNoneSkipped);
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.mpd")),
              joined({"0 FILE a.ldr", "0 Caf\xC3\xA9 \xF0\x9F\x9A\x80 \xFF\xFE", paddedRef, cleanRef, "0 NOFILE", "",
                      "0 after"},
                     "\n"));
    EXPECT_EQ(lib.recent, Lines{(file->path() + file->name()).toUtf8()});
    EXPECT_FALSE(file->mainChanged());
    EXPECT_EQ(s->lineAt(3)->getChangeState(), csUnchanged);
    EXPECT_EQ(s->lineAt(3)->getRawText().toUtf8(), cleanRef);
    EXPECT_FALSE(s->isNew());
    EXPECT_FALSE(file->changedOnDisk(true, false));
}

// A removed line is not written and keeps its text: when its removal is undone after the save
// (the line present again with the change state it had), the next save gives back the bytes.
TEST(TLDFileSave, ARemovedLineKeepsItsTextAcrossASave) {
    zarvo_test::TempDir dir;
    const std::string bytes = "0 model\n" + std::string(paddedRef) + "\n";
    auto file = loadBytes(dir, "a.ldr", bytes);
    TLDLineBase* ref = file->mainSubFile()->lineAt(1);
    ref->setSuppressed(true, false, false);
    ASSERT_TRUE(file->save(false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), "0 model\n");
    EXPECT_EQ(ref->getRawText().toUtf8(), paddedRef);
    ref->setSuppressed(false, false, false);
    ref->restoreChangeState(csUnchanged);
    ASSERT_TRUE(file->mainChanged());
    ASSERT_TRUE(file->save(false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), bytes);
}

// A first line whose bytes start like a byte order mark (here: a CR inside one) must not lose
// them to the reader at the next load.
TEST(TLDFileSave, LeadingMarkBytesSurviveTheNextLoad) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    std::string written;
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            zarvo_test::writeBytes(dir.file("a.ldr"), "\xEF\r\xBB\xBF" "0 x\n");
        TLDFile file(internal(dir.file("a.ldr")), TString(), lkPlain, dkUnknown, false, false);
        file.load();
        file.lineAt(0)->markChanged();
        ASSERT_TRUE(file.save(false));
        const std::string bytes = zarvo_test::readBytes(dir.file("a.ldr"));
        if (round == 0)
            EXPECT_EQ(bytes, "\xEF\xBB\xBF\xEF\xBB\xBF" "0 x\n");
        else
            EXPECT_EQ(bytes, written);
        written = bytes;
    }
}

// Writing fails in ways that hold for root too, and with permissions when not root. The old
// file, the change flags and the changed lines stay as they were.
TEST(TLDFileSave, AFailedWriteKeepsTheOldFileAndTheChangeFlags) {
    struct Case {
        const char* title;
        bool needsNonRoot;
        std::function<void(const zarvo_test::TempDir&, TLDFile&)> arrange;
    };
    const Case cases[] = {
        {"the folder is a regular file", false,
         [](const zarvo_test::TempDir& d, TLDFile& f) {
             zarvo_test::writeBytes(d.file("plain.txt"), "x");
             f.setFileName(internal(d.file("plain.txt")) + TString("\\") + f.name());
         }},
        {"the target is a folder", false,
         [](const zarvo_test::TempDir& d, TLDFile& f) {
             zplat::makeDir(d.file("sub.ldr"));
             f.setFileName(f.path() + TString("sub.ldr"));
         }},
        {"a target under /proc", false,
         [](const zarvo_test::TempDir&, TLDFile& f) {
             f.setFileName(TString("\\proc\\zarvo-save-test.ldr"));
         }},
        {"a read-only folder", true,
         [](const zarvo_test::TempDir& d, TLDFile&) { ::chmod(d.path().c_str(), 0500); }},
        {"a read-only file", false,
         [](const zarvo_test::TempDir& d, TLDFile&) { ::chmod(d.file("a.ldr").c_str(), 0444); }},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.needsNonRoot && root) {
            std::printf("  skipped while running as root (permissions are not enforced): %s\n", c.title);
            continue;
        }
        zarvo_test::TempDir dir;
        zarvo_test::LogCapture log;
        const std::string bytes = joined({"0 model", paddedRef});
        auto file = loadBytes(dir, "a.ldr", bytes);
        TLDLineBase* changed = file->mainSubFile()->lineAt(1);
        changed->markChanged();
        c.arrange(dir, *file);

        TString error;
        int outcome = 0;
        EXPECT_FALSE(file->save(true, &error, &outcome));
        EXPECT_EQ(outcome, soNoneSkipped);
        EXPECT_EQ(error.toUtf8(), "Could not open or write to file \"" + shown(file->path() + file->name()) + "\".");
        EXPECT_TRUE(log.hasError("Could not open or write to file.")) << log.dump();
        EXPECT_TRUE(file->mainChanged());
        EXPECT_EQ(changed->getChangeState(), csChanged);
        EXPECT_EQ(changed->getRawText().toUtf8(), paddedRef);
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), bytes);
        // No temporary file is left behind.
        int entries = 0;
        zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
        EXPECT_LE(entries, 3);
    }
}

TEST(TLDFileSave, ArchiveContentIsSkippedAndStaysChanged) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    const std::string bytes = joined({"0 model", paddedRef});
    zarvo_test::writeBytes(dir.file("a.ldr"), bytes);
    filetest::OneLocationLibrary lib;
    lib.folder = dir.path() + "/";
    lib.archive = true;
    auto file = lib.load("a.ldr");
    ASSERT_TRUE(file->locationIsArchive());
    file->mainSubFile()->lineAt(1)->markChanged();
    int outcome = 0;
    EXPECT_TRUE(file->save(false, nullptr, &outcome));
    EXPECT_EQ(outcome, soMainSkipped);
    EXPECT_TRUE(log.hasWarning("Zipped main content can't be saved, skipping.")) << log.dump();
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), bytes);
    // The edits are not forgotten: a later save elsewhere still has them.
    EXPECT_TRUE(file->mainChanged());
    EXPECT_EQ(file->mainSubFile()->lineAt(1)->getChangeState(), csChanged);
}

class ShadowSave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zplat::makeDir(dir.file("lib")));
        ASSERT_TRUE(zplat::makeDir(dir.file("shadow")));
        lib.folder = dir.file("lib/");
        lib.shadowFolder = dir.file("shadow/");
        zarvo_test::writeBytes(dir.file("lib/part.dat"), mainBytes);
    }
    std::unique_ptr<TLDFile> loadWithShadow(const Lines& shadow) {
        zarvo_test::writeBytes(dir.file("shadow/part.dat"), joined(shadow));
        return lib.load("part.dat");
    }
    // Marks the main or the shadow content changed through one of its lines, rebuilt from its
    // fields.
    static void change(TLDFile& file, bool shadow) {
        int markerAt = file.shadowMarker()->getFileIndex();
        file.lineAt(shadow ? markerAt + 1 : markerAt - 1)->clearText();
    }

    zarvo_test::TempDir dir;
    filetest::OneLocationLibrary lib;
    zarvo_test::LogCapture log;
    const std::string mainBytes = joined({"0 Part", paddedRef});
};

TEST_F(ShadowSave, ChangedShadowContentGoesToTheShadowFile) {
    auto file = loadWithShadow({"0 !ZARVO SNAP_CLEAR", "0 FILE refused.ldr", "0 // note"});
    ASSERT_EQ(file->lineAt(4)->getTextState(), tsRefused);
    change(*file, true);
    EXPECT_TRUE(file->shadowChanged());
    EXPECT_FALSE(file->mainChanged());
    int outcome = 0;
    EXPECT_TRUE(file->save(false, nullptr, &outcome));
    EXPECT_EQ(outcome, soNoneSkipped);
    EXPECT_EQ(zarvo_test::readBytes(dir.file("lib/part.dat")), mainBytes);
    // The refused line goes back with the shadow content; the marker is not written. The
    // changed meta is rebuilt from its fields, as every Zarvo meta: keyword, blank, properties.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("shadow/part.dat")),
              joined({"0 !ZARVO SNAP_CLEAR ", "0 FILE refused.ldr", "0 // note"}));
    EXPECT_FALSE(file->shadowChanged());
    EXPECT_TRUE(log.has(logLevelProgress, "Shadow content has changes, saving to \"" + dir.file("shadow/part.dat") + "\""))
        << log.dump();
}

TEST_F(ShadowSave, ShadowContentNoLongerUsefulDeletesTheShadowFile) {
    auto file = loadWithShadow({"0 Author: Someone", "0 !LICENSE Licensed under CC BY 4.0", "", "0 a comment"});
    change(*file, true);
    EXPECT_FALSE(file->hasShadowContent());
    EXPECT_TRUE(file->save(false));
    EXPECT_FALSE(zplat::fileInfo(dir.file("shadow/part.dat")).exists);
    EXPECT_TRUE(log.has(logLevelInfo,
                        "Shadow content is not or no longer useful, will delete the shadow file if it exists."));
    EXPECT_TRUE(log.has(logLevelProgress, "Shadow file deleted.")) << log.dump();
    EXPECT_FALSE(file->shadowChanged());
    EXPECT_EQ(zarvo_test::readBytes(dir.file("lib/part.dat")), mainBytes);
}

TEST_F(ShadowSave, SkippedArchiveContentGivesItsOutcome) {
    struct Case {
        bool mainInArchive;
        bool shadowInArchive;
        int outcome;
    };
    for (const Case& c : {Case{false, true, soShadowSkipped}, Case{true, true, soBothSkipped},
                          Case{true, false, soMainSkipped}}) {
        SCOPED_TRACE(std::to_string(c.outcome));
        lib.archive = c.mainInArchive;
        lib.shadowArchive = c.shadowInArchive;
        auto file = loadWithShadow({"0 !ZARVO SNAP_CLEAR"});
        change(*file, false);
        change(*file, true);
        int outcome = 0;
        EXPECT_TRUE(file->save(false, nullptr, &outcome));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(file->mainChanged(), c.mainInArchive);
        EXPECT_EQ(file->shadowChanged(), c.shadowInArchive);
        EXPECT_EQ(zarvo_test::readBytes(dir.file("lib/part.dat")) == mainBytes, c.mainInArchive);
        EXPECT_EQ(log.hasWarning("Zipped shadow content can't be saved, skipping."), c.shadowInArchive);
        log.clear();
        zarvo_test::writeBytes(dir.file("lib/part.dat"), mainBytes);
    }
}

TEST_F(ShadowSave, AFailedShadowWriteKeepsBothFlags) {
    auto file = loadWithShadow({"0 !ZARVO SNAP_CLEAR"});
    change(*file, false);
    change(*file, true);
    // The shadow folder became a plain file.
    ASSERT_TRUE(zplat::removeFile(dir.file("shadow/part.dat")));
    ASSERT_TRUE(zplat::removeDir(dir.file("shadow")));
    zarvo_test::writeBytes(dir.file("shadow"), "x");
    TString error;
    int outcome = 0;
    EXPECT_FALSE(file->save(false, &error, &outcome));
    EXPECT_EQ(outcome, soNoneSkipped);
    EXPECT_EQ(error.toUtf8(), "Could not open or write to file \"" + dir.file("shadow/part.dat") + "\".");
    // The main content was written; both flags stay so that the next save writes it again.
    EXPECT_EQ(zarvo_test::readBytes(dir.file("lib/part.dat")), joined({"0 Part", cleanRef}));
    EXPECT_TRUE(file->mainChanged());
    EXPECT_TRUE(file->shadowChanged());
    EXPECT_FALSE(file->changedOnDisk(true, false));
}

TEST(TLDFileSave, HeaderOnlyFilesAreNeverWritten) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    const std::string bytes = joined({"0 model", paddedRef});
    auto file = loadBytes(dir, "a.ldr", bytes, true);
    file->lineChanged(nullptr);
    EXPECT_FALSE(file->save(false));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), bytes);
    EXPECT_TRUE(log.contains("Should not happen (TLDFile::save)"));
}

// A file keeps the line ends it was read with (its first one decides); a file read without any
// line end is written with CR LF.
TEST(TLDFileSave, AFileKeepsTheLineEndsItWasReadWith) {
    const struct {
        const char* what;
        std::string bytes;
        std::string written;
    } cases[] = {
        {"LF", "0 a\n0 b\n", "0 a\n0 b\n"},
        {"CR LF", "0 a\r\n0 b\r\n", "0 a\r\n0 b\r\n"},
        {"first LF, then CR LF", "0 a\n0 b\r\n", "0 a\n0 b\n"},
        {"first CR LF, then LF", "0 a\r\n0 b\n", "0 a\r\n0 b\r\n"},
        {"no line end", "0 a", "0 a\r\n"},
    };
    for (const auto& c : cases) {
        zarvo_test::TempDir dir;
        auto file = loadBytes(dir, "a.ldr", c.bytes);
        ASSERT_TRUE(file->loadOk()) << c.what;
        file->lineAt(0)->markChanged();
        ASSERT_TRUE(file->save(false)) << c.what;
        EXPECT_EQ(zarvo_test::readBytes(dir.file("a.ldr")), c.written) << c.what;
    }
}

// A line written as several lines (a quad read with stray bytes) takes the file's line end
// between them too, so a second save writes the same bytes.
TEST(TLDFileSave, LinesWrittenAsSeveralKeepTheFilesLineEnds) {
    zarvo_test::TempDir dir;
    const std::string bytes = "0 a\n4 16 -10 \xce\xcb\xdf\xd2" "0 -6 24 6 6 24 6 10 24 10\n";
    std::string saved[2];
    for (std::string& out : saved) {
        auto file = loadBytes(dir, "a.ldr", out.empty() && &out == &saved[0] ? bytes : saved[0]);
        ASSERT_TRUE(file->loadOk());
        file->lineAt(0)->markChanged();
        ASSERT_TRUE(file->save(false));
        out = zarvo_test::readBytes(dir.file("a.ldr"));
    }
    EXPECT_EQ(saved[0].find('\r'), std::string::npos) << saved[0];
    EXPECT_EQ(saved[0], saved[1]);
}

// A program or a picture under an LDraw name is not read as an (empty) model.
TEST(TLDFileSave, AFileThatIsNoTextIsNotReadAndNeverWrittenOver) {
    zarvo_test::TempDir dir;
    zarvo_test::LogCapture log;
    const std::string elf = std::string("\x7F" "ELF\x02\x01\x01\0\0\0\n", 11) + "0 looks like text\n";
    auto file = loadBytes(dir, "prog.ldr", elf);
    EXPECT_FALSE(file->loadOk());
    EXPECT_EQ(file->lineCount(), 0);
    EXPECT_FALSE(file->mainChanged());
    EXPECT_TRUE(log.has(logLevelError, "The file holds bytes that no text file holds, it is not an LDraw file."))
        << log.dump();
    EXPECT_EQ(zarvo_test::readBytes(dir.file("prog.ldr")), elf);
}
