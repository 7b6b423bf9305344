#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TScriptMetaLine.h"

#include <atomic>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDFile.h"

namespace {

std::atomic<TScriptSourceNotifier*> sourceNotifier{nullptr};

const TString sourceKey("source");

}  // namespace

TScriptSourceNotifier* TScriptMetaLine::notifier() { return sourceNotifier.load(std::memory_order_acquire); }

void TScriptMetaLine::setNotifier(TScriptSourceNotifier* notifier) {
    sourceNotifier.store(notifier, std::memory_order_release);
}

std::unique_ptr<TLDLineBase> TScriptMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TScriptMetaLine>(file, TString(), subFile);
}


TString TScriptMetaLine::modelFilePath() const {
    const TLDFile* owner = getFile();
    if (!owner || owner->path().isEmpty())
        return TString();
    return owner->path() + owner->name();
}

void TScriptMetaLine::parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    (void)log;
    (void)forFile;
    const TString model = modelFilePath();
    if (reading) {
        store.ioString(true, sourceKey, source, TString());
        if (!model.isEmpty())
            source.makeAbsolute(model.folderOf(true));
        return;
    }
    TString value = getSourceText();
    store.ioString(false, sourceKey, value, TString());
}

TString TScriptMetaLine::getSourceText() const {
    const TString model = modelFilePath();
    TString value = model.isEmpty() ? source : source.relativePath(model);
    // The property is read trimmed: a first folder whose name begins with a blank is
    // written behind ".\", which reading drops again.
    if (!value.isEmpty() && value.trimmed(true, false).length() != value.length())
        value = TString(".\\") + value;
    return value;
}

bool TScriptMetaLine::setSource(const TString& path, bool force) {
    TLDLineWrite write(*this, ckHeader);
    // Exact: file names are case-sensitive, "Car.lua" for "car.lua" names another file.
    if (!force && path == source)
        return true;
    if (path.findFirstOf(u"]\r\n") >= 0) {
        // The property text has no escaping: such a value would end the property early.
        logMessage(defaultLog(), logLevelWarning,
                   "The script path \"%s\" contains \"]\" or a line break and can not be stored in the model file, "
                   "the script was not changed.",
                   path.toUtf8().c_str());
        return false;
    }
    if (path.trimmed(false, true).length() != path.length()) {
        // The property is read trimmed: the blank would be lost and the path name another file.
        logMessage(defaultLog(), logLevelWarning,
                   "The script path \"%s\" ends with a blank and can not be stored in the model file, the script was "
                   "not changed.",
                   path.toUtf8().c_str());
        return false;
    }
    const bool wasEmpty = source.isEmpty();
    source = path;
    markChanged();
    if (TScriptSourceNotifier* n = notifier())
        n->scriptSourceChanged(this, wasEmpty);
    return true;
}
