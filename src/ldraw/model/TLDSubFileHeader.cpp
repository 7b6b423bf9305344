// What the header of a subfile says: read from the lines its header cache keeps.
#include <cstring>

#include "foundation/TStringList.h"
#include "ldraw/meta/TCommentMetaLine.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"
#include "ldraw/meta/TLDKeywordsMetaLine.h"
#include "ldraw/meta/TLDUserRefMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/meta/TScriptMetaLine.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The text behind the keyword of a text meta in a slot; empty without one.
TString slotText(const TLDHeaderInfo& header, TLDHeaderSlot slot) {
    auto* line = dynamic_cast<const TLDTextMetaLine*>(header.getLine(slot));
    return line ? line->getMetaText() : TString();
}

bool isCategoryPrefixChar(char16_t c) { return c == u'_' || c == u'~' || c == u'='; }

}  // namespace

// Only a plain comment line in the slot counts as the description; anything else there gives an
// empty text, which isMoved and getCategory then work on.
TString TLDSubFile::getDescription() const {
    auto* line = dynamic_cast<const TCommentMetaLine*>(headerInfo_.getLine(hsDescription));
    return line ? line->getMetaText().trimmed() : TString();
}

TString TLDSubFile::getHeaderName() const { return slotText(headerInfo_, hsName); }

TString TLDSubFile::getAuthor() const {
    auto* line = dynamic_cast<const TLDAuthorMetaLine*>(headerInfo_.getLine(hsAuthor));
    return line ? line->authorName : TString();
}

// Without an author line the user name is empty and isLDrawUser is true. Both outputs are written
// in either case.
void TLDSubFile::getAuthorUser(TString& user, bool& isLDrawUser) const {
    auto* line = dynamic_cast<const TLDAuthorMetaLine*>(headerInfo_.getLine(hsAuthor));
    user = line ? line->userName : TString();
    isLDrawUser = line ? line->userIsLDraw : true;
}

TString TLDSubFile::getLicense() const { return slotText(headerInfo_, hsLicense); }

TString TLDSubFile::getCmdLine() const { return slotText(headerInfo_, hsCmdLine); }

TString TLDSubFile::getScriptSource() const {
    auto* line = dynamic_cast<const TScriptMetaLine*>(headerInfo_.getLine(hsScript));
    return line ? line->getSource() : TString();
}

// Resets info when there is no type line, so a record the caller reuses does not keep values from
// the subfile before.
void TLDSubFile::getFileTypeInfo(TLDFileTypeInfo& info) const {
    auto* line = dynamic_cast<const TLDFileTypeMetaLine*>(headerInfo_.getLine(hsFileType));
    if (line)
        info.assign(line->typeInfo);
    else
        info.reset();
}

bool TLDSubFile::isShortCut() const {
    auto* line = dynamic_cast<const TLDFileTypeMetaLine*>(headerInfo_.getLine(hsFileType));
    const int type = line ? line->typeInfo.partType : -1;
    // Compares the type's name and not a fixed number, so the test holds if the table is
    // reordered. The bounds keep -1, used without a type line, from becoming an index; 0 is
    // refused as well.
    return type > 0 && type < int(std::size(ldPartTypeNames)) && std::strcmp(ldPartTypeNames[type], "Shortcut") == 0;
}

// Goes by the description text alone and does not consult isRedirected_. findMirrorSource uses it
// to decide when a reference stands for a move.
bool TLDSubFile::isMoved() const { return getDescription().startsWith("~Moved to", true); }

// A category line wins even when its text is empty. Otherwise the category is derived from the
// first word of the description, unless noDerive forbids it.
TString TLDSubFile::getCategory(bool noDerive) const {
    if (auto* line = dynamic_cast<const TLDTextMetaLine*>(headerInfo_.getLine(hsCategory)))
        return line->getMetaText();
    if (noDerive)
        return TString();
    TString word = getDescription().firstWord();
    int run = 0;
    while (run < word.length() && isCategoryPrefixChar(word.at(run)))
        ++run;
    // Leading marker characters are cut off, so "~Brick" gives "Brick". A word of nothing but
    // markers, such as "~=", is left as it is and does not become empty.
    if (run < word.length())
        word.erase(0, run);
    return word;
}

// The header keeps the first and last help line, and the indices are taken from them at call time.
// When there is no last one, the range shrinks to the first line alone.
void TLDSubFile::collectHelpLines(std::vector<TLDLineBase*>& lines) const {
    const TLDLineBase* first = headerInfo_.getLine(hsHelpFirst);
    const TLDLineBase* last = headerInfo_.getLine(hsHelpLast);
    if (first)
        collectMetas(first->getIndex(), last ? last->getIndex() : first->getIndex(), metaHelp, lines, 0, false);
}

void TLDSubFile::collectHistoryLines(std::vector<TLDLineBase*>& lines) const {
    const TLDLineBase* first = headerInfo_.getLine(hsHistoryFirst);
    const TLDLineBase* last = headerInfo_.getLine(hsHistoryLast);
    if (first)
        collectMetas(first->getIndex(), last ? last->getIndex() : first->getIndex(), metaHistory, lines, 0, false);
}

// Clears the list before anything is looked up, so a subfile without help gives an empty list.
void TLDSubFile::getHelpLines(TStringList& list) const {
    list.clear();
    std::vector<TLDLineBase*> lines;
    collectHelpLines(lines);
    for (const TLDLineBase* line : lines)
        if (auto* help = dynamic_cast<const TLDTextMetaLine*>(line))
            list.add(help->getMetaText());
}

// Either list may be null and is then left out. Passing clear as false adds to what is there,
// which lets a caller gather the keywords of several subfiles.
void TLDSubFile::getKeywords(TStringList* keywords, TStringList* lowerKeywords, bool clear) const {
    if (!keywords && !lowerKeywords)
        return;
    if (clear) {
        if (keywords)
            keywords->clear();
        if (lowerKeywords)
            lowerKeywords->clear();
    }
    // Keyword lines are looked for in all editable lines and not through a header slot, so several
    // of them add up.
    const int limit = getEditableCount();
    for (int i = 0; i < limit; ++i) {
        const TLDLineBase* line = lineAt(i);
        if (line->getTextState() != tsParsed || line->getMetaID() != metaKeywords)
            continue;
        auto* words = dynamic_cast<const TLDKeywordsMetaLine*>(line);
        if (!words)
            continue;
        if (keywords)
            keywords->addAll(words->keywords);
        if (lowerKeywords)
            lowerKeywords->addAll(words->keywords, -1);
    }
}

// Adds to records without clearing them, unlike getHelpLines.
void TLDSubFile::getHistory(std::vector<THistoryRecord>& records) const {
    std::vector<TLDLineBase*> lines;
    collectHistoryLines(lines);
    for (const TLDLineBase* line : lines)
        if (auto* history = dynamic_cast<const TLDHistoryMetaLine*>(line))
            records.emplace_back(*history);
}

// The author line is always present, with "Unknown" for an empty name, so the result is at least
// 1. Two history entries give 4: author, heading and the two entries.
int TLDSubFile::getCreditLines(TStringList& list) const {
    list.clear();
    const TString author = getAuthor();
    TString line("Author: ");
    line += author.isEmpty() ? TString("Unknown") : author;
    list.add(line);
    bool first = true;
    // Walks all lines directly and not the range collectHistoryLines uses, so history lines
    // outside that range are listed too.
    for (int i = 0; i < lineCount_; ++i) {
        auto* history = dynamic_cast<const TLDHistoryMetaLine*>(lineAt(i));
        if (!history)
            continue;
        const TString text = history->getText().trimmed();
        if (text.isEmpty())
            continue;
        // The heading waits for the first entry with text, so that blank history lines alone do
        // not leave a heading with nothing under it.
        if (first)
            list.add(TString("History:"));
        first = false;
        TString entry(" ");
        entry += text;
        list.add(entry);
    }
    return list.count();
}
