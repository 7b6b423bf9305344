#include "ldraw/meta/TZarvoMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDServices.h"

namespace {

// The property text has no escaping: a "]" or a line break inside a value would end the
// property early and let the rest read as further keys. Such values go out with ")" and
// blanks in their place. Reading trims every value, so blanks at its ends are not written
// either: the text then reads back as written.
void makeValuesStorable(TIniValueIO& store, const TString& keyword, bool report) {
    for (int i = 0; i < store.count(); ++i) {
        TString& value = store.values[i];
        if (value.findFirstOf(u"]\r\n") >= 0) {
            value = value.withCharsReplaced(u"\r\n", u' ').withCharsReplaced(u"]", u')');
            if (report)
                logMessage(defaultLog(), logLevelWarning,
                           "The value of \"%s\" in the Zarvo meta \"%s\" holds \"]\" or a line break, which can not "
                           "be stored; written with \")\" and blanks in their place.",
                           store.keyAt(i).toUtf8().c_str(), keyword.toUtf8().c_str());
        }
        const TString trimmed = value.trimmed();
        if (trimmed.length() == value.length())
            continue;
        value = trimmed;
        if (report)
            logMessage(defaultLog(), logLevelWarning,
                       "The value of \"%s\" in the Zarvo meta \"%s\" begins or ends with blanks, which can not be "
                       "stored; written without them.",
                       store.keyAt(i).toUtf8().c_str(), keyword.toUtf8().c_str());
    }
}

// A repeated key: reading takes its first occurrence. The later ones stay behind it while
// it is written, but go once it is left out (an empty value), as they would then be read
// in its place.
void dropShadowedRepeats(TIniValueIO& store) {
    for (int i = 0; i < store.count(); ++i) {
        if (!store.values[i].isEmpty())
            continue;
        for (int j = store.count() - 1; j > i; --j) {
            if (store.keys[j] == store.keys[i]) {
                store.keys.removeAt(j);
                store.values.removeAt(j);
            }
        }
    }
}

void warnRepeatedKeys(const TIniValueIO& store, const TString& keyword, TLogSink* log) {
    if (!logWanted(log, logLevelWarning))
        return;
    for (int i = 1; i < store.count(); ++i) {
        int earlier = 0;
        for (int k = 0; k < i; ++k)
            if (store.keys[k] == store.keys[i])
                ++earlier;
        if (earlier == 1)  // once per key, at its second occurrence
            logMessage(log, logLevelWarning,
                       "The property \"%s\" is given more than once in the Zarvo meta \"%s\", only the first value "
                       "is used.",
                       store.keys[i].toUtf8().c_str(), keyword.toUtf8().c_str());
    }
}

// A meta that reading refused: it is ignored, and a newer version may read it.
void warnIgnoredMeta(TLogSink* log, const char* what) {
    if (logWanted(log, logLevelWarning))
        logMessage(log, logLevelWarning,
                   "%s, it will be ignored. Upgrading to the latest Zarvo version might fix this.", what);
}

}  // namespace

void TZarvoMetaLine::parseLine(const TString& text, TLogSink* log) {
    if (metaID == metaUnknownZarvo) {
        int next = 0;
        keyword = text.wordAt(0, next);
        props.fromBracketText(text.mid(next));
        warnRepeatedKeys(props, keyword, log);
        textState = tsParsed;
        if (logWanted(log, logLevelWarning))
            logMessage(log, logLevelWarning,
                       "This version of Zarvo does not support the Zarvo meta \"%s\", upgrading to the latest "
                       "version might fix this.",
                       keyword.toUtf8().c_str());
        return;
    }
    textState = tsParsed;
    props.fromBracketText(text);
    warnRepeatedKeys(props, getMetaKeyword(), log);
    parseProperty(props, true, log, false);
    switch (textState) {
    case tsParsed:
        break;
    case tsMalformed:
        warnIgnoredMeta(log, "Malformed meta detected");
        break;
    case tsUnsupported:
        warnIgnoredMeta(log, "Not fully supported version of meta detected");
        break;
    default:
        logShouldNotHappen("TZarvoMetaLine::parseLine");
        break;
    }
}

TIniValueIO TZarvoMetaLine::currentProps(bool forFile) const {
    TIniValueIO store(props);
    if (metaID != metaUnknownZarvo && textState != tsMalformed && textState != tsUnsupported) {
        store.insertPos = 0;
        // Writing only reads the fields.
        const_cast<TZarvoMetaLine*>(this)->parseProperty(store, false, nullLogSink(), forFile);
        store.insertPos = -1;
        makeValuesStorable(store, getMetaKeyword(), forFile);
    }
    dropShadowedRepeats(store);
    return store;
}

void TZarvoMetaLine::buildLineText(TString& out, bool forFile) const {
    TString value = getMetaKeyword();
    value += u' ';
    value += currentProps(forFile).toBracketText();
    out = buildKeywordText(kwZarvo, value);
}

void TZarvoMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwZarvo), keywordStyle()) || !writer.advance(1) ||
        !writer.addRun(getMetaKeyword(), "LDrawHL_Zarvo2ndKW"))
        return;
    TString params;
    if (metaID == metaUnknownZarvo) {
        params = currentProps(true).toBracketText();
    } else {
        TIniValueIO fresh(props.omitDefaults);
        const_cast<TZarvoMetaLine*>(this)->parseProperty(fresh, false, nullLogSink(), true);
        makeValuesStorable(fresh, getMetaKeyword(), false);
        if (fresh.count() > 0)
            params = fresh.toBracketText();
    }
    if (!params.isEmpty() && writer.advance(1))
        writer.addRun(params, "LDrawHL_ZarvoParams");
}

void TZarvoMetaLine::assignFrom(const TZarvoMetaLine& other) {
    rawText = other.rawText;
    // The other meta's fields may have changed since its properties were read.
    props.assignFrom(other.currentProps(false));
    parseProperty(props, true, nullLogSink(), false);
    copyExtra(other);
}

bool ioEnumKept(TIniValueIO& store, bool reading, const TString& key, int& index, const char* const* names,
                int count, int def) {
    if (reading) {
        if (store.ioEnumName(true, key, index, names, count, def))
            return true;
        index = count;
        return false;
    }
    if (index >= 0 && index < count)
        store.ioEnumName(false, key, index, names, count, def);
    return true;
}

std::unique_ptr<TLDLineBase> TUnknownZarvoMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;
}

int metaPrecision(const TLDLineBase& line, bool forFile) {
    const int d = line.getDecimals(forFile);
    return d > 0 ? d : 6;
}

void TZarvoMetaLine::writePlacement(TMatrix& posOri, const TMatrix& matrix, bool& boundsFlag, bool countGlobally) {
    TLDLineWrite write(*this, ckMatrix);
    posOri = matrix;
    markChanged();
    boundsFlag = true;
    notifyChanged(countGlobally);
}

TString TZarvoMetaLine::getMetaKeyword() const {
    const TLDKeywordId kw = metaKindFacts[metaID].zarvoKeyword;
    return kw == kwNone ? keyword : keywordText(kw);
}
