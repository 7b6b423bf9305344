// The document model with a library link installed: what the library manager will do.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDRefLine.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"

namespace {

// Resolves names among a few in-memory files, ignoring case; unknown names get one
// missing placeholder each. Colour objects are stand-in addresses, one per code.
class FakeLibrary : public TLDLibraryLink {
public:
    // Installs itself as the global link, so a test declares it before the files that resolve
    // through it, and one instance may live at a time. The destructor sets the link to null, so
    // later tests start without a library.
    FakeLibrary() { ldservices::setLibrary(this); }
    ~FakeLibrary() override { ldservices::setLibrary(nullptr); }

    TLDLocationInfo locationInfo(TDirListCache*) override { return {}; }
    // Compares case-folded copies but returns the file's own spelling in found, which lets the
    // caller notice a case mismatch. An unknown name gives null, or a placeholder when
    // allowMissing is set.
    TLDSubFile* getSubFile(const TString& name, const TString&, TLDSubFile*, TString& found, bool allowMissing,
                           bool) override {
        TString key = name;
        key.setCase(-1);
        for (TLDFile* f : files) {
            TString n = f->name();
            n.setCase(-1);
            if (n == key) {
                found = f->name();
                return f->mainSubFile();
            }
        }
        if (!allowMissing)
            return nullptr;
        // operator[] adds an empty slot on first use, and the reference lets the next lines fill
        // it. The key is folded, so nope.dat and NOPE.DAT share one placeholder, named as first
        // asked for and owned by the map.
        std::unique_ptr<TLDFile>& placeholder = missing[key.toUtf8()];
        if (!placeholder)
            placeholder = std::make_unique<TLDFile>(name, dkModel);
        found = name;
        return placeholder->mainSubFile();
    }
    // The address within colors carries the code: 4 gives &colors[4], and colorCode subtracts the
    // start to get 4 back. The mask keeps the index within the 256 entries, so code 256 would come
    // back as 0. No colour object lives there, so these pointers must not be followed.
    TLDrawColor* getColor(int code) override { return reinterpret_cast<TLDrawColor*>(&colors[code & 0xFF]); }
    TLDrawColor* getCurMainColor() override { return getColor(16); }
    int colorCode(const TLDrawColor* c) override {
        return c ? int(reinterpret_cast<const char*>(c) - colors) : 16;
    }
    void markSubFileChanged(TLDSubFile* s) override { changed.push_back(s); }
    void collectDependents(TLDSubFile*, std::vector<TLDSubFile*>&) override {}
    void updateFileWatch(TLDFile*, bool) override {}

    std::vector<TLDFile*> files;
    std::map<std::string, std::unique_ptr<TLDFile>> missing;
    std::vector<TLDSubFile*> changed;
    char colors[256] = {};
};

class RunWriter : public TTextRunWriter {
public:
    // Stores the run before testing the limit: with limit 2 the second run is kept, and the false
    // returned with it tells the caller to stop.
    bool addRun(const TString& text, const char* style) override {
        runs.push_back(text.toUtf8() + "|" + style);
        return runs.size() < limit;
    }
    bool advance(int) override { return true; }
    std::vector<std::string> runs;
    size_t limit = 100;
};

}  // namespace

TEST(TLDServices, ReferencesResolveThroughTheLibraryLink) {
    FakeLibrary lib;
    TLDFile part(TString("\\lib\\parts\\3001.dat"), TString("3001.dat"), lkOffParts, dkPart, true, false);
    lib.files.push_back(&part);
    TLDFile model(TString("\\tmp\\m.ldr"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = model.mainSubFile();
    for (const char* text : {"0 // header", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.DAT", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 nope.dat"}) {
        TString rest;
        std::unique_ptr<TLDLineBase> line = parseLDLine(&model, s, TString(text), rest);
        line->parseLine(rest, nullptr);
        model.insertLine(std::move(line), -1, false);
    }
    auto* found = static_cast<TLDRefLine*>(s->lineAt(1));
    auto* gone = static_cast<TLDRefLine*>(s->lineAt(2));
    EXPECT_EQ(lib.colorCode(found->getColor()), 4);

    // Starts after parsing, so it captures what resolving logs and nothing from reading the lines.
    zarvo_test::LogCapture log;
    {
        TLogContext context("Resolving");
        s->resolveRefs(&context, true);
    }
    EXPECT_EQ(found->getRefSubFile(), part.mainSubFile());
    ASSERT_TRUE(gone->getRefSubFile());
    // An unknown name is still bound, to the placeholder, so a non-null subfile does not prove
    // that the file exists; hasMissingRef tells.
    EXPECT_EQ(gone->getRefSubFile()->loadState(), lsMissing);
    EXPECT_TRUE(gone->hasMissingRef());
    EXPECT_TRUE(log.hasWarning("Case mismatch detected, should be \"3001.dat\".")) << log.dump();
    EXPECT_TRUE(log.contains("Case mismatch")) << log.dump();
    bool numbered = false;
    for (const std::string& line : log.lines())
        numbered |= line.find("| line 2 | Case mismatch") != std::string::npos;
    EXPECT_TRUE(numbered) << log.dump();

    // A bound reference writes the name of what it is bound to.
    found->markChanged();
    EXPECT_EQ(found->text().toUtf8(), "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat");
    found->setColorObj(nullptr, false);  // none: the main colour
    EXPECT_EQ(found->colorCode(), 16);

    found->detachRef();
    EXPECT_TRUE(found->hasMissingRef());
}

// The prefix "0 !:" becomes one run ahead of those of the type 2 line behind it, where each
// coordinate gets a run of its own. Colour 24 stays here, unlike in a type 1 line.
TEST(TLDServices, SourceRunsCarryTheTexMapPrefix) {
    TString rest;
    std::unique_ptr<TLDLineBase> raw = parseLDLine(nullptr, nullptr, TString("0 !: 2 24 0 0 0 1.5 0 0"), rest);
    raw->parseLine(rest, nullptr);
    RunWriter writer;
    raw->writeSourceRunsWithPrefix(writer);
    EXPECT_EQ(writer.runs, (std::vector<std::string>{"0 !:|ldrawHL_geoPrefix", "2|LDrawHL_lineType", "24|LDrawHL_colNr",
                                                     "0|LDrawHL_vecX", "0|LDrawHL_vecY", "0|LDrawHL_vecZ",
                                                     "1.5|LDrawHL_vecX", "0|LDrawHL_vecY", "0|LDrawHL_vecZ"}));
    RunWriter full;
    full.limit = 2;  // writing stops when the writer is full
    raw->writeSourceRunsWithPrefix(full);
    EXPECT_EQ(full.runs.size(), 2u);
}

// A reference's runs: the rotation and the file name in their own styles; the short format
// leaves the placement out.
TEST(TLDServices, ReferenceRunsStyleEachPart) {
    TString rest;
    std::unique_ptr<TLDLineBase> ref =
        parseLDLine(nullptr, nullptr, TString("1 4 10 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), rest);
    ref->parseLine(rest, nullptr);
    const struct {
        int format;
        std::vector<std::string> styles;
    } cases[] = {
        {0, {"LDrawHL_lineType", "LDrawHL_colNr", "LDrawHL_pos", "LDrawHL_ori", "LDrawHL_str"}},
        {1, {"LDrawHL_lineType", "LDrawHL_colNr", "LDrawHL_str"}},
    };
    for (const auto& c : cases) {
        RunWriter writer;
        // Must be set before writing. Format 0 gives five runs, with position and rotation as one
        // run each; format 1 leaves those two out.
        writer.textFormat = c.format;
        ref->writeSourceRunsWithPrefix(writer);
        std::vector<std::string> styles;
        for (const std::string& run : writer.runs)
            styles.push_back(run.substr(run.find('|') + 1));
        EXPECT_EQ(styles, c.styles) << c.format;
        EXPECT_EQ(writer.runs.back(), "3001.dat|LDrawHL_str") << c.format;
    }
}

TEST(TLDServices, EachFileWritesWithTheSettingsSnapshotItTook) {
    // Regenerated numbers of a model, with the decimal count the file's snapshot gives.
    auto written = [](TLDFile& file) {
        TLDInsertPos at;
        TLDLineBase* line =
            file.mainSubFile()->addNewLine(TString("1 16 0.123456 0 0 1 0 0 0 1 0 0 0 1 b.dat"), at, true);
        // A refused line gives a text that no check expects, so the test fails with a readable
        // message instead of following a null pointer.
        return line ? line->text().toUtf8() : std::string("(refused)");
    };
    auto twoDecimals = std::make_shared<TLDDocSettings>();
    twoDecimals->numbers.modelFileDecCnt = 2;
    // Has to come before the file is constructed, since that is when the snapshot is taken: before
    // gets two decimals and writes 0.123456 as 0.12, while after, built once the defaults are
    // back, writes 0.123.
    ldservices::setDocSettings(twoDecimals);
    TLDFile before(TString("\\tmp\\a.ldr"), TString(), lkPlain, dkModel, true, false);
    ldservices::setDocSettings(nullptr);
    TLDFile after(TString("\\tmp\\b.ldr"), TString(), lkPlain, dkModel, true, false);

    EXPECT_EQ(written(before), "1 16 0.12 0 0 1 0 0 0 1 0 0 0 1 b.dat");  // publishing again changes nothing taken
    EXPECT_EQ(written(after), "1 16 0.123 0 0 1 0 0 0 1 0 0 0 1 b.dat");
    // Swaps the file's snapshot for the settings published now, the defaults, so the line added
    // next gets three decimals.
    before.takeDocSettings();
    EXPECT_EQ(written(before), "1 16 0.123 0 0 1 0 0 0 1 0 0 0 1 b.dat");
    EXPECT_EQ(ldservices::docSettings()->numbers.modelFileDecCnt, 3);  // null published the defaults
}
