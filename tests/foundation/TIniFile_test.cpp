/*
 * Checks how ini files are read into key, text and raw groups, looked up, changed and saved. Most
 * tests write exact bytes into a temporary folder, load them, compare a one-line dump of the
 * groups, then save and load again to show that nothing shifts. Loading appends to the groups an
 * object already holds, so each reload uses a fresh TIniFile. The later tests cover failing paths,
 * damaged files and pseudo-random bytes, where the aim is a stable result after one load and save.
 */
#include "foundation/TIniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/platform/FileSys.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using zarvo_test::LogCapture;
using zarvo_test::TempDir;

namespace {

// Message expected in the log when newGroup gets a kind it cannot create. It is also expected from
// getGroup, whose miss ends in the same refusal.
const char* const kShouldNotHappen =
    "Should not happen (TIniFile::newGroup), this should never happen and is probably caused by e.g. out of "
    "sync enum handling.";

// The temporary folder gives native paths, while the load and save calls here are given the
// internal form, so each path passes through this conversion first.
TString iniFileInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// Compact picture of a file's groups: "[name]{k=v|k2=}" for key groups, "<name>{line|line}" for
// text groups, "<<name>>{...}" for raw groups, one after the other.
std::string dump(const TIniFile& ini) {
    std::string out;
    for (int g = 0; g < ini.groupCount(); ++g) {
        const TIniGroup* group = ini.groupAt(g);
        const std::string name = group->name.toUtf8();
        std::string body;
        // The kind field decides which derived type the static_cast may use, so it has to be
        // tested before either cast.
        if (group->kind == iniKeyGroup) {
            out += "[" + name + "]";
            const TIniValueIO& store = static_cast<const TIniKeyGroup*>(group)->store;
            for (int i = 0; i < store.count(); ++i)
                body += (i ? "|" : "") + store.keyAt(i).toUtf8() + "=" + store.valueAt(i).toUtf8();
        } else {
            const TStringList& lines = group->kind == iniTextGroup
                                           ? static_cast<const TIniTextGroup*>(group)->lines
                                           : static_cast<const TIniRawGroup*>(group)->lines;
            out += group->kind == iniTextGroup ? "<" + name + ">" : "<<" + name + ">>";
            for (int i = 0; i < lines.count(); ++i)
                body += (i ? "|" : "") + lines[i].toUtf8();
        }
        out += "{" + body + "}";
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and its
// own log capture, and file names can be reused between tests.
class IniFiles : public ::testing::Test {
protected:
    TString path(const char* name) const { return iniFileInternal(dir.file(name)); }
    std::string bytesOf(const char* name) const { return zarvo_test::readBytes(dir.file(name)); }
    bool write(const char* name, const std::string& bytes) const { return zarvo_test::writeBytes(dir.file(name), bytes); }

    TempDir dir;
    LogCapture log;
};

// ---------------------------------------------------------------------------------------------
// Reading and writing back

struct RoundTripCase {
    const char* what;
    std::string file;     // bytes on disk
    std::string groups;   // dump after loading
    // This may differ from the file field: line ends become CR LF, two empty lines go between
    // groups, and a key line without "=" gains one. For example "[g]\njust text\n" is written as
    // "[g]\r\njust text=\r\n".
    std::string written;  // bytes saveToFile writes for the loaded groups
};

// A header must start and end the raw line with its brackets. " [h]" has a blank in front, so it
// becomes the key "[h]" with an empty value, and "[a]=b" fails because it does not end in "]".
// Empty lines are dropped on reading, so the two written between groups do not come back as
// entries.
const RoundTripCase kRoundTrips[] = {
    {"empty file", "", "", ""},
    {"key and text group",
     "[log]\r\nlevel=info\r\nkeepCount=3\r\n\r\n\r\n<userFontLocations>\r\n\\fonts\\\r\n",
     "[log]{level=info|keepCount=3}<userFontLocations>{\\fonts\\}",
     "[log]\r\nlevel=info\r\nkeepCount=3\r\n\r\n\r\n<userFontLocations>\r\n\\fonts\\\r\n"},
    {"LF only, no final line end", "[a]\nk=v", "[a]{k=v}", "[a]\r\nk=v\r\n"},
    {"empty names; a lone bracket is a plain line", "[]\nk=1\n[\n<>\n<\n", "[]{k=1|[=}<>{<}",
     "[]\r\nk=1\r\n[=\r\n\r\n\r\n<>\r\n<\r\n"},
    {"[a]=b is a key line", "[g]\n[a]=b\n", "[g]{[a]=b}", "[g]\r\n[a]=b\r\n"},
    {"header with blanks around it is a plain line", "[g]\n [h]\n[i] \n", "[g]{[h]=|[i]=}",
     "[g]\r\n[h]=\r\n[i]=\r\n"},
    {"duplicate groups both kept", "[x]\na=1\n[x]\na=2\n", "[x]{a=1}[x]{a=2}",
     "[x]\r\na=1\r\n\r\n\r\n[x]\r\na=2\r\n"},
    {"duplicate keys both kept", "[g]\na=1\na=2\n", "[g]{a=1|a=2}", "[g]\r\na=1\r\na=2\r\n"},
    {"blanks around key and value", "[g]\n  k  =  v = w  \n", "[g]{k=v = w}", "[g]\r\nk=v = w\r\n"},
    {"line without = is a key with empty value", "[g]\njust text\n=x\n", "[g]{just text=|=x}",
     "[g]\r\njust text=\r\n=x\r\n"},
    {"text lines trimmed, empty ones dropped", "<t>\n x \n\n\ty\t\n", "<t>{x|y}", "<t>\r\nx\r\ny\r\n"},
    {"raw header opens a text group", "<<r>>\n a\n\nb\n", "<<r>>{a|b}", "<<r>>\r\na\r\nb\r\n"},
    {"lines before the first header dropped", "stray\n\nk=v\n[g]\nk=v\n", "[g]{k=v}", "[g]\r\nk=v\r\n"},
    {"empty key group", "[g]\n\n\n", "[g]{}", "[g]\r\n"},
    {"CR dropped wherever it stands", "[g]\r\nk=a\rb\r\n", "[g]{k=ab}", "[g]\r\nk=ab\r\n"},
    {"BOM skipped, UTF-8 kept", "\xEF\xBB\xBF[g]\nname=caf\xC3\xA9\n", "[g]{name=caf\xC3\xA9}",
     "[g]\r\nname=caf\xC3\xA9\r\n"},
};

TEST_F(IniFiles, ReadsAndWritesBackTableOfFiles) {
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write("in.cfg", c.file));
        TIniFile ini;
        ASSERT_TRUE(ini.loadFromFile(path("in.cfg")));
        EXPECT_EQ(dump(ini), c.groups);
        ASSERT_TRUE(ini.saveToFile(path("out.cfg"), "\r\n"));
        EXPECT_EQ(bytesOf("out.cfg"), c.written);

        // What the program writes reads back to the same groups.
        TIniFile again;
        // A fresh object is needed because loading appends; reusing ini would show each group
        // twice.
        ASSERT_TRUE(again.loadFromFile(path("out.cfg")));
        EXPECT_EQ(dump(again), c.groups);
    }
}

// A raw group is written line by line with blanks and empty lines kept. The reader takes "<<r>>"
// as a text header whose name is "<r>", so the lines are then trimmed and the empty one is lost.
TEST_F(IniFiles, RawGroupWrittenByProgramReadsBackAsTextGroup) {
    TIniFile ini;
    auto* raw = static_cast<TIniRawGroup*>(ini.newGroup("r", iniRawGroup));
    ASSERT_NE(raw, nullptr);
    raw->addLine(" a ");
    raw->addLine("");
    raw->addLine("b");
    ASSERT_TRUE(ini.saveToFile(path("raw.cfg")));
    EXPECT_EQ(bytesOf("raw.cfg"), "<<r>>\r\n a \r\n\r\nb\r\n");

    TIniFile back;
    ASSERT_TRUE(back.loadFromFile(path("raw.cfg")));
    EXPECT_EQ(dump(back), "<<r>>{a|b}");
    // The dump looks the same for both kinds of group, so kind and name are checked on their own.
    EXPECT_EQ(back.groupAt(0)->kind, iniTextGroup);
    EXPECT_EQ(back.groupAt(0)->name.toUtf8(), "<r>");
}

TEST_F(IniFiles, ProgramWritesKeepOrderAndGrowAtTheEnds) {
    ASSERT_TRUE(write("main.cfg", "[log]\nlevel=info\nkeepCount=3\n"));
    TIniFile ini;
    ASSERT_TRUE(ini.loadFromFile(path("main.cfg")));
    TIniValueIO& log = ini.getKeyGroup("log")->store;
    // The two existing keys are set in the reverse of their file order to show that setValue keeps
    // each at its place. The unknown key goes to the end of its group, and the text group
    // requested below goes to the end of the file.
    log.setValue("keepCount", "5");
    log.setValue("level", "error");
    log.setValue("new", "1");
    ini.getTextGroup("fonts")->lines.add("\\usr\\share\\fonts\\");
    ASSERT_TRUE(ini.saveToFile(path("main.cfg")));
    EXPECT_EQ(bytesOf("main.cfg"),
              "[log]\r\nlevel=error\r\nkeepCount=5\r\nnew=1\r\n\r\n\r\n<fonts>\r\n\\usr\\share\\fonts\\\r\n");
}

// The loaded "g" is added as a second group and is not merged into the first. Lookups return the
// first match, so the value set in the program hides the one from the file.
TEST_F(IniFiles, LoadingAppendsToGroupsAlreadyThere) {
    ASSERT_TRUE(write("a.cfg", "[g]\nk=file\n"));
    TIniFile ini;
    ini.getKeyGroup("g")->store.setValue("k", "mine");
    ASSERT_TRUE(ini.loadFromFile(path("a.cfg")));
    EXPECT_EQ(dump(ini), "[g]{k=mine}[g]{k=file}");
    EXPECT_EQ(ini.getKeyGroup("g")->store.getValue("k", ""), TString("mine"));
}

// ---------------------------------------------------------------------------------------------
// Group lookup

TEST_F(IniFiles, GroupLookupIsByExactNameAndKind) {
    TIniFile ini;
    // getGroup creates a group on a miss, so asking for the same name with another kind makes a
    // second group. findGroup only searches, which keeps the count at three further down: key "x",
    // text "x" and the extra key "x" from newGroup.
    TIniGroup* keys = ini.getGroup("x", iniKeyGroup);
    TIniGroup* text = ini.getGroup("x", iniTextGroup);
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(keys, text);
    EXPECT_EQ(ini.getGroup("x", iniKeyGroup), keys);
    // With iniAnyGroup the kind is ignored and the first group of that name wins, here the key
    // group because it was created first.
    EXPECT_EQ(ini.findGroup("x", iniAnyGroup), keys);
    EXPECT_EQ(ini.findGroup("X", iniAnyGroup), nullptr);
    EXPECT_EQ(ini.findGroup("x", iniRawGroup), nullptr);
    EXPECT_EQ(keys->owner, &ini);

    // newGroup adds a group even when one with the same name and kind exists.
    TIniGroup* second = ini.newGroup("x", iniKeyGroup);
    EXPECT_NE(second, keys);
    EXPECT_EQ(ini.getGroup("x", iniKeyGroup), keys);  // lookups find the first
    EXPECT_EQ(ini.groupCount(), 3);
    EXPECT_EQ(log.count(), 0) << log.dump();
}

TEST_F(IniFiles, UnknownGroupKindIsLoggedAndRefused) {
    zarvo_test::ExpectShouldNotHappen expected;
    TIniFile ini;
    EXPECT_EQ(ini.newGroup("x", 7), nullptr);
    EXPECT_TRUE(log.hasError(kShouldNotHappen)) << log.dump();
    // Cleared so that the message from the first refusal cannot satisfy the check on the second
    // one.
    log.clear();
    EXPECT_EQ(ini.getGroup("missing", iniAnyGroup), nullptr);  // kind 0 cannot make a group
    EXPECT_TRUE(log.hasError(kShouldNotHappen)) << log.dump();
    EXPECT_EQ(ini.groupCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Values through a file

TEST_F(IniFiles, OnlyTheExactTextTrueReadsTrueAndKeysAreCaseSensitive) {
    ASSERT_TRUE(write("b.cfg", "[g]\na=true\nb=True\nc=TRUE\nd=1\ne=\nf=yes\nKey=x\n"));
    TIniFile ini;
    ASSERT_TRUE(ini.loadFromFile(path("b.cfg")));
    const TIniValueIO& s = ini.getKeyGroup("g")->store;
    struct {
        const char* key;
        bool def;
        bool expected;
    } cases[] = {{"a", false, true}, {"b", true, false}, {"c", true, false}, {"d", true, false},
                 {"e", true, false}, {"f", true, false}, {"missing", true, true}, {"missing", false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(s.getBool(c.key, c.def), c.expected) << c.key << " default " << c.def;

    EXPECT_EQ(s.getValue("key", "none"), TString("none"));
    EXPECT_EQ(s.getValue("Key", "none"), TString("x"));
    // The third argument makes the key lookup ignore case, so "key" finds "Key".
    EXPECT_EQ(s.getValue("key", "none", true), TString("x"));
}

// Each CR or LF is written as one space, so the CR LF pairs in "a\r\n[evil]\r\nlevel=error" leave
// two spaces each and the text stays on a single line. Written as they are, these breaks would end
// the value early and open a group named "evil" on the next load.
TEST_F(IniFiles, LineBreaksInsideValuesCannotInjectKeysOrGroups) {
    TIniFile ini;
    TIniValueIO& s = ini.getKeyGroup("g")->store;
    s.setValue("name", "a\r\n[evil]\r\nlevel=error");
    s.setValue("multi\nline", "v");
    ini.getTextGroup("t")->lines.add("one\ntwo");
    ini.newGroup("bad\nname", iniKeyGroup);
    ASSERT_TRUE(ini.saveToFile(path("inj.cfg")));

    TIniFile back;
    ASSERT_TRUE(back.loadFromFile(path("inj.cfg")));
    EXPECT_EQ(dump(back), "[g]{name=a  [evil]  level=error|multi line=v}<t>{one two}[bad name]{}");
    // One warning for each affected text: the value, the key, the text line and the group name.
    // The first value holds four break characters and still counts once.
    EXPECT_EQ(log.count(logLevelWarning), 4) << log.dump();
    EXPECT_TRUE(log.hasWarning(
        "Value of key \"name\" in group \"g\" holds a line break, writing it as a space."))
        << log.dump();
}

// Key "[a" with value "b]" joins to "[a=b]", which starts and ends like a header, and the text
// lines have the same shape. The saver has to keep such lines from being read as headers. The
// check compares groups after a reload, not the bytes of the file.
TEST_F(IniFiles, LinesThatLookLikeHeadersReadBackAsTheyWere) {
    TIniFile ini;
    ini.getKeyGroup("g")->store.setValue("[a", "b]");
    ini.getKeyGroup("g")->store.setValue("<x", "y>");
    ini.getTextGroup("t")->lines.add("[not a group]");
    ini.getTextGroup("t")->lines.add("<nor this>");
    ASSERT_TRUE(ini.saveToFile(path("h.cfg")));

    TIniFile back;
    ASSERT_TRUE(back.loadFromFile(path("h.cfg")));
    EXPECT_EQ(dump(back), dump(ini));
    EXPECT_EQ(dump(back), "[g]{[a=b]|<x=y>}<t>{[not a group]|<nor this>}");
}

// With false the group takes over the caller's lines, trimmed and without empty ones, so four
// lines become two. With true the caller's list is replaced by the group's lines, which is why
// "old" is gone.
TEST_F(IniFiles, TextGroupExchangesLinesWithCaller) {
    TIniFile ini;
    TIniTextGroup* t = ini.getTextGroup("userFontLocations");
    TStringList mine;
    mine.add("  \\a\\  ");
    mine.add("");
    mine.add("\t");
    mine.add("\\b\\");
    t->exchangeLines(false, mine);
    EXPECT_EQ(dump(ini), "<userFontLocations>{\\a\\|\\b\\}");
    EXPECT_EQ(mine.count(), 4);  // the caller's list is left alone

    TStringList out;
    out.add("old");
    t->exchangeLines(true, out);
    ASSERT_EQ(out.count(), 2);
    EXPECT_EQ(out[0], TString("\\a\\"));
    EXPECT_EQ(out[1], TString("\\b\\"));

    // Source and target are the same list here, so emptying the target before copying would lose
    // the lines.
    t->exchangeLines(false, t->lines);  // with its own lines: only trimmed
    EXPECT_EQ(dump(ini), "<userFontLocations>{\\a\\|\\b\\}");
}

// ---------------------------------------------------------------------------------------------
// Failures and broken files

class RecordingIni : public TIniFile {
public:
    void loaded(bool success) override { results.push_back(success); }
    std::vector<bool> results;
};

TEST_F(IniFiles, MissingFileIsFalseAndKeepsGroups) {
    RecordingIni ini;
    ini.getKeyGroup("keep")->store.setValue("k", "v");
    EXPECT_FALSE(ini.loadFromFile(path("nope.cfg")));
    EXPECT_EQ(ini.results, std::vector<bool>{false});
    EXPECT_EQ(dump(ini), "[keep]{k=v}");

    // Opening a folder fails like a missing file, and the groups in memory stay as they were.
    EXPECT_FALSE(ini.loadFromFile(iniFileInternal(dir.path())));  // a folder is no file
    EXPECT_EQ(dump(ini), "[keep]{k=v}");

    ASSERT_TRUE(write("ok.cfg", "[g]\n"));
    EXPECT_TRUE(ini.loadFromFile(path("ok.cfg")));
    EXPECT_EQ(ini.results, (std::vector<bool>{false, false, true}));
}

// Saving does not create the parent folder; it returns false and the folder is still absent
// afterwards.
TEST_F(IniFiles, SaveIntoMissingFolderFailsAndLeavesNothing) {
    TIniFile ini;
    ini.getKeyGroup("g");
    EXPECT_FALSE(ini.saveToFile(path("no-such-folder/x.cfg")));
    EXPECT_FALSE(zplat::fileInfo(dir.file("no-such-folder")).exists);
}

TEST_F(IniFiles, SaveReplacesAnExistingFileWhole) {
    // The old content is 5000 bytes and the new file has only 10, so any leftover tail would show
    // in the comparison.
    ASSERT_TRUE(write("r.cfg", std::string(5000, 'x')));
    TIniFile ini;
    ini.getKeyGroup("g")->store.setValue("k", "v");
    ASSERT_TRUE(ini.saveToFile(path("r.cfg")));
    EXPECT_EQ(bytesOf("r.cfg"), "[g]\r\nk=v\r\n");
}

// Two lines stand before the first real header, "[unterminated" being no header for lack of a
// closing bracket, and both are counted as dropped. From "[settings]" on every line is kept:
// without a header's closing bracket it becomes a key, and invalid UTF-8 passes through as raw
// bytes.
TEST_F(IniFiles, BrokenFileLoadsWhatItCanAndWritesItBackUnchanged) {
    std::string bytes = "garbage before any group\n";
    bytes += "[unterminated\n";
    bytes += "[settings]\n";
    bytes += "good=1\n";
    bytes += "[half open\n";
    bytes += std::string("bin=\x00\x01\xFF\xFE\xC3(\x80 end\n", 16);
    bytes += "<text\n";
    bytes += "no equals sign here\n";
    // Splitting at the first "=" leaves an empty key with the value "=".
    bytes += "==\n";
    bytes += "<lines>\n";
    bytes += std::string("\xF0\x9F\x98\x80 emoji and \xE9 latin-1\n");
    // The outer brackets belong to the header, so this opens a key group named "]".
    bytes += "[]]\n";
    bytes += "x=\xC3";  // cut inside a character at the end of the file
    ASSERT_TRUE(write("broken.cfg", bytes));

    TIniFile ini;
    ASSERT_TRUE(ini.loadFromFile(path("broken.cfg")));
    EXPECT_EQ(ini.droppedLineCount(), 2);
    // The warning names the file by its native path, so dir.file is used here and not the
    // converted path.
    EXPECT_TRUE(log.hasWarning("Ignoring 2 line(s) before the first group header of \"" + dir.file("broken.cfg") +
                               "\"."))
        << log.dump();
    ASSERT_EQ(ini.groupCount(), 3);
    const TIniValueIO& s = ini.getKeyGroup("settings")->store;
    EXPECT_EQ(s.getValue("good", ""), TString("1"));
    EXPECT_TRUE(s.hasKey("[half open"));
    EXPECT_TRUE(s.hasKey("<text"));
    EXPECT_TRUE(s.hasKey("no equals sign here"));
    EXPECT_EQ(s.getValue("", "none"), TString("="));
    EXPECT_EQ(s.getValue("bin", "").toUtf8(), std::string("\x00\x01\xFF\xFE\xC3(\x80 end", 11));
    EXPECT_EQ(ini.groupAt(1)->name.toUtf8(), "lines");
    EXPECT_EQ(ini.groupAt(2)->name.toUtf8(), "]");
    EXPECT_EQ(static_cast<TIniKeyGroup*>(ini.groupAt(2))->store.getValue("x", "").toUtf8(), "\xC3");

    // Everything that was kept is written back byte for byte and reads back the same.
    ASSERT_TRUE(ini.saveToFile(path("again.cfg")));
    const std::string written = bytesOf("again.cfg");
    EXPECT_NE(written.find(std::string("bin=\x00\x01\xFF\xFE\xC3(\x80 end\r\n", 17)), std::string::npos);
    EXPECT_NE(written.find("\xF0\x9F\x98\x80 emoji and \xE9 latin-1\r\n"), std::string::npos);
    TIniFile back;
    ASSERT_TRUE(back.loadFromFile(path("again.cfg")));
    EXPECT_EQ(dump(back), dump(ini));
}

TEST_F(IniFiles, RandomBytesNeverBreakTheReader) {
    // The fixed seed produces the same bytes on every run, so a reported round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned arithmetic wraps at 32 bits, which is well defined. The top byte is
        // returned because the low bits of such a generator repeat in short cycles.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<char>(seed >> 24);
    };
    const char alphabet[] = "[]<>=\n\r \t\x00\xC3\xA9\xFF";
    for (int round = 0; round < 50; ++round) {
        std::string bytes;
        // The length varies with the round: round 0 gives 1 byte, round 18 gives 667, and round 19
        // wraps to 4.
        const int n = 1 + (round * 37) % 700;
        for (int i = 0; i < n; ++i) {
            const char c = next();
            // Odd bytes are swapped for one of the 13 characters the format cares about, so
            // headers and separators turn up often; 0x41 is 65, and 65 % 13 is 0, which gives "[".
            // Even bytes stay as they are. sizeof minus one counts the zero byte inside the
            // alphabet but not the terminator.
            bytes += (c & 1) ? alphabet[static_cast<unsigned char>(c) % (sizeof(alphabet) - 1)] : c;
        }
        ASSERT_TRUE(write("rnd.cfg", bytes));
        TIniFile ini;
        ASSERT_TRUE(ini.loadFromFile(path("rnd.cfg")));
        ASSERT_TRUE(ini.saveToFile(path("rnd-out.cfg")));
        TIniFile back;
        ASSERT_TRUE(back.loadFromFile(path("rnd-out.cfg")));
        // The comparison is between the first load and the reload, because loading trims and drops
        // parts of the random input, which therefore has no fixed expected form.
        EXPECT_EQ(dump(back), dump(ini)) << "round " << round;
    }
}

}  // namespace
