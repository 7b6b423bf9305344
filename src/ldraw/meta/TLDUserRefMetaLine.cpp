/*
 * Reads, writes and edits the header lines that name a user. Author and history lines share
 * parseUserRef and formatUserRef, with userIsLDraw carrying the kind of bracket between them. An
 * author line takes the text in front of the bracket as the name, a history line the text behind
 * the closer as its entry, which is why the two modes of parseUserRef leave the position in
 * different places. THistoryRecord holds a separate copy of a history line's values, and setFrom
 * brings the edited copy back into a line.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"

#include <algorithm>
#include <ctime>

#include "foundation/TTimeUtils.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/model/TLDServices.h"

namespace {

bool isOpener(char16_t u) { return u == u'[' || u == u'{'; }

TString today() { return TString(timeToStr(std::time(nullptr), timeLayoutIsoDate)); }

}  // namespace

// ---- user reference ----

void TLDUserRefMetaLine::parseUserRef(const TString& text, int& pos, bool search) {
    const int n = text.length();
    int at = pos < 0 ? 0 : pos;
    // Runs before the fields are cleared, so a search that finds no bracket returns with the user
    // fields untouched.
    if (search) {
        while (at < n && !isOpener(text[at]))
            ++at;
        if (at >= n) {
            pos = n;
            return;
        }
    }
    userName.clear();
    userIsLDraw = false;
    while (at < n && !isOpener(text[at]))
        ++at;
    if (at >= n) {
        pos = n;
        return;
    }
    const int opener = at;
    userIsLDraw = text[at] == u'[';
    const char16_t closer = userIsLDraw ? u']' : u'}';
    int end = at + 1;
    while (end < n && text[end] != closer)
        ++end;
    // In "Jo [abc]" opener is 3 and end is 7, so three characters from index 4 give "abc". Without
    // a closer, end is the length and the name takes the rest.
    userName = text.mid(opener + 1, end - opener - 1);
    // For "Jo [abc]" this gives 3 in search mode, where the author's name ends, and 8 otherwise,
    // where the text of a history entry would begin.
    pos = search ? opener : (end < n ? end + 1 : n);
}

TString TLDUserRefMetaLine::formatUserRef() const {
    if (userName.isEmpty())
        return TString();
    TString out(userIsLDraw ? "[" : "{");
    out += userName;
    out += userIsLDraw ? u']' : u'}';
    return out;
}

// ---- author ----

void TLDAuthorMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    // Emptied here because the search leaves the user fields alone when there is no bracket; a
    // line read again would otherwise keep its former user.
    userName.clear();
    userIsLDraw = true;
    int pos = 0;
    parseUserRef(text, pos, true);
    // pos is the opening bracket or, without one, the length of the text, so "Jo [abc]" and "Jo"
    // both give "Jo".
    authorName = text.mid(0, pos).trimmed();
    textState = tsParsed;
}

void TLDAuthorMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    // The blank is added only between two parts that are both present, so a lone name or a lone
    // user has none beside it.
    TString value;
    if (userName.isEmpty()) {
        value = authorName;
    } else if (authorName.isEmpty()) {
        value = formatUserRef();
    } else {
        value = authorName;
        value += u' ';
        value += formatUserRef();
    }
    out = buildKeywordText(officialKeyword ? kwAuthor : kwAuthorOld, value);
}

std::unique_ptr<TLDLineBase> TLDAuthorMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    auto line = std::make_unique<TLDAuthorMetaLine>(file, TString(), subFile, true);
    line->authorName = metaDefaults().defAuthor;
    line->userName = metaDefaults().defUser;
    line->userIsLDraw = metaDefaults().defUserIsLDraw;
    return line;
}

void TLDAuthorMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(officialKeyword ? kwAuthor : kwAuthorOld), "LDrawHL_metaKW"))
        return;
    if (!authorName.isEmpty() && !(writer.advance(1) && writer.addRun(authorName, "LDrawHL_metaValue")))
        return;
    if (!userName.isEmpty() && writer.advance(1))
        writer.addRun(formatUserRef(), "LDrawHL_metaComment");
}

bool TLDAuthorMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runAuthorMetaDlg", this, session, TString("Author line properties"));
}

void TLDAuthorMetaLine::setAuthor(const TString& author, const TString& user, bool isLDraw, bool regenerate) {
    TLDLineWrite write(*this, ckHeader);
    // With nothing different this also skips the suppression below, so regenerate has an effect
    // only together with a change.
    if (isLDraw == userIsLDraw && author == authorName && user == userName)
        return;
    authorName = asSingleLine(author);
    userName = asSingleLine(user);
    userIsLDraw = isLDraw;
    markChanged();
    if (!regenerate)
        return;
    // The author name alone decides: a line with a user but no name is suppressed too. Lines in
    // other states, such as tsUnsupported, are left as they are.
    if (authorName.isEmpty() && (textState == tsParsed || textState == tsSuppressed))
        setSuppressed(true, true, false);
    else if (!authorName.isEmpty() && textState == tsSuppressed)
        setSuppressed(false, true, false);
}

bool TLDAuthorMetaLine::useOfficialKeyword() { return switchToCurrentForm(officialKeyword); }

// ---- history ----

THistoryRecord::THistoryRecord(const TLDHistoryMetaLine& line)
    : date(line.date), user(line.userName), text(line.text), userIsLDraw(line.userIsLDraw) {}

// Unlike formatUserRef, an empty user still gives a pair of brackets, "[]" or "{}".
TString THistoryRecord::getUserText() const {
    return TString(userIsLDraw ? "[" : "{") + user + TString(userIsLDraw ? "]" : "}");
}

void THistoryRecord::setUserText(const TString& value) {
    user = value.trimmed();
    // Only a leading "[" sets the flag again: "[abc]" gives "abc" as a registered user, while
    // "{abc}" and plain "abc" both give "abc" as a non-registered one.
    userIsLDraw = false;
    if (user.at(0) == u'[') {
        user.erase(0, 1);
        userIsLDraw = true;
    } else if (user.at(0) == u'{') {
        user.erase(0, 1);
    }
    if (user.last() == u']' || user.last() == u'}')
        user.dropEnd(1);
}

void THistoryRecord::clear() {
    date.clear();
    user.clear();
    text.clear();
    userIsLDraw = false;
}

void THistoryRecord::initNew() {
    date = today();
    const TLDMetaDefaults& defaults = metaDefaults();
    if (!defaults.defUser.isEmpty()) {
        user = defaults.defUser;
        userIsLDraw = defaults.defUserIsLDraw;
    } else {
        user = defaults.defAuthor;
        userIsLDraw = false;
    }
    text.clear();
}

void TLDHistoryMetaLine::parseLine(const TString& text, TLogSink* log) {
    (void)log;
    int pos = 0;
    date = text.wordAt(0, pos);
    // Limited to the length of the text, because the bracket search and the cut below both start
    // from it.
    const int afterDate = std::min(pos, text.length());
    pos = afterDate;
    parseUserRef(text, pos, false);
    // Without a bracketed user the words behind the date are the text, rather than lost.
    const bool bracketed = text.findFirstOf(u"[{", afterDate) >= 0;
    // With "YYYY-MM-DD Fixed it" parseUserRef has run to the end, so the cut starts behind the
    // date and gives "Fixed it". With "YYYY-MM-DD [abc] Fixed it" it starts behind the "]" and
    // gives the same. The member needs this-> because the parameter hides it.
    this->text = text.mid(bracketed ? pos : afterDate).trimmed();
    textState = tsParsed;
}

// Without a user both blanks stay between date and text; parseLine trims them off again.
TString TLDHistoryMetaLine::getText() const {
    TString out(date);
    out += u' ';
    out += formatUserRef();
    out += u' ';
    out += text;
    return out;
}

void TLDHistoryMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    out = buildKeywordText(kwHistory, getText());
}

std::unique_ptr<TLDLineBase> TLDHistoryMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    auto line = std::make_unique<TLDHistoryMetaLine>(file, TString(), subFile);
    line->userName = metaDefaults().defUser;
    line->userIsLDraw = metaDefaults().defUserIsLDraw;
    line->text = TString("New history.");
    line->date = today();
    return line;
}

// Runs and steps follow the layout of getText piece by piece, each advance standing for one blank,
// so a change there has to be repeated here. The first refused run or step ends the method.
void TLDHistoryMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwHistory), "LDrawHL_metaKW") || !writer.advance(1) ||
        !writer.addRun(date, "LDrawHL_metaParam") || !writer.advance(1) ||
        !writer.addRun(formatUserRef(), "LDrawHL_metaValue"))
        return;
    if (!text.isEmpty() && writer.advance(1))
        writer.addRun(text, "LDrawHL_metaComment");
}

bool TLDHistoryMetaLine::showPropsDialog(TEditManagerSession* session) {
    return ldservices::runLineDialog("runHistoryMetaDlg", this, session, TString("History line properties"));
}

void TLDHistoryMetaLine::setFrom(const THistoryRecord& record) {
    TLDLineWrite write(*this, ckHeader);
    // The flag is written with the user (brackets or braces): a change of it alone is a change.
    bool changed = !userName.isEmpty() && userIsLDraw != record.userIsLDraw;
    // Set only after the comparison above, which needs the old flag and the old user. If the line
    // had no user, a new name is noticed by take.
    userIsLDraw = record.userIsLDraw;
    // Line breaks are replaced before comparing, so the value compared is the one that would be
    // stored.
    auto take = [&changed](const TString& value, TString& field) {
        const TString single = asSingleLine(value);
        if (single == field)
            return;
        field = single;
        changed = true;
    };
    take(record.user, userName);
    take(record.text, text);
    take(record.date, date);
    if (changed)
        markChanged();
}
