// One complete set of header values of a subfile. Header values travel through it: a new
// file or MPD subfile made from a template takes its header from it, the header dialog reads
// a subfile's header into it and writes it back, and the file clean-up reads, changes and
// applies it again (TLDSubFile::applyHeaderProps).
#pragma once

#include <vector>

#include "foundation/TString.h"
#include "foundation/TStringList.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"

class TLDSubFile;

class TTemplateUse {
public:
    TTemplateUse() = default;
    TTemplateUse(const TTemplateUse&) = delete;
    TTemplateUse& operator=(const TTemplateUse&) = delete;

    // Fills the record from the subfile's header. authorOnly: BFC certification and name sync
    // become 0 and only author, user and author style are read.
    void readFrom(const TLDSubFile& subFile, bool authorOnly);
    void takeFromSubFile(const TLDSubFile& subFile, bool authorOnly) { readFrom(subFile, authorOnly); }
    // Name sync takes the default add-name-tag choice; an empty licence the default licence;
    // the default author, user and style unless keepAuthor is set and an author is there.
    void loadDefaults(bool keepAuthor);

    TString fileName;     // the subfile name (its "FILE" line)
    TString nameText;     // the "Name:" value
    TString description;
    TString author;       // the personal name
    TString authorUser;
    // Only an explicit "!CATEGORY" line: a category derived from the description is not
    // written back as a new line.
    TString category;
    TString scriptFile;
    TString license;
    TString cmdLine;
    TLDFileTypeInfo fileType;  // no part type: no "!LDRAW_ORG" line
    TStringList keywords;
    TStringList help;
    std::vector<THistoryRecord> history;
    int bfcCertify = 0;        // 0 none, 1 NOCERTIFY, 2 CCW, 3 CW
    bool nameSync = false;     // add the "Name:" line and keep it equal to the subfile name
    bool authorIsLDraw = true; // the user is a registered LDraw library account
    bool officialLineOrder = false;  // put the header lines into the official order
    bool forceScript = false;
};
