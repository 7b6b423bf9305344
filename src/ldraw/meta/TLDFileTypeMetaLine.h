// The file type line "0 !LDRAW_ORG <type> [qualifiers] [ORIGINAL|UPDATE <release>]" and its older
// form "0 OFFICIAL PART" (also "UNOFFICIAL", "UN-OFFICIAL"; "PART", "MODEL", "PRIMITIVE"). The
// data live in a TLDFileTypeInfo record, which the header dialog and the subfile analysis also
// use on their own.
#pragma once

#include <vector>

#include "ldraw/model/TLDLineBase.h"

class TLDFileTypeInfo {
public:
    TLDFileTypeInfo() { reset(); }

    // "!LDRAW_ORG" form, unofficial, no type, release ORIGINAL without text, no qualifiers.
    void reset();
    // The older form from its two keywords ("OFFICIAL", "UNOFFICIAL" or "UN-OFFICIAL", and
    // "PART", "MODEL" or "PRIMITIVE").
    void setOlderForm(TLDKeywordId officialKeyword, TLDKeywordId typeKeyword);
    // Reads the words behind "!LDRAW_ORG"; unknown qualifiers are kept with a warning each.
    // Answers whether a part type was recognised.
    bool parse(const TString& text, TLogSink* log);
    void buildText(TString& out) const;
    // Sets the form and the part type from a file type code (an index of fileTypeCaptions);
    // typeForCode12 is the type of code 12. Codes 0 and 13 change no type and answer false.
    bool setFileTypeCode(int code, bool official, int typeForCode12);
    // The full assignment of the header dialog and of file generation.
    void set(int code, bool official, const TString& releaseText, int releaseKind, bool alias, bool physicalColour,
             bool flexibleSection, const TString& unknownQualifierText, int typeForCode12);
    void assign(const TLDFileTypeInfo& other) { *this = other; }
    // fileTypeCode from partType and isLDrawOrg.
    void updateFileTypeCode();
    // The file type codes that do not fit partType: a model, a part-level file and a
    // configuration each keep only their own group; "none" keeps all.
    void getExcludedTypes(std::vector<int>& out) const;

    enum TQualifier { qPhysicalColour = 0, qAlias = 1, qFlexibleSection = 2 };

    int fileTypeCode;   // index of fileTypeCaptions
    int partType;       // index of ldPartTypeNames
    int releaseKind;    // 0 "ORIGINAL", 1 "UPDATE", 2 none
    bool qualifiers[3];  // in the order of ldPartTypeQualifierNames
    bool isLDrawOrg;    // "!LDRAW_ORG" form, not the older one
    bool isOfficial;    // no "Unofficial_" prefix; in the older form, "OFFICIAL"
    TString releaseText;
    // The line gave the release word without a text (the library's original-release files read
    // "Part ORIGINAL"); written back so that nothing read is lost.
    bool bareReleaseWord = false;
    TString unknownQualifiers;  // unrecognised qualifier words joined by blanks; empty: none

private:
    // The "!LDRAW_ORG" form with the release kind given, no release text and no qualifiers.
    void resetRelease(int kind);
};

class TLDFileTypeMetaLine : public TLDMetaLineBase {
public:
    // leadKeyword: the first word, an "LDRAW_ORG" form or one of the older form's words.
    TLDFileTypeMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDKeywordId leadKeyword);

    // The "!LDRAW_ORG" form: an unknown part type is kept as read with a warning. The older
    // form is given its type word.
    void parseLine(const TString& text, TLogSink* log) override;
    void buildLineText(TString& out, bool forFile) const override;
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void writeSourceRuns(TTextRunWriter& writer) const override;

    // Takes the record over and marks the line changed (the header dialog's type).
    void assignTypeInfo(const TLDFileTypeInfo& info);

    TLDFileTypeInfo typeInfo;

private:
    TLDKeywordId officialKeyword_;  // the older form's first word; kwNone for the "LDRAW_ORG" forms
};
