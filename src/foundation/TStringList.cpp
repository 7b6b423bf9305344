/*
 * Keeps texts and their optional objects in two parallel arrays: while hasObjects is set,
 * insertions, removals, moves and swaps touch both at the same index, so a text and its object
 * stay paired. Adding works on a private copy of the text, and findSorted supplies its place in a
 * sorted list. Loading sends file blocks or a memory buffer through the line reader, which hands
 * finished lines to takeLoadedLine and so, by default, to add. Saving gathers encoded lines in a
 * buffer and commits the file last. The text operations cut through add, or build their result
 * aside before assigning it.
 */
#include "foundation/TStringList.h"

#include "foundation/TIndexSort.h"
#include "foundation/platform/FileSys.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Texts and objects of a list taken before the list itself changes.
struct Snapshot {
    std::vector<TString> texts;
    std::vector<void*> objects;

    // n must not exceed the list's count. objectAt gives null for a list without objects, so both
    // vectors end up with n entries and can be read with one index.
    Snapshot(const TStringList& list, int n) {
        texts.reserve(static_cast<size_t>(n));
        objects.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            texts.push_back(list[i]);
            objects.push_back(list.objectAt(i));
        }
    }
};

// UTF-8 of text appended to out; plain ASCII lines skip the general encoder.
void appendUtf8(std::string& out, const TString& text) {
    const std::u16string& s = text.str();
    // The text is written on the guess that it is ASCII, one byte per unit, and old marks where to
    // roll back to. With 5 bytes in out, "aé" grows it to 7, writes the "a", meets 0xE9, shrinks
    // out to 5 again and appends the whole text encoded, 3 bytes, for 8 in all.
    const size_t old = out.size();
    out.resize(old + s.size());
    char* d = &out[old];
    for (size_t k = 0; k < s.size(); ++k) {
        if (s[k] >= 0x80) {
            out.resize(old);
            out += text.toUtf8();
            return;
        }
        d[k] = static_cast<char>(s[k]);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Line reader: one decoder and one line buffer for the whole input, so a sequence that straddles
// two blocks decodes correctly.

class TStringList::LineReader {
public:
    explicit LineReader(TStringList& list, TTextFileShape* shape = nullptr) : list_(list), shape_(shape) {}

    // False when addLoadedLine asked to stop.
    bool block(const unsigned char* p, size_t n, bool first, bool last) {
        if (shape_)
            noteShape(*shape_, p, n, lastByte_);
        size_t i = 0;
        // The UTF-8 byte order mark is skipped only at the very start of the input; elsewhere the
        // same three bytes are decoded as text.
        if (first && n > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            i = 3;
        while (i < n) {
            const void* lf = std::memchr(p + i, '\n', n - i);
            const size_t runEnd = lf ? size_t(static_cast<const unsigned char*>(lf) - p) : n;
            appendRun(p + i, runEnd - i);
            if (!lf)
                break;
            // The sequence must be closed before the line is handed over, or its bytes would turn
            // up at the start of the next line.
            flushPending();
            // A list that takes the text over leaves the buffer empty: the next line is then
            // made in a buffer of its own size.
            const bool goOn = list_.takeLoadedLine(line_);
            line_.str().clear();
            if (!goOn)
                return false;
            i = runEnd + 1;
        }
        // A final line without LF still counts, but an input that ends in LF adds no empty item:
        // "a\nb" and "a\nb\n" both give two lines. There is nothing left to stop here, so the
        // list's answer is not looked at.
        if (last) {
            flushPending();
            if (!line_.isEmpty())
                list_.takeLoadedLine(line_);
            line_.str().clear();
        }
        return true;
    }

private:
    // Bytes without a line feed go into the line: CR dropped, runs of plain ASCII widened at
    // once, the rest through the decoder.
    void appendRun(const unsigned char* p, size_t n) {
        std::u16string& line = line_.str();
        // The fast way is open only with no sequence pending, because the decoder has to see the
        // byte that follows an unfinished one. A CR at the end of the run is left out beforehand,
        // which also covers a CR that ends one block while its LF starts the next.
        if (!decoder_.hasPending() && appendPlain(p, n > 0 && p[n - 1] == '\r' ? n - 1 : n))
            return;  // the common case: an ASCII line, its CR (before the LF) dropped
        // Mixed bytes: "a", 0xC3, 0xA9, CR first fails appendPlain; then "a" is widened as a run
        // of 1, the two bytes go through the decoder as one character, and the CR is dropped.
        size_t i = 0;
        while (i < n) {
            if (!decoder_.hasPending()) {
                const size_t run = plainRun(p + i, n - i);
                if (run > 0) {
                    const size_t old = line.size();
                    line.resize(old + run);
                    char16_t* d = &line[old];
                    for (size_t k = 0; k < run; ++k)
                        d[k] = static_cast<char16_t>(p[i + k]);
                    i += run;
                    continue;
                }
            }
            const unsigned char b = p[i++];
            // A CR is dropped wherever it stands in the line, and like a LF it ends an unfinished
            // sequence.
            if (b == '\r')
                flushPending();
            else
                line.append(units_, static_cast<size_t>(decoder_.push(b, units_)));
        }
    }

    // Widens bytes that are all ASCII other than CR into the line at once; false, and the line
    // as it was, when one is not.
    bool appendPlain(const unsigned char* p, size_t n) {
        std::u16string& line = line_.str();
        const size_t old = line.size();
        if (old == 0 && n > line.capacity()) {
            // An empty buffer too small for the line (the list took the last one over): the
            // line is made in one piece.
            if (plainRun(p, n) != n)
                return false;
            line = std::u16string(p, p + n);
            return true;
        }
        line.resize(old + n);
        char16_t* d = &line[old];
        // Collects evidence over the whole run instead of testing and leaving at each byte: "A"
        // adds 0, 0xC3 adds 0x80 and CR adds 1. If anything but 0 remains, the line is cut back to
        // its old length.
        unsigned char other = 0;
        for (size_t k = 0; k < n; ++k) {
            const unsigned char b = p[k];
            d[k] = b;
            other |= static_cast<unsigned char>((b & 0x80) | (b == '\r'));
        }
        if (other == 0)
            return true;
        line.resize(old);
        return false;
    }

    // The length of the leading run of ASCII bytes other than CR, eight bytes at a time.
    static size_t plainRun(const unsigned char* p, size_t n) {
        constexpr uint64_t ones = 0x0101010101010101u;
        constexpr uint64_t highBits = 0x8080808080808080u;
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            // Copied with memcpy because p + k need not be aligned for a 64-bit read.
            uint64_t w;
            std::memcpy(&w, p + k, 8);
            const uint64_t cr = w ^ (ones * '\r');  // a zero byte where w holds a CR
            // Subtracting 1 from a zero byte sets its high bit, while ~cr keeps out bytes whose
            // high bit was already set. A CR gives 0x0D ^ 0x0D = 0, then 0xFF & 0xFF & 0x80, which
            // is not zero; 0x0E gives 3, then 2 & 0xFC & 0x80 = 0. Only whether some byte matches
            // counts, so the byte order of the machine does not matter.
            if ((w & highBits) || ((cr - ones) & ~cr & highBits))
                break;
        }
        // Finds the exact stop inside the word that failed the test, and handles the last bytes
        // when fewer than eight are left.
        while (k < n && p[k] < 0x80 && p[k] != '\r')
            ++k;
        return k;
    }

    // A line break ends an unfinished sequence: its bytes go into the line as escape units.
    void flushPending() {
        if (decoder_.hasPending())
            line_.append(units_, decoder_.flush(units_));
    }

public:
    // Takes the line end and the binary bytes of one block into the shape; previous is the last
    // byte of the block before (0 at the start).
    static void noteShape(TTextFileShape& shape, const unsigned char* p, size_t n, unsigned char& previous) {
        if (n == 0)
            return;
        // The first LF of the input decides and later ones are not looked at, so a file with mixed
        // line ends is reported by its first. A file with lone CRs only keeps noLineEnd.
        if (shape.lineEnd == TTextFileShape::noLineEnd)
            if (const void* lf = std::memchr(p, '\n', n)) {
                const size_t at = size_t(static_cast<const unsigned char*>(lf) - p);
                // When the LF is the first byte of its block, the byte before it is in the
                // previous block: a block ending in CR followed by one starting with LF gives at =
                // 0 and previous = CR, hence crLf.
                const unsigned char before = at > 0 ? p[at - 1] : previous;
                shape.lineEnd = before == '\r' ? TTextFileShape::crLf : TTextFileShape::lf;
            }
        // Once set, binary stays set, and later blocks skip the scan.
        if (!shape.binary)
            for (size_t k = 0; k < n; ++k) {
                const unsigned char b = p[k];
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1A &&
                    b != 0x1B) {
                    shape.binary = true;
                    break;
                }
            }
        // Updated last, since the line end test above still needs the value from the block before.
        previous = p[n - 1];
    }

private:
    TStringList& list_;
    // Null when the caller does not want the shape, as when loading from a buffer.
    TTextFileShape* shape_;
    unsigned char lastByte_ = 0;
    // Keeps an unfinished sequence from one block to the next.
    TUtf8Decoder decoder_;
    // The line being built; it may hold the start of a line whose rest is in the next block.
    TString line_;
    // Scratch space for the units that one push or flush of the decoder gives out.
    char16_t units_[TUtf8Decoder::kMaxUnits];
};

// ---------------------------------------------------------------------------------------------

TStringList::TStringList(bool sorted, bool hasObjects, bool ignoreCase)
    : sorted(sorted), hasObjects(hasObjects), ignoreCase(ignoreCase) {}

TStringList::~TStringList() {
    // Only the base deleteObject is reached from here: lists that own their objects clear in
    // their own destructor.
    clear();
    strings.setCapacity(0);
    objects.setCapacity(0);
}

// Goes through add, so the lines loaded into a sorted list are put in their sorted places.
bool TStringList::addLoadedLine(const TString& line) {
    add(line, 0, nullptr);
    return true;
}

// The order used by sort and by the search in a sorted list. An override must stay consistent over
// the life of a sorted list, since findSorted relies on the items already lying in this order.
int TStringList::compareItems(const TString& a, const TString& b) const {
    if (&a == &b)
        return 0;
    return a.compare(b, ignoreCase);
}

void TStringList::deleteObject(void*) {}

// ---------------------------------------------------------------------------------------------
// Adding and removing

int TStringList::add(const TString& text, int caseMode, void* object) {
    // Copied before anything changes, so text may be an item of this list, and the case change
    // does not touch the caller's text. The unique_ptr frees the copy if a later step throws.
    auto copy = std::make_unique<TString>(text);
    if (caseMode != 0)
        copy->setCase(caseMode);
    int index = -1;
    if (sorted)
        findSorted(*copy, index);
    // The first non-null object turns objects on, which gives the items already present a null
    // entry each. This has to come before the room check, as that looks at the capacity of
    // objects.
    if (object && !hasObjects)
        setHasObjects(true);
    // room first, so that a failed allocation leaves both arrays as they were
    if (strings.count == strings.capacity)
        strings.grow();
    if (hasObjects && objects.count == objects.capacity)
        objects.grow();
    if (index < 0) {
        strings.add(copy.release());
        if (hasObjects)
            objects.add(object);
        return strings.count - 1;
    }
    strings.insert(index, copy.release());
    if (hasObjects)
        objects.insert(index, object);
    return index;
}

// The caller chooses the place, so the list can no longer count on its order and sorted is
// switched off. An index outside 0 .. count() means the end.
void TStringList::insert(int index, const TString& text, int caseMode, void* object) {
    sorted = false;
    auto copy = std::make_unique<TString>(text);
    if (caseMode != 0)
        copy->setCase(caseMode);
    if (object && !hasObjects)
        setHasObjects(true);
    if (index < 0 || index > strings.count)
        index = strings.count;
    if (strings.count == strings.capacity)
        strings.grow();
    if (hasObjects && objects.count == objects.capacity)
        objects.grow();
    strings.insert(index, copy.release());
    if (hasObjects)
        objects.insert(index, object);
}

void TStringList::addUnique(const TString& text, int caseMode, void* object) {
    if (indexOf(text, false) == -1)
        add(text, caseMode, object);
}

// Each item is looked up after the ones before it went in, so with caseMode 0 repeats within other
// are dropped as well: "a", "b", "a" added to an empty list leaves "a", "b".
void TStringList::addUniqueAll(const TStringList& other, int caseMode) {
    const Snapshot snap(other, other.count());
    for (size_t i = 0; i < snap.texts.size(); ++i)
        addUnique(snap.texts[i], caseMode, snap.objects[i]);
}

void TStringList::addAll(const TStringList& other, int caseMode) {
    // Adding to the list being read would shift its items in sorted mode; the snapshot fixes what
    // is added, so the list ends up with each item twice.
    if (&other == this) {
        const Snapshot snap(other, other.count());
        for (size_t i = 0; i < snap.texts.size(); ++i)
            add(snap.texts[i], caseMode, snap.objects[i]);
        return;
    }
    const int n = other.count();
    for (int i = 0; i < n; ++i)
        add(other[i], caseMode, other.objectAt(i));
}

// Makes this list the first n items of other, each with prefix in front; a negative or too large n
// means all of them. A sorted list places the prefixed texts by its own order.
void TStringList::assignFrom(const TStringList& other, int n, const TString& prefix) {
    const int total = other.count();
    if (n < 0 || n > total)
        n = total;
    const TString prefixCopy(prefix);  // prefix may be an item of this list
    auto prefixed = [&prefixCopy](const TString& text) { return prefixCopy.isEmpty() ? text : prefixCopy + text; };
    if (&other == this) {
        // The kept items keep their objects: only the dropped ones go to deleteObject.
        while (count() > n)
            removeAt(count() - 1);
        const Snapshot snap(*this, n);
        // The strings are freed here by hand instead of through clear, because clear would pass
        // the kept objects to deleteObject although they are about to be added again.
        for (int i = 0; i < strings.count; ++i)
            delete strings.items[i];
        strings.clear();
        objects.clear();
        for (int i = 0; i < n; ++i)
            add(prefixed(snap.texts[static_cast<size_t>(i)]), 0, snap.objects[static_cast<size_t>(i)]);
        return;
    }
    clear();
    for (int i = 0; i < n; ++i)
        add(prefixed(other[i]), 0, other.objectAt(i));
}

// Cuts from the end or adds copies of fill until there are n items; a negative n counts as 0. Each
// added item gets the same object pointer, which matters to a list whose deleteObject frees it.
// True when the count changed.
bool TStringList::setCount(int n, const TString& fill, void* object) {
    if (n < 0)
        n = 0;
    const int before = count();
    while (count() > n)
        removeAt(count() - 1);
    if (count() < n) {
        const TString fillCopy(fill);
        while (count() < n)
            add(fillCopy, 0, object);
    }
    return count() != before;
}

void TStringList::removeAt(int index) {
    if (index < 0 || index >= strings.count)
        return;
    delete strings.items[index];
    strings.removeRange(index, 1);
    if (hasObjects) {
        // The object is read before its entry goes, and deleteObject runs last, when both arrays
        // have the same length again, so an override sees a consistent list.
        void* object = objects.items[index];
        objects.removeRange(index, 1);
        if (object)
            deleteObject(object);
    }
}

void TStringList::remove(int index) {
    if (index >= 0 && index < count())
        removeAt(index);
}

// Removes the items paired with object, the first one or all of them. A null object matches the
// items that have none, provided hasObjects is set.
void TStringList::removeObject(void* object, bool all) {
    if (!hasObjects)
        return;
    for (int i = 0; i < objects.count;) {
        if (objects.items[i] == object) {
            // After a removal the next item has slid into place i, so i stays. For X, X, Y and all
            // set, both X go at i = 0 and only Y moves i on.
            removeAt(i);
            if (!all)
                return;
        } else {
            ++i;
        }
    }
}

void TStringList::removeAll(const TStringList& other) {
    // Searches anew after each removal until nothing is found, so repeated items all go. The text
    // must not belong to this list, since removeAt frees the strings; that is why the list itself
    // is handled through a snapshot.
    auto removeEvery = [this](const TString& text) {
        for (int i = indexOf(text, false); i >= 0; i = indexOf(text, false))
            removeAt(i);
    };
    if (&other == this) {
        const Snapshot snap(other, other.count());
        for (const TString& text : snap.texts)
            removeEvery(text);
        return;
    }
    for (int k = 0; k < other.count(); ++k)
        removeEvery(other[k]);
}

void TStringList::clear() {
    for (int i = 0; i < strings.count; ++i)
        delete strings.items[i];
    strings.clear();
    // Comes after the strings are gone: with a count of 0, clearObjects also drops the entries
    // instead of leaving nulls.
    clearObjects();
}

void TStringList::clearObjects() {
    for (int i = 0; i < objects.count; ++i) {
        void* object = objects.items[i];
        if (object) {
            // The entry is nulled before the call, so an override that looks at the list does not
            // meet the object it is deleting.
            objects.items[i] = nullptr;
            if (hasObjects)
                deleteObject(object);
        }
    }
    // While objects are on, a non-empty list keeps one (now null) entry per item.
    if (!hasObjects || strings.count == 0)
        objects.clear();
}

void TStringList::setObject(int index, void* object) {
    if (index < 0 || index >= count())
        return;
    // Makes sure there is an entry at index to write to; on a list without objects it first
    // creates a null one for each item.
    setHasObjects(true);
    objects.items[index] = object;
}

void TStringList::setHasObjects(bool on) {
    if (on == hasObjects)
        return;
    if (on) {
        objects.clear();
        objects.reserve(strings.count);
        for (int i = 0; i < strings.count; ++i)
            objects.add(nullptr);
    } else {
        // Runs while hasObjects is still true, as clearObjects calls deleteObject only then.
        // Changing the flag first would drop the objects without that call.
        clearObjects();
        objects.clear();
    }
    hasObjects = on;
}

// ---------------------------------------------------------------------------------------------
// Order and lookup

bool TStringList::findSorted(const TString& text, int& index) const {
    if (!sorted || strings.count == 0) {
        index = -1;
        return false;
    }
    return indexSortedFind(
        strings.count, [&](int i) { return compareItems(*strings.items[i], text); }, index);
}

// A sorted list is searched through findSorted and so by compareItems; an unsorted one is walked
// from the start and gives its first match.
int TStringList::indexOf(const TString& text, bool ignoreCase) const {
    if (sorted) {
        int index = -1;
        return findSorted(text, index) ? index : -1;
    }
    for (int i = 0; i < strings.count; ++i)
        if (strings.items[i]->compare(text, ignoreCase) == 0)
            return i;
    return -1;
}

int TStringList::indexOfObject(const void* object) const {
    return hasObjects ? objects.indexOf(const_cast<void*>(object)) : -1;
}

bool TStringList::equals(const TStringList& other, bool ignoreCase, bool withObjects) const {
    if (count() != other.count())
        return false;
    for (int i = 0; i < count(); ++i) {
        if (at(i).compare(other[i], ignoreCase) != 0)
            return false;
        // objectAt is null for a list without objects, so such a list equals one whose entries are
        // all null.
        if (withObjects && objectAt(i) != other.objectAt(i))
            return false;
    }
    return true;
}

// Sorts the items lo .. hi, both included, after clamping them to the list; an empty list gives 0
// and -1. Exchanges go through swap, so objects travel with their texts. The sorted flag is left
// as it is.
void TStringList::sort(int lo, int hi) {
    if (lo < 0)
        lo = 0;
    if (hi >= count())
        hi = count() - 1;
    indexQuickSort(
        lo, hi, [this](int a, int b) { return compareItems(*strings.items[a], *strings.items[b]); },
        [this](int a, int b) { swap(a, b); });
}

void TStringList::move(int from, int to) {
    strings.move(from, to);
    if (hasObjects)
        objects.move(from, to);
}

void TStringList::swap(int i, int j) {
    if (i == j || i < 0 || j < 0 || i >= count() || j >= count())
        return;
    std::swap(strings.items[i], strings.items[j]);
    if (hasObjects)
        std::swap(objects.items[i], objects.items[j]);
}

void TStringList::setCase(int mode) {
    if (mode == 0)
        return;
    for (int i = 0; i < strings.count; ++i)
        strings.items[i]->setCase(mode);
}

// Steps through the list: index moves on only when an item is returned. At the end the result is
// empty and index stays, so a loop should test index, as an empty item looks the same.
TString TStringList::next(int& index) const {
    if (index < 0 || index >= count())
        return TString();
    return at(index++);
}

// ---------------------------------------------------------------------------------------------
// Files

bool TStringList::loadFromFile(const TString& path) {
    TTextFileShape shape;
    return loadFromFile(path, shape);
}

bool TStringList::probeTextFile(const TString& path, TTextFileShape& shape) {
    shape = TTextFileShape();
    FILE* f = zplat::fileOpen(path.toUtf8(), "rb");
    if (!f)
        return false;
    const std::unique_ptr<unsigned char[]> buf(new unsigned char[kReadBlockSize]);
    unsigned char previous = 0;
    bool ok = true;
    // Ends at a block found binary, at the end of the file or at a read error. Only the error
    // gives false; a binary file was read successfully and is told by the shape.
    while (!shape.binary) {
        const size_t got = std::fread(buf.get(), 1, kReadBlockSize, f);
        if (std::ferror(f)) {
            ok = false;
            break;
        }
        LineReader::noteShape(shape, buf.get(), got, previous);
        if (std::feof(f))
            break;
    }
    std::fclose(f);
    return ok;
}

bool TStringList::loadFromFile(const TString& path, TTextFileShape& shape) {
    // Comes before the file is opened, so a file that cannot be opened leaves the list empty.
    clear();
    shape = TTextFileShape();
    FILE* f = zplat::fileOpen(path.toUtf8(), "rb");
    if (!f)
        return false;
    LineReader reader(*this, &shape);
    const std::unique_ptr<unsigned char[]> buf(new unsigned char[kReadBlockSize]);
    bool first = true;
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(buf.get(), 1, kReadBlockSize, f);
        const bool failed = std::ferror(f) != 0;
        // A read error also counts as the end, so the bytes received so far still become lines,
        // though the result is false. A file of exactly one block may need a second read that
        // brings 0 bytes and the end mark; the reader then hands over its last line.
        const bool last = failed || std::feof(f) != 0;
        if (failed)
            ok = false;
        // A list that asks to stop ends the loop with ok still true: stopping early is not a
        // failure.
        if (!reader.block(buf.get(), got, first, last) || last)
            break;
        first = false;
    }
    std::fclose(f);
    return ok;
}

void TStringList::loadFromBuffer(const char* bytes, int length) {
    clear();
    LineReader reader(*this);
    // The whole buffer is one block, both first and last. A null pointer or a length of 0 or less
    // is read as empty input.
    reader.block(reinterpret_cast<const unsigned char*>(bytes), length > 0 && bytes ? static_cast<size_t>(length) : 0,
                 true, true);
}

// Writes each item followed by lineEnd, the last one too; an empty list makes an empty file.
bool TStringList::saveToFile(const TString& path, const std::string& lineEnd, std::string* why) const {
    zplat::AtomicFileWriter writer(path.toUtf8());
    auto failed = [&] {
        if (why)
            *why = writer.error();
        return false;
    };
    if (!writer.isOpen())
        return failed();
    constexpr size_t kChunk = 64 * 1024;
    std::string buf;
    buf.reserve(kChunk + 1024);
    for (int i = 0; i < strings.count; ++i) {
        appendUtf8(buf, *strings.items[i]);
        buf += lineEnd;
        // Written in pieces of at least 64 KB, so that a long list is not held in memory a second
        // time; clearing buf lets it be filled again.
        if (buf.size() >= kChunk) {
            if (!writer.write(buf.data(), buf.size()))
                return failed();
            buf.clear();
        }
    }
    if (!buf.empty() && !writer.write(buf.data(), buf.size()))
        return failed();
    // Only commit puts the new file in place, and the early returns above do not reach it.
    return writer.commit() || failed();
}

// ---------------------------------------------------------------------------------------------
// Text operations

void TStringList::setText(const TString& text, bool trim, int caseMode, bool keepEmpty, bool append) {
    const TString src(text);  // text may be an item of this list
    if (!append)
        clear();
    const std::u16string& s = src.str();
    const size_t n = s.size();
    if (n == 0)
        return;
    // Trimming comes before the emptiness test, so a line of blanks counts as empty when trim is
    // set.
    auto take = [&](size_t from, size_t to) {
        TString line(s.substr(from, to - from));
        if (caseMode != 0)
            line.setCase(caseMode);
        if (trim)
            line.trim(true, true);
        if (keepEmpty || !line.isEmpty())
            add(line, 0, nullptr);
    };
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u != u'\n' && u != u'\r')
            continue;
        take(start, i);
        // CR LF is one line end, while a lone CR or LF is one each. "a\r\n\nb" gives "a" at 0..1,
        // skips to 3, gives an empty line there, then "b".
        if (u == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A text that ends in a line end has start == n here and adds no empty item after it.
    if (start < n)
        take(start, n);
}

void TStringList::split(const TString& text, const TString& separator, bool trim, int caseMode, bool keepEmpty,
                        bool append) {
    const TString src(text);  // either may be an item of this list
    const TString sep(separator);
    if (!append)
        clear();
    if (src.isEmpty())
        return;
    int pos = 0;
    for (;;) {
        // An empty separator is never searched for, so the whole text becomes one piece. For
        // "a,,b" and "," the separators are found at 1 and 2, giving "a", an empty piece that is
        // kept only with keepEmpty, and "b".
        const int found = sep.isEmpty() ? -1 : src.find(sep, pos);
        TString piece = found >= 0 ? src.mid(pos, found - pos) : src.mid(pos);
        if (trim)
            piece.trim(true, true);
        if (keepEmpty || !piece.isEmpty())
            add(piece, caseMode, nullptr);
        if (found < 0)
            break;
        pos = found + sep.length();
    }
}

void TStringList::getText(TString& out, bool trim, int caseMode, bool keepEmpty, bool append) const {
    TString result;  // out may be an item of this list
    if (append)
        result = out;
    bool written = false;
    for (int i = 0; i < strings.count; ++i) {
        TString line(*strings.items[i]);
        if (trim)
            line.trim(true, true);
        if (line.isEmpty() && !keepEmpty)
            continue;
        if (caseMode != 0)
            line.setCase(caseMode);
        // When appending, a line break goes before each line written, the first included;
        // otherwise only between lines. Items "a", "b" appended to "x" give "x\na\nb", without
        // append "a\nb".
        if (append || written)
            result.append(u'\n');
        result.append(line);
        written = true;
    }
    out = std::move(result);
}

void TStringList::join(TString& out, const TString& separator, bool trim, int caseMode) const {
    TString result;
    for (int i = 0; i < strings.count; ++i) {
        if (i > 0)
            result.append(separator);
        if (trim)
            result.append(strings.items[i]->trimmed(true, true));
        else
            result.append(*strings.items[i]);
    }
    // Applied to the joined text, so letters in the separator change case too.
    if (caseMode != 0)
        result.setCase(caseMode);
    out = std::move(result);
}

// Finds the prefix shared by the largest group of neighbours in sorted order, ignoring case and
// outer whitespace. A group needs at least minCount items and a prefix of at least minLength. When
// the result is false, out is left alone.
bool TStringList::findCommonPrefix(TString& out, int minCount, int minLength) const {
    if (minLength <= 0 || minCount <= 0)
        return false;
    if (count() == 1) {
        if (minCount != 1)
            return false;
        out = at(0);
        return true;
    }
    // Lower-cased, trimmed, non-empty copies that remember the item they came from.
    TStringList w(false, true, false);
    for (int i = 0; i < count(); ++i) {
        TString s(at(i));
        s.setCase(-1);
        s.trim(true, true);
        // The object slot carries the item number plus 1, so item 0 is not a null pointer. The
        // base deleteObject does nothing, so these numbers are never used as addresses.
        if (!s.isEmpty())
            w.add(s, 0, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)));
    }
    // Sorting brings texts that begin alike next to each other, so one pass over neighbours is
    // enough.
    w.sort();
    if (w.count() < 2)
        return false;

    // The current group starts at s, has r members and shares p characters; p = 0 means there is
    // no group. The best values hold the winner so far.
    int s = 0, r = 1, p = 0;
    int bestCount = 0, bestPrefix = 0, bestStart = 0;
    for (int j = 1; j < w.count(); ++j) {
        int d = 0;
        w[s].compare(w[j], false, d);
        bool extend = false;
        // A text that shares at least p characters with the group's start joins it. For "car",
        // "card", "care" the second gives p = 3 and r = 2, and the third, again sharing 3, makes r
        // = 3.
        if (p != 0 && d > 0) {
            ++r;
            extend = d >= p;
        }
        if (!extend) {
            p = d;
            // Nothing in common: a new search starts at j. With a shorter prefix than before, the
            // group instead starts over as the pair j - 1 and j.
            if (d <= 0) {
                s = j;
                r = 1;
                continue;
            }
            r = 2;
            s = j - 1;
        }
        // More members win over a longer prefix; the length decides only between groups of equal
        // size, and on a full tie the earlier group stays.
        if (p >= minLength && r >= minCount) {
            if (r > bestCount) {
                bestCount = r;
                bestPrefix = p;
                bestStart = s;
            } else if (r == bestCount && p > bestPrefix) {
                bestPrefix = p;
                bestStart = s;
            }
        }
    }
    if (bestCount == 0)
        return false;
    const int item = static_cast<int>(reinterpret_cast<intptr_t>(w.objectAt(bestStart))) - 1;
    // The prefix was measured on the trimmed text, so it is cut from the item without its
    // leading whitespace; the item's own case is kept.
    out = at(item).trimmed(true, false).mid(0, bestPrefix);
    return true;
}
