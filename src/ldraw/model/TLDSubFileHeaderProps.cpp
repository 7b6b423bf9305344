// Writing a header properties record into the header lines of a subfile, and putting the
// header lines into the official order.
#include <algorithm>

#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDBFCMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDGeometryLines.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "ldraw/model/TTemplateUse.h"

namespace {

// Puts a new header line right behind anchor, or first in the subfile without one.
template <class T>
T* insertAfter(TLDSubFile* s, std::unique_ptr<T> line, TLDLineBase* anchor) {
    // The pointer is taken before the move, because line is empty afterwards. The callers get it
    // as a plain pointer for further anchoring and do not own it.
    T* raw = line.get();
    s->file()->addLineAfter(std::move(line), anchor, true, true);
    return raw;
}

// Suppresses the line instead of deleting it, so pointers to it that a caller still holds stay
// usable. Null is accepted, which lets callers pass a failed lookup or cast straight in.
void drop(TLDLineBase* line) {
    if (line)
        line->setSuppressed(true, true, false);
}

// A header text line takes a text that is not blank (the new line made behind anchor when
// there is none) and is dropped for a blank one.
template <class Update, class Make>
void applyHeaderText(TLDSubFile* s, TLDTextMetaLine* line, const TString& text, TLDLineBase* anchor, Update update,
                     Make make) {
    // Blankness is judged on the trimmed text, so a text of three spaces removes the line just as
    // an empty one does. make runs only in the last branch, so no line object is built when an
    // existing one can be updated.
    if (text.trimmed().isEmpty())
        drop(line);
    else if (line)
        update(*line);
    else
        insertAfter(s, make(), anchor);
}

// A new text meta line of the header.
template <class T>
std::unique_ptr<TLDLineBase> newHeaderText(TLDSubFile* s, const TString& text) {
    // The result is typed as the line base class, so that the make callbacks for different line
    // classes all fit the same applyHeaderText. The text has to be trimmed here because the
    // callers pass it as it stands in the record.
    auto made = std::make_unique<T>(s->file(), TString(), s);
    made->metaText = text.trimmed();
    return made;
}

// Builds a comparison key from the type's text and its isLDrawOrg flag. The suffix is needed
// because two types can give the same text and differ in the flag alone: "|o" against "|-" then
// tells them apart.
TString typeText(const TLDFileTypeInfo& info) {
    TString out;
    info.buildText(out);
    out += TString(info.isLDrawOrg ? "|o" : "|-");
    return out;
}

// Order counts: the same records in another sequence are a different history. The size check comes
// first because the loop indexes b with positions taken from a.
bool sameHistory(const std::vector<THistoryRecord>& a, const std::vector<THistoryRecord>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].date != b[i].date || a[i].user != b[i].user || a[i].text != b[i].text ||
            a[i].userIsLDraw != b[i].userIsLDraw)
            return false;
    return true;
}

}  // namespace

// Brings each header section in line with the record: an existing line is changed, a missing one
// is made behind the anchor of another section, and an unwanted one is usually suppressed. A
// result of false does not mean that nothing changed, since a quiet call applies the record too
// and returns false before the layout and the notice.
bool TLDSubFile::applyHeaderProps(const TTemplateUse* props, bool quiet) {
    // A quiet call skips the load state check, so it may run on a subfile that has not reached
    // lsNeedsPrep yet.
    if (!props || (!quiet && loadState_ < lsNeedsPrep))
        return false;
    // A reference and not a copy: it is bound before refreshHeader, and the lookups below must see
    // the member as it is after that call.
    TLDHeaderInfo& h = headerInfo_;
    refreshHeader();

    // 1. the "FILE" line
    if (fileLine_ && !props->fileName.isEmpty()) {
        // Works on a copy because the record is const. "s/3001s01.dat" becomes "s\3001s01.dat".
        // The rename has to come before step 3, which may take the name line's text from
        // subFileName_.
        TString name = props->fileName;
        name.replaceChar(u'/', u'\\');
        setMPDSubModelFileName(name);
    }
    // 2. description
    const TString description = props->description.trimmed();
    // An existing description line stays even for a blank description and just gets the empty
    // text. A new line is made only when there is something to write.
    if (auto* line = dynamic_cast<TCommentMetaLine*>(h.getLine(hsDescription))) {
        line->setMetaText(description, false, true);
    } else if (!description.isEmpty()) {
        auto made = std::make_unique<TCommentMetaLine>(file_, TString(), this);
        made->metaText = description;
        insertAfter(this, std::move(made), h.getAnchor(hsFile));
    }
    // 3. "Name:"
    autoName_ = props->nameSync;
    // With nameSync on, nameText is ignored and the subfile's own name is used. In that case a
    // missing name line is created even if the name is empty; without it, an empty name creates
    // nothing.
    const TString nameText = (props->nameSync ? subFileName_ : props->nameText).trimmed();
    if (auto* line = dynamic_cast<TLDNameMetaLine*>(h.getLine(hsName))) {
        line->setName(nameText, false);
    } else if (props->nameSync || !nameText.isEmpty()) {
        auto made = std::make_unique<TLDNameMetaLine>(file_, TString(), this, true);
        made->metaText = nameText;
        insertAfter(this, std::move(made), h.getAnchor(hsDescription));
    }
    // 4. file type
    auto* typeLine = dynamic_cast<TLDFileTypeMetaLine*>(h.getLine(hsFileType));
    // A partType of 0 stands for "no file type" and suppresses the line.
    if (props->fileType.partType != 0) {
        if (!typeLine) {
            auto made = std::make_unique<TLDFileTypeMetaLine>(file_, TString(), this, kwLDrawOrgBang);
            made->typeInfo.assign(props->fileType);
            insertAfter(this, std::move(made), h.getAnchor(hsAuthor));
        } else if (typeText(typeLine->typeInfo) != typeText(props->fileType)) {
            // Reached only when the built text or the flag differs, so an equal type leaves the
            // line untouched.
            typeLine->assignTypeInfo(props->fileType);
        }
    } else {
        drop(typeLine);
    }
    // 5. author
    if (auto* line = dynamic_cast<TLDAuthorMetaLine*>(h.getLine(hsAuthor))) {
        // An existing author line takes blank values as well. For a new line one of the two names
        // is enough: a blank author with user "abc" still makes one.
        line->setAuthor(props->author.trimmed(), props->authorUser.trimmed(), props->authorIsLDraw, true);
    } else if (!props->author.trimmed().isEmpty() || !props->authorUser.trimmed().isEmpty()) {
        auto made = std::make_unique<TLDAuthorMetaLine>(file_, TString(), this, true);
        made->authorName = props->author.trimmed();
        made->userName = props->authorUser.trimmed();
        made->userIsLDraw = props->authorIsLDraw;
        insertAfter(this, std::move(made), h.getAnchor(hsName));
    }
    // 6. licence
    applyHeaderText(
        this, dynamic_cast<TLDTextMetaLine*>(h.getLine(hsLicense)), props->license, h.getAnchor(hsFileType),
        [&](TLDTextMetaLine& line) { line.setMetaText(props->license, false, true); },
        [&] { return newHeaderText<TLDLicenseMetaLine>(this, props->license); });
    // Runs whichever branch was taken above, so it is also called with a blank or an unchanged
    // licence.
    ldservices::licenseUsed(props->license);
    // 7. help
    TStringList help;
    getHelpLines(help);
    if (!help.equals(props->help))
        setHelp(props->help);
    // 8. BFC certification
    auto* bfc = dynamic_cast<TLDBFCMetaLine*>(h.getLine(hsBfc));
    if (props->bfcCertify != 0) {
        if (!bfc) {
            auto made = TLDBFCMetaLine::newOfKind(lkBFCCertify, file_, this);
            made->bfcState = props->bfcCertify;
            insertAfter(this, std::move(made), h.getAnchor(hsHelpLast));
        } else if (bfc->bfcState != props->bfcCertify) {
            bfc->bfcState = props->bfcCertify;
            // The state is written straight into the field, so the line must be marked changed by
            // hand.
            bfc->markChanged();
        }
    } else {
        drop(bfc);
    }
    // 9. category
    applyHeaderText(
        this, dynamic_cast<TLDTextMetaLine*>(h.getLine(hsCategory)), props->category, h.getAnchor(hsBfc),
        [&](TLDTextMetaLine& line) { line.setText(props->category); },
        [&] { return newHeaderText<TCategoryMetaLine>(this, props->category); });
    // 10. keywords
    TStringList keywords;
    getKeywords(&keywords, nullptr, true);
    // setKeywords gathers the whole list in one line. Calling it for an unchanged list would
    // collapse keywords that are spread over several lines, so the lists are compared first.
    if (!keywords.equals(props->keywords, false, true))
        setKeywords(props->keywords);
    // 11. command line
    applyHeaderText(
        this, dynamic_cast<TLDTextMetaLine*>(h.getLine(hsCmdLine)), props->cmdLine, h.getAnchor(hsKeywordsLast),
        [&](TLDTextMetaLine& line) { line.setMetaText(props->cmdLine, false, true); },
        [&] {
            // Made by the line parser: the class belongs to the meta library.
            TString rest;
            std::unique_ptr<TLDLineBase> made =
                parseLDLine(file_, this, TString("0 !CMDLINE ") + props->cmdLine.trimmed(), rest);
            // Second of two stages: parseLDLine has made the line object and left the remaining
            // text in rest, which the line now reads itself.
            made->parseLine(rest, nullptr);
            return made;
        });
    // 12. history
    std::vector<THistoryRecord> history;
    getHistory(history);
    if (!sameHistory(history, props->history))
        setHistory(props->history);
    // 13. script
    TString script = props->scriptFile;
    // An empty script must stay empty, since setMainScript takes an empty source as the order to
    // remove the script line.
    if (!script.isEmpty())
        script.makeAbsolute(file_->path());
    if (!script.isEmpty() || h.getLine(hsScript))
        setMainScript(script, props->forceScript);

    // Stands before the quiet return, so a quiet call still reports the subfile as changed.
    changed(true, true);
    if (quiet)
        return false;
    if (props->officialLineOrder)
        normaliseHeaderLayout();
    // Posted after the layout step, so that receivers find the header lines in their final places.
    ldservices::postDocNotice(TLDDocNotice{dnHeaderChanged, file_, this});
    return true;
}

// Pairs old help lines and new texts by position: line i is rewritten with text i, missing lines
// are added and surplus ones suppressed. With 3 old lines and 1 new text, the first is rewritten
// and the other two are dropped.
void TLDSubFile::setHelp(const TStringList& help) {
    std::vector<TLDLineBase*> lines;
    collectHelpLines(lines);
    TLDLineBase* anchor = headerInfo_.getAnchor(hsLicense);
    // Matters only when there is no help line yet: with the anchor at index 4 the first new line
    // goes to 5, and without an anchor to the top. Otherwise the loop overwrites at with the place
    // behind the last existing help line.
    int at = anchor ? anchor->getIndex() + 1 : 0;
    const int n = std::max(int(lines.size()), help.count());
    for (int i = 0; i < n; ++i) {
        TLDSimpleTextMetaLine* line;
        if (i < int(lines.size())) {
            line = static_cast<TLDSimpleTextMetaLine*>(lines[size_t(i)]);
            at = line->getIndex() + 1;
        } else {
            auto made = std::make_unique<TLDHelpMetaLine>(file_, TString(), this);
            line = made.get();
            // help[i] is in range here: i has passed the existing lines, so the loop can only
            // still be running because help is the longer list.
            made->metaText = help[i];
            at = insLine(at, std::move(made), true) + 1;
            continue;
        }
        if (i < help.count())
            line->setText(help[i]);
        else
            drop(line);
    }
}

// Works by position like setHelp, behind the command line anchor. Rewriting in place keeps the
// existing lines where they are; only records beyond their number create new ones.
void TLDSubFile::setHistory(const std::vector<THistoryRecord>& records) {
    std::vector<TLDLineBase*> lines;
    collectHistoryLines(lines);
    TLDLineBase* anchor = headerInfo_.getAnchor(hsCmdLine);
    int at = anchor ? anchor->getIndex() + 1 : 0;
    const size_t n = std::max(lines.size(), records.size());
    for (size_t i = 0; i < n; ++i) {
        if (i >= lines.size()) {
            auto made = std::make_unique<TLDHistoryMetaLine>(file_, TString(), this);
            made->date = records[i].date;
            made->userName = records[i].user;
            made->userIsLDraw = records[i].userIsLDraw;
            made->text = records[i].text;
            at = insLine(at, std::move(made), true) + 1;
            continue;
        }
        // The cast is unchecked, so collectHistoryLines must deliver nothing but
        // TLDHistoryMetaLine objects.
        auto* line = static_cast<TLDHistoryMetaLine*>(lines[i]);
        at = line->getIndex() + 1;
        if (i < records.size())
            line->setFrom(records[i]);
        else
            drop(line);
    }
}

// More than a lookup: when no keywords line exists, one is made, so the result is not null.
// Suppressed lines count as existing because the text state is not tested. If lines is given, it
// ends up with each keywords line found, or with the new one.
TLDLineBase* TLDSubFile::getKeywordsLine(std::vector<TLDLineBase*>* lines) {
    if (lines)
        lines->clear();
    TLDLineBase* first = nullptr;
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        TLDLineBase* line = lineAt(i);
        // Both the meta ID and the class are checked, since setKeywords casts the result without a
        // test of its own.
        if (line->getMetaID() != metaKeywords || !dynamic_cast<TLDKeywordsMetaLine*>(line))
            continue;
        if (!first)
            first = line;
        if (!lines)
            break;
        lines->push_back(line);
    }
    if (first)
        return first;
    auto made = std::make_unique<TLDKeywordsMetaLine>(file_, TString(), this);
    TLDKeywordsMetaLine* line = made.get();
    TLDLineBase* anchor = headerInfo_.getAnchor(hsCategory);
    file_->addLineAfter(std::move(made), anchor, true, false);
    if (lines)
        lines->push_back(line);
    return line;
}

void TLDSubFile::setKeywords(const TStringList& keywords) {
    std::vector<TLDLineBase*> lines;
    // An empty list must not reach getKeywordsLine, which would create a line just to hold
    // nothing. The lines are gathered first and suppressed afterwards, so the index loop does not
    // run while lines are changing.
    if (keywords.count() == 0) {
        const int limit = getEditableCount();
        for (int i = 0; i < limit; ++i)
            if (lineAt(i)->getMetaID() == metaKeywords)
                lines.push_back(lineAt(i));
        for (TLDLineBase* line : lines)
            drop(line);
        return;
    }
    auto* first = static_cast<TLDKeywordsMetaLine*>(getKeywordsLine(&lines));
    TString joined;
    for (int i = 0; i < keywords.count(); ++i) {
        if (i > 0)
            joined += TString(", ");
        joined += keywords[i];
    }
    // getKeywordsLine may hand back a line that an earlier empty list had suppressed. It has to be
    // revived, or the new keywords would stand in a line that is still switched off.
    if (first->getTextState() == tsSuppressed)
        first->setSuppressed(false, true, false);
    first->setKeywords(joined);
    // The whole list now stands in the first line: the others would repeat it.
    for (TLDLineBase* line : lines)
        if (line != first && line->getTextState() == tsParsed)
            drop(line);
}

TLDLineBase* TLDSubFile::getScriptLine() {
    if (TLDLineBase* line = headerInfo_.getLine(hsScript))
        return line;
    auto made = std::make_unique<TScriptMetaLine>(file_, TString(), this);
    return insertAfter(this, std::move(made), headerInfo_.getAnchor(hsHistoryLast));
}

// Returns true when a script line was set or removed, and false only for an empty source with no
// script line to remove. The caller's force counts for setting alone; removal clears the source
// with force on.
bool TLDSubFile::setMainScript(const TString& source, bool force) {
    if (!source.isEmpty()) {
        auto* line = static_cast<TScriptMetaLine*>(getScriptLine());
        line->setSource(source, force);
        return true;
    }
    auto* line = dynamic_cast<TScriptMetaLine*>(headerInfo_.getLine(hsScript));
    if (!line)
        return false;
    line->setSource(TString(), true);
    drop(line);
    return true;
}

// Fills the header from the top: once position i is done, later steps only move lines from further
// down, so it stays right. For the wanted order A, blank, B and the subfile B, A, blank, A moves
// from 1 to 0, the blank from 2 to 1, and B already stands at 2.
bool TLDSubFile::normaliseHeaderLayout() {
    refreshHeader();
    std::vector<TLDLineBase*> ordered;
    headerInfo_.collectHeaderLines(ordered, true);
    if (ordered.empty())
        return false;
    std::vector<TLDLineBase*> blanks;
    collectHeaderEmptyLines(blanks);
    size_t nextBlank = 0;
    for (size_t i = 0; i < ordered.size(); ++i) {
        TLDLineBase* line = ordered[i];
        // A null entry in the wanted order stands for a blank line. Existing blanks are used up in
        // their file order before new ones are made.
        if (!line) {
            if (nextBlank < blanks.size()) {
                line = blanks[nextBlank++];
            } else {
                insLine(int(i), std::make_unique<TLDEmptyLine>(file_, TString(), this), false);
                continue;
            }
        }
        // The index is read anew at each step, because earlier moves and insertions have shifted
        // the lines.
        if (line->getIndex() != int(i))
            file_->moveLine(this, line->getIndex(), int(i));
    }
    // Blank header lines that the wanted order has no place for are suppressed.
    for (size_t k = nextBlank; k < blanks.size(); ++k)
        drop(blanks[k]);
    changed(true, true);
    return true;
}

// Works only on the subfile that holds the file's shadow marker, and places its lines behind that
// marker. An info text is rewritten on each call that asks for it, while an existing author or
// licence stays unless its force flag is set. Empty defaults add nothing.
void TLDSubFile::ensureShadowHeader(bool info, bool author, bool licence, bool forceAuthor, bool forceLicence) {
    TLDLineBase* marker = file_->shadowMarker();
    if (!marker || marker->getSubFile() != this || loadState_ <= lsLoading)
        return;
    refreshHeader();
    const TLDMetaDefaults& defaults = metaDefaults();
    TLDLineBase* description = headerInfo_.getLine(hsShadowDescription);
    if (info) {
        TString text("Zarvo info for \"");
        const TString own = getDescription();
        // Falls back to the reference name when the description is empty, so the quotes do not
        // enclose an empty text.
        text += own.isEmpty() ? getRefNameFrom(this, nullptr) : own;
        text += TString("\"");
        if (auto* line = dynamic_cast<TCommentMetaLine*>(description)) {
            line->setMetaText(text, false, true);
        } else {
            auto made = std::make_unique<TCommentMetaLine>(file_, TString(), this);
            made->metaText = text;
            description = insertAfter(this, std::move(made), marker);
        }
    }
    auto* authorLine = dynamic_cast<TLDAuthorMetaLine*>(headerInfo_.getLine(hsShadowAuthor));
    if (author && (!authorLine || forceAuthor) && !defaults.defAuthor.isEmpty()) {
        if (!authorLine) {
            auto made = std::make_unique<TLDAuthorMetaLine>(file_, TString(), this, true);
            authorLine = insertAfter(this, std::move(made), description ? description : marker);
        }
        authorLine->setAuthor(defaults.defAuthor, defaults.defUser, defaults.defUserIsLDraw, true);
    }
    auto* licenceLine = dynamic_cast<TLDTextMetaLine*>(headerInfo_.getLine(hsShadowLicense));
    if (licence && (!licenceLine || forceLicence) && !defaults.defLicense.isEmpty()) {
        if (licenceLine) {
            licenceLine->setMetaText(defaults.defLicense, false, true);
        } else {
            // Finds the lowest of marker, description and author by index, skipping those that are
            // missing. With the marker at 10, the description at 11 and the author at 12, the
            // licence goes behind 12.
            TLDLineBase* anchor = marker;
            for (TLDLineBase* line : {description, static_cast<TLDLineBase*>(authorLine)})
                if (line && line->getIndex() > anchor->getIndex())
                    anchor = line;
            auto made = std::make_unique<TLDLicenseMetaLine>(file_, TString(), this);
            made->metaText = defaults.defLicense.trimmed();
            licenceLine = insertAfter(this, std::move(made), anchor);
        }
    }
    // The last section that the caller asked for and that has a line. The separating blank line
    // goes behind it.
    TLDLineBase* last = nullptr;
    if (licence && licenceLine)
        last = licenceLine;
    else if (author && authorLine)
        last = authorLine;
    else if (info)
        last = description;
    if (!last)
        return;
    const TLDLineBase* next = lineAt(last->getIndex() + 1);
    // No blank line is added at the end of the subfile or in front of an existing filler line, so
    // repeated calls do not pile up blanks.
    if (next && next->getCategory() != lcFiller)
        insLine(last->getIndex() + 1, std::make_unique<TLDEmptyLine>(file_, TString(), this), true);
    changed(true, true);
    ldservices::postDocNotice(TLDDocNotice{dnHeaderChanged, file_, this});
}
