#include "ldraw/meta/TZarvoMetaLine.h"

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDServices.h"

namespace {

// The property text has no escaping: a "]" or a line break inside a value would end the
// property early and let the rest read as further keys. Such values go out with ")" and
// blanks in their place.
void makeValuesStorable(TIniValueIO& store, const TString& keyword, bool report) {
    for (int i = 0; i < store.count(); ++i) {
        TString& value = store.values[i];
        if (value.findFirstOf(u"]\r\n") < 0)
            continue;
        value = value.withCharsReplaced(u"\r\n", u' ').withCharsReplaced(u"]", u')');
        if (report)
            logMessage(defaultLog(), logLevelWarning,
                       "The value of \"%s\" in the Zarvo meta \"%s\" holds \"]\" or a line break, which can not be "
                       "stored; written with \")\" and blanks in their place.",
                       store.keyAt(i).toUtf8().c_str(), keyword.toUtf8().c_str());
    }
}

}  // namespace

void TZarvoMetaLine::parseLine(const TString& text, TLogSink* log) {
    if (metaID == metaUnknownZarvo) {
        int next = 0;
        keyword = text.wordAt(0, next);
        props.fromBracketText(text.mid(next));
        textState = tsParsed;
        if (log && logAdmits(logLevelWarning))
            logMessage(log, logLevelWarning,
                       "This version of Zarvo does not support the Zarvo meta \"%s\", upgrading to the latest "
                       "version might fix this.",
                       keyword.toUtf8().c_str());
        return;
    }
    textState = tsParsed;
    props.fromBracketText(text);
    propsIO(props, true, log, false);
    switch (textState) {
    case tsParsed:
        break;
    case tsMalformed:
        if (log && logAdmits(logLevelWarning))
            logMessage(log, logLevelWarning,
                       "Malformed meta detected, it will be ignored. Upgrading to the latest Zarvo version might "
                       "fix this.");
        break;
    case tsUnsupported:
        if (log && logAdmits(logLevelWarning))
            logMessage(log, logLevelWarning,
                       "Not fully supported version of meta detected, it will be ignored. Upgrading to the latest "
                       "Zarvo version might fix this.");
        break;
    default:
        logShouldNotHappen("TZarvoMetaLine::parseLine");
        break;
    }
}

TIniValueIO TZarvoMetaLine::currentProps(bool forFile) const {
    TIniValueIO store(props);
    if (metaID == metaUnknownZarvo || textState == tsMalformed || textState == tsUnsupported)
        return store;
    store.insertPos = 0;
    // Writing only reads the fields.
    const_cast<TZarvoMetaLine*>(this)->propsIO(store, false, nullptr, forFile);
    store.insertPos = -1;
    makeValuesStorable(store, getMetaKeyword(), forFile);
    return store;
}

void TZarvoMetaLine::buildLineText(TString& out, bool forFile) const {
    TString value = getMetaKeyword();
    value += u' ';
    value += currentProps(forFile).toBracketText();
    const TLDKeywordId kw = kwZarvo;
    out = buildKeywordText(&kw, 1, value);
}

void TZarvoMetaLine::writeSourceRuns(TTextRunWriter& writer) const {
    if (!writer.addRun(TString("0"), "LDrawHL_lineType") || !writer.advance(1) ||
        !writer.addRun(keywordText(kwZarvo), keywordStyle()) || !writer.advance(1) ||
        !writer.addRun(getMetaKeyword(), "LDrawHL_Zarvo2ndKW"))
        return;
    TString params;
    if (metaID == metaUnknownZarvo) {
        params = props.toBracketText();
    } else {
        TIniValueIO fresh(props.omitDefaults);
        const_cast<TZarvoMetaLine*>(this)->propsIO(fresh, false, nullptr, true);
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
    propsIO(props, true, nullptr, false);
    copyExtra(other);
}

TLDLineBase* TUnknownZarvoMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain; (void)file; (void)subFile;
    return nullptr;
}
