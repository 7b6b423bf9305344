/*
 * Repairs edited snap meta values and hands them to their meta. applySnapMetaProp is the way in:
 * fixUp first changes the property object in place, so the caller sees the repaired values too,
 * then the meta copies them through assignProps. The texts are split into tokens, repaired by
 * position and joined again with single blanks.
 */
#include "ldraw/meta/TSnapPropsObj.h"

#include <string>
#include <vector>

#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapShapeMetas.h"
#include "ldraw/meta/TSnapText.h"

namespace {

std::string sixDecimals(double v) {
    std::string out;
    TString::formatDouble(out, v, 6, false);
    return out;
}

bool positiveNumber(const TString& token) {
    double v = 0;
    return TString::readDecimal(token.view(), v) && v > 0;
}

TString joinedTokens(const std::vector<TString>& tokens) {
    TString out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i)
            out += u' ';
        out += tokens[i];
    }
    return out;
}

}  // namespace

void TSnapCylProps::fixUp() {
    grid.validate(nullptr);
    // The tokens form triples of shape, radius and length, so i % 3 tells what a token must be. "X
    // 8" becomes R, 8 and an added length of 4.
    std::vector<TString> tokens = snapTokens(secsText);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i % 3 == 0) {
            // 5 stands for no match, one past the last index of the name table.
            int shape = 5;
            for (int k = 0; k < 5; ++k)
                if (tokens[i].equals(TString(snapShapeNames[k]), true))
                    shape = k;
            const bool firstSection = i == 0, lastSection = i + 3 >= tokens.size();
            // A lock shape borrows from a neighbour, which the first section lacks before it and
            // the last lacks after it. parseSecs would refuse such a line, so the shape turns
            // round.
            if (shape == 5 || (shape == ssLockPrev && firstSection) || (shape == ssLockNext && lastSection))
                shape = ssRound;
            tokens[i] = TString(snapShapeNames[shape]);
        } else if (!positiveNumber(tokens[i])) {
            tokens[i] = TString(sixDecimals(i % 3 == 1 ? 6 : 4));
        }
    }
    // Fills up the last triple; an empty text gets a whole R, 6, 4 section.
    while (tokens.empty() || tokens.size() % 3 != 0) {
        const size_t over = tokens.size() % 3;
        tokens.push_back(over == 0 ? TString("R") : TString(sixDecimals(over == 1 ? 6 : 4)));
    }
    if (grid.repeats())
        scaleMode = smNone;
    secsText = joinedTokens(tokens);
}

void TSnapClipProps::fixUp() {
    // Written as a negation so that NaN is replaced as well.
    if (!(radius > 0))
        radius = 6;
    if (!(length > 0))
        length = 4;
}

void TSnapFgrProps::fixUp() {
    if (!(radius > 0))
        radius = 6;
    std::vector<TString> tokens = snapTokens(seqText);
    std::vector<TString> kept;
    for (const TString& t : tokens)
        if (positiveNumber(t))
            kept.push_back(t);
    // The text is rewritten only if a token was dropped or none is left, so a good text keeps its
    // spacing. An empty result makes assignProps use its own default widths.
    if (kept.size() != tokens.size() || kept.empty())
        seqText = joinedTokens(kept);
}

bool normalizeBoundingText(int kind, TString& numbers, int& scaleMode) {
    std::vector<TString> tokens = snapTokens(numbers);
    const std::vector<TString> before = tokens;
    auto fill = [&](size_t count, const char* const* defaults) {
        // Cuts surplus numbers and adds empty tokens, which then take their defaults: a box with
        // "5 0 7 9" ends as "5 4 7".
        tokens.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (!positiveNumber(tokens[i]))
                tokens[i] = TString(defaults[i]);
    };
    static const char* const four[3] = {"4", "4", "4"};
    static const char* const cyl[2] = {"6", "4"};
    static const char* const six[1] = {"6"};
    switch (kind) {
    case sbPoint: tokens.clear(); break;
    case sbBox: fill(3, four); break;
    case sbCube: fill(1, four); break;
    case sbCyl: fill(2, cyl); break;
    default: fill(1, six); break;
    }
    bool changed = tokens != before;
    if ((scaleMode == smYOnly || scaleMode == smYandR) && kind != sbBox && kind != sbCyl) {
        scaleMode = smNone;
        changed = true;
    }
    if (tokens != before)
        numbers = joinedTokens(tokens);
    return changed;
}

void TSnapGenProps::fixUp() { normalizeBoundingText(boundKind, boundText, scaleMode); }

void applySnapMetaProp(TSnapMetaLineCore& meta, TSnapPropsObj& props, bool notify) {
    props.fixUp();
    meta.assignProps(props);
    // A clear meta has no placement and so fails this cast.
    if (auto* placed = dynamic_cast<TSnapMetaLineBase*>(&meta))
        placed->invalidatePreview();
    if (notify)
        meta.markChanged();
}
