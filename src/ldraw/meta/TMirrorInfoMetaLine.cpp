#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/meta/TMirrorInfoMetaLine.h"

#include <iterator>

#include "foundation/TLogManager.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TLDVocabulary.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

const TString baseFlipKey("baseFlip");
const TString counterPartKey("counterPart");
const TString posCorKey("posCor");
const TString oriCorKey("oriCor");
const TString inheritableKey("inheritable");

const int counterSelf = 0;
const int counterAuto = 1;
const int counterStatic = 2;

}  // namespace

TMirrorInfo::TMirrorInfo(const TMirrorInfoMetaLine& meta, TLDSubFile* owner) : TMirrorInfo(meta.mirrorInfo) {
    this->owner = owner ? owner : meta.getSubFile();
}

void TMirrorInfo::propsIO(TIniValueIO& store, bool reading, TLogSink* log, int decimals) {
    const int axisCount = int(std::size(axisKeys));
    if (reading) {
        if (!store.ioEnumName(true, baseFlipKey, baseFlip, axisKeys, axisCount, 1)) {
            if (logWanted(log, logLevelWarning))
                logMessage(log, logLevelWarning, "Unknown baseFlip value, ignoring property.");
            baseFlip = 1;
        }
        counterPartName.clear();
        const TString value = store.getValue(counterPartKey, TString());
        if (value.isEmpty()) {
            counterPartKind = counterAuto;
        } else if (value.findFirstOf(u".") >= 0) {
            counterPartKind = counterStatic;
            counterPartName = value;
        } else if (value.equals(TString(counterPartKindKeys[counterAuto]), true)) {
            counterPartKind = counterAuto;
        } else {
            // A static counterpart needs a file name: the bare word means the part itself.
            counterPartKind = counterSelf;
            if (!value.equals(TString(counterPartKindKeys[counterSelf]), true) &&
                !value.equals(TString(counterPartKindKeys[counterStatic]), true)) {
                counterPartName = value;
                if (logWanted(log, logLevelWarning))
                    logMessage(log, logLevelWarning, "Unknown counterPart value \"%s\", ignoring property.",
                               value.toUtf8().c_str());
            }
        }
    } else {
        store.ioEnumName(false, baseFlipKey, baseFlip, axisKeys, axisCount, 1);
        TString value = counterPartName;
        if (value.isEmpty() && counterPartKind != counterAuto && counterPartKind >= 0 &&
            counterPartKind < int(std::size(counterPartKindKeys)))
            value = TString(counterPartKindKeys[counterPartKind]);
        if (value.isEmpty())
            store.remove(counterPartKey);
        else
            store.setValue(counterPartKey, value);
    }
    store.ioPoint3(reading, posCorKey, posCor, TPoint3(), decimals);
    store.ioRotation(reading, oriCorKey, oriCor, TMatrix(), decimals);
    store.ioBool(reading, inheritableKey, inheritable, false);
}

std::unique_ptr<TLDLineBase> TMirrorInfoMetaLine::newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const {
    (void)plain;
    return std::make_unique<TMirrorInfoMetaLine>(file, TString(), subFile);
}

TString TMirrorInfoMetaLine::getMetaKeyword() const { return keywordText(kwMirrorInfo); }

void TMirrorInfoMetaLine::propsIO(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) {
    mirrorInfo.propsIO(store, reading, log, getDecimals(forFile));
}

bool TMirrorInfoMetaLine::showPropsDialog(TEditManagerSession* session) {
    TLDDocUi* ui = ldservices::ui();
    return ui && ui->runLineDialog("runMirrorInfoMetaDlg", this, session, TString("Mirror info properties"));
}

std::unique_ptr<TLDAssignPartChange> TMirrorInfoMetaLine::makeAssignPartChange(TLDSubFile* part,
                                                                             TEditManagerSession* session) {
    (void)session;
    if (!part || (part->file() != getFile() && (!part->file() || part->file()->mainSubFile() != part)))
        return nullptr;
    TMirrorInfo record(*this, nullptr);
    record.counterPartKind = counterStatic;
    record.counterPartName = TLDSubFile::getRefNameFrom(part, getSubFile());
    return std::make_unique<TMirrorInfoChange>(this, TMirrorInfo(*this, nullptr), record);
}

void TMirrorInfoMetaLine::assign(const TMirrorInfo& record) {
    TLDLineWrite write(*this, ckContent);
    mirrorInfo = record;
    markChanged();
}
