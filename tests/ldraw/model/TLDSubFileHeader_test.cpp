/*
 * Loads short LDraw texts through DocFixture and checks what the main subfile reports about its
 * header: description, name, author, type, category, help, keywords, history and credits. One long
 * text covers the full set, with lines numbered so that expected indexes can be read off it.
 * Smaller texts then cover absent lines, the category taken from the description, redirected and
 * shortcut files, and history lines placed late. Several output arguments are filled with a wrong
 * value first, which shows whether a getter overwrites, clears or appends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocFixture.h"
#include "foundation/TStringList.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

using zarvo_test::DocFixture;

// Turns the list into plain strings, so that one comparison covers content, order and length
// together.
std::vector<std::string> utf8(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i].toUtf8());
    return out;
}

// Gives the zero-based positions of collected lines, which are compared with the numbers beside
// the text below.
std::vector<int> indexes(const std::vector<TLDLineBase*>& lines) {
    std::vector<int> out;
    for (const TLDLineBase* line : lines)
        out.push_back(line->getIndex());
    return out;
}

// Inserting or removing a line here shifts the indexes expected in the first test. The repeated
// lines carry different values, so a lookup that took the last match would fail. The triangle at
// 21 separates the header from the keywords and help lines that must still be found after it.
const char* const fullHeader =
    "0 ~Brick  2 x  4\n"                                    // 0
    "0 Name: 3001.dat\n"                                    // 1
    "0 Author: A. Builder [abuilder]\n"                     // 2
    "0 !LDRAW_ORG Part UPDATE 2004-03\n"                    // 3
    "0 !LICENSE Redistributable under CCAL version 2.0\n"   // 4
    "\n"                                                    // 5
    "0 !HELP first\n"                                       // 6
    "0 !HELP  second \n"                                    // 7
    "0 BFC CERTIFY CCW\n"                                   // 8
    "0 !CATEGORY Minifig Accessory\n"                       // 9
    "0 !KEYWORDS Wall, Corner\n"                            // 10
    "0 !KEYWORDS DUPLO\n"                                   // 11
    "0 !CMDLINE -c4\n"                                      // 12
    "0 !HISTORY 2002-01-01 [PTadmin] one\n"                 // 13
    "0 !HISTORY 2002-01-02 {Some One} two\n"                // 14
    "0 !ZARVO SCRIPT [source=drive.lua]\n"                  // 15
    "0 Name: second.dat\n"                                  // 16 repeated lines: the first counts
    "0 Author: Somebody Else\n"                             // 17
    "0 !LICENSE other\n"                                    // 18
    "0 !CATEGORY Other\n"                                   // 19
    "0 !CMDLINE -c1\n"                                      // 20
    "3 16 0 0 0 1 0 0 0 1 0\n"                              // 21
    "0 !KEYWORDS Late\n"                                    // 22 keywords anywhere count
    "0 !HELP last\n";                                       // 23

}  // namespace

TEST(TLDSubFileHeader, FieldsOfAFullHeader) {
    DocFixture docs;
    // Location kind 2 is the official parts folder and true marks the file as a part.
    TLDSubFile* s = docs.load("\\lib\\parts\\3001.dat", fullHeader, {2, true})->mainSubFile();
    // Only the leading "0 " is removed; the tilde and the double blanks stay part of the
    // description.
    EXPECT_EQ(s->getDescription().toUtf8(), "~Brick  2 x  4");
    EXPECT_EQ(s->getHeaderName().toUtf8(), "3001.dat");
    EXPECT_EQ(s->getAuthor().toUtf8(), "A. Builder");
    TString user;
    bool isLDraw = false;
    // The bracketed name is left out of getAuthor() and delivered here instead; square brackets
    // also set the flag.
    s->getAuthorUser(user, isLDraw);
    EXPECT_EQ(user.toUtf8(), "abuilder");
    EXPECT_TRUE(isLDraw);
    EXPECT_EQ(s->getLicense().toUtf8(), "Redistributable under CCAL version 2.0");
    EXPECT_EQ(s->getCmdLine().toUtf8(), "-c4");
    // The script line names just drive.lua, which is resolved against the folder of the subfile,
    // \lib\parts.
    EXPECT_EQ(s->getScriptSource().toUtf8(), "\\lib\\parts\\drive.lua");  // made absolute when read
    // The category line wins over the description, which would have given "Brick".
    EXPECT_EQ(s->getCategory(false).toUtf8(), "Minifig Accessory");
    EXPECT_EQ(s->getCategory(true).toUtf8(), "Minifig Accessory");
    EXPECT_FALSE(s->isMoved());
    EXPECT_FALSE(s->isShortCut());

    TLDFileTypeInfo info;
    s->getFileTypeInfo(info);
    // "Part UPDATE 2004-03" is taken apart: the type gives 1, the release word gives 1 and the
    // rest is kept as text.
    EXPECT_EQ(info.partType, 1);
    EXPECT_EQ(info.releaseKind, 1);
    EXPECT_EQ(info.releaseText.toUtf8(), "2004-03");
    EXPECT_TRUE(info.isLDrawOrg);

    // Help: from the first to the last "!HELP" line, whatever stands between.
    std::vector<TLDLineBase*> lines;
    s->collectHelpLines(lines);
    EXPECT_EQ(indexes(lines), (std::vector<int>{6, 7, 23}));
    TStringList help;
    // An old entry shows that getHelpLines() replaces the content of the list. The blanks around
    // "second" are trimmed too.
    help.add(TString("stale"));
    s->getHelpLines(help);
    EXPECT_EQ(utf8(help), (std::vector<std::string>{"first", "second", "last"}));

    // Keywords as written and in lower case, from every keywords line.
    TStringList keywords, lower;
    // With false as the last argument, getKeywords() appends, so this entry survives in front of
    // the four found.
    keywords.add(TString("kept"));
    s->getKeywords(&keywords, &lower, false);
    EXPECT_EQ(utf8(keywords), (std::vector<std::string>{"kept", "Wall", "Corner", "DUPLO", "Late"}));
    EXPECT_EQ(utf8(lower), (std::vector<std::string>{"wall", "corner", "duplo", "late"}));
    // With true the list is emptied first: 4 entries remain, where appending to the 5 present
    // would give 9. Either list may be null.
    s->getKeywords(&keywords, nullptr, true);
    EXPECT_EQ(keywords.count(), 4);
    s->getKeywords(nullptr, nullptr, true);  // nothing to fill: nothing happens

    // History records and credit lines.
    lines.clear();
    s->collectHistoryLines(lines);
    EXPECT_EQ(indexes(lines), (std::vector<int>{13, 14}));
    std::vector<THistoryRecord> history;
    s->getHistory(history);
    // Stops the test here on a wrong size, since the next checks index into the vector.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].date.toUtf8(), "2002-01-01");
    EXPECT_EQ(history[0].user.toUtf8(), "PTadmin");
    EXPECT_TRUE(history[0].userIsLDraw);
    EXPECT_EQ(history[0].text.toUtf8(), "one");
    EXPECT_EQ(history[1].user.toUtf8(), "Some One");
    // Braces hold a real name and square brackets an LDraw user name, so only the first record has
    // the flag set.
    EXPECT_FALSE(history[1].userIsLDraw);
    EXPECT_EQ(history[1].text.toUtf8(), "two");

    TStringList credits;
    // The result is the number of lines written: author, heading and two records. Records get one
    // leading blank, and the user name of the author is left out.
    EXPECT_EQ(s->getCreditLines(credits), 4);
    EXPECT_EQ(utf8(credits), (std::vector<std::string>{"Author: A. Builder", "History:",
                                                       " 2002-01-01 [PTadmin] one", " 2002-01-02 {Some One} two"}));
}

TEST(TLDSubFileHeader, MissingLines) {
    DocFixture docs;
    // The reference comes first, so the "0" line below it does not count as a description.
    TLDSubFile* s = docs.load("\\tmp\\m.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n0 Not a description\n")
                        ->mainSubFile();
    for (const TString& text : {s->getDescription(), s->getHeaderName(), s->getAuthor(), s->getLicense(),
                                s->getCmdLine(), s->getScriptSource(), s->getCategory(false), s->getCategory(true)})
        EXPECT_TRUE(text.isEmpty()) << text.toUtf8();
    // Both outputs start with the opposite of what is expected. Without an author line the user is
    // cleared and the flag still becomes true.
    TString user("x");
    bool isLDraw = false;
    s->getAuthorUser(user, isLDraw);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(isLDraw);
    TLDFileTypeInfo info;
    // A leftover type must be reset to 0 when there is no type line.
    info.partType = 5;
    s->getFileTypeInfo(info);
    EXPECT_EQ(info.partType, 0);
    EXPECT_FALSE(s->isShortCut());
    EXPECT_FALSE(s->isMoved());
    std::vector<TLDLineBase*> lines;
    s->collectHelpLines(lines);
    s->collectHistoryLines(lines);
    EXPECT_TRUE(lines.empty());
    TStringList list;
    // The list is emptied even though no help line is found.
    list.add(TString("stale"));
    s->getHelpLines(list);
    EXPECT_EQ(list.count(), 0);
    std::vector<THistoryRecord> history;
    s->getHistory(history);
    EXPECT_TRUE(history.empty());
    // A missing author is written as "Unknown", and without history records the heading is
    // dropped, which leaves one line.
    EXPECT_EQ(s->getCreditLines(list), 1);
    EXPECT_EQ(utf8(list), std::vector<std::string>{"Author: Unknown"});
}

// Leading "~", "_" and "=" are skipped and the first word of the rest is the category: "_~=Minifig
// Torso" gives "Minifig". A bar is not a prefix character, so "~|Brick" keeps it.
TEST(TLDSubFileHeader, CategoryFromTheDescription) {
    struct Case {
        const char* description;
        const char* category;
    } cases[] = {
        {"~Brick 2 x 4", "Brick"},
        {"Plate 1 x 2", "Plate"},
        {"_~=Minifig Torso", "Minifig"},
        {"=Tile 1 x 1", "Tile"},
        {"~~~ separator", "~~~"},  // only the prefix characters: unchanged
        {"_=_", "_=_"},
        {"~|Brick", "|Brick"},
    };
    DocFixture docs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TLDSubFile* s = docs.load("\\tmp\\p.dat", std::string("0 ") + c.description + "\n")->mainSubFile();
        EXPECT_EQ(s->getCategory(false).toUtf8(), c.category);
        // With true only an explicit category line counts, so the description does not fill in.
        EXPECT_TRUE(s->getCategory(true).isEmpty());
    }
}

// The redirect test ignores case and leading blanks but wants a single blank between "~Moved" and
// "to". The shortcut flag comes from the type line instead, with or without the "Unofficial_"
// prefix.
TEST(TLDSubFileHeader, MovedAndShortcutFiles) {
    struct Case {
        const char* text;
        bool moved;
        bool shortcut;
    } cases[] = {
        {"0 ~Moved to 3002\n", true, false},
        {"0 ~moved TO 3002\n", true, false},
        {"0   ~MOVED to 3002\n", true, false},
        {"0 ~Moved  to 3002\n", false, false},  // two blanks between the words
        {"0 ~Moved\n", false, false},
        {"0 // ~Moved to 3002\n", false, false},  // no description
        {"0 Car\n0 !LDRAW_ORG Shortcut UPDATE 2004-01\n", false, true},
        {"0 Car\n0 !LDRAW_ORG Unofficial_Shortcut\n", false, true},
        {"0 Car\n0 !LDRAW_ORG Part\n", false, false},
        {"0 Car\n", false, false},
    };
    DocFixture docs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLDSubFile* s = docs.load("\\tmp\\p.dat", c.text)->mainSubFile();
        // Both flags are checked for each text, so a redirect must not pass as a shortcut or the
        // other way round.
        EXPECT_EQ(s->isMoved(), c.moved);
        EXPECT_EQ(s->isShortCut(), c.shortcut);
    }
}

TEST(TLDSubFileHeader, CreditLinesTakeEveryHistoryLineWithText) {
    DocFixture docs;
    // The first history line is empty and adds nothing, while the one after the reference still
    // counts: author, heading and one record make 3.
    TLDSubFile* s = docs.load("\\tmp\\m.ldr",
                              "0 Model\n0 Author: Jane Doe\n0 !HISTORY\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n"
                              "0 !HISTORY 2020-05-05 [jd] late entry\n")
                        ->mainSubFile();
    TStringList credits;
    EXPECT_EQ(s->getCreditLines(credits), 3);
    EXPECT_EQ(utf8(credits),
              (std::vector<std::string>{"Author: Jane Doe", "History:", " 2020-05-05 [jd] late entry"}));
    TString user("x");
    bool isLDraw = false;
    s->getAuthorUser(user, isLDraw);
    EXPECT_TRUE(user.isEmpty());  // an author line without a user
}
