// Comment lines ("0 // text" and old-style "0 text") and the "!LICENSE" header line.
#pragma once

#include "ldraw/meta/TLDSimpleMetaLine.h"

class TCommentMetaLine : public TLDTextMetaLine {
public:
    TCommentMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDTextMetaLine(file, text, subFile, metaComment) {}

    // Given the text behind "0" and one separator. Trailing blanks are dropped; a text
    // whose first non-blank characters are "//" is a new-style comment without them.
    void parseLine(const TString& text, TLogSink* log) override;
    // "0 //" and the text, or "0 " and the text. A text read back from this gives the same
    // text again: a new-style text of blanks alone (those that stood before "//") is written
    // in front of "//".
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;
    void getDescription(TString& out) const override;
    // False for the description line of its subfile and for a line outside any subfile.
    bool canDelete() const override;
    bool showPropsDialog(TEditManagerSession* session) override;

    using TLDTextMetaLine::setText;
    // Answers false when style and text are already these; otherwise stores them (trailing
    // blanks dropped) and marks the line changed.
    bool setText(const TString& text, bool newStyle);

    bool isNewStyle = false;

protected:
    // A line read as buildLineText writes it keeps no copy of its text.
    bool implyText(TString& out) const override {
        buildLineText(out, true);
        return true;
    }
};

// The description line of a subfile (from its header cache): the first old-style comment
// before any line other than empty lines and the header metas; null when a "//" comment
// or other content comes first.
const TLDLineBase* findDescriptionLine(const TLDSubFile* subFile);

// Settings of the editing manager that new header lines take their defaults from.
struct TLDMetaDefaults {
    TString defLicense;
    TString defAuthor;            // the author's full name
    TString defUser;              // the author's user name
    bool defUserIsLDraw = false;  // defUser is a registered LDraw library account
    bool defAddNameTag = false;   // new files from templates keep their "Name:" line in step
};
TLDMetaDefaults& metaDefaults();

class TLDLicenseMetaLine : public TLDSimpleTextMetaLine {
public:
    TLDLicenseMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDSimpleTextMetaLine(file, text, subFile, metaLicense) {}

    // A new line with the editing manager's default licence.
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
};
