/*
 * Reads, edits and writes the file type line in its two forms. TLDFileTypeInfo holds the data, and
 * its isLDrawOrg selects the form that is built; TLDFileTypeMetaLine adds the parse state, the
 * highlighted runs and the change marking. fileTypeCode is derived from partType and isLDrawOrg,
 * so updateFileTypeCode has to run after either changes. When parse finds no known type the line
 * becomes tsUnsupported, and buildLineText returns the text as read instead of building it from
 * the record.
 */
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TLDFileTypeMetaLine.h"

#include <iterator>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDTextMetaLine.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDLineParser.h"
#include "ldraw/model/TLDServices.h"

namespace {

constexpr int partTypeCount = int(std::size(ldPartTypeNames));
const TString unofficialPrefix("UNOFFICIAL_");

TString upper(std::u16string_view word) {
    TString out(word);
    out.setCase(1);
    return out;
}

}  // namespace

// ---- TLDFileTypeInfo ----

void TLDFileTypeInfo::resetRelease(int kind) {
    // partType, isOfficial and fileTypeCode are left alone here; reset and parse set them
    // afterwards.
    isLDrawOrg = true;
    releaseKind = kind;
    releaseText.clear();
    bareReleaseWord = false;
    unknownQualifiers.clear();
    for (bool& q : qualifiers)
        q = false;
}

void TLDFileTypeInfo::reset() {
    resetRelease(0);
    isOfficial = false;
    partType = 0;
    updateFileTypeCode();
}

void TLDFileTypeInfo::updateFileTypeCode() {
    // Both tables are indexed by partType 0 to 7: type 3 gives code 7 in the "!LDRAW_ORG" form and
    // 1 in the older one. A 0 in generic means the older form has no code for that type. Types
    // from 8 up share code 12, so the code alone does not tell them apart.
    static constexpr int official[] = {0, 5, 6, 7, 8, 9, 10, 11};
    static constexpr int generic[] = {0, 2, 0, 1, 0, 4, 3, 0};
    if (partType >= 8)
        fileTypeCode = 12;
    else if (partType >= 0)
        fileTypeCode = isLDrawOrg ? official[partType] : generic[partType];
    else
        fileTypeCode = 0;
}

void TLDFileTypeInfo::getExcludedTypes(std::vector<int>& out) const {
    out.clear();
    if (partType <= 0 || partType >= 15)
        return;
    // kindGroup sorts part types and typeGroup sorts file type codes into the same three groups: 0
    // models, 1 part level, 2 configurations. For partType 6 the codes 3 and 10 stay, and the
    // others from 1 to 11 are listed.
    auto kindGroup = [](int k) { return k == 6 || k == 9 ? 0 : k == 7 ? 2 : 1; };
    auto typeGroup = [](int t) { return t == 3 || t == 10 ? 0 : t == 11 ? 2 : 1; };
    const int group = kindGroup(partType);
    for (int t = 1; t <= 11; ++t)
        if (typeGroup(t) != group)
            out.push_back(t);
    // Code 12 stands for the types from 8 up, so it fits no type up to 7.
    if (partType <= 7)
        out.push_back(12);
}

void TLDFileTypeInfo::setOlderForm(TLDKeywordId officialKeyword, TLDKeywordId typeKeyword) {
    isLDrawOrg = false;
    // "UN-OFFICIAL" and "UNOFFICIAL" both give false here, and buildText writes either as
    // "UNOFFICIAL".
    isOfficial = officialKeyword == kwOfficial;
    switch (typeKeyword) {
    case kwPart: partType = 1; break;
    case kwModel: partType = 6; break;
    case kwPrimitive: partType = 3; break;
    default: partType = 0; break;
    }
    releaseKind = 0;
    releaseText.clear();
    bareReleaseWord = false;
    for (bool& q : qualifiers)
        q = false;
    updateFileTypeCode();
}

bool TLDFileTypeInfo::parse(const TString& text, TLogSink* log) {
    // Kind 2 is "no release", so a line without a release word is also written without one.
    resetRelease(2);

    TLDTokenReader reader(text);
    TString word = upper(reader.next());
    // A leading VRAX is stepped over and not stored, so buildText does not write it.
    if (word == TString("VRAX"))
        word = upper(reader.next());
    // The word is in upper case by now, so the prefix matches however it was written:
    // "Unofficial_Part" clears isOfficial and leaves "PART" for the lookup.
    isOfficial = !word.startsWith(unofficialPrefix);
    if (!isOfficial)
        word.erase(0, unofficialPrefix.length());
    // This type has two words; the second must be consumed here, or the loop below would take it
    // for a qualifier.
    if (word == TString("HI-RES")) {
        partType = upper(reader.next()) == TString("PRIMITIVE") ? 12 : 0;
    } else {
        partType = findInTable(word, ldPartTypeNames, 0, true);
        if (partType >= partTypeCount)
            partType = 0;
    }

    // Qualifiers may come in any order, but the release word ends the loop, with the word behind
    // it as releaseText. Both lookups are given the table size as their "not found" answer, so a
    // smaller result is a hit.
    for (std::u16string_view next = reader.next(); !next.empty(); next = reader.next()) {
        constexpr int releaseCount = int(std::size(ldReleaseKindNames));
        constexpr int qualifierCount = int(std::size(ldPartTypeQualifierNames));
        const int release = findInTable(next, ldReleaseKindNames, releaseCount, releaseCount, true);
        if (release < releaseCount) {
            releaseKind = release;
            releaseText = TString(reader.next());
            bareReleaseWord = releaseText.isEmpty();
            break;
        }
        const int q = findInTable(next, ldPartTypeQualifierNames, qualifierCount, qualifierCount, true);
        if (q < qualifierCount) {
            qualifiers[q] = true;
            continue;
        }
        const TString unknown(next);
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning, "Unknown qualifiers: \"%s\" will only preserve value.",
                       unknown.toUtf8().c_str());
        unknownQualifiers.appendPart(unknown, TString(" "));
    }
    updateFileTypeCode();
    return partType != 0;
}

void TLDFileTypeInfo::buildText(TString& out) const {
    if (!isLDrawOrg) {
        // The older form is just two words: qualifiers and release are not written.
        out = TString(isOfficial ? "OFFICIAL " : "UNOFFICIAL ");
        switch (partType) {
        case 1: out += "PART"; break;
        case 3: out += "PRIMITIVE"; break;
        case 5: out += "SHORTCUT"; break;
        case 6: out += "MODEL"; break;
        default: out += "UNKNOWN"; break;
        }
        return;
    }
    out = TString(isOfficial ? "" : "Unofficial_");
    if (partType >= 0 && partType < partTypeCount)
        out += ldPartTypeNames[partType];
    // Known qualifiers come out in table order, not in the order read, with the unknown ones
    // behind them. The release has to come last because parse stops reading there.
    for (int q = 0; q < 3; ++q) {
        if (qualifiers[q]) {
            out += u' ';
            out += ldPartTypeQualifierNames[q];
        }
    }
    if (!unknownQualifiers.isEmpty()) {
        out += u' ';
        out += unknownQualifiers;
    }
    if (releaseKind >= 0 && releaseKind < 2 && (!releaseText.isEmpty() || bareReleaseWord)) {
        out += u' ';
        out += ldReleaseKindNames[releaseKind];
        out.appendPart(releaseText, TString(" "));
    }
}

// The inverse of updateFileTypeCode: code 7 gives type 3, which maps back to 7. For codes 0 and 13
// the form, isOfficial and fileTypeCode have already changed when false is returned; partType
// keeps its value.
bool TLDFileTypeInfo::setFileTypeCode(int code, bool official, int typeForCode12) {
    isLDrawOrg = true;
    isOfficial = official;
    fileTypeCode = code;
    switch (code) {
    case 0:
    case 13: return false;
    case 1: partType = 3; isLDrawOrg = false; break;
    case 2: partType = 1; isLDrawOrg = false; break;
    case 3: partType = 6; isLDrawOrg = false; break;
    case 4: partType = 5; isLDrawOrg = false; break;
    case 5: partType = 1; break;
    case 6: partType = 2; break;
    case 7: partType = 3; break;
    case 8: partType = 4; break;
    case 9: partType = 5; break;
    case 10: partType = 6; break;
    case 11: partType = 7; break;
    case 12: partType = typeForCode12; break;
    default: break;
    }
    return true;
}

void TLDFileTypeInfo::set(int code, bool official, const TString& release, int kind, bool alias, bool physicalColour,
                          bool flexibleSection, const TString& unknownQualifierText, int typeForCode12) {
    isLDrawOrg = true;
    releaseKind = kind;
    fileTypeCode = code;
    isOfficial = official;
    releaseText = release;
    bareReleaseWord = false;
    setFileTypeCode(code, official, typeForCode12);
    qualifiers[qAlias] = alias;
    qualifiers[qPhysicalColour] = physicalColour;
    qualifiers[qFlexibleSection] = flexibleSection;
    unknownQualifiers = unknownQualifierText;
    // Derives the code again, so the stored one can differ from the argument: code 12 with
    // typeForCode12 3 ends as 7, and code 13 with an earlier partType 1 ends as 5.
    updateFileTypeCode();
}

// ---- TLDFileTypeMetaLine ----

TLDFileTypeMetaLine::TLDFileTypeMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile,
                                         TLDKeywordId leadKeyword)
    : TLDMetaLineBase(file, text, subFile, metaFileType),
      officialKeyword_(leadKeyword == kwOfficial || leadKeyword == kwUnofficial || leadKeyword == kwUnOfficialDash
                           ? leadKeyword
                           : kwNone) {
    // The record starts in the "!LDRAW_ORG" form, so the older form has to be set even before
    // parseLine runs.
    if (officialKeyword_ != kwNone)
        typeInfo.isLDrawOrg = false;
}

void TLDFileTypeMetaLine::parseLine(const TString& text, TLogSink* log) {
    if (officialKeyword_ != kwNone) {
        TLDTokenReader reader(text);
        typeInfo.setOlderForm(officialKeyword_, findKeyword(reader.next(), kwNone));
        textState = tsParsed;
        return;
    }
    typeInfo.reset();
    if (typeInfo.parse(text, log)) {
        textState = tsParsed;
        return;
    }
    logIf(log, logLevelWarning, "Unknown/malformed filetype, ignoring.");
    textState = tsUnsupported;
}

void TLDFileTypeMetaLine::buildLineText(TString& out, bool forFile) const {
    (void)forFile;
    if (textState == tsUnsupported) {  // an unknown type: kept as read
        out = textAsRead(*this);
        return;
    }
    TString info;
    typeInfo.buildText(info);
    if (!typeInfo.isLDrawOrg) {
        // Here info already begins with OFFICIAL or UNOFFICIAL, so no keyword goes in front.
        out = TString("0 ");
        out += info;
        return;
    }
    out = buildKeywordText(kwLDrawOrgBang, info);
}

std::unique_ptr<TLDLineBase> TLDFileTypeMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    // Nothing of typeInfo is carried over, and the new line has the "!LDRAW_ORG" form even when
    // this one has the older.
    return std::make_unique<TLDFileTypeMetaLine>(file, TString(), subFile, kwLDrawOrgBang);
}

void TLDFileTypeMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1))
        return;
    const TLDFileTypeInfo& t = typeInfo;
    if (!t.isLDrawOrg) {
        TString info;
        t.buildText(info);
        int next = 0;
        const TString first = info.wordAt(0, next);
        if (writer.addRun(first, "LDrawHL_metaKW") && writer.advance(1))
            writer.addRun(info.wordAt(next, next), "LDrawHL_metaKW");
        return;
    }
    if (!writer.addRun(keywordText(kwLDrawOrgBang), "LDrawHL_metaKW") || !writer.advance(1))
        return;
    TString type(t.isOfficial ? "" : "Unofficial_");
    if (t.partType >= 0 && t.partType < partTypeCount)
        type += ldPartTypeNames[t.partType];
    if (!writer.addRun(type, "LDrawHL_metaValue"))
        return;
    TString quals;
    // The runs are put together separately from buildText, so a change to the order or the release
    // condition there has to be repeated here.
    for (int q = 0; q < 3; ++q)
        if (t.qualifiers[q])
            quals.appendPart(TString(ldPartTypeQualifierNames[q]), TString(" "));
    quals.appendPart(t.unknownQualifiers, TString(" "));
    if (!quals.isEmpty() && !(writer.advance(1) && writer.addRun(quals, "LDrawHL_metaComment")))
        return;
    if (t.releaseKind >= 0 && t.releaseKind < 2 && (!t.releaseText.isEmpty() || t.bareReleaseWord) &&
        writer.advance(1) && writer.addRun(TString(ldReleaseKindNames[t.releaseKind]), "LDrawHL_metaParam") &&
        !t.releaseText.isEmpty() && writer.advance(1))
        writer.addRun(t.releaseText, "LDrawHL_metaValue");
}

void TLDFileTypeMetaLine::assignTypeInfo(const TLDFileTypeInfo& info) {
    // write lives to the end of the function and so spans both the assignment and markChanged.
    // officialKeyword_ stays as it was, but the text follows typeInfo.isLDrawOrg, so a line read
    // in the older form can be written in the other.
    TLDLineWrite write(*this, ckHeader);
    typeInfo.assign(info);
    markChanged();
}
