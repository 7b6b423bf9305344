// What the header dialog's "Path" page reads and writes: the length options and the settings.
#include "foundation/TNotifyKinds.h"
#include "generated/path/TPathGenerator.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "render/TRenderMesh.h"

namespace {

// The present PATH_LENGTH lines in line order, read from the lines as they are now.
std::vector<TPathLengthMetaLine*> lengthLines(const TLDSubFile* owner) {
    std::vector<TPathLengthMetaLine*> out;
    for (int i = 0; owner && i < owner->lineCount(); ++i) {
        TLDLineBase* l = owner->lineAt(i);
        if (!l || l->getTextState() != tsParsed)
            continue;
        // The scan ends at the first metaGenerated line, so a PATH_LENGTH below it is not returned
        // and is never paired with a row.
        if (l->getMetaID() == metaGenerated)
            break;
        if (auto* len = dynamic_cast<TPathLengthMetaLine*>(l))
            out.push_back(len);
    }
    return out;
}

// Sets a setting that differs from value; answers whether it did.
template <class Field, class Value>
bool pathSettingSet(Field& field, const Value& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

void TPathGenerator::getLengthRows(std::vector<TPathLengthProps>& rows) const {
    for (TPathLengthMetaLine* line : lengthLines(owner)) {
        TPathLengthProps row;
        row.assignFromMeta(*line);
        rows.push_back(row);
    }
}

bool TPathGenerator::applySettings(int addFallBack, bool looped, int displayKind, double curveStep,
                                   int displayLenCor, const std::vector<TPathLengthProps>& rows) {
    auto* settings = dynamic_cast<TPathGenMetaLine*>(getSettingsMeta());
    bool changed = false;
    bool loopChanged = false;
    if (settings) {
        settings->fallBackMode = addFallBack;
        settings->markChanged();
        loopChanged = pathSettingSet(settings->looped, looped);
        // Each result is stored first, because calling pathSettingSet inside one || chain would
        // stop at the first change and leave the later settings unassigned.
        const bool kindChanged = pathSettingSet(settings->displayKind, displayKind);
        const bool stepChanged = pathSettingSet(settings->curveStep, curveStep);
        const bool correctionChanged = pathSettingSet(settings->displayLenCor, displayLenCor);
        changed = kindChanged || stepChanged || correctionChanged;
        if (changed || loopChanged)
            settings->markChanged();
    }
    std::vector<TPathLengthMetaLine*> lines = lengthLines(owner);
    bool linesChanged = false;
    const size_t common = std::min(lines.size(), rows.size());
    for (size_t i = 0; i < common; ++i) {
        TPathLengthProps current;
        current.assignFromMeta(*lines[i]);
        // Only a row that differs is written back, so equal rows neither mark their lines nor ask
        // for a regeneration.
        if (current != rows[i]) {
            rows[i].applyTo(*lines[i]);
            lines[i]->markChanged();
            linesChanged = true;
        }
    }
    for (size_t i = common; i < rows.size(); ++i) {
        int pos = -1;
        // The line has to be in the owner before the row is applied: insertMetaLine answers its
        // index, and the typed object is fetched from there. A row whose line cannot be inserted
        // is passed over.
        const int at = insertMetaLine(pos, makeLine(owner, TString("0 !ZARVO PATH_LENGTH")), 2);
        auto* line = at >= 0 ? dynamic_cast<TPathLengthMetaLine*>(owner->lineAt(at)) : nullptr;
        if (!line)
            continue;
        rows[i].applyTo(*line);
        line->markChanged();
        linesChanged = true;
    }
    for (size_t i = rows.size(); i < lines.size(); ++i)
        lines[i]->setSuppressed(true, true, false);
    if (rows.size() < lines.size())
        postChanged();
    // When metasDirty is already set, a further loop change posts no second notice.
    if (loopChanged && !metasDirty) {
        metasDirty = true;
        postGeneratorChanged();
    }
    // The row count is tested on its own because suppressing surplus lines does not set
    // linesChanged.
    if (changed || loopChanged || linesChanged || rows.size() < lines.size()) {
        markForRegeneration();
        postCollectPendingChanges(owner);
    }
    return true;
}
