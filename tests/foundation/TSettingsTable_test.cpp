/*
 * Runs a settings table with one row for each kind of setting against a small struct. Each row
 * ties a key to a member, and setDefaults, read and write go through the rows in both directions
 * between the struct and a TIniValueIO. Reading works on top of what the struct already holds, so
 * the tests call setDefaults first where a fallback matters. A log capture shows which corrections
 * are silent and which one warns.
 */
#include <gtest/gtest.h>

#include "foundation/TSettingsTable.h"
#include "support/LogCapture.h"

namespace {

// The position in this array is the number stored in the struct, so reordering the names changes
// what saved files mean.
const char* const modeNames[] = {"off", "low", "high"};

// The initial values differ from the table's defaults, for example count 0 against 4, so a row
// that setDefaults skipped would show.
struct Sample {
    bool on = false;
    int count = 0;
    double scale = 0;
    TString name;
    TString padded;
    int mode = 0;
    TVersionNr version;
    TVec4 colour;
    std::vector<TString> exts;
    int extra = 0;
};

using Table = TSettingsTable<Sample>;

Table sampleTable() {
    return Table({
        Table::flag("on", &Sample::on, true),
        Table::number("count", &Sample::count, 4).limits(0, 10),
        Table::real("scale", &Sample::scale, 1.5).limits(0.5, 8),
        Table::text("name", &Sample::name, "plain"),
        Table::exactText("padded", &Sample::padded, " x "),
        Table::choice("mode", &Sample::mode, modeNames, 1).warnsOnUnknownName(),
        Table::version("version", &Sample::version, TVersionNr(2, 1)).corrected([](Sample& s, const Table::Value& before) {
            if (s.version.major < 0)
                s.version = std::get<TVersionNr>(before);
        }),
        Table::colour("colour", &Sample::colour, TVec4(0.5f, 0.25f, 0.125f, 1)),
        Table::textList("exts", &Sample::exts, {TString("dat")}),
        Table::custom("extra",
                      [](TIniValueIO& io, const TString& key, Sample& s, bool load) {
                          // One function serves both directions. Only loading doubles the number,
                          // so "extra=4" becomes 8 while writing puts out the member as it is.
                          io.ioInt(load, key, s.extra, s.extra);
                          if (load)
                              s.extra *= 2;
                      }),
    });
}

std::string written(TIniValueIO& io) {
    TStringList lines;
    io.writeLines(lines, TString("="), false);
    std::string out;
    for (int i = 0; i < lines.count(); ++i)
        out += lines[i].toUtf8() + "\n";
    return out;
}

TEST(TSettingsTable, DefaultsAreWrittenInTableOrderAndReadBackUnchanged) {
    const Table table = sampleTable();
    Sample s;
    table.setDefaults(s);
    TIniValueIO io;
    table.write(io, s);
    // Quotes protect the outer blanks of the exact text, and the mode is written by name instead
    // of number.
    EXPECT_EQ(written(io),
              "on=true\ncount=4\nscale=1.5\nname=plain\npadded=\" x \"\nmode=low\nversion=2.1\n"
              "colour=0.5 0.25 0.125 1\nexts=dat\nextra=0\n");

    Sample back;
    // Zero survives the doubling on load; a 3 would come back as 6 and break the comparison.
    back.extra = 0;
    table.read(io, back);
    TIniValueIO again;
    table.write(again, back);
    EXPECT_EQ(written(again), written(io));
}

TEST(TSettingsTable, ReadingCorrectsEachRow) {
    zarvo_test::LogCapture log;
    const Table table = sampleTable();
    struct Case {
        const char* line;
        std::function<bool(const Sample&)> check;
    };
    // Readable numbers outside the limits move to the nearest limit, 25 to 10 and -3 to 0, while
    // unreadable text keeps the default.
    const Case cases[] = {
        {"count=25", [](const Sample& s) { return s.count == 10; }},
        {"count=-3", [](const Sample& s) { return s.count == 0; }},
        {"count=many", [](const Sample& s) { return s.count == 4; }},  // unreadable: kept
        {"scale=0.1", [](const Sample& s) { return s.scale == 0.5; }},
        {"padded=\" y \"", [](const Sample& s) { return s.padded == TString(" y "); }},
        {"mode=high", [](const Sample& s) { return s.mode == 2; }},
        {"mode=", [](const Sample& s) { return s.mode == 1; }},
        {"version=-1.0", [](const Sample& s) { return s.version == TVersionNr(2, 1); }},  // correction
        {"version=3.3", [](const Sample& s) { return s.version == TVersionNr(3, 3); }},
        {"exts=ldr, dat", [](const Sample& s) { return s.exts == std::vector<TString>{TString("ldr"), TString("dat")}; }},
        {"on=yes", [](const Sample& s) { return !s.on; }},  // only "true" is true
        {"extra=4", [](const Sample& s) { return s.extra == 8; }},
        {"", [](const Sample& s) { return s.count == 4 && s.exts == std::vector<TString>{TString("dat")}; }},
    };
    for (const Case& c : cases) {
        Sample s;
        table.setDefaults(s);
        TIniValueIO io;
        // The last case parses nothing, leaving each row without its key.
        if (*c.line)
            io.parseLine(TString(c.line), TString("="));
        table.read(io, s);
        EXPECT_TRUE(c.check(s)) << c.line;
    }
    // None of the corrections above may warn; only the unknown name below does.
    EXPECT_EQ(log.count(logLevelWarning), 0);

    Sample s;
    table.setDefaults(s);
    TIniValueIO io;
    io.parseLine(TString("mode=loud"), TString("="));
    table.read(io, s);
    EXPECT_EQ(s.mode, 1);
    // The message names the value that stays in use, index 1, which is "low".
    EXPECT_TRUE(log.hasWarning("Invalid value \"loud\" for \"mode\", \"low\" will be used."));
}

}  // namespace
