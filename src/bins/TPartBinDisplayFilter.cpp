/*
 * Decides which parts a part bin grid shows, from a typed text and a set of switches for part
 * kinds. A key or setText changes the text, rebuild() derives the search words from it and raises
 * changeCount, and the match methods read that derived state. The words depend on settings.kind
 * too, so code that writes settings directly has to call rebuild() afterwards; applySettings does
 * both.
 */
#include "bins/TPartBinDisplayFilter.h"

#include <algorithm>

#include "foundation/TIniValueIO.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDLocationKind.h"

const char* const displayFilterModeNames[dfCount] = {"or", "and", "partial", "exact"};
const char* const displayFilterSrcKindNames[3] = {"name", "description", "nameOrDescription"};

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Whether the word occurs in the text; packed: in the text with every blank removed (without
// making that copy).
bool contains(const std::u16string& text, const std::u16string& word, bool packed) {
    if (!packed)
        return text.find(word) != std::u16string::npos;
    if (word.empty())
        return true;
    const size_t n = text.size();
    // Tries each non-blank character as the start and skips blanks in the text while comparing:
    // "2x4" is found in "brick 2 x 4", and in "12 x 4" as well. The word itself must hold no
    // blank, since a blank in it would match nothing.
    for (size_t start = 0; start < n; ++start) {
        if (isBlank(text[start]) || text[start] != word[0])
            continue;
        size_t i = start, j = 0;
        while (j < word.size() && i < n) {
            if (isBlank(text[i])) {
                ++i;
                continue;
            }
            if (text[i] != word[j])
                break;
            ++i;
            ++j;
        }
        if (j == word.size())
            return true;
    }
    return false;
}

}  // namespace

TPartBinDisplayFilterSettings* globalDisplayFilterSettings() {
    TAppEnv* env = appEnv();
    auto* state = env ? dynamic_cast<TPartBinDisplayFilterState*>(&env->displayFilter()) : nullptr;
    return state ? &state->settings : nullptr;
}

void TPartBinDisplayFilterSettings::setTests(bool name, bool description, bool keywords, bool updateTag) {
    testName = name;
    testDescription = description;
    testKeywords = keywords;
    testUpdateTag = updateTag;
}

void TPartBinDisplayFilterSettings::setIncludes(bool off, bool unOff, bool templ, bool alias, bool shortCuts, bool col) {
    inclOff = off;
    inclUnOff = unOff;
    inclTempl = templ;
    inclAlias = alias;
    inclShortCuts = shortCuts;
    inclCol = col;
}

void TPartBinDisplayFilterSettings::io(TIniValueIO& g, bool read) {
    g.ioEnumName(read, TString("kind"), kind, displayFilterModeNames, dfCount, kind);
    // One srcKind value stands for all four tests: 0 sets name, 1 description, 2 both, and
    // keywords and update tag go off. When it is present the single keys below are not read;
    // writing uses the single keys.
    if (read && g.hasKey(TString("srcKind"))) {
        int src = 1;
        g.ioEnumName(true, TString("srcKind"), src, displayFilterSrcKindNames, 3, 1);
        setTests(src == 0 || src == 2, src == 1 || src == 2, false, false);
    } else {
        g.ioBool(read, TString("testName"), testName, testName);
        g.ioBool(read, TString("testDescription"), testDescription, testDescription);
        g.ioBool(read, TString("testKeywords"), testKeywords, testKeywords);
        g.ioBool(read, TString("testUpdateTag"), testUpdateTag, testUpdateTag);
    }
    g.ioBool(read, TString("inclOff"), inclOff, inclOff);
    g.ioBool(read, TString("inclUnOff"), inclUnOff, inclUnOff);
    g.ioBool(read, TString("inclTempl"), inclTempl, inclTempl);
    g.ioBool(read, TString("inclAlias"), inclAlias, inclAlias);
    g.ioBool(read, TString("inclShortCuts"), inclShortCuts, inclShortCuts);
    g.ioBool(read, TString("inclCol"), inclCol, inclCol);
}

// Takes a copy, so a later change of the global record does not reach this filter by itself.
TPartBinDisplayFilter::TPartBinDisplayFilter() {
    if (const TPartBinDisplayFilterSettings* global = globalDisplayFilterSettings())
        settings = *global;
    rebuild();
}

void TPartBinDisplayFilter::setText(const TString& text) {
    text_ = text;
    lowerText_ = text;
    lowerText_.setCase(-1);
    rebuild();
}

void TPartBinDisplayFilter::clear() {
    text_.clear();
    lowerText_.clear();
    rebuild();
}

void TPartBinDisplayFilter::rebuild() {
    caption_ = text_.isEmpty() ? TString("[no filter]") : TString(text_.toAscii('_'));
    ++changeCount;
    words_.clear();
    wordHasX_ = false;
    // Partial and exact search for the whole text, blanks included, so the word list stays empty
    // for them.
    if (settings.kind == dfOr || settings.kind == dfAnd) {
        TStringList pieces;
        pieces.split(lowerText_, TString(" "), true, 0, false, false);
        for (int i = 0; i < pieces.count(); ++i)
            if (!pieces[i].isEmpty()) {
                words_.push_back(pieces[i]);
                // One word with an x, such as "2x4", makes the description search ignore blanks
                // for all the words (matchDescription).
                if (pieces[i].find(u'x') >= 0)
                    wordHasX_ = true;
            }
    }
    // Comes last, so the callback sees the new words and changeCount.
    if (onRebuild)
        onRebuild();
}

// Edits end in rebuild() through setText or clear. Delete empties the whole text just as Escape
// does, and both, like Backspace, count as consumed even when the text is already empty.
// Characters outside 32 to 127 are left to the caller.
bool TPartBinDisplayFilter::onKey(int key, char16_t character) {
    switch (key) {
        case dkDelete:
        case dkEscape:
            clear();
            return true;
        case dkSpace:
            setText(text_ + TString(" "));
            return true;
        case dkBackspace:
            if (!text_.isEmpty()) {
                TString t = text_;
                t.dropEnd(1);
                setText(t);
            }
            return true;
        case dkChar:
            if (character >= 32 && character <= 127) {
                TString t = text_;
                t += character;
                setText(t);
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool TPartBinDisplayFilter::matchText(const TString& text, std::vector<char>* found) const {
    return matchWords(text, false, found);
}

// The text must be lower case already. found, when given, has one flag per entry of words_ and
// carries what earlier fields matched, so "and" can be met by several fields together. Without it
// a single text must hold all the words. The other modes ignore it.
bool TPartBinDisplayFilter::matchWords(const TString& text, bool packed, std::vector<char>* found) const {
    const std::u16string& t = text.str();
    switch (settings.kind) {
        case dfOr:
            for (const TString& w : words_)
                if (contains(t, w.str(), packed))
                    return true;
            return false;
        case dfAnd: {
            bool all = true;
            for (size_t i = 0; i < words_.size(); ++i) {
                if (found && (*found)[i])
                    continue;  // found in an earlier field already
                if (contains(t, words_[i].str(), packed)) {
                    if (found)
                        (*found)[i] = 1;
                } else {
                    all = false;
                    if (!found)
                        return false;
                }
            }
            if (!found)
                return all;
            // Every word found, here or in a field before: the answer is already yes.
            return std::all_of(found->begin(), found->end(), [](char f) { return f != 0; });
        }
        case dfPartial:
            return t.find(lowerText_.str()) != std::u16string::npos;
        // Compares only the start of the text: "300" passes "3001.dat", "001" does not.
        case dfExact:
            return t.size() >= size_t(lowerText_.length()) && t.compare(0, lowerText_.length(), lowerText_.str()) == 0;
        default:
            return false;
    }
}

bool TPartBinDisplayFilter::matchDescription(const TString& text, bool compact, std::vector<char>* found) const {
    return matchWords(text, compact && wordHasX_ && (settings.kind == dfOr || settings.kind == dfAnd), found);
}

bool TPartBinDisplayFilter::matchEntry(const TPartInventoryItem& entry) const {
    if (entry.state != TPartInventoryItem::stUpToDate)
        return false;  // the header is not loaded
    const int k = entry.effectiveKind();
    // The switches come before the text tests, so a kind that is switched off stays hidden
    // whatever the text matches.
    if (!settings.inclOff && (k == lkOffPrims || k == lkOffParts))
        return false;
    if (!settings.inclUnOff && (k == lkUnoffPrims || k == lkUnoffParts))
        return false;
    if (!settings.inclTempl && !entry.node && (entry.kind == lkDefTemplate || entry.kind == lkUserTemplate))
        return false;
    if (!settings.inclAlias && entry.flags[TPartInventoryItem::ifAlias])
        return false;
    if (!settings.inclShortCuts && entry.flags[TPartInventoryItem::ifShortcut])
        return false;
    if (!settings.inclCol && entry.flags[TPartInventoryItem::ifPhysicalColour])
        return false;
    std::vector<char> flags;
    std::vector<char>* found = nullptr;
    // For the words "3001" and "brick", the name "3001.dat" sets the first flag and the
    // description "brick 2 x 4" the second, and that second call returns true.
    if (settings.kind == dfAnd) {
        flags.assign(words_.size(), 0);
        found = &flags;
    }
    if (settings.testName && matchText(entry.nameLower(), found))
        return true;
    if (settings.testDescription && matchDescription(entry.descriptionLower(), true, found))
        return true;
    if (settings.testKeywords)
        for (const TString& k : entry.keywordsLower())
            if (matchText(k, found))
                return true;
    if (settings.testUpdateTag && matchText(entry.fileTypeLower(), found))
        return true;
    if (settings.kind != dfAnd)
        return false;
    // A word that no field held gives false here. With no words at all there is no flag to fail,
    // and the entry passes.
    for (char f : flags)
        if (!f)
            return false;
    return true;
}

// Works without an inventory entry, so the kind switches play no part. No flags are passed: under
// "and" one of the two texts must hold every word by itself. The two bool arguments say that a
// text is already lower case and spare the conversion.
bool TPartBinDisplayFilter::matchTexts(const TString& name, bool nameLower, const TString& description,
                                       bool descriptionLower) const {
    if (settings.testName) {
        TString n = name;
        if (!nameLower)
            n.setCase(-1);
        if (matchText(n, nullptr))
            return true;
    }
    if (settings.testDescription) {
        TString d = description;
        if (!descriptionLower)
            d.setCase(-1);
        return matchDescription(d, true, nullptr);
    }
    return false;
}
