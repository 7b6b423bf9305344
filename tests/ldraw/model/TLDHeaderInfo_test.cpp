/*
 * Checks the cache that maps the header lines of a subfile to numbered slots, and what is derived
 * from it: the ordered list of header lines with separators, and the anchor behind which a new
 * header line belongs. Documents are loaded from text, some with shadow content behind a marker,
 * and the slots are compared with line indexes. The later tests follow the cache through loading
 * and edits, where it must be rebuilt before it is read, and end with a part from the real
 * library.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDHeaderInfo.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/ShouldNotHappenWatch.h"
#include "support/TestSupport.h"

namespace {

using zarvo_test::DocFixture;

// Text of each line, "-" for a separator.
std::vector<std::string> texts(const std::vector<TLDLineBase*>& lines) {
    std::vector<std::string> out;
    for (const TLDLineBase* line : lines)
        out.push_back(line ? line->text().toUtf8() : "-");
    return out;
}

// Slot number -> index of its line in the main subfile, -1 for empty.
std::vector<int> slotIndexes(TLDSubFile* s) {
    std::vector<int> out;
    for (int slot = 0; slot < hsCount; ++slot) {
        const TLDLineBase* line = s->headerInfo().getLine(slot);
        out.push_back(line ? line->getIndex() : -1);
    }
    return out;
}

// The numbers are line indexes and reappear in the expected slots, so inserting a line here shifts
// them. The empty line at 5 has an index but fills no slot. The lines after 18 test what must not
// win: a late plain comment, a second name, and a second hints line that does.
const char* const fullHeader =
    "0 Brick  2 x  4\n"                                      // 0  description
    "0 Name: 3001.dat\n"                                     // 1
    "0 Author: A. Builder [abuilder]\n"                      // 2
    "0 !LDRAW_ORG Part UPDATE 2004-03\n"                     // 3
    "0 !LICENSE Redistributable under CCAL version 2.0\n"    // 4
    "\n"                                                     // 5
    "0 !HELP first\n"                                        // 6
    "0 !HELP second\n"                                       // 7
    "0 BFC CERTIFY CCW\n"                                    // 8
    "0 !CATEGORY Brick\n"                                    // 9
    "0 !KEYWORDS a, b\n"                                     // 10
    "0 !KEYWORDS c\n"                                        // 11
    "0 !CMDLINE -c4\n"                                       // 12
    "0 !HISTORY 2002-01-01 [PTadmin] one\n"                  // 13
    "0 !HISTORY 2002-01-02 [PTadmin] two\n"                  // 14
    "0 !HISTORY 2002-01-03 [PTadmin] three\n"                // 15
    "0 !ZARVO SCRIPT [source=drive.lua]\n"                   // 16
    "0 !ZARVO MIRROR_INFO [counterPart=3001.dat]\n"          // 17
    "0 !ZARVO HINTS [fakeSeam=1]\n"                          // 18
    "0 Not a description: the header is closed\n"            // 19
    "0 STEP\n"                                               // 20
    "3 16 0 0 0 1 0 0 0 1 0\n"                               // 21
    "0 !ZARVO HINTS [fakeSeam=2]\n"                          // 22
    "0 Name: late.dat\n"                                     // 23
    "0 STEP\n";                                              // 24

}  // namespace

TEST(TLDHeaderInfo, SlotsOfAFullHeader) {
    DocFixture docs;
    TLDSubFile* s = docs.load("\\lib\\parts\\3001.dat", fullHeader, {2, true})->mainSubFile();
    ASSERT_EQ(s->loadState(), lsNeedsPrep);
    EXPECT_EQ(slotIndexes(s), (std::vector<int>{-1, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, -1, -1, -1,
                                                17, 22}));
    EXPECT_EQ(s->stepList().count(), 2);

    std::vector<TLDLineBase*> lines;
    // Goes by slot, not by line index, and fills in the lines between the first and last of a
    // group, so the second history line appears here. Mirror info and hints have slots but are not
    // part of this list.
    s->headerInfo().collectHeaderLines(lines, true);
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"0 Brick  2 x  4", "0 Name: 3001.dat", "0 Author: A. Builder [abuilder]",
                                        "0 !LDRAW_ORG Part UPDATE 2004-03",
                                        "0 !LICENSE Redistributable under CCAL version 2.0", "-", "0 !HELP first",
                                        "0 !HELP second", "-", "0 BFC CERTIFY CCW", "-", "0 !CATEGORY Brick",
                                        "0 !KEYWORDS a, b", "0 !KEYWORDS c", "-", "0 !CMDLINE -c4", "-",
                                        "0 !HISTORY 2002-01-01 [PTadmin] one", "0 !HISTORY 2002-01-02 [PTadmin] two",
                                        "0 !HISTORY 2002-01-03 [PTadmin] three", "-",
                                        "0 !ZARVO SCRIPT [source=drive.lua]", "-"}));
    // The vector still holds the 23 entries of the first call, so a size of 16 also shows that it
    // is cleared before being filled.
    s->headerInfo().collectHeaderLines(lines, false);
    EXPECT_EQ(lines.size(), 16u);  // the same lines, each once, and no separators

    // New header lines go right behind the nearest filled slot before them.
    EXPECT_EQ(s->headerInfo().getAnchor(hsCount - 1)->getIndex(), 22);  // hints, the highest filled
    // There is no slot before the first one, so the search ends without an anchor.
    EXPECT_EQ(s->headerInfo().getAnchor(-1), nullptr);
}

// Each case puts something different before the plain comment that could be the description. In
// the second case the description stands last in the text, at index 3, yet comes first in the
// list, as the list follows the slots.
TEST(TLDHeaderInfo, DescriptionAndSeparatorsOfSparseHeaders) {
    struct Case {
        const char* text;
        int description;                      // -1: none
        std::vector<std::string> separated;   // collectHeaderLines with separators
    } cases[] = {
        // A "//" comment first: no description, not even the plain comment after it.
        {"0 // made by hand\n0 Brick 2 x 4\n0 Name: a.dat\n", -1, {"0 Name: a.dat", "-"}},
        // Empty lines and header metas before it keep the header open; STEP does too.
        {"0 Name: a.dat\n\n0 STEP\n0 Brick 2 x 4\n", 3, {"0 Brick 2 x 4", "0 Name: a.dat", "-"}},
        // Any other content first closes the header.
        {"0 !FOO bar\n0 Brick 2 x 4\n", -1, {}},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n0 Brick 2 x 4\n", -1, {}},
        // Separators: never first, never two in a row, one behind each flagged group.
        {"0 BFC CERTIFY CW\n0 !CMDLINE -x\n", -1, {"0 BFC CERTIFY CW", "-", "0 !CMDLINE -x", "-"}},
    };
    DocFixture docs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLDSubFile* s = docs.load("\\tmp\\a.dat", c.text, {0, true})->mainSubFile();
        const TLDLineBase* d = s->headerInfo().getLine(hsDescription);
        EXPECT_EQ(d ? d->getIndex() : -1, c.description);
        std::vector<TLDLineBase*> lines;
        s->headerInfo().collectHeaderLines(lines, true);
        EXPECT_EQ(texts(lines), c.separated);
    }
}

// Main and shadow content both hold an author and keywords. The author gets a slot on each side,
// while keywords form one range that runs from the main line into the shadow line.
TEST(TLDHeaderInfo, ShadowContentHeader) {
    DocFixture docs;
    zarvo_test::DocOptions options{2, true, "0 Shadow description\n0 Name: ignored.dat\n0 Author: Shadow Writer\n"
                                            "0 !LICENSE shadow licence\n0 !KEYWORDS shadowed\n"};
    TLDFile* file = docs.load("\\lib\\parts\\3001.dat", "0 Brick 2 x 4\n0 Author: Main Writer\n"
                                                        "0 !KEYWORDS main\n", options);
    TLDSubFile* s = file->mainSubFile();
    const TLDHeaderInfo& h = s->headerInfo();
    EXPECT_EQ(h.getLine(hsAuthor)->text().toUtf8(), "0 Author: Main Writer");
    EXPECT_EQ(h.getLine(hsShadowAuthor)->text().toUtf8(), "0 Author: Shadow Writer");
    EXPECT_EQ(h.getLine(hsShadowDescription)->text().toUtf8(), "0 Shadow description");
    EXPECT_EQ(h.getLine(hsShadowLicense)->text().toUtf8(), "0 !LICENSE shadow licence");
    EXPECT_EQ(h.getLine(hsName), nullptr);  // a "Name:" of the shadow content is not the name
    EXPECT_EQ(h.getLine(hsKeywordsFirst)->text().toUtf8(), "0 !KEYWORDS main");
    EXPECT_EQ(h.getLine(hsKeywordsLast)->text().toUtf8(), "0 !KEYWORDS shadowed");

    // Anchors above slot 15 look only among the shadow slots, then take the marker.
    EXPECT_EQ(h.getAnchor(hsScript), file->shadowMarker());
    EXPECT_EQ(h.getAnchor(hsShadowDescription), h.getLine(hsShadowDescription));
    EXPECT_EQ(h.getAnchor(hsShadowLicense), h.getLine(hsShadowLicense));
    // The search goes down from the slot asked for: licence and organisation line are empty in the
    // main content, so the author is the nearest. The shadow licence must not be taken, as it lies
    // behind the marker.
    EXPECT_EQ(h.getAnchor(hsLicense), h.getLine(hsAuthor));

    // Without a shadow description the anchor of slot 16 is the marker itself.
    TLDSubFile* bare = docs.load("\\lib\\parts\\3002.dat", "0 Brick 2 x 3\n", {2, true, "0 // remark\n"})->mainSubFile();
    EXPECT_EQ(bare->headerInfo().getAnchor(hsShadowDescription), bare->file()->shadowMarker());
    // And without shadow content at all, slot 15 has no anchor.
    TLDSubFile* plain = docs.load("\\tmp\\p.ldr", "0 Model\n")->mainSubFile();
    EXPECT_EQ(plain->headerInfo().getAnchor(hsScript), nullptr);
    // With the description as the only header line, the search runs from the last history slot all
    // the way down to index 0.
    EXPECT_EQ(plain->headerInfo().getAnchor(hsHistoryLast)->getIndex(), 0);
}

TEST(TLDHeaderInfo, StaysStaleWhileLoadingAndFollowsEdits) {
    // A subfile still loading in a normally read file answers nothing.
    TLDFile loading(TString("\\tmp\\l.ldr"), TString(), lkPlain, dkUnknown, false, false);
    TLDSubFile* s = loading.mainSubFile();
    loading.parseAndAddLine(nullptr, TString("0 Model description"), false);
    bool useMain = true;
    // Hands the line to the main subfile without ending the load, which leaves exactly the state
    // in between that the next checks need.
    ASSERT_EQ(loading.makeSubFile(0, 1, useMain), s);
    TLDLineBase* line = loading.lineAt(0);
    EXPECT_EQ(s->headerInfo().getLine(hsDescription), nullptr);
    EXPECT_TRUE(s->headerInfo().isStale());
    // Ends the load. From here on the same question is answered from a cache that has been built.
    loading.markChanged();
    EXPECT_EQ(s->headerInfo().getLine(hsDescription), line);

    // A reference put in front of the description cuts it off; a meta edit makes it stale.
    DocFixture docs;
    TLDSubFile* m = docs.load("\\tmp\\m.ldr", "0 My model\n0 Name: m.ldr\n")->mainSubFile();
    ASSERT_NE(m->headerInfo().getLine(hsDescription), nullptr);
    TLDInsertPos at;
    // The new line lands at index 0, since delLine(0) below takes it out again. A reference before
    // the plain comment closes the header, and removing it must bring the description back.
    ASSERT_NE(m->addNewLine(TString("1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat"), at, false), nullptr);
    EXPECT_EQ(m->headerInfo().getLine(hsDescription), nullptr);
    m->delLine(0, true);
    EXPECT_EQ(m->headerInfo().getLine(hsDescription)->text().toUtf8(), "0 My model");
    // A meta edit reaches the cache at once: the description turned into a "//" comment is none.
    auto* description = dynamic_cast<TCommentMetaLine*>(m->headerInfo().getLine(hsDescription));
    ASSERT_NE(description, nullptr);
    // Edits the line in place, without inserting or removing anything, so the cache has to learn
    // of it from the line itself. The name still has index 1 because the comment line stays where
    // it is.
    description->setText(TString("My model"), true);
    EXPECT_FALSE(m->headerInfo().isStale());
    EXPECT_EQ(m->headerInfo().getLine(hsDescription), nullptr);
    EXPECT_EQ(m->headerInfo().getLine(hsName)->getIndex(), 1);

    // Readers never rebuild: a stale cache answers what it held, and the read is logged.
    zarvo_test::LogCapture log;
    zarvo_test::ExpectShouldNotHappen expected;
    // The cast is needed because headerInfo() hands out a const reference. Marking the cache here
    // skips the rebuild that an edit through the subfile brings with it.
    const_cast<TLDHeaderInfo&>(m->headerInfo()).markStale();  // behind the subfile's back
    const TLDSubFile& reader = *m;
    EXPECT_EQ(reader.headerInfo().getLine(hsName)->getIndex(), 1);
    // The step list goes stale together with the header, so this read is logged as well. It
    // answers 0, the count it held.
    EXPECT_EQ(reader.stepCount(), 0);
    EXPECT_TRUE(reader.headerInfo().isStale());
    EXPECT_TRUE(log.contains("Should not happen (TLDHeaderInfo::getLine)"));
    EXPECT_TRUE(log.contains("Should not happen (TLDStepList::count)"));
    // Rebuilding takes an explicit call on a subfile that is not const; the reads through reader
    // left the cache stale.
    m->refreshHeader();
    EXPECT_FALSE(m->headerInfo().isStale());
}

// Runs against the unpacked library, so the expected texts depend on its copy of the part. There
// are no help, category, keyword or command line entries, and the empty groups must not leave
// separators behind: four groups give four.
TEST(TLDHeaderInfo, RealPartHeader) {
    ZARVO_REQUIRE_LDRAW_DATA();
    DocFixture docs;
    docs.libraryRoot = zarvo_test::unpackedLibraryDir();
    TString found;
    TLDSubFile* s = docs.getSubFile(TString("3001.dat"), TString(), nullptr, found, false, false);
    ASSERT_NE(s, nullptr);
    std::vector<TLDLineBase*> lines;
    s->headerInfo().collectHeaderLines(lines, true);
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"0 Brick  2 x  4", "0 Name: 3001.dat", "0 Author: James Jessiman",
                                        "0 !LDRAW_ORG Part UPDATE 2004-03",
                                        "0 !LICENSE Licensed under CC BY 4.0 : see CAreadme.txt", "-",
                                        "0 BFC CERTIFY CCW", "-",
                                        "0 !HISTORY 2002-05-07 {unknown} BFC Certification",
                                        "0 !HISTORY 2002-06-11 [PTadmin] Official Update 2002-03",
                                        "0 !HISTORY 2004-02-08 [Steffen] used s\\3001s01.dat",
                                        "0 !HISTORY 2004-09-15 [PTadmin] Official Update 2004-03",
                                        "0 !HISTORY 2007-05-07 [PTadmin] Header formatted for Contributor Agreement",
                                        "0 !HISTORY 2008-07-01 [PTadmin] Official Update 2008-01", "-"}));
    EXPECT_EQ(s->stepList().count(), 0);
    // Steps count from 1, and a subfile without a STEP line is one single step.
    EXPECT_EQ(s->stepList().stepOfLine(20), 1);
}
