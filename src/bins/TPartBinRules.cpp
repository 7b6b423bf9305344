/*
 * Turns rule lines into rule objects, tests inventory entries with them and writes them back as
 * text. A line first loses its type and kind words, then the kind picks a rule class, and that
 * class reads the remaining text as its arguments. An ordered list then runs the rules over an
 * entry, carrying a running answer and a go-on flag from rule to rule. Reading has to finish
 * before matching starts, since the tests use only what was parsed.
 */
#include "bins/TPartBinRules.h"

#include "foundation/TLogManager.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TPartInventory.h"
#include "ldraw/model/TLDLocationKind.h"

// The position in each of these name tables is the enum value, so words and enumerators must keep
// the same order. Index 0 is the empty word, which stands for none or unknown.
const char* const partBinRuleTypeNames[rtCount] = {"", "include", "exclude", "keep", "static"};
// The last three kinds are listed here, but newFilterRuleOfKind makes no rule for them, so in a
// filter group they end in the unknown kind warning.
const char* const partBinRuleKindNames[rkCount] = {"",        "all",      "partName", "category",    "description", "keyword",
                                                   "locKind", "flags",    "bomItemKind", "sesKind",  "current"};
const char* const partBinLocationNames[plCount] = {"", "offLib", "unOffLib", "user", "lib"};
const char* const partBinFlagNames[pfCount] = {"", "dirInRef"};

namespace {


// Split at ",", trimmed, lower-cased, empty items dropped.
std::vector<TString> splitLower(const TString& text) {
    TStringList list;
    list.split(text, TString(","), true, -1, false, false);
    std::vector<TString> out;
    for (int i = 0; i < list.count(); ++i)
        if (!list[i].isEmpty())
            out.push_back(list[i]);
    return out;
}

// Puts a comma before a name only when out already holds text, so the caller must pass an empty
// string to avoid a leading comma.
void joinNames(const std::vector<TString>& names, TString& out) {
    for (const TString& n : names) {
        if (!out.isEmpty())
            out += u',';
        out += n;
    }
}

class AllRule : public TPartBinRule {
public:
    bool matches(const TPartInventoryItem&) const override { return true; }
};

// The patterns are lower-cased on reading because they are compared with the lower-cased name or
// description of the entry.
class PatternRule : public TPartBinRule {
public:
    explicit PatternRule(int defaultMode, bool description) : patterns(defaultMode), description_(description) {}
    void argsIO(bool read, TString& text) override {
        if (read)
            patterns.parse(text, TString(","), true, -1);
        else
            patterns.join(text, TString(","));
    }
    bool matches(const TPartInventoryItem& entry) const override {
        return patterns.matchesAny(description_ ? entry.descriptionLower() : entry.nameLower());
    }
    TFilterRuleList patterns;

private:
    bool description_;
};

class NamesRule : public TPartBinRule {
public:
    explicit NamesRule(bool keywords) : keywords_(keywords) {}
    void argsIO(bool read, TString& text) override {
        if (read)
            names = splitLower(text);
        else
            joinNames(names, text);
    }
    bool matches(const TPartInventoryItem& entry) const override {
        // The raw answer is no here, so a negated category or keyword rule does take an entry in
        // this state.
        if (entry.state != TPartInventoryItem::stUpToDate)
            return false;  // the header is not loaded
        if (!keywords_) {
            for (const TString& n : names)
                if (n == entry.categoryLower())
                    return true;
            return false;
        }
        // One shared keyword is enough; the rule does not ask for all its names.
        for (const TString& n : names)
            for (const TString& k : entry.keywordsLower())
                if (n == k)
                    return true;
        return false;
    }
    std::vector<TString> names;

private:
    bool keywords_;
};

class LocationRule : public TPartBinRule {
public:
    void argsIO(bool read, TString& text) override {
        if (read)
            location = indexOfName(text.firstWord(1), partBinLocationNames, plCount);
        else
            text += TString(partBinLocationNames[location >= 0 && location < plCount ? location : 0]);
    }
    bool matches(const TPartInventoryItem& entry) const override {
        const int k = entry.effectiveKind();
        switch (location) {
            case plOffLib:
                return k == lkOffPrims || k == lkOffParts;
            case plUnOffLib:
                return k == lkUnoffPrims || k == lkUnoffParts;
            case plUser:
                return k == lkUserSource;
            case plLib:
                return isLibraryLocation(static_cast<TLDLocationKind>(k));
            // No location word, or an unknown one, matches nothing; negated, such a rule matches
            // every entry.
            default:
                return false;
        }
    }
    int location = plNone;
};

class FlagsRule : public TPartBinRule {
public:
    void argsIO(bool read, TString& text) override {
        if (read) {
            flags.clear();
            TStringList list;
            list.split(text, TString(","), true, 0, false, false);
            // Index 0 means an unknown word, which is dropped without a warning.
            for (int i = 0; i < list.count(); ++i)
                if (const int f = indexOfName(list[i], partBinFlagNames, pfCount))
                    flags.push_back(f);
            return;
        }
        for (int f : flags) {
            if (!text.isEmpty())
                text += u',';
            text += TString(partBinFlagNames[f]);
        }
    }
    bool matches(const TPartInventoryItem& entry) const override {
        // Without this check a rule with no known flag would fall through the loop and match every
        // entry.
        if (flags.empty())
            return false;
        // All flags must hold. With dirInRef, "3001.dat" passes while "s/3001s01.dat" fails for
        // its separator.
        for (int f : flags)
            if (f == pfDirInRef && (entry.name().find(u'/') >= 0 || entry.name().find(u'\\') >= 0))
                return false;
        return true;
    }
    std::vector<int> flags;
};

}  // namespace

// ---------------------------------------------------------------- patterns

void TFilterPattern::compile() {
    TString rest = source;
    bool leading = false, trailing = false;
    if (!rest.isEmpty() && rest[0] == u'*') {
        leading = true;
        rest.erase(0, 1);
    }
    // The first star is already gone, so a lone "*" leaves nothing to test here and ends with
    // empty text in the default mode.
    if (!rest.isEmpty() && rest.last() == u'*') {
        trailing = true;
        rest.dropEnd(1);
    }
    text = rest;
    if (rest.isEmpty())
        mode = defaultMode;
    else if (leading && trailing)
        mode = pmContains;
    else if (leading)
        mode = pmSuffix;
    else if (trailing)
        mode = pmPrefix;
    else
        mode = defaultMode;
}

bool TFilterPattern::matches(const TString& value) const {
    const std::u16string& v = value.str();
    const std::u16string& t = text.str();
    switch (mode) {
        case pmExact:
            return v == t;
        case pmPrefix:
            return v.size() >= t.size() && v.compare(0, t.size(), t) == 0;
        case pmSuffix:
            // The size test must come first: with a longer pattern the unsigned subtraction would
            // wrap and compare would throw.
            return v.size() >= t.size() && v.compare(v.size() - t.size(), t.size(), t) == 0;
        case pmContains:
            return v.find(t) != std::u16string::npos;
        default:
            return false;
    }
}

void TFilterRuleList::parse(const TString& text, const TString& separator, bool trim, int caseMode) {
    patterns_.clear();
    TStringList list;
    list.split(text, separator, trim, caseMode, false, false);
    for (int i = 0; i < list.count(); ++i) {
        if (list[i].isEmpty())
            continue;
        TFilterPattern p;
        p.source = list[i];
        p.defaultMode = defaultMode_;
        p.compile();
        patterns_.push_back(std::move(p));
    }
}

// Writes the source, not the compiled text, so the stars survive a round trip.
void TFilterRuleList::join(TString& out, const TString& separator) const {
    for (const TFilterPattern& p : patterns_) {
        if (p.source.isEmpty())
            continue;
        if (!out.isEmpty())
            out += separator;
        out += p.source;
    }
}

bool TFilterRuleList::matchesAny(const TString& value) const {
    for (const TFilterPattern& p : patterns_)
        if (p.matches(value))
            return true;
    return false;
}

// ---------------------------------------------------------------- rules

void TPartBinRule::applyStep(const TPartInventoryItem& entry, bool& result, bool& goOn) const {
    applyRuleStep(type, [&] { return matches(entry) != negated; }, result, goOn);
}

TString TPartBinRule::toLine() {
    TString line(partBinRuleTypeNames[type >= 0 && type < rtCount ? type : 0]);
    line += TString(negated ? " !" : " ");
    line += TString(partBinRuleKindNames[kind >= 0 && kind < rkCount ? kind : 0]);
    line += u' ';
    // The arguments go into their own string because the argsIO writers add a separator whenever
    // the text is not empty; given the line itself, they would start with a comma.
    TString args;
    argsIO(false, args);
    line += args;
    return line;
}

// Starts from no, so an empty list takes nothing. With "include all" then "exclude partName
// 3001*", "3001.dat" turns true, then false and stops, while "3002.dat" stays true. Order matters:
// an exclude placed first ends the run for its hits before a later include is asked.
bool TPartBinRuleList::evaluate(const TPartInventoryItem& entry) const {
    bool result = false, goOn = true;
    for (const auto& rule : rules_) {
        rule->applyStep(entry, result, goOn);
        if (!goOn)
            break;
    }
    return result;
}

namespace {

// A new rule of the kind; null for an unknown kind.
std::unique_ptr<TPartBinRule> newFilterRuleOfKind(int kind) {
    switch (kind) {
        case rkAll:
            return std::make_unique<AllRule>();
        case rkPartName:
            return std::make_unique<PatternRule>(TFilterPattern::pmExact, false);
        case rkDescription:
            // A bare word in a description rule matches anywhere in the text, whereas a bare part
            // name must match whole.
            return std::make_unique<PatternRule>(TFilterPattern::pmContains, true);
        case rkCategory:
            return std::make_unique<NamesRule>(false);
        case rkKeyword:
            return std::make_unique<NamesRule>(true);
        case rkLocKind:
            return std::make_unique<LocationRule>();
        case rkFlags:
            return std::make_unique<FlagsRule>();
        default:
            return nullptr;
    }
}

}  // namespace

std::unique_ptr<TPartBinRule> parsePartBinFilterRule(const TString& line, TLogSink* log) {
    const TPartBinRuleHead head = parsePartBinRuleHead(line, log);
    if (head.type == rtNone)
        return nullptr;
    const int kind = indexOfName(head.kindWord, partBinRuleKindNames, rkCount);
    std::unique_ptr<TPartBinRule> rule = placeRuleHead(newFilterRuleOfKind(kind), kind, head, log);
    if (rule) {
        // A copy, because argsIO takes a changeable string and head is const.
        TString rest = head.rest;
        rule->argsIO(true, rest);
    }
    return rule;
}

// Each popToken takes one word off the front of rest. "exclude !partName 3001*,3002" gives the
// exclude type, negated, kind word "partName" and rest "3001*,3002". The kind word is not checked
// here, so each caller can accept its own set of kinds.
TPartBinRuleHead parsePartBinRuleHead(const TString& line, TLogSink* log) {
    TPartBinRuleHead head;
    head.rest = line;
    TString typeWord;
    head.rest.popToken(typeWord);
    head.type = indexOfName(typeWord, partBinRuleTypeNames, rtCount);
    if (head.type == rtNone) {
        logIf(log, logLevelWarning, "Unknown filter rule type \"%s\".", typeWord.toUtf8().c_str());
        return head;
    }
    head.rest.popToken(head.kindWord);
    if (!head.kindWord.isEmpty() && head.kindWord[0] == u'!') {
        head.negated = true;
        head.kindWord.erase(0, 1);
    }
    return head;
}

void warnUnknownPartBinRuleKind(const TString& kindWord, TLogSink* log) {
    logIf(log, logLevelWarning, "Unknown filter rule kind \"%s\".", kindWord.toUtf8().c_str());
}

// The name skips the comma split and lower-casing of a parsed line, so it must already be in the
// lower-cased form that categoryLower gives. A blank name leaves the list empty, and the rule then
// matches nothing.
std::unique_ptr<TPartBinRule> makePartBinCategoryRule(const TString& matchForm) {
    auto rule = std::make_unique<NamesRule>(false);
    rule->kind = rkCategory;
    rule->type = rtInclude;
    if (!matchForm.trimmed().isEmpty())
        rule->names.push_back(matchForm);
    return rule;
}
