/*
 * Exercises the string list as a text file reader and writer and as a container with optional
 * objects beside its items. Byte strings are written to a temporary folder, loaded, and compared
 * as UTF-16 items; saving is compared byte for byte, which also pins how undecodable bytes
 * survive. The container tests follow order, duplicates and the moment an object is handed back
 * through deleteObject. Further cases force failing reads and writes, pass a list or its own items
 * as arguments, and compare the file probe with a full load.
 */
#include "foundation/TStringList.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/platform/FileSys.h"
#include "support/StringListItems.h"
#include "support/TestSupport.h"

using zarvo_test::TempDir;

namespace {

using zarvo_test::Units;
using zarvo_test::items;

// Paths given to the list use the internal form, while the byte helpers take native ones, so the
// conversion happens just at the list calls.
TString stringListInternal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

void fill(TStringList& list, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        list.add(TString(t));
}

// Counts the objects handed back by the list.
class OwningList : public TStringList {
public:
    using TStringList::TStringList;
    // The items have to be cleared here. Once the base destructor runs, a virtual call no longer
    // reaches the deleteObject below, and the member vector is already gone.
    ~OwningList() override { clear(); }
    // Records the pointer without freeing it, since the tests pass addresses of local variables.
    void deleteObject(void* object) override { deleted.push_back(object); }
    std::vector<void*> deleted;
};

// ---------------------------------------------------------------------------------------------
// Reading text

struct ReadCase {
    const char* what;
    // A std::string with an explicit length can carry zero bytes, which a plain literal would cut
    // off.
    std::string bytes;
    Units expected;
};

// LF alone ends a line, and CR is dropped wherever it stands, so "x\ry" becomes "xy". A final LF
// opens no extra line, but a second one does. A byte that does not decode becomes the unit 0xDC00
// + byte, E9 for example DCE9, so that saving can restore it.
const ReadCase kReadCases[] = {
    {"CR LF", "a\r\nb", {u"a", u"b"}},
    {"final LF", "a\n", {u"a"}},
    {"empty line", "a\n\n", {u"a", u""}},
    {"LF alone", "\n", {u""}},
    {"empty file", "", {}},
    {"no final LF", "a\nbc", {u"a", u"bc"}},
    {"CR CR LF", "x\r\r\ny", {u"x", u"y"}},
    {"CR inside", "x\ry", {u"xy"}},
    {"CR only", "ab\rcd\ref\r", {u"abcdef"}},
    {"BOM", "\xEF\xBB\xBF" "a\nb", {u"a", u"b"}},
    {"BOM only", "\xEF\xBB\xBF", {}},
    // a two-byte start of a BOM is an unfinished sequence: kept as two escape units
    {"half BOM", "\xEF\xBB", {u"\xDCEF\xDCBB"}},
    {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", {u"caf\u00E9 \u20AC"}},
    {"emoji", "\xF0\x9F\x98\x80!", {u"\xD83D\xDE00!"}},
    {"Latin-1 byte", "caf\xE9\r\n", {u"caf\xDCE9"}},
    // an LF ends a pending sequence: its byte is kept as an escape, the next line starts fresh
    {"LF inside a sequence", "\xC3\n\x41", {u"\xDCC3", u"A"}},
    {"CR inside a sequence", "x\xE2\x82\r\n", {u"x\xDCE2\xDC82"}},
    {"zero byte", std::string("a\0b", 3), {std::u16string(u"a\0b", 3)}},
    // long lines go in eight bytes at a time: a CR or a non-ASCII byte anywhere in a word
    {"CR in long lines", "0123456789abc\rdefghijklmnopq\r\n0123456\r89abcdefghij\r",
     {u"0123456789abcdefghijklmnopq", u"012345689abcdefghij"}},
    {"UTF-8 across a word", "1234567\xC3\xA9" "89abcdefgh\xE2\x82\xAC", {u"1234567\u00E9" u"89abcdefgh\u20AC"}},
};

TEST(TStringList, LoadsTextFromFilesAndBuffers) {
    TempDir dir;
    for (const ReadCase& c : kReadCases) {
        TStringList fromBuffer;
        // Loading replaces the old items; a leftover "stale" would fail the comparison.
        fromBuffer.add(TString("stale"));
        fromBuffer.loadFromBuffer(c.bytes);
        EXPECT_EQ(items(fromBuffer), c.expected) << c.what << " (buffer)";

        const std::string path = dir.file("case.txt");
        ASSERT_TRUE(zarvo_test::writeBytes(path, c.bytes));
        TStringList fromFile;
        fromFile.add(TString("stale"));
        EXPECT_TRUE(fromFile.loadFromFile(stringListInternal(path))) << c.what;
        EXPECT_EQ(items(fromFile), c.expected) << c.what << " (file)";
    }
}

TEST(TStringList, ReadsAcrossTheReadBlocks) {
    const size_t block = TStringList::kReadBlockSize;
    // One byte short of a block, so the next byte is the last of the first block: \xC3 ends it and
    // \xA9 starts the second. The four-byte case uses block - 2 to put two bytes on each side.
    const std::string x511(block - 1, 'x');
    const std::u16string u511(block - 1, u'x');
    struct BlockCase {
        const char* what;
        std::string bytes;
        Units expected;
    };
    // Decoder state has to carry over from block to block. A BOM is dropped only at the start of
    // the file, so the one opening the second block stays as U+FEFF.
    const BlockCase cases[] = {
        {"two-byte sequence split", x511 + "\xC3\xA9", {u511 + u"\u00E9"}},
        {"four-byte sequence split", std::string(block - 2, 'x') + "\xF0\x9F\x98\x80\n",
         {std::u16string(block - 2, u'x') + u"\xD83D\xDE00"}},
        {"CR LF split", x511 + "\r\nb", {u511, u"b"}},
        {"CR at the end of a block, in a line", x511 + "\rb\n", {u511 + u"b"}},
        {"BOM at the second block", x511 + "\n\xEF\xBB\xBF" "a", {u511, u"\uFEFFa"}},
        {"exactly one block, no final LF", std::string(block, 'y'), {std::u16string(block, u'y')}},
        {"sequence cut by the end of the file", x511 + "\xE2\x82", {u511 + u"\xDCE2\xDC82"}},
        {"long line over many blocks", std::string(5 * block + 7, 'z') + "\nq",
         {std::u16string(5 * block + 7, u'z'), u"q"}},
    };
    TempDir dir;
    for (const BlockCase& c : cases) {
        const std::string path = dir.file("block.txt");
        ASSERT_TRUE(zarvo_test::writeBytes(path, c.bytes));
        TStringList list;
        EXPECT_TRUE(list.loadFromFile(stringListInternal(path))) << c.what;
        EXPECT_EQ(items(list), c.expected) << c.what;
    }
}

TEST(TStringList, WritesUnchangedTextBackByteForByte) {
    // legacy bytes, emoji, broken and overlong sequences, encoded surrogates, and a cut sequence
    const std::string original =
        "0 Name: caf\xE9.ldr\r\n"
        "0 Author: \xF0\x9F\x98\x80 J\xC3\xB6rg \xE2\x82\xAC\r\n"
        "0 broken \xC3\x28 \xC0\x80 \xED\xA0\xBD\xED\xB8\x80 \xFF\xFE\r\n"
        "1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
        "0 cut \xE2\x82\r\n"
        "\r\n";
    TempDir dir;
    const std::string in = dir.file("in.ldr");
    const std::string out = dir.file("out.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(in, original));
    TStringList list;
    ASSERT_TRUE(list.loadFromFile(stringListInternal(in)));
    // Five lines with text and one empty line; the last line end adds no seventh.
    ASSERT_EQ(list.count(), 6);
    // The CRs were dropped on loading, so the line end must be given as CR LF to get the same
    // bytes.
    ASSERT_TRUE(list.saveToFile(stringListInternal(out), "\r\n"));
    EXPECT_EQ(zarvo_test::readBytes(out), original);
}

TEST(TStringList, SavesUtf8WithTheGivenLineEnd) {
    TempDir dir;
    const TString path = stringListInternal(dir.file("s.txt"));
    TStringList list;
    // Saving an empty list succeeds and leaves an empty file. Otherwise each line gets the line
    // end, the last one included.
    EXPECT_TRUE(list.saveToFile(path, "\r\n"));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("s.txt")), "");

    list.add(TString("a"));
    list.add(TString(u"\u00E9"));
    EXPECT_TRUE(list.saveToFile(path, "\r\n"));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("s.txt")), "a\r\n\xC3\xA9\r\n");
    EXPECT_TRUE(list.saveToFile(path, "\n"));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("s.txt")), "a\n\xC3\xA9\n");

    // a large list goes out in several writes
    TStringList big;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        TString line("1 16 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat ");
        line.appendInt(i);
        big.add(line);
        expected += line.toUtf8() + "\r\n";
    }
    // Without a line end argument the list writes CR LF. The text is about 889,000 bytes long.
    EXPECT_TRUE(big.saveToFile(path));
    EXPECT_EQ(zarvo_test::readBytes(dir.file("s.txt")), expected);
}

TEST(TStringList, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    TStringList list;
    list.add(TString("new"));
    // The missing folder is not created either: the count at the end finds just two entries.
    EXPECT_FALSE(list.saveToFile(stringListInternal(dir.file("missing/x.txt"))));

    // the target is a folder: nothing may replace it
    ASSERT_TRUE(zplat::makeDir(dir.file("sub")));
    EXPECT_FALSE(list.saveToFile(stringListInternal(dir.file("sub"))));
    EXPECT_TRUE(zplat::fileInfo(dir.file("sub")).isDir);

    // a write that runs out of room (file size limit, like a full disk)
    const std::string target = dir.file("model.ldr");
    ASSERT_TRUE(zarvo_test::writeBytes(target, "old content\r\n"));
    TStringList big;
    // Each line takes 37 + 2 bytes, 390,000 in all, far beyond the limit of 16,384 set below, so
    // the write fails part way.
    for (int i = 0; i < 10000; ++i)
        big.add(TString("0 a comment line that takes some room"));
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered, because a process may raise that again up to the unchanged
    // hard limit.
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ::signal(SIGXFSZ, SIG_IGN);
    // Crossing the limit normally kills the process with SIGXFSZ. With the signal ignored, the
    // write returns an error that saveToFile can report.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and the limit put back before any check, since the limit applies to the
    // whole process, including the test's own output.
    const bool saved_ok = big.saveToFile(stringListInternal(target));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(zarvo_test::readBytes(target), "old content\r\n");
    int entries = 0;
    zplat::listDir(dir.path(), [&](const std::string&, bool, bool) { ++entries; });
    EXPECT_EQ(entries, 2);  // sub and model.ldr, no temporary file left
}

TEST(TStringList, LoadFailuresReportFalse) {
    TempDir dir;
    TStringList list;
    list.add(TString("stale"));
    // The list is emptied even when the file cannot be opened, so a caller that needs the old
    // items must keep a copy.
    EXPECT_FALSE(list.loadFromFile(stringListInternal(dir.file("nope.txt"))));
    EXPECT_EQ(list.count(), 0);
    // a folder opens but cannot be read
    EXPECT_FALSE(list.loadFromFile(stringListInternal(dir.path())));
    EXPECT_EQ(list.count(), 0);
}

TEST(TStringList, DerivedReaderCanStopEarly) {
    class StopAtThree : public TStringList {
    public:
        // Replaces the step that stores a line, so it has to add the line itself. Returning false
        // ends the reading after the current line: 3 of 300 lines arrive, and the load still
        // counts as a success.
        bool addLoadedLine(const TString& line) override {
            ++calls;
            add(line);
            return calls < 3;
        }
        int calls = 0;
    };
    TempDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line\n";
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("t.txt"), text));
    StopAtThree list;
    EXPECT_TRUE(list.loadFromFile(stringListInternal(dir.file("t.txt"))));
    EXPECT_EQ(list.calls, 3);
    EXPECT_EQ(list.count(), 3);
}

// ---------------------------------------------------------------------------------------------
// List operations

TEST(TStringList, SortedMode) {
    TStringList list(true);
    fill(list, {"b", "a", "c"});
    EXPECT_EQ(items(list), (Units{u"a", u"b", u"c"}));
    EXPECT_EQ(list.add(TString("b")), 1);  // in front of the equal item
    EXPECT_EQ(list.count(), 4);
    int index = 0;
    EXPECT_TRUE(list.findSorted(TString("c"), index));
    EXPECT_EQ(index, 3);
    // A miss returns the place where the item would go: in a, b, b, c the text "bb" belongs at 3.
    EXPECT_FALSE(list.findSorted(TString("bb"), index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(list.findSorted(TString("0"), index));
    EXPECT_EQ(index, 0);

    // case rules: sorted lookups use compareItems, unsorted ones the flag
    TStringList folded(true, false, true);
    // A case-sensitive order would put "Beta" first, as B sorts before a.
    fill(folded, {"Beta", "alpha"});
    EXPECT_EQ(items(folded), (Units{u"alpha", u"Beta"}));
    EXPECT_EQ(folded.indexOf(TString("BETA"), false), 1);
    TStringList plain;
    fill(plain, {"Beta"});
    EXPECT_EQ(plain.indexOf(TString("BETA"), false), -1);
    EXPECT_EQ(plain.indexOf(TString("BETA"), true), 0);

    // insert leaves sorted mode; later adds append
    list.insert(0, TString("z"));
    EXPECT_FALSE(list.sorted);
    list.add(TString("0"));
    EXPECT_EQ(items(list), (Units{u"z", u"a", u"b", u"b", u"c", u"0"}));
    // An index below zero or past the end appends.
    list.insert(-1, TString("end"));
    list.insert(99, TString("end2"));
    EXPECT_EQ(list[list.count() - 2].str(), u"end");
    EXPECT_EQ(list[list.count() - 1].str(), u"end2");

    TStringList emptySorted(true);
    // For an empty list a miss gives -1 instead of 0, so the index cannot serve unchecked as an
    // insert position.
    EXPECT_FALSE(emptySorted.findSorted(TString("a"), index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(emptySorted.add(TString("a"), 1), 0);
    EXPECT_EQ(emptySorted[0].str(), u"A");
}

TEST(TStringList, SortMovesObjectsWithTheirItems) {
    // The fixed seed repeats the same input on each run. Drawing 3000 items from 500 values
    // guarantees many duplicates.
    std::mt19937 rng(7);
    TStringList list;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 3000; ++i) {
        TString t;
        t.appendInt(static_cast<long>(rng() % 500));
        // The tag is the original position plus one, which keeps the first one from being null.
        list.add(t, 0, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
        expected.push_back(t.str());
    }
    std::vector<std::u16string> before = items(list);
    list.sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(items(list), expected);
    for (int i = 0; i < list.count(); ++i) {
        // The tag leads back to the text the object was added with. Equal items may change places
        // without failing this check.
        const auto original = reinterpret_cast<intptr_t>(list.objectAt(i)) - 1;
        EXPECT_EQ(before[static_cast<size_t>(original)], list[i].str());
    }

    // already sorted and all-equal input of some size sort without trouble
    TStringList ordered;
    // Numbers from 100000 to 199999 all have six digits, so text order equals numeric order and
    // the input is already sorted.
    for (int i = 0; i < 100000; ++i) {
        TString t;
        t.appendInt(100000 + i);
        ordered.add(t);
    }
    ordered.sort();
    const Units orderedItems = items(ordered);
    EXPECT_TRUE(std::is_sorted(orderedItems.begin(), orderedItems.end()));
    TStringList same;
    for (int i = 0; i < 50000; ++i)
        same.add(TString("x"));
    same.sort();
    EXPECT_EQ(same.count(), 50000);
}

TEST(TStringList, ObjectsAreHandedBackWhenTheyLeave) {
    OwningList list;
    int a = 0, b = 0, c = 0;
    list.add(TString("one"));
    EXPECT_FALSE(list.hasObjects);
    EXPECT_EQ(list.objectAt(0), nullptr);
    // Object storage starts with the first non-null object, and the item added before it gets a
    // null entry so that both lists have the same length.
    list.add(TString("two"), 0, &a);
    EXPECT_TRUE(list.hasObjects);
    ASSERT_EQ(list.objects.count, 2);
    EXPECT_EQ(list.objectAt(0), nullptr);
    EXPECT_EQ(list.objectAt(1), &a);
    list.add(TString("three"), 0, &b);
    list.add(TString("four"), 0, &a);
    EXPECT_EQ(list.indexOfObject(&b), 2);
    EXPECT_EQ(list.indexOfObject(&c), -1);

    // With true, both items that hold &a go, and each hands its object back, so the same pointer
    // arrives twice.
    list.removeObject(&a, true);
    EXPECT_EQ(items(list), (Units{u"one", u"three"}));
    EXPECT_EQ(list.deleted, (std::vector<void*>{&a, &a}));

    list.setObject(0, &c);  // replaces without handing the old (null) one back
    list.setObject(1, &a);  // replaces b without handing it back
    EXPECT_EQ(list.deleted.size(), 2u);
    list.removeAt(0);
    EXPECT_EQ(list.deleted.back(), &c);
    list.removeAt(5);  // out of range: nothing
    list.remove(-1);
    EXPECT_EQ(list.count(), 1);

    // Switching objects off hands back those still held and empties their list; switching it on
    // again adds a null entry for each item.
    list.setHasObjects(false);
    EXPECT_EQ(list.deleted.back(), &a);
    EXPECT_EQ(list.objects.count, 0);
    EXPECT_EQ(list.objectAt(0), nullptr);
    list.setHasObjects(true);
    EXPECT_EQ(list.objects.count, 1);

    // clearObjects keeps one null entry per item, so the lists stay parallel
    list.setObject(0, &b);
    list.clearObjects();
    EXPECT_EQ(list.deleted.back(), &b);
    EXPECT_EQ(list.objects.count, 1);
    EXPECT_EQ(list.objectAt(0), nullptr);

    list.add(TString("x"), 0, &c);
    // Clearing hands the objects back but leaves object mode on.
    list.clear();
    EXPECT_EQ(list.deleted.back(), &c);
    EXPECT_EQ(list.objects.count, 0);
    EXPECT_TRUE(list.hasObjects);
}

TEST(TStringList, EditAndQueryOperations) {
    TStringList list;
    // The result tells whether the count changed, so asking an empty list for 0 items gives false.
    EXPECT_FALSE(list.setCount(0, TString("f")));
    EXPECT_TRUE(list.setCount(3, TString("f")));
    EXPECT_EQ(items(list), (Units{u"f", u"f", u"f"}));
    EXPECT_TRUE(list.setCount(0, TString()));
    EXPECT_EQ(list.count(), 0);

    fill(list, {"a", "b", "c"});
    int index = 0;
    std::u16string seen;
    // next returns the item and advances the index, which is why the loop has no increment. Past
    // the end it returns an empty string and leaves the index at 3.
    while (index < list.count())
        seen += list.next(index).str();
    EXPECT_EQ(seen, u"abc");
    EXPECT_TRUE(list.next(index).isEmpty());
    EXPECT_EQ(index, 3);

    // Takes the item out and puts it back at the target, shifting those between; swap exchanges
    // just the two.
    list.move(0, 2);
    EXPECT_EQ(items(list), (Units{u"b", u"c", u"a"}));
    list.swap(0, 2);
    EXPECT_EQ(items(list), (Units{u"a", u"c", u"b"}));
    list.setCase(1);
    EXPECT_EQ(items(list), (Units{u"A", u"C", u"B"}));

    TStringList other;
    fill(other, {"a", "c", "b"});
    // The flags are ignore case and compare objects.
    EXPECT_FALSE(list.equals(other, false, false));
    EXPECT_TRUE(list.equals(other, true, false));
    int obj = 0;
    other.setObject(1, &obj);
    EXPECT_TRUE(list.equals(other, true, false));
    EXPECT_FALSE(list.equals(other, true, true));
    other.setObject(1, nullptr);
    EXPECT_TRUE(list.equals(other, true, true));  // no objects counts as all null

    TStringList unique;
    unique.addUnique(TString("x"));
    // With case mode 1 this would be stored as "X", yet it counts as present because "x" is there.
    unique.addUnique(TString("x"), 1);
    unique.addUnique(TString("y"), 1);
    EXPECT_EQ(items(unique), (Units{u"x", u"Y"}));
    unique.addUniqueAll(other, -1);
    EXPECT_EQ(items(unique), (Units{u"x", u"Y", u"a", u"c", u"b"}));

    TStringList copy;
    copy.add(TString("gone"));
    // Replaces the items with at most the given number from the source, each with the prefix in
    // front. A number larger than the source takes what there is.
    copy.assignFrom(other, 2, TString("p."));
    EXPECT_EQ(items(copy), (Units{u"p.a", u"p.c"}));
    copy.assignFrom(other, 99, TString());
    EXPECT_EQ(items(copy), (Units{u"a", u"c", u"b"}));

    copy.add(TString("c"));
    TStringList drop;
    fill(drop, {"c", "zz"});
    // Each occurrence of "c" goes, and "zz", which is not in the list, has no effect.
    copy.removeAll(drop);
    EXPECT_EQ(items(copy), (Units{u"a", u"b"}));
}

TEST(TStringList, OperationsWithItselfReadNoFreedMemory) {
    TStringList list;
    for (int i = 0; i < 32; ++i) {  // pointer buffer exactly full
        TString t("item");
        t.appendInt(i);
        list.add(t);
    }
    // The argument refers to an item inside the list that is about to grow, so its text must be
    // secured before the old buffer is released.
    list.add(list[3]);
    EXPECT_EQ(list[32].str(), u"item3");
    list.insert(0, list[32]);
    EXPECT_EQ(list[0].str(), u"item3");

    TStringList twice;
    fill(twice, {"a", "b"});
    // The count has to be fixed at the start; a loop up to the growing count would not end.
    twice.addAll(twice);
    EXPECT_EQ(items(twice), (Units{u"a", u"b", u"a", u"b"}));
    twice.addUniqueAll(twice);
    EXPECT_EQ(twice.count(), 4);

    TStringList sorted(true);
    fill(sorted, {"b", "a"});
    // Inserting moves the items still to be read. A plain index loop over a, b would insert a,
    // find a again at index 1 and end with a, a, a, b.
    sorted.addAll(sorted);
    EXPECT_EQ(items(sorted), (Units{u"a", u"a", u"b", u"b"}));

    OwningList owned;
    int o1 = 0, o2 = 0, o3 = 0;
    owned.add(TString("a"), 0, &o1);
    owned.add(TString("b"), 0, &o2);
    owned.add(TString("c"), 0, &o3);
    // Kept items retain their objects, so o1 and o2 must not be handed back although source and
    // target are the same list.
    owned.assignFrom(owned, 2, owned[2]);  // the prefix is an item that goes away
    EXPECT_EQ(items(owned), (Units{u"ca", u"cb"}));
    EXPECT_EQ(owned.objectAt(0), &o1);
    EXPECT_EQ(owned.objectAt(1), &o2);
    EXPECT_EQ(owned.deleted, (std::vector<void*>{&o3}));  // only the dropped item's object

    TStringList self;
    fill(self, {"a", "b", "a"});
    self.removeAll(self);
    EXPECT_EQ(self.count(), 0);

    TStringList text;
    fill(text, {"x\ny", "z"});
    // The source text is an item of the list being replaced, so it must outlive the clearing.
    text.setText(text[0]);
    EXPECT_EQ(items(text), (Units{u"x", u"y"}));
    // Text and separator are both "y". Cutting leaves two empty pieces, which are dropped by
    // default.
    text.split(text[1], text[1]);
    EXPECT_EQ(items(text), (Units{}));
    fill(text, {"a", "b"});
    // The output is the first item itself, so the whole text must be built before it is stored.
    text.getText(text[0]);
    EXPECT_EQ(text[0].str(), u"a\nb");
    // The items are "a\nb" and "b", and the separator is the first item, giving "a\nb" + "a\nb" +
    // "b". Writing into item 1 early would spoil its own part.
    text.join(text[1], text[0]);
    EXPECT_EQ(text[1].str(), u"a\nba\nbb");
    EXPECT_TRUE(text.setCount(4, text[0]));
    EXPECT_EQ(text[3].str(), u"a\nb");
}

}  // namespace

// The shape of a file: its first line end and whether it holds bytes no text holds, found by the
// load and by the probe alike, across block boundaries too.
TEST(TStringList, TellsTheFirstLineEndAndBytesThatAreNoText) {
    const size_t block = TStringList::kReadBlockSize;
    // The first line end decides, so "a\nb\r\n" counts as LF. A NUL or a control byte such as \x01
    // marks the file as binary, while tab, form feed, \x1B and \x1A do not. In the case across two
    // blocks the CR is the last byte of the first block, so it has to be remembered until the LF
    // arrives.
    const struct {
        const char* what;
        std::string bytes;
        TTextFileShape::LineEnd lineEnd;
        bool binary;
    } cases[] = {
        {"LF", "a\nb\r\n", TTextFileShape::lf, false},
        {"CR LF", "a\r\nb\n", TTextFileShape::crLf, false},
        {"no line end", "a", TTextFileShape::noLineEnd, false},
        {"empty", "", TTextFileShape::noLineEnd, false},
        {"tab, form feed, escape and the old end mark are text", "a\tb\f\x1B[0m\r\n\x1A", TTextFileShape::crLf, false},
        {"NUL", std::string("a\r\n\0b", 5), TTextFileShape::crLf, true},
        {"control byte", "a\x01\n", TTextFileShape::lf, true},
        {"CR LF across two blocks", std::string(block - 1, 'x') + "\r\nb", TTextFileShape::crLf, false},
        {"LF at the start of the second block", std::string(block, 'x') + "\nb", TTextFileShape::lf, false},
        {"NUL in the second block", std::string(block + 5, 'x') + std::string(1, '\0'), TTextFileShape::noLineEnd,
         true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("shape.bin");
        ASSERT_TRUE(zarvo_test::writeBytes(path, c.bytes));
        TTextFileShape loaded, probed;
        TStringList list;
        ASSERT_TRUE(list.loadFromFile(stringListInternal(path), loaded)) << c.what;
        ASSERT_TRUE(TStringList::probeTextFile(stringListInternal(path), probed)) << c.what;
        EXPECT_EQ(loaded.lineEnd, c.lineEnd) << c.what;
        EXPECT_EQ(loaded.binary, c.binary) << c.what;
        EXPECT_EQ(probed.binary, c.binary) << c.what;
        // The probe's line end is checked for text files only; the load has to report it for
        // binary files as well.
        if (!c.binary) {
            EXPECT_EQ(probed.lineEnd, c.lineEnd) << c.what;
        }
    }
    TTextFileShape none;
    EXPECT_FALSE(TStringList::probeTextFile(stringListInternal(dir.file("missing.ldr")), none));
}
