// Every file of the real parts library, read from library.zip through the library manager and
// analysed after loading: the analysis classes each one and every official part of the parts
// folder must be classed a part. Prints the counts per class and per BFC certification.
// Skipped when the data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TZipArchive.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

struct LibraryName {
    std::string name;     // the reference name, "\\" separated
    bool topParts = false;  // right in the parts folder
};

// The library's .dat files below "parts" and "p".
std::vector<LibraryName> libraryNames(const std::string& zipPath) {
    TZipArchive zip;
    std::vector<LibraryName> names;
    if (zip.open(zipPath) != TZipArchive::zoOpened)
        return names;
    for (const TZipMember& m : zip.members()) {
        std::string name = m.name;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (m.isFolder() || lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".dat") != 0)
            continue;
        size_t cut = 0;
        if (lower.rfind("ldraw/parts/", 0) == 0)
            cut = 12;
        else if (lower.rfind("ldraw/p/", 0) == 0)
            cut = 8;
        else
            continue;
        name = name.substr(cut);
        const bool topParts = cut == 12 && name.find('/') == std::string::npos;
        std::replace(name.begin(), name.end(), '/', '\\');
        names.push_back({name, topParts});
    }
    return names;
}

const char* classOf(TLDSubFile* s) {
    if (s->isPrimitive())
        return "primitive";
    if (s->isSubpart())
        return "subpart";
    if (s->isPart())
        return "part";
    return "model";
}

const TLDFileTypeInfo* fileType(const TLDSubFile* s) {
    auto* line = dynamic_cast<const TLDFileTypeMetaLine*>(s->headerInfo().getLine(hsFileType));
    return line ? &line->typeInfo : nullptr;
}

}  // namespace

TEST(LibraryAnalysis, ThreadsClassifyEveryFileOfTheLibrary) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string zipPath = zarvo_test::ldrawDataDir() + "/library.zip";
    std::vector<LibraryName> names = libraryNames(zipPath);
    ASSERT_GT(names.size(), 27000u);
    // In the sanitizer builds only a sample.
    std::vector<LibraryName> picked;
    for (size_t i = 0; i < names.size(); i += size_t(zarvo_test::realDataStride()))
        picked.push_back(names[i]);

    const auto start = std::chrono::steady_clock::now();
    zarvo_test::LogCapture log(logLevelError);
    TLDrawManager manager;
    TLibraryInstall managerInstalled{manager};
    manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, libtest::internal(zipPath),
                                                         TString()));
    manager.editSettings().defThreadCount = 3;
    manager.init();

    std::map<std::string, int> perClass;
    std::map<std::string, int> perBfc;  // class and certification
    std::map<int, int> perLevel;
    int officialParts = 0, partsFolderOther = 0, loadFailed = 0;
    std::map<std::string, int> otherTypes;  // of the other files of the parts folder
    // A batch at a time, so that memory stays small; the manager drops its files in between.
    constexpr size_t kBatch = 2500;
    for (size_t first = 0; first < picked.size(); first += kBatch) {
        std::vector<std::pair<const LibraryName*, TLDSubFile*>> batch;
        for (size_t i = first; i < std::min(picked.size(), first + kBatch); ++i) {
            TString found;
            TLDSubFile* s =
                manager.getSubFile(TString(picked[i].name, true), TString(), nullptr, found, false, false);
            EXPECT_TRUE(s) << picked[i].name;
            if (s)
                batch.push_back({&picked[i], s});
        }
        manager.waitLoadsIdle();
        std::set<const TLDSubFile*> seen;
        for (const auto& [name, s] : batch) {
            SCOPED_TRACE(name->name);
            if (!s->file()->loadOk()) {
                ++loadFailed;
                continue;
            }
            EXPECT_TRUE(seen.insert(s).second);  // each name its own file
            const char* cls = classOf(s);
            ++perClass[cls];
            static const char* const certified[] = {"uncertified", "CCW", "CW"};
            ++perBfc[std::string(cls) + " " + certified[s->bfcCertify()]];
            ++perLevel[s->level()];
            EXPECT_NE(s->level(), 0);
            // The parts folder itself: every official part is classed a part.
            if (!name->topParts)
                continue;
            const TLDFileTypeInfo* type = fileType(s);
            const bool officialPart = type && type->isOfficial && (type->partType == 1 || type->partType == 5);
            if (!officialPart) {
                ++partsFolderOther;
                ++otherTypes[type ? std::string(ldPartTypeNames[type->partType]) + (type->isOfficial ? "" : " unofficial")
                                  : std::string("(no type line)")];
                continue;
            }
            ++officialParts;
            EXPECT_STREQ(cls, "part") << s->getFileTypeText().toUtf8();
            EXPECT_FALSE(s->isUnofficialPart());
        }
        manager.deleteAllFiles();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%zu library files analysed in %.1f s\n", picked.size(), seconds);
    for (const auto& [cls, n] : perClass)
        std::printf("  %-10s %6d\n", cls.c_str(), n);
    for (const auto& [key, n] : perBfc)
        std::printf("  %-24s %6d\n", key.c_str(), n);
    for (const auto& [level, n] : perLevel)
        std::printf("  level %d %6d\n", level, n);
    std::printf("  official parts in parts\\: %d, other files there: %d, errors logged: %d\n", officialParts,
                partsFolderOther, log.count(logLevelError));
    for (const auto& [t, n] : otherTypes)
        std::printf("    %5d typed %s\n", n, t.c_str());
    std::map<std::string, int> errors;
    for (const std::string& m : log.messages(logLevelError))
        ++errors[m];
    for (const auto& [m, n] : errors)
        std::printf("  %5d x %s\n", n, m.c_str());
    EXPECT_EQ(loadFailed, 0);
    EXPECT_GT(officialParts, 1000 / zarvo_test::realDataStride());
}
