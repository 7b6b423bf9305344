#include "bins/TPartBinDisplayFilter.h"

#include "foundation/TIniValueIO.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDLocationKind.h"

const char* const displayFilterModeNames[dfCount] = {"or", "and", "partial", "exact"};
const char* const displayFilterSrcKindNames[3] = {"name", "description", "nameOrDescription"};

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
    if (settings.kind == dfOr || settings.kind == dfAnd) {
        TStringList pieces;
        pieces.split(lowerText_, TString(" "), true, 0, false, false);
        for (int i = 0; i < pieces.count(); ++i)
            if (!pieces[i].isEmpty()) {
                words_.push_back(pieces[i]);
                if (pieces[i].find(u'x') >= 0)
                    wordHasX_ = true;
            }
    }
    if (onRebuild)
        onRebuild();
}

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
    const std::u16string& t = text.str();
    switch (settings.kind) {
        case dfOr:
            for (const TString& w : words_)
                if (t.find(w.str()) != std::u16string::npos)
                    return true;
            return false;
        case dfAnd: {
            bool all = true;
            for (size_t i = 0; i < words_.size(); ++i) {
                if (t.find(words_[i].str()) != std::u16string::npos) {
                    if (found)
                        (*found)[i] = 1;
                } else {
                    all = false;
                    if (!found)
                        return false;
                }
            }
            return all;
        }
        case dfPartial:
            return t.find(lowerText_.str()) != std::u16string::npos;
        case dfExact:
            return t.compare(0, lowerText_.length(), lowerText_.str()) == 0 && t.size() >= size_t(lowerText_.length());
        default:
            return false;
    }
}

bool TPartBinDisplayFilter::matchDescription(const TString& text, bool compact, std::vector<char>* found) const {
    if (compact && wordHasX_ && (settings.kind == dfOr || settings.kind == dfAnd)) {
        TString packed = text;
        packed.removeWhitespace();
        return matchText(packed, found);
    }
    return matchText(text, found);
}

bool TPartBinDisplayFilter::matchEntry(const TPartInventoryItem& entry) const {
    if (entry.state != TPartInventoryItem::stUpToDate)
        return false;  // the header is not loaded
    const int k = entry.effectiveKind();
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
    for (char f : flags)
        if (!f)
            return false;
    return true;
}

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
