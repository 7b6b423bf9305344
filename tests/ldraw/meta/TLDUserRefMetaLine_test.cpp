/*
 * Checks the author and history lines, which share the reading and writing of a user given as
 * [user] or {user}. Source lines go through the line parser into fields, are compared as read,
 * then marked changed and compared as rebuilt. History lines also exchange their values with a
 * THistoryRecord, and new lines take theirs from the global meta defaults. The test that alters
 * these defaults has to put them back, since they are shared state.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "MetaTestSupport.h"
#include "foundation/TTimeUtils.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDMetaFactory.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDSubFile.h"

using namespace metatest;

namespace {

// parseLDLine chooses the class and returns the unread remainder in rest; parseLine then fills the
// fields from it, so both calls are needed in this order. If the line is of another class than T,
// the test fails, the line is freed and null is returned.
template <class T>
std::unique_ptr<T> userRefMetaLineParse(const char* line) {
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(nullptr, nullptr, TString(line, true), rest));
    made->parseLine(rest, nullptr);
    T* typed = dynamic_cast<T*>(made.get());
    EXPECT_NE(typed, nullptr) << line;
    if (!typed)
        return nullptr;
    // Ownership is given up only once the cast has succeeded, so the line has one owner on either
    // path.
    made.release();
    return std::unique_ptr<T>(typed);
}

// Saved as read; rebuilt once changed.
std::string rebuiltAfterChange(TLDLineBase& line) {
    // The mark stays on the line, so the text as read has to be compared before this is called.
    line.markChanged();
    return written(line);
}

TEST(TLDUserRefMetaLine, ReadsTheUserTokenInBothModes) {
    // With search, the position stops at the opening bracket, 11 in "First Last [user1]", or at
    // the end of the text if there is none. Without search it moves behind the closing bracket:
    // '[' at 11 and ']' at 17 give 18. A token ends only at the bracket that matches its opening
    // one, so "{a]b}" yields "a]b", and an unclosed token runs to the end of the text.
    struct Case {
        const char* text;
        int from;
        bool search;
        int pos;  // afterwards
        const char* user;
        bool inBrackets;
    } cases[] = {
        {"First Last [user1]", 0, true, 11, "user1", true},
        {"First Last {First Last}", 0, true, 11, "First Last", false},
        {"First Last", 0, true, 10, "(kept)", true},  // no bracket: the fields stay as they were
        {"2019-05-01 [user1] comment", 11, false, 18, "user1", true},
        {"2019-05-01 [user1", 11, false, 17, "user1", true},
        {"2019-05-01 skipped {a]b} rest", 11, false, 24, "a]b", false},
        {"2019-05-01 [a}b] rest", 11, false, 16, "a}b", true},
        {"2019-05-01 nothing", 11, false, 18, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TLDHistoryMetaLine holder(nullptr, TString(), nullptr);
        // These values differ from what a failed read would set, so they tell fields left alone
        // from cleared ones. Without a bracket the search keeps them, while the plain mode empties
        // the name and sets the flag to false.
        holder.userName = TString("(kept)");
        holder.userIsLDraw = true;
        int pos = c.from;
        holder.parseUserRef(TString(c.text), pos, c.search);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(u8(holder.userName), c.user);
        EXPECT_EQ(holder.userIsLDraw, c.inBrackets);
    }
}

TEST(TLDAuthorMetaLine, ReadsNameAndUserAndWritesThemBack) {
    // The name is the trimmed text before the bracket, with its inner blanks kept; text behind the
    // closing bracket is lost on rebuilding. A line without a user reports true for isLDraw and is
    // rebuilt without brackets. "author:" counts as the official keyword in spite of its case and
    // is rebuilt as "Author:", whereas "AUTHOR" without the colon does not and is kept.
    struct Case {
        const char* line;
        const char* author;
        const char* user;
        bool isLDraw;
        bool official;
        const char* rebuilt;
    } cases[] = {
        {"0 Author: First Last [user1]", "First Last", "user1", true, true, "0 Author: First Last [user1]"},
        {"0 Author: First Last {user1}", "First Last", "user1", false, true, "0 Author: First Last {user1}"},
        {"0 Author: [user1]", "", "user1", true, true, "0 Author: [user1]"},
        {"0 Author: First Last", "First Last", "", true, true, "0 Author: First Last"},
        {"0 Author:", "", "", true, true, "0 Author:"},
        {"0 Author:   First   Last  [user1] extra", "First   Last", "user1", true, true,
         "0 Author: First   Last [user1]"},
        {"0 Author: First [user1", "First", "user1", true, true, "0 Author: First [user1]"},
        {"0 AUTHOR First Last", "First Last", "", true, false, "0 AUTHOR First Last"},
        {"0 author: First", "First", "", true, true, "0 Author: First"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto line = userRefMetaLineParse<TLDAuthorMetaLine>(c.line);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getTextState(), tsParsed);
        EXPECT_EQ(line->getMetaID(), metaAuthor);
        EXPECT_EQ(line->getLineKind(), lkAuthor);
        EXPECT_EQ(u8(line->authorName), c.author);
        EXPECT_EQ(u8(line->userName), c.user);
        EXPECT_EQ(line->userIsLDraw, c.isLDraw);
        EXPECT_EQ(line->officialKeyword, c.official);
        EXPECT_EQ(written(*line), c.line);
        EXPECT_EQ(rebuiltAfterChange(*line), c.rebuilt);
    }
}

TEST(TLDAuthorMetaLine, OfficialKeywordAndEditing) {
    TLDFile file(TString("\\tmp\\part.dat"), TString(), lkPlain, dkModel, true, false);
    TLDSubFile* s = file.mainSubFile();
    s->addLine(newLDLine(lkComment, s), 0, false);
    TString rest;
    std::unique_ptr<TLDLineBase> made(parseLDLine(&file, s, TString("0 AUTHOR First Last"), rest));
    made->parseLine(rest, nullptr);
    // The plain pointer is taken before the line is moved into the subfile, which owns it
    // afterwards; it stays valid as long as the subfile keeps the line.
    auto* author = static_cast<TLDAuthorMetaLine*>(made.get());
    s->addLine(std::move(made), 0, false);
    EXPECT_FALSE(author->canDelete());
    EXPECT_EQ(author->getChangeState(), csUnchanged);
    // The first call replaces the keyword and reports true; the second finds it official already
    // and reports false. A touched line is written from its fields just like a changed one.
    EXPECT_TRUE(author->useOfficialKeyword());
    EXPECT_EQ(author->getChangeState(), csTouched);  // a correction saved with the file
    EXPECT_FALSE(author->useOfficialKeyword());
    EXPECT_EQ(written(*author), "0 Author: First Last");

    // Equal values must not raise the state from touched to changed.
    author->setAuthor(TString("First Last"), TString(), true, true);  // the same: nothing
    EXPECT_EQ(author->getChangeState(), csTouched);
    author->setAuthor(TString("A B"), TString("ab"), false, true);
    EXPECT_EQ(author->getChangeState(), csChanged);
    EXPECT_EQ(written(*author), "0 Author: A B {ab}");
    // The user alone does not keep the line alive: without a name it is suppressed even though
    // "ab" is given.
    author->setAuthor(TString(), TString("ab"), false, true);  // no name: suppressed
    EXPECT_EQ(author->getTextState(), tsSuppressed);
    author->setAuthor(TString("C"), TString("ab"), false, false);  // without regenerate: stays
    EXPECT_EQ(author->getTextState(), tsSuppressed);
    author->setAuthor(TString("D"), TString("ab"), false, true);
    EXPECT_EQ(author->getTextState(), tsParsed);
    EXPECT_EQ(written(*author), "0 Author: D {ab}");
}

TEST(TLDHistoryMetaLine, ReadsDateUserAndTextAndWritesThemBack) {
    // The rebuilt line has a blank before each of date, user and text, even where one is empty. A
    // missing user thus leaves two blanks behind the date, and a bare "0 !HISTORY" ends in three.
    // The keyword is rebuilt in capitals.
    struct Case {
        const char* line;
        const char* date;
        const char* user;
        bool isLDraw;
        const char* text;
        const char* rebuilt;
    } cases[] = {
        {"0 !HISTORY 2019-05-01 [user1] Moved to new number", "2019-05-01", "user1", true, "Moved to new number",
         "0 !HISTORY 2019-05-01 [user1] Moved to new number"},
        {"0 !HISTORY 2019-05-01 {Some Name} Initial version", "2019-05-01", "Some Name", false, "Initial version",
         "0 !HISTORY 2019-05-01 {Some Name} Initial version"},
        {"0 !HISTORY 2019-05-01 [user1]", "2019-05-01", "user1", true, "", "0 !HISTORY 2019-05-01 [user1] "},
        {"0 !HISTORY 2019-05-01 [user1 and more", "2019-05-01", "user1 and more", true, "",
         "0 !HISTORY 2019-05-01 [user1 and more] "},
        // No bracketed user: the text behind the date is kept.
        {"0 !HISTORY 2019-05-01  Renamed by someone ", "2019-05-01", "", false, "Renamed by someone",
         "0 !HISTORY 2019-05-01  Renamed by someone"},
        {"0 !HISTORY 2019-05-01", "2019-05-01", "", false, "", "0 !HISTORY 2019-05-01  "},
        {"0 !HISTORY", "", "", false, "", "0 !HISTORY   "},
        {"0 !history 2002-03-04 [x]   spaced   text ", "2002-03-04", "x", true, "spaced   text",
         "0 !HISTORY 2002-03-04 [x] spaced   text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto line = userRefMetaLineParse<TLDHistoryMetaLine>(c.line);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getTextState(), tsParsed);
        EXPECT_EQ(line->getMetaID(), metaHistory);
        EXPECT_EQ(line->getLineKind(), lkHistory);
        EXPECT_EQ(u8(line->date), c.date);
        EXPECT_EQ(u8(line->userName), c.user);
        EXPECT_EQ(line->userIsLDraw, c.isLDraw);
        EXPECT_EQ(u8(line->text), c.text);
        // This has to come before rebuiltAfterChange, which marks the line changed for good.
        EXPECT_EQ(written(*line), c.line);
        const std::string again = rebuiltAfterChange(*line);
        EXPECT_EQ(again, c.rebuilt);
        // The rebuilt text reads back to the same values.
        auto reread = userRefMetaLineParse<TLDHistoryMetaLine>(again.c_str());
        EXPECT_EQ(reread->date, line->date);
        EXPECT_EQ(reread->userName, line->userName);
        EXPECT_EQ(reread->text, line->text);
    }
}

TEST(TLDHistoryMetaLine, RecordsAndSetFrom) {
    THistoryRecord r;
    struct UserCase {
        const char* in;
        const char* user;
        bool isLDraw;
        const char* shown;
    } users[] = {{" [user1] ", "user1", true, "[user1]"}, {"{A B}", "A B", false, "{A B}"},
                 {"plain", "plain", false, "{plain}"},    {"[open", "open", true, "[open]"},
                 {"", "", false, "{}"}};
    // The opening bracket decides the kind and the closing one may be missing: "[open" gives
    // "open" and is shown as "[open]". Text without brackets counts as a plain name and is shown
    // in braces, and an empty user is shown as "{}".
    for (const auto& c : users) {
        r.setUserText(TString(c.in));
        EXPECT_EQ(u8(r.user), c.user) << c.in;
        EXPECT_EQ(r.userIsLDraw, c.isLDraw) << c.in;
        EXPECT_EQ(u8(r.getUserText()), c.shown) << c.in;
    }
    r.setDate(TString(" 2020-01-02 "));
    r.setText(TString("\tsome text \r\n"));
    EXPECT_EQ(u8(r.date), "2020-01-02");
    EXPECT_EQ(u8(r.text), "some text");
    r.clear();
    EXPECT_TRUE(r.date.isEmpty() && r.user.isEmpty() && r.text.isEmpty());
    EXPECT_FALSE(r.userIsLDraw);

    const std::string today = timeToStr(std::time(nullptr), timeLayoutIsoDate);
    // The defaults are global, so a copy is kept and written back below. The checks in between are
    // EXPECT and not ASSERT, because an early return would leave the altered values to later
    // tests.
    TLDMetaDefaults saved = metaDefaults();
    // With no default user, initNew falls back to the default author and puts the name in braces.
    // Once defUser is set it takes precedence, and defUserIsLDraw selects the brackets.
    metaDefaults().defUser = TString();
    metaDefaults().defAuthor = TString("First Last");
    r.initNew();
    TLDHistoryMetaLine line(nullptr, TString(), nullptr);
    line.setFrom(r);
    EXPECT_EQ(u8(line.formatUserRef()), "{First Last}");
    EXPECT_EQ(u8(line.date), today);
    metaDefaults().defUser = TString("fl");
    metaDefaults().defUserIsLDraw = true;
    r.initNew();
    EXPECT_EQ(u8(r.user), "fl");
    EXPECT_TRUE(r.userIsLDraw);

    // A new history line: today, the default user, "New history.".
    std::unique_ptr<TLDLineBase> proto(newMetaLineOfKind(lkHistory, nullptr, nullptr));
    // The first line only serves as the prototype that newDefault is called on; the line it
    // returns is a separate object owned by fresh.
    std::unique_ptr<TLDLineBase> fresh(proto->newDefault(true, nullptr, nullptr));
    EXPECT_EQ(rebuilt(*fresh), "0 !HISTORY " + today + " [fl] New history.");
    metaDefaults().defAuthor = TString("Ann Other");
    std::unique_ptr<TLDLineBase> author(newMetaLineOfKind(lkAuthor, nullptr, nullptr)->newDefault(true, nullptr,
                                                                                                   nullptr));
    EXPECT_EQ(rebuilt(*author), "0 Author: Ann Other [fl]");
    metaDefaults() = saved;

    // setFrom marks the line changed when date, user or text differ, and for the user's kind
    // (brackets or braces are written with the user); the same record changes nothing.
    auto read = userRefMetaLineParse<TLDHistoryMetaLine>("0 !HISTORY 2019-05-01 [user1] Text");
    // The record takes its values from the line itself, so handing it back must find no
    // difference.
    THistoryRecord same(*read);
    read->setFrom(same);
    EXPECT_EQ(read->getChangeState(), csUnchanged);
    // Name, date and text stay equal here; the flag alone has to mark the line, or "[user1]" would
    // still be written instead of "{user1}".
    same.userIsLDraw = false;
    read->setFrom(same);
    EXPECT_EQ(read->getChangeState(), csChanged);
    EXPECT_FALSE(read->userIsLDraw);
    EXPECT_EQ(written(*read), "0 !HISTORY 2019-05-01 {user1} Text");
    same.text = TString("Other");
    read->setFrom(same);
    EXPECT_EQ(read->getChangeState(), csChanged);
    EXPECT_EQ(written(*read), "0 !HISTORY 2019-05-01 {user1} Other");
}

TEST(TLDUserRefMetaLine, SourceRunsDescriptionsAndDialogs) {
    auto author = userRefMetaLineParse<TLDAuthorMetaLine>("0 Author: First Last [user1]");
    RunRecorder runs;
    author->writeSourceRuns(runs);
    EXPECT_EQ(runs.text(), "0 Author: First Last [user1]");
    // The brackets belong to the run of the user. The same kind of part is styled by line type:
    // the user is a comment in an author line but a value in a history line.
    EXPECT_EQ(runs.styleOf("Author:"), "LDrawHL_metaKW");
    EXPECT_EQ(runs.styleOf("First Last"), "LDrawHL_metaValue");
    EXPECT_EQ(runs.styleOf("[user1]"), "LDrawHL_metaComment");
    RunRecorder userOnly;
    userRefMetaLineParse<TLDAuthorMetaLine>("0 Author: [u]")->writeSourceRuns(userOnly);
    // Without a name the user follows the keyword after a single blank, not two.
    EXPECT_EQ(userOnly.text(), "0 Author: [u]");

    auto history = userRefMetaLineParse<TLDHistoryMetaLine>("0 !HISTORY 2019-05-01 {A B} Text");
    RunRecorder hruns;
    history->writeSourceRuns(hruns);
    EXPECT_EQ(hruns.text(), "0 !HISTORY 2019-05-01 {A B} Text");
    EXPECT_EQ(hruns.styleOf("2019-05-01"), "LDrawHL_metaParam");
    EXPECT_EQ(hruns.styleOf("{A B}"), "LDrawHL_metaValue");
    EXPECT_EQ(hruns.styleOf("Text"), "LDrawHL_metaComment");

    EXPECT_EQ(description(*author), "Author meta.");
    EXPECT_EQ(description(*history), "History comment meta.");
    FakeUi ui;
    EXPECT_TRUE(author->showPropsDialog(nullptr));
    EXPECT_TRUE(history->showPropsDialog(nullptr));
    EXPECT_EQ(ui.dialogs, (std::vector<std::string>{"runAuthorMetaDlg Author line properties",
                                                    "runHistoryMetaDlg History line properties"}));
}

}  // namespace
