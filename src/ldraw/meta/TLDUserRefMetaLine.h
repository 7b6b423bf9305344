// Header lines that name a user: "0 Author: <name> [<user>]" and
// "0 !HISTORY <date> [<user>] <text>". A user in square brackets is a registered LDraw library
// account, one in curly braces is not.
#pragma once

#include "ldraw/model/TLDLineBase.h"

class TLDUserRefMetaLine : public TLDMetaLineBase {
public:
    TLDUserRefMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TLDMetaLineBase(file, text, subFile, metaID) {}

    // Reads the user reference of text from pos on. Search mode (author lines): pos goes to the
    // first "[" or "{" and, with none, to the end, leaving the user fields as they were. Otherwise
    // (history lines) the user fields are emptied first and everything up to the bracket is passed
    // over. The name runs to the matching closer, or to the end when it is missing; brackets do
    // not nest. pos ends behind the closer, or in search mode on the opening bracket.
    void parseUserRef(const TString& text, int& pos, bool search);
    // "[user]", "{user}", or empty without a user name.
    TString formatUserRef() const;

    TString userName;         // without brackets; may be empty
    bool userIsLDraw = true;  // written "[name]" rather than "{name}"
};

class TLDAuthorMetaLine : public TLDUserRefMetaLine {
public:
    // officialKeyword: the line uses "Author:" rather than the older "AUTHOR".
    TLDAuthorMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, bool officialKeyword)
        : TLDUserRefMetaLine(file, text, subFile, metaAuthor), officialKeyword(officialKeyword) {}

    // Given the text behind the keyword: the name before the user reference, trimmed; anything
    // behind the reference is dropped.
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    // The editing manager's default author and user.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    bool canDelete() const override { return false; }
    bool showPropsDialog(TEditManagerSession* session) override;

    // Stores differing values and marks the line changed; with regenerate an empty author name
    // suppresses the line and a name brings a suppressed line back.
    void setAuthor(const TString& author, const TString& user, bool isLDraw, bool regenerate);
    // Switches an "AUTHOR" line to "Author:" (a correction saved with the file); answers
    // whether it was the older form.
    bool useOfficialKeyword();

    bool officialKeyword;
    TString authorName;  // the author's full name; may be empty
};

class TLDHistoryMetaLine;

// One history entry as the history and header dialogs edit it.
struct THistoryRecord {
    TString date;
    TString user;  // without brackets
    TString text;
    bool userIsLDraw = false;

    THistoryRecord() = default;
    THistoryRecord(const TString& date, const TString& user, bool userIsLDraw, const TString& text)
        : date(date), user(user), text(text), userIsLDraw(userIsLDraw) {}
    explicit THistoryRecord(const TLDHistoryMetaLine& line);

    void setDate(const TString& value) { date = value.trimmed(); }
    // Trimmed; a leading "[" makes a registered account, a leading "{" does not; the brackets go.
    void setUserText(const TString& value);
    // "[user]" for a registered account, else "{user}".
    TString getUserText() const;
    void setText(const TString& value) { text = value.trimmed(); }
    void clear();
    // Today's date and the editing manager's default user (or, without one, the default author
    // as a non-registered user); no text.
    void initNew();
};

class TLDHistoryMetaLine : public TLDUserRefMetaLine {
public:
    TLDHistoryMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDUserRefMetaLine(file, text, subFile, metaHistory) {}

    // Given the text behind "!HISTORY": the date word, the user reference behind it and the
    // text behind that, trimmed. A line without a bracketed user keeps what follows the date
    // as its text.
    void parseLine(const TString& text, TLogSink* log) override;
    // "0 !HISTORY " and getText.
    void buildLineText(TString& out, bool forFile) const override;
    // Today's date, the default user and "New history.".
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    bool showPropsDialog(TEditManagerSession* session) override;

    // Date, blank, user reference, blank, text.
    TString getText() const;
    // Takes the record's values; the line is marked changed when date, user or text differ, or
    // the user's kind when there is a user.
    void setFrom(const THistoryRecord& record);

    TString date;  // as written; "YYYY-MM-DD" for new entries
    TString text;

protected:
    // A line read as buildLineText writes it keeps no copy of its text.
    bool implyText(TString& out) const override {
        buildLineText(out, true);
        return true;
    }
};
