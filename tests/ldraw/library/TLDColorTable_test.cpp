/*
 * Drives a colour table through its whole life: creation with one inherited colour, loading of
 * definition files, calculated colours, lookups that create on demand, and use from several
 * threads. A fake host supplies the definition texts and the two settings. Each text is parsed
 * line by line, and a parsed definition comes back to the table through the library link installed
 * at that moment. A link to the table must therefore exist before its definitions load. The checks
 * compare counts, log messages and object addresses, because a colour keeps its address when its
 * contents are filled in later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TStringList.h"
#include "ldraw/library/TLDColorTable.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/library/TZipArchive.h"
#include "ldraw/meta/TColorDefMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "support/LogCapture.h"
#include "support/MemoryCap.h"
#include "support/TestSupport.h"

namespace {

std::string u8(const TString& s) { return s.toUtf8(); }

// The library link of these tests: colours resolve and definitions register in one table.
class TableLink : public TLDLibraryLink {
public:
    // The initialiser saves the link in force before the body replaces it. Links therefore have to
    // end in the reverse order of their creation, or a destructor puts back one that is no longer
    // wanted.
    explicit TableLink(TLDColorTable& table) : table_(table), previous_(ldservices::library()) {
        ldservices::setLibrary(this);
    }
    ~TableLink() override { ldservices::setLibrary(previous_); }

    TLDLocationInfo locationInfo(TDirListCache*) override { return {}; }
    TLDSubFile* getSubFile(const TString&, const TString&, TLDSubFile*, TString&, bool, bool) override {
        return nullptr;
    }
    // Always creates on demand, so a line that names an unknown code gets a placeholder colour
    // instead of null.
    TLDrawColor* getColor(int code) override { return table_.getColor(uint32_t(code), true); }
    TLDrawColor* getCurMainColor() override { return table_.getCurMainColor(); }
    // A null colour is reported as 16, the code of the main colour.
    int colorCode(const TLDrawColor* color) override { return color ? int(color->code()) : 16; }
    TLDrawColor* registerMaterial(const TColorDefMetaLine& line, bool& registered, TLogSink* log) override {
        return table_.registerMaterial(line, registered, log);
    }
    // Keeps the files in the order they were reported, so a test can tell which definitions
    // changed the table and which were ignored.
    void colorsChanged(TLDFile* file) override { reports.push_back(file); }
    void markSubFileChanged(TLDSubFile*) override {}
    void collectDependents(TLDSubFile*, std::vector<TLDSubFile*>&) override {}
    void updateFileWatch(TLDFile*, bool) override {}

    std::vector<TLDFile*> reports;

private:
    TLDColorTable& table_;
    TLDLibraryLink* previous_;
};

// Reads every line of an LDraw text the way a load parses it (definitions register as they are read).
void readLines(const std::string& text, TLogSink* log) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed only, so the carriage return of a CRLF text is still at
        // the end and would become part of the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // parseLDLine picks the line object and fills rest; parseLine then reads its arguments
        // from rest, so the two calls belong together in this order.
        TString rest;
        // The line object is dropped after each pass. What stays behind is the colour it
        // registered through the library link.
        std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line, true), rest));
        made->parseLine(rest, log);
    }
}

// The manager's side: definition files by spec, the two settings, and the posted notices.
class ColorTableFakeHost : public TLDColorTableHost {
public:
    void getColorDefSpecs(TStringList& out) override {
        for (const auto& f : files)
            out.add(TString(f.first, true));
    }
    bool openColorDefFile(const TString& spec, TLogSink* log) override {
        // Recorded before the search, so a spec that turns out not to exist is also listed and the
        // order of attempts can be checked.
        opened.push_back(u8(spec));
        for (const auto& f : files)
            if (f.first == u8(spec) && f.second != nullptr) {
                // The parsing happens inside this call, so the definitions are registered while
                // the table is still in its loading phase, when redefinitions are accepted.
                readLines(f.second, log);
                return true;
            }
        return false;
    }
    bool calcMissingDitheredMaterial() override { return dithered; }
    bool calcMissingTransMaterial() override { return transparent; }
    void postColorsChanged() override { ++posted; }

    // The text pointers are borrowed: the strings behind them must outlive every load that uses
    // this host.
    std::vector<std::pair<std::string, const char*>> files;  // spec, text (null: not found)
    std::vector<std::string> opened;
    bool dithered = true;
    bool transparent = true;
    // Atomic because lookups on several threads can create colours, and each creation posts a
    // notice.
    std::atomic<int> posted{0};
};

// Colours 0 to 15, as a small definition file.
std::string basicColours() {
    static const char* const names[] = {
        "Black",     "Blue",       "Green",        "Dark_Turquoise",  "Red",    "Dark_Pink", "Brown",  "Light_Grey",
        "Dark_Grey", "Light_Blue", "Bright_Green", "Light_Turquoise", "Salmon", "Pink",      "Yellow", "White"};
    std::string text = "0 LDraw colours\r\n";
    for (int i = 0; i < 16; ++i) {
        char line[160];
        // For code 4 the value is #40BF20: 4*16 is 64, 255-64 is 191 and 4*8 is 32. At code 15 the
        // parts are 240, 15 and 120, so each still fits two hex digits. Code 16 is left out, which
        // keeps the inherited main colour undefined by this file.
        std::snprintf(line, sizeof line, "0 !COLOUR %s CODE %d VALUE #%02X%02X%02X EDGE #333333\r\n", names[i], i,
                      i * 16, 255 - i * 16, i * 8);
        text += line;
    }
    return text;
}

bool sortedAndUnique(TLDColorTable& table) {
    std::vector<TLDrawColor*> all;
    // The list comes in table order. Asking for a strictly rising code between neighbours proves
    // both properties at once, since two equal codes would have to stand side by side in a sorted
    // list.
    table.collectColors(all);
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i - 1]->code() >= all[i]->code())
            return false;
    return true;
}

TEST(TLDColorTable, StartsWithTheInheritedMainColour) {
    // No host is needed here, as the test only inserts, looks up and clears.
    TLDColorTable table(nullptr);
    EXPECT_EQ(table.colorCount(), 1);
    EXPECT_EQ(table.curColorIndex(), 0);
    TLDrawColor* main = table.getCurMainColor();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->code(), 16u);
    EXPECT_EQ(main->kind(), ckInherited);
    EXPECT_EQ(table.getColor(16, false), main);

    // A colour below 16 goes in front: the current index follows the main colour.
    auto low = std::make_unique<TLDrawColor>();
    low->setCode(0x2000000);  // decoded, above 16
    auto lower = std::make_unique<TLDrawColor>();
    lower->setCode(4);
    {
        // insertColor is called with the colour lock held by the caller. The inner block releases
        // it before the next calls on the table.
        std::lock_guard<std::mutex> lock(table.colorLock());
        table.insertColor(std::move(low));
    }
    EXPECT_EQ(table.curColorIndex(), 0);
    {
        std::lock_guard<std::mutex> lock(table.colorLock());
        table.insertColor(std::move(lower));
    }
    // The codes are now 4, 16 and 0x2000000, so the main colour has moved from index 0 to 1. An
    // insertion in front that left the index alone would make colour 4 the main colour.
    EXPECT_EQ(table.curColorIndex(), 1);
    // The index moves but the object does not, so a pointer handed out earlier is still good after
    // insertions.
    EXPECT_EQ(table.getCurMainColor(), main);

    // Clearing also removes the main colour. The index becomes -1 and the getter answers null, and
    // the pointer in main must not be used from here on.
    table.clearColors();
    EXPECT_EQ(table.curColorIndex(), -1);
    EXPECT_EQ(table.getCurMainColor(), nullptr);
    EXPECT_EQ(table.colorCount(), 0);
}

TEST(TLDColorTable, ManyDefinitionsInDescendingOrderLoadInOrderAndStayFindable) {
    // 300,000 codes from the highest down: every one lands in front of all the others.
    constexpr int count = 300000;
    std::string text;
    // The longest line takes 58 bytes, with six digits in both the name and the code, so 60 per
    // line is enough to build the text without growing it.
    text.reserve(size_t(count) * 60);
    for (int i = count; i >= 1; --i)
        text += "0 !COLOUR C" + std::to_string(i) + " CODE " + std::to_string(100000 + i) +
                " VALUE #102030 EDGE #333333\r\n";
    EXPECT_UNDER_MEMORY_CAP([&] {
        ColorTableFakeHost host;
        host.files = {{"auto->LDConfig.ldr", text.c_str()}};
        // With the transparent step on, the main colour 16 alone would yield code 48 and the total
        // would no longer be the definitions plus one.
        host.dithered = host.transparent = false;
        TLDColorTable table(&host);
        TableLink link(table);
        zarvo_test::LogCapture log;
        table.loadColorDefs(log.sink());
        EXPECT_TRUE(log.has(logLevelProgress, "Added 300000 colors, updated 0.")) << log.dump();
        EXPECT_EQ(table.colorCount(), count + 1);
        EXPECT_TRUE(sortedAndUnique(table));
        // Probes codes 100001, 100002, 250000 and 400000: the last two to be inserted, one from
        // the middle and the very first.
        for (int i : {1, 2, count / 2, count})
            EXPECT_EQ(u8(table.getColor(uint32_t(100000 + i), false)->name()), "C" + std::to_string(i));
        // All loaded codes lie above 16, so the main colour is still in front however many were
        // inserted.
        EXPECT_EQ(table.curColorIndex(), 0);
        EXPECT_EQ(table.getCurMainColor()->code(), 16u);
        EXPECT_EQ(host.posted, 0);
    });
    // A second colour of a code goes in front of the first and is the one found.
    TLDColorTable table(nullptr);
    // Held to the end of the test, which is why the lookup below goes through findColor, called
    // under the lock like insertColor.
    std::lock_guard<std::mutex> lock(table.colorLock());
    TLDrawColor* made[2];
    // The loop variable is a reference, so each pass stores its colour in the array: made[0] is
    // the first inserted and made[1] the second. insertColor accepts a code that is already
    // present, so keeping codes unique is up to its callers.
    for (TLDrawColor*& m : made) {
        auto color = std::make_unique<TLDrawColor>();
        color->setCode(7);
        m = table.insertColor(std::move(color));
    }
    EXPECT_EQ(table.findColor(7, false), made[1]);
}

TEST(TLDColorTable, LookupsOfDefinedCalculatedDirectAndMissingCodes) {
    zarvo_test::LogCapture log;
    ColorTableFakeHost host;
    const std::string basic = basicColours();
    host.files = {{"auto->LDConfig.ldr", basic.c_str()}};
    TLDColorTable table(&host);
    TableLink link(table);
    table.loadColorDefs(log.sink());
    // The 290 colours are the inherited main colour, 16 defined, 256 dithered from each pair of 0
    // to 15, and 17 transparent. The transparent ones are codes 32 to 48, one for each of 0 to 15
    // and one for 16.
    EXPECT_EQ(
        log.messages(logLevelProgress),
        (std::vector<std::string>{"Loading color definition files.", "Added 16 colors, updated 0.",
                                  "Added 256 calculated dithered colors.", "Added 17 calculated transparent colors.",
                                  "Done loading color definition files, there are now 290 colors available."}));
    EXPECT_EQ(host.posted, 0);

    // A dithered code is 256 plus 16 times the first colour plus the second: 321-256 is 65, which
    // is 4*16+1. A transparent code is 32 plus its base, so 36 stands on 4. The order of rows
    // matters where a code appears twice: the row without create must come first, while the colour
    // does not exist yet.
    struct Case {
        uint32_t code;
        bool create;
        bool found;  // false: null
        TLDColorKind kind;
        const char* caption;
    } cases[] = {
        {4, false, true, ckDefined, "4(P): Red"},
        {16, false, true, ckInherited, "16(P): Inherited"},
        {321, false, true, ckDithered, "321(P): Dithered (#4+#1)"},
        {256, false, true, ckDithered, "256(P): Dithered (#0+#0)"},
        {36, false, true, ckAutoTrans, "36(T/P): Auto trans (#4)"},
        {48, false, true, ckAutoTrans, "48(T/P): Auto trans (#16)"},
        {0x2FF8000, false, false, ckDecoded, ""},
        {0x2FF8000, true, true, ckDecoded, "0x2FF8000(P): Decoded"},
        {0x3FF8000, true, true, ckDecoded, "0x3FF8000(T/P): Decoded"},
        {24, true, true, ckInherited, "24(P): Inherited"},
        {999999, false, false, ckMissing, ""},
        {999999, true, true, ckMissing, "999999(P): MISSING"},
        {600, true, true, ckMissing, "600(P): MISSING"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Probes without creating, so the colour is still absent for the real lookup below and
        // counts as made there.
        const bool existed = table.getColor(c.code, false) != nullptr;
        TLDrawColor* color = table.getColor(c.code, c.create);
        if (!c.found) {
            EXPECT_EQ(color, nullptr);
            continue;
        }
        ASSERT_NE(color, nullptr);
        made += existed ? 0 : 1;
        EXPECT_EQ(color->code(), c.code);
        EXPECT_EQ(color->kind(), c.kind);
        EXPECT_EQ(u8(color->getCaption()), c.caption);
        EXPECT_EQ(table.getColor(c.code, true), color);  // the same object every time
    }
    // Five rows create a colour: the two direct codes, 24, 999999 and 600. That gives five notices
    // and a table of 295. The load itself posted none.
    EXPECT_EQ(host.posted, made);  // one notice per colour made on demand
    EXPECT_EQ(table.colorCount(), 290 + made);
    EXPECT_TRUE(sortedAndUnique(table));
    EXPECT_EQ(table.getCurMainColor()->code(), 16u);
}

TEST(TLDColorTable, DefinitionsFillPlaceholdersAndRedefineOnlyWhileLoading) {
    zarvo_test::LogCapture log;
    ColorTableFakeHost host;
    const std::string basic = basicColours();
    const char* second = "0 !COLOUR Better_Red CODE 4 VALUE #FF0000 EDGE #333333\r\n";
    const char* trans36 = "0 !COLOUR Trans_Red CODE 36 VALUE #C91A09 EDGE #880000 ALPHA 128\r\n";
    // The order is significant: the second definition of code 4 is read after the basic file and
    // so replaces Red while loading.
    host.files = {{"auto->LDConfig.ldr", basic.c_str()},
                  {"\\nowhere\\missing.ldr", nullptr},
                  {"\\my\\more.ldr", second},
                  {"\\my\\trans.ldr", trans36}};
    TLDColorTable table(&host);
    TableLink link(table);

    // Made on demand before loading: filled in place by the files and the calculated steps.
    TLDrawColor* early4 = table.getColor(4, true);
    TLDrawColor* early37 = table.getColor(37, true);
    TLDrawColor* early300 = table.getColor(300, true);
    EXPECT_EQ(early4->kind(), ckMissing);
    table.loadColorDefs(log.sink());
    EXPECT_EQ(host.opened, (std::vector<std::string>{"auto->LDConfig.ldr", "\\nowhere\\missing.ldr", "\\my\\more.ldr",
                                                     "\\my\\trans.ldr"}));
    // The placeholder of 4 counts as updated; the missing file logs no count.
    EXPECT_EQ(
        log.messages(logLevelProgress),
        (std::vector<std::string>{"Loading color definition files.", "Added 15 colors, updated 1.",
                                  "Added 0 colors, updated 1.", "Added 1 colors, updated 0.",
                                  "Added 256 calculated dithered colors.", "Added 16 calculated transparent colors.",
                                  "Done loading color definition files, there are now 290 colors available."}));
    // Same address as before the load: the placeholder was filled, not replaced, so whoever
    // already holds the pointer sees the defined colour.
    EXPECT_EQ(table.getColor(4, false), early4);
    EXPECT_EQ(u8(early4->name()), "Better Red");
    EXPECT_EQ(early37, table.getColor(37, false));
    EXPECT_EQ(u8(early37->name()), "Auto trans (#5)");
    // 300-256 is 44, which is 2*16+12.
    EXPECT_EQ(u8(early300->name()), "Dithered (#2+#12)");
    EXPECT_EQ(table.getColor(36, false)->kind(), ckDefined);  // the transparent step skipped it

    // After start-up: a definition of a defined code is ignored with a warning, a new code is added.
    log.clear();
    link.reports.clear();
    TLDFile model(TString("\\tmp\\model.ldr"), TString(), lkPlain, dkModel, true, false);
    model.parseAndAddLine(nullptr, TString("0 !COLOUR Other_Red CODE 4 VALUE #00FF00 EDGE #333333"), false);
    EXPECT_EQ(u8(early4->name()), "Better Red");
    EXPECT_EQ(log.messages(logLevelWarning), std::vector<std::string>{});  // the load gave no log sink
    // Starts as true so that the later check proves registerMaterial wrote false.
    bool registered = true;
    TString rest;
    auto line = parseLDLine(nullptr, nullptr, TString("0 !COLOUR Other_Red CODE 4 VALUE #00FF00 EDGE #333333"), rest);
    line->parseLine(rest, log.sink());
    EXPECT_EQ(
        log.messages(logLevelWarning),
        std::vector<std::string>{"LDraw manager | material for code 4 already registered, ignoring redefinition."});
    // An ignored redefinition still returns the existing colour, so the caller has a usable one.
    // The flag tells the two outcomes apart, and a null log is accepted.
    EXPECT_EQ(table.registerMaterial(*dynamic_cast<TColorDefMetaLine*>(line.get()), registered, nullptr), early4);
    EXPECT_FALSE(registered);
    // None of the ignored redefinitions reached the report list, although one was parsed into a
    // file.
    EXPECT_TRUE(link.reports.empty());
    model.parseAndAddLine(nullptr, TString("0 !COLOUR New_One CODE 10001 VALUE #123456 EDGE #333333"), false);
    ASSERT_NE(table.getColor(10001, false), nullptr);
    EXPECT_EQ(u8(table.getColor(10001, false)->name()), "New One");
    // A new code does change the table, so the file whose line defined it is reported once.
    EXPECT_EQ(link.reports, std::vector<TLDFile*>{&model});
    // A placeholder is still filled after start-up, in place.
    TLDrawColor* early = table.getColor(777, true);
    model.parseAndAddLine(nullptr, TString("0 !COLOUR Late CODE 777 VALUE #123456 EDGE #333333"), false);
    EXPECT_EQ(table.getColor(777, false), early);
    EXPECT_EQ(early->kind(), ckDefined);
    // Filling the placeholder of 777 counts as a change too and gives the second report.
    EXPECT_EQ(link.reports.size(), 2u);
    EXPECT_TRUE(sortedAndUnique(table));
}

TEST(TLDColorTable, CalculatedStepsFollowTheirSettings) {
    zarvo_test::LogCapture log;
    ColorTableFakeHost host;
    const std::string basic = basicColours();
    host.files = {{"auto->LDConfig.ldr", basic.c_str()}};
    host.dithered = false;
    host.transparent = false;
    TLDColorTable table(&host);
    // Held by pointer so that it can be ended before the second table gets its own link.
    std::unique_ptr<TableLink> link(new TableLink(table));
    table.loadColorDefs(log.sink());
    // The 16 definitions and the main colour, with nothing calculated.
    EXPECT_EQ(table.colorCount(), 17);
    EXPECT_EQ(table.getColor(321, false), nullptr);
    // A step that is switched off logs nothing at all, not a count of zero.
    EXPECT_FALSE(log.contains("calculated"));

    // Progress messages only at progress level; the colours are made whatever the level.
    zarvo_test::LogCapture quiet(logLevelWarning);
    ColorTableFakeHost host2;
    host2.files = {{"auto->LDConfig.ldr", basic.c_str()}};
    TLDColorTable table2(&host2);
    // Has to come before link2 is built. Afterwards it would put the earlier library back, and the
    // definitions would no longer reach table2.
    link.reset();
    TableLink link2(table2);
    table2.loadColorDefs(quiet.sink());
    EXPECT_EQ(quiet.count(), 0) << quiet.dump();
    EXPECT_EQ(table2.colorCount(), 290);
}

// Worker threads and the GUI thread look colours up at once, while definitions register:
// every code gets exactly one colour object, the list stays sorted.
TEST(TLDColorTableConcurrent, OneObjectPerCodeUnderConcurrentLookups) {
    ColorTableFakeHost host;
    const std::string basic = basicColours();
    host.files = {{"auto->LDConfig.ldr", basic.c_str()}};
    TLDColorTable table(&host);
    TableLink link(table);
    // These 664 distinct codes cover everything the load can create here: 0 to 15, 32 to 48 and
    // 256 to 511, besides the main colour 16. The final count therefore has to equal the number of
    // codes, whatever the timing.
    std::vector<uint32_t> codes;
    for (uint32_t c = 0; c < 600; ++c)
        codes.push_back(c);
    for (uint32_t c = 0; c < 64; ++c)
        codes.push_back(0x2000000 + c * 0x10101);
    const int threads = 6;
    // Sized in full before the threads start. Each worker writes only to its own row, so the
    // results need no lock.
    std::vector<std::vector<TLDrawColor*>> seen(threads, std::vector<TLDrawColor*>(codes.size()));
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<size_t> order(codes.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // Seeded with the thread number: each worker has its own order, and the orders are the
            // same in every run.
            std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(t)));
            // All threads wait here until the flag is set, so that their lookups overlap instead
            // of running one after another as the threads are created.
            while (!go)
                std::this_thread::yield();
            // Odd workers ask the table directly and even ones go through the link; both create on
            // demand, so they compete to make the same colours.
            for (size_t i : order)
                seen[size_t(t)][i] = t % 2 ? table.getColor(codes[i], true)
                                           : link.getColor(int(codes[i]));  // through the link as lines do
        });
    }
    // Meanwhile the definition file loads and registers 0..15, and the calculated steps run.
    std::thread loader([&] {
        while (!go)
            std::this_thread::yield();
        // May meet placeholders the workers have just made. It has to fill those in place, since a
        // second object for a code would show up in the comparison below.
        table.loadColorDefs(nullptr);
    });
    go = true;
    // The results are read only after every thread has been joined, so the checks below see a
    // table at rest.
    for (auto& w : workers)
        w.join();
    loader.join();

    // A worker may have got its pointer before, during or after the load. All six must agree, and
    // a lookup now must still give that same object.
    for (size_t i = 0; i < codes.size(); ++i) {
        TLDrawColor* first = seen[0][i];
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->code(), codes[i]);
        for (int t = 1; t < threads; ++t)
            ASSERT_EQ(seen[size_t(t)][i], first) << "code " << codes[i];
        EXPECT_EQ(table.getColor(codes[i], false), first);
    }
    EXPECT_TRUE(sortedAndUnique(table));
    EXPECT_EQ(table.colorCount(), int(codes.size()));
    EXPECT_EQ(table.getCurMainColor()->code(), 16u);
}

// ---- the real colour definitions of the library ----

std::string readLDConfig() {
    TZipArchive zip;
    std::string path = zarvo_test::ldrawDataDir() + "/library.zip";
    // The archive path is passed with backslashes, while the member names inside the archive are
    // compared with forward slashes.
    std::replace(path.begin(), path.end(), '/', '\\');
    if (zip.open(path) != TZipArchive::zoOpened)
        return std::string();
    for (const TZipMember& m : zip.members()) {
        if (m.name != "ldraw/LDConfig.ldr")
            continue;
        std::string stored, text;
        // Reading the stored bytes and unpacking them are separate steps, and either can fail. Any
        // failure ends in an empty string, which the caller reports as a failed read.
        if (zip.readStored(m, stored) && TZipArchive::unpack(m, stored, text))
            return text;
    }
    return std::string();
}

TEST(TLDColorTable, RealLDConfigLoadsWithItsCounts) {
    ZARVO_REQUIRE_LDRAW_DATA();
    const std::string text = readLDConfig();
    ASSERT_FALSE(text.empty()) << "ldraw/LDConfig.ldr not read from library.zip";

    // The codes the file defines, read apart from the line class.
    std::set<uint32_t> defined;
    // The expected numbers are worked out from the text by this simple word reader, so they don't
    // depend on the parser under test.
    int definitionLines = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string zero, keyword, word;
        words >> zero >> keyword;
        if (zero != "0" || keyword != "!COLOUR")
            continue;
        ++definitionLines;
        // Splitting at white space also drops a trailing carriage return. The word after CODE is
        // read as a decimal number, and words with other keys are passed over.
        while (words >> word)
            if (word == "CODE" && words >> word)
                defined.insert(uint32_t(std::stoul(word)));
    }
    std::set<uint32_t> present = defined;
    // The main colour is in the table before any file is read, so it serves as a base for
    // calculated colours even if the file doesn't define it.
    present.insert(16);
    int dithered = 0, transparent = 0;
    for (uint32_t c = 256; c <= 511; ++c)
        dithered += !present.count(c) && present.count((c - 256) / 16) && present.count(c % 16);
    for (uint32_t c = 32; c <= 63; ++c)
        transparent += !present.count(c) && present.count(c - 32);
    // A definition of 16 meets the colour that is already there, so it counts as updated and must
    // not be counted as added.
    const int updated = defined.count(16) ? 1 : 0;
    const int added = int(defined.size()) - updated;
    const int total = int(present.size()) + dithered + transparent;

    zarvo_test::LogCapture log;
    ColorTableFakeHost host;
    host.files = {{"auto->LDConfig.ldr", text.c_str()}};
    TLDColorTable table(&host);
    TableLink link(table);
    table.loadColorDefs(log.sink());
    std::cout << "LDConfig.ldr: " << definitionLines << " definitions, " << added << " colors added, " << updated
              << " updated, " << dithered << " dithered and " << transparent << " transparent calculated, "
              << table.colorCount() << " colors in the table" << std::endl;

    EXPECT_EQ(definitionLines, int(defined.size()));  // no code defined twice
    EXPECT_EQ(log.count(logLevelError), 0) << log.dump();
    EXPECT_EQ(log.count(logLevelWarning), 0) << log.dump();
    // Formats with a single number ignore the second argument, so b can keep its default there.
    const auto count = [](const char* format, int a, int b = -1) {
        char buf[128];
        std::snprintf(buf, sizeof buf, format, a, b);
        return std::string(buf);
    };
    EXPECT_EQ(log.messages(logLevelProgress),
              (std::vector<std::string>{
                  "Loading color definition files.", count("Added %i colors, updated %i.", added, updated),
                  count("Added %i calculated dithered colors.", dithered),
                  count("Added %i calculated transparent colors.", transparent),
                  count("Done loading color definition files, there are now %i colors available.", total)}));
    EXPECT_EQ(table.colorCount(), total);
    EXPECT_TRUE(sortedAndUnique(table));

    // Defined, inherited, dithered, calculated transparent, direct and missing codes.
    struct Case {
        uint32_t code;
        TLDColorKind kind;
        const char* caption;
    } cases[] = {
        {0, ckDefined, "0(P): Black"},
        {4, ckDefined, "4(P): Red"},
        {33, ckDefined, "33(T/P): Trans Dark Blue"},
        {16, ckInherited, "16(P): Inherited"},
        {24, ckInherited, "24(P): Inherited"},
        {257, ckDithered, "257(P): Dithered (#0+#1)"},
        {48, ckAutoTrans, "48(T/P): Auto trans (#16)"},
        {0x2FF8000, ckDecoded, "0x2FF8000(P): Decoded"},
        {600, ckMissing, "600(P): MISSING"},
    };
    // Comes after the count checks, because looking up 600 or the direct code through the link
    // adds a colour to the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TLDrawColor* color = link.getColor(int(c.code));
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->kind(), c.kind);
        EXPECT_EQ(u8(color->getCaption()), c.caption);
    }
    const TLDrawColor* black = table.getColor(0, false);
    // Colour parts are kept as fractions of 255, so 0x1B is 27/255, about 0.106, and the edge
    // value 0x80 is about 0.502. The small tolerance allows for float rounding.
    EXPECT_NEAR(black->color().x, 0x1B / 255.f, 1e-6);
    EXPECT_NEAR(black->edgeColor().x, 0x80 / 255.f, 1e-6);
    EXPECT_EQ(table.getColor(60, false)->materialKind(), 1);  // CHROME
}

}  // namespace
