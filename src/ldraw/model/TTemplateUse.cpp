/*
 * Copies a subfile's header values into one record and fills in the meta defaults. readFrom takes
 * either the author fields or the whole header. loadDefaults works on what the record then holds,
 * so a licence already read stays.
 */
#include "ldraw/model/TTemplateUse.h"

#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/model/TLDSubFile.h"

void TTemplateUse::readFrom(const TLDSubFile& s, bool authorOnly) {
    if (authorOnly) {
        // Fields not set in this branch keep their earlier values.
        bfcCertify = 0;
        nameSync = false;
        author = s.getAuthor();
        s.getAuthorUser(authorUser, authorIsLDraw);
        return;
    }
    fileName = s.subFileName();
    nameText = s.getHeaderName();
    description = s.getDescription();
    author = s.getAuthor();
    s.getAuthorUser(authorUser, authorIsLDraw);
    category = s.getCategory(true);
    scriptFile = s.getScriptSource();
    license = s.getLicense();
    cmdLine = s.getCmdLine();
    s.getFileTypeInfo(fileType);
    s.getKeywords(&keywords, nullptr, true);
    s.getHelpLines(help);
    history.clear();
    s.getHistory(history);
    auto* bfc = dynamic_cast<const TLDBFCMetaLine*>(s.headerInfo().getLine(hsBfc));
    // A header without such a line gives a null cast and thus 0.
    bfcCertify = bfc ? bfc->bfcState : 0;
    nameSync = s.autoName();
}

void TTemplateUse::loadDefaults(bool keepAuthor) {
    const TLDMetaDefaults& d = metaDefaults();
    nameSync = d.defAddNameTag;
    if (license.isEmpty())
        license = d.defLicense;
    // Only the author is tested: a kept author keeps its user and style too, even an empty user.
    if (keepAuthor && !author.isEmpty())
        return;
    author = d.defAuthor;
    authorUser = d.defUser;
    authorIsLDraw = d.defUserIsLDraw;
}
