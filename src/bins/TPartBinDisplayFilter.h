// The display filter of a part bin grid: the text typed over the grid, which fields of a part
// it is searched in, how its words combine, and which kinds of parts are shown at all. One
// global settings record lives in the environment ("partBinDisplayFilterState" of
// "main.cfg"); each grid's filter starts from a copy of it.
#pragma once

#include <functional>
#include <vector>

#include "app/TAppEnv.h"
#include "foundation/TString.h"
#include "foundation/TStringList.h"

class TIniValueIO;
class TPartInventoryItem;

enum TDisplayFilterMode : int { dfOr = 0, dfAnd = 1, dfPartial = 2, dfExact = 3, dfCount = 4 };
extern const char* const displayFilterModeNames[dfCount];
extern const char* const displayFilterSrcKindNames[3];

struct TPartBinDisplayFilterSettings {
    int kind = dfAnd;
    bool testName = false;
    bool testDescription = true;
    bool testKeywords = false;
    bool testUpdateTag = false;
    bool inclOff = true;
    bool inclUnOff = true;
    bool inclTempl = true;
    bool inclAlias = true;
    bool inclShortCuts = true;
    bool inclCol = true;

    void setDefaults() { *this = TPartBinDisplayFilterSettings(); }
    void setTests(bool name, bool description, bool keywords, bool updateTag);
    void setIncludes(bool off, bool unOff, bool templ, bool alias, bool shortCuts, bool col);
    void io(TIniValueIO& group, bool read);
};

// The global record in the environment's place for the "partBinDisplayFilterState" keys.
class TPartBinDisplayFilterState : public TKeyGroupState {
public:
    void exchange(TIniValueIO& group, bool load) override { settings.io(group, load); }
    TPartBinDisplayFilterSettings settings;
};
// The global record when the part bin installed it; null otherwise.
TPartBinDisplayFilterSettings* globalDisplayFilterSettings();

// The keys the filter reacts to (the window maps the toolkit's keys to these).
enum TDisplayFilterKey : int { dkOther = 0, dkDelete, dkEscape, dkSpace, dkBackspace, dkChar };

class TPartBinDisplayFilter {
public:
    // Starts from the global settings when there are any.
    TPartBinDisplayFilter();

    void setText(const TString& text);
    void clear();
    void rebuild();
    void applySettings(const TPartBinDisplayFilterSettings& s) {
        settings = s;
        rebuild();
    }
    // A key-down event: the key, and for dkChar the character. True when consumed.
    bool onKey(int key, char16_t character);

    bool matchEntry(const TPartInventoryItem& entry) const;
    bool matchTexts(const TString& name, bool nameLower, const TString& description, bool descriptionLower) const;

    TPartBinDisplayFilterSettings settings;
    int changeCount = 0;
    const TString& text() const { return text_; }
    const TString& caption() const { return caption_; }
    const std::vector<TString>& words() const { return words_; }
    // Called after every rebuild (the grid refilters and redraws).
    std::function<void()> onRebuild;

private:
    bool matchText(const TString& text, std::vector<char>* found) const;
    bool matchDescription(const TString& text, bool compact, std::vector<char>* found) const;
    bool matchWords(const TString& text, bool packed, std::vector<char>* found) const;

    TString text_;
    TString lowerText_;
    std::vector<TString> words_;
    bool wordHasX_ = false;
    TString caption_;
};
