// The rule language of filter groups: one rule a line, "<type> [!]<kind> <arguments>", over
// the entries of a library inventory; the name and description patterns ("3001*", "*s01*");
// and the ordered rule list that combines the rules into one answer.
//
// Threads: rules are built on the GUI thread when a group reads its options and never change
// afterwards; matching reads the rule and the entry only, so a worker may evaluate them.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TString.h"

class TLogSink;
class TPartInventoryItem;

enum TPartBinRuleType : int { rtNone = 0, rtInclude = 1, rtExclude = 2, rtKeep = 3, rtStatic = 4, rtCount = 5 };

// One rule of a list on one entry: include, exclude, keep or static. hits answers whether the
// rule (with its negation) takes the entry; it is asked only where it decides something.
template <class Hits>
void applyRuleStep(int type, Hits&& hits, bool& result, bool& goOn) {
    switch (type) {
        case rtInclude:
            if (!result && hits())
                result = true;
            break;
        case rtExclude:
            if (hits()) {
                result = false;
                goOn = false;
            }
            break;
        case rtKeep:
            if (result && hits())
                goOn = false;
            break;
        case rtStatic:
            if (hits()) {
                result = true;
                goOn = false;
            }
            break;
        default:
            break;
    }
}
enum TPartBinRuleKind : int {
    rkNone = 0,
    rkAll = 1,
    rkPartName = 2,
    rkCategory = 3,
    rkDescription = 4,
    rkKeyword = 5,
    rkLocKind = 6,
    rkFlags = 7,
    rkBomItemKind = 8,
    rkSesKind = 9,
    rkCurrent = 10,
    rkCount = 11
};
extern const char* const partBinRuleTypeNames[rtCount];
extern const char* const partBinRuleKindNames[rkCount];
enum TPartBinLocation : int { plNone = 0, plOffLib = 1, plUnOffLib = 2, plUser = 3, plLib = 4, plCount = 5 };
extern const char* const partBinLocationNames[plCount];
enum TPartBinRuleFlag : int { pfNone = 0, pfDirInRef = 1, pfCount = 2 };
extern const char* const partBinFlagNames[pfCount];

struct TFilterPattern {
    enum : int { pmExact = 0, pmPrefix = 1, pmSuffix = 2, pmContains = 3 };
    TString source;
    int defaultMode = pmExact;
    TString text;
    int mode = pmExact;

    void compile();
    bool matches(const TString& value) const;
};

class TFilterRuleList {
public:
    explicit TFilterRuleList(int defaultMode) : defaultMode_(defaultMode) {}
    // Splits at the separator; trimmed pieces (when asked), case-changed, empty ones dropped.
    void parse(const TString& text, const TString& separator, bool trim, int caseMode);
    void join(TString& out, const TString& separator) const;
    bool matchesAny(const TString& value) const;
    const std::vector<TFilterPattern>& patterns() const { return patterns_; }

private:
    int defaultMode_;
    std::vector<TFilterPattern> patterns_;
};

class TPartBinRule {
public:
    virtual ~TPartBinRule() = default;
    // Reading parses the argument text; writing appends the arguments to text.
    virtual void argsIO(bool read, TString& text) { (void)read, (void)text; }
    // The raw test, without negation.
    virtual bool matches(const TPartInventoryItem& entry) const = 0;
    // One step of the combination; go-on cleared when the answer is final.
    void applyStep(const TPartInventoryItem& entry, bool& result, bool& goOn) const;
    // "<type>[ !| ]<kind> <arguments>".
    TString toLine();

    int kind = rkNone;
    int type = rtNone;
    bool negated = false;
};

class TPartBinRuleList {
public:
    void clear() { rules_.clear(); }
    void add(std::unique_ptr<TPartBinRule> rule) { rules_.push_back(std::move(rule)); }
    bool evaluate(const TPartInventoryItem& entry) const;
    int count() const { return static_cast<int>(rules_.size()); }
    TPartBinRule* at(int i) const { return rules_[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<TPartBinRule>> rules_;
};

// Parses a rule line of a filter group; null (with the warning) for an unknown type or kind.
std::unique_ptr<TPartBinRule> parsePartBinFilterRule(const TString& line, TLogSink* log);

// The parts of a rule line before its kind is known: the type (rtNone, with a warning, for an
// unknown word), the kind word without its "!" (negated), and the arguments after it.
struct TPartBinRuleHead {
    int type = rtNone;
    TString kindWord;
    bool negated = false;
    TString rest;
};
TPartBinRuleHead parsePartBinRuleHead(const TString& line, TLogSink* log);
void warnUnknownPartBinRuleKind(const TString& kindWord, TLogSink* log);

// A rule made for a kind of head's line, given that kind and head's type and negation; null
// (with the warning) when no rule was made, the kind being unknown.
template <class Rule>
std::unique_ptr<Rule> placeRuleHead(std::unique_ptr<Rule> rule, int kind, const TPartBinRuleHead& head,
                                    TLogSink* log) {
    if (!rule) {
        warnUnknownPartBinRuleKind(head.kindWord, log);
        return nullptr;
    }
    rule->kind = kind;
    rule->type = head.type;
    rule->negated = head.negated;
    return rule;
}

// "include category <matchForm>": one category name taken as it is (empty: none).
std::unique_ptr<TPartBinRule> makePartBinCategoryRule(const TString& matchForm);
