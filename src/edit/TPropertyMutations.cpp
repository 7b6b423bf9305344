// What the reference and marker property dialogs change: the parts of the main selected line
// that differ from the dialog's values, with the placement of the selection, as one compound
// entry (colour, referenced file, properties, placement in that order).
#include <memory>

#include "foundation/TNotifyKinds.h"
#include "edit/TChangeItems.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "foundation/TLogManager.h"
#include "ldraw/meta/TMarkerMetaLine.h"
#include "ldraw/meta/TSnapMetaLine.h"
#include "ldraw/meta/TSnapPropsObj.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// The name and permanence of a marker.
class TMarkerPropsMutation : public TLineItem {
public:
    TMarkerPropsMutation(TMarkerMetaLine* line, const TString& name, bool isTemp)
        : TLineItem(line), oldName_(line->name), newName_(name), oldTemp_(line->isTemp), newTemp_(isTemp) {}
    void apply() override { set(newName_, newTemp_); }
    bool revert() override {
        set(oldName_, oldTemp_);
        restoreState();
        return true;
    }
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this); }

private:
    void set(const TString& name, bool isTemp) {
        auto* marker = static_cast<TMarkerMetaLine*>(line_);
        TLDChangeApplyScope quiet(*line_->getFile());
        TLDLineWrite write(*line_, ckContent);
        marker->name = name;
        marker->isTemp = isTemp;
        line_->markChanged();
    }
    TString oldName_, newName_;
    bool oldTemp_, newTemp_;
};

// Every value of a snap meta; both property objects are kept.
class TSnapMetaPropsMutation : public TLineItem {
public:
    TSnapMetaPropsMutation(TSnapMetaLineCore* line, std::unique_ptr<TSnapPropsObj> props)
        : TLineItem(line), old_(line->createPropsObj(true)), new_(std::move(props)) {}
    void apply() override { set(*new_); }
    bool revert() override {
        set(*old_);
        restoreState();
        return true;
    }
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + 2 * sizeof(TSnapCylProps); }

private:
    void set(const TSnapPropsObj& props) {
        TLDChangeApplyScope quiet(*line_->getFile());
        TLDLineWrite write(*line_, ckContent);
        static_cast<TSnapMetaLineCore*>(line_)->assignProps(props);
        line_->markChanged();
    }
    std::unique_ptr<TSnapPropsObj> old_, new_;
};

void propertyMutationsNest(TChangeList& compound, std::unique_ptr<TChangeList> group) {
    compound.addItem(std::make_unique<TChangeGroupRef>(std::move(group)));
}

}  // namespace

// The selection placed so that the main line gets matrix (the others keep their placement
// relative to it), or the main line alone; the centre follows when one is given.
void TEditManagerSession::addPlacementChange(TChangeList& compound, const TMatrix& matrix, const TPoint3* centre,
                                             bool mainOnly) {
    TLDLineBase* main = selection_->mainItem() ? selection_->mainItem()->line() : nullptr;
    auto group = std::make_unique<TChangeList>(this, nkChangeTransform);
    if (mainOnly) {
        if (main && main->getMatrix())
            group->addItem(std::make_unique<TLineMatrixMutation>(main, matrix));
    } else if (main && main->getMatrix()) {
        // Carries the main line's placement onto matrix.
        const TMatrix r = placementCarry(*main->getMatrix(), matrix);
        std::vector<TLDLineBase*> lines;
        selection_->collectLines(lines);
        for (TLDLineBase* line : lines) {
            if (!line->getMatrix() || line->getTextState() != tsParsed)
                continue;
            TMatrix placed = line == main ? matrix : *line->getMatrix() * r;
            group->addItem(std::make_unique<TLineMatrixMutation>(line, placed));
        }
        if (centre || selection_->hasCustomCenter())
            group->addSelCenterItem(centre ? *centre : matrix.pos());
    }
    if (group->count() > 0)
        propertyMutationsNest(compound, std::move(group));
    // A line placed alone in a part takes its matrix as the insertion placement directly.
    setInsertFromMatrix(matrix, mainOnly && main && main->getSubFile() && main->getSubFile()->isPartLevel());
}

void TEditManagerSession::applyLDRefPropsMutation(const TString& fileNameIn, const TMatrix& matrix, int colorCode,
                                                  const TPoint3* centre, bool localPlacement) {
    TLDLineBase* line = mainLineForProps();
    if (!line)
        return;
    if (!line->isSubFileRef()) {
        logShouldNotHappen("TEditManagerSession::applyLDRefPropsMutation");
        return;
    }
    auto compound = std::make_unique<TChangeList>(this, 0);
    // A type 1 line without a name would not read back: the name stays.
    if (fileNameIn.trimmed().isEmpty())
        showMessage("A reference needs the name of the file it places; the name stays as it was.");
    // As the caps do: the colour and the part become the working ones.
    addColorAndFileChange(line, colorCode, &fileNameIn, *compound);
    addPlacementChange(*compound, matrix, centre, localPlacement);
    applyProps(std::move(compound));
}

void TEditManagerSession::applyMarkerPropsMutation(const TString& name, bool isStatic, const TMatrix& matrix,
                                                   const TPoint3* centre) {
    TLDLineBase* line = mainLineForProps();
    if (!line)
        return;
    auto* marker = dynamic_cast<TMarkerMetaLine*>(line);
    if (!marker) {
        logShouldNotHappen("TEditManagerSession::applyMarkerPropsMutation");
        return;
    }
    auto compound = std::make_unique<TChangeList>(this, 0);
    if (!name.equals(marker->name) || isStatic == marker->isTemp) {
        auto group = std::make_unique<TChangeList>(this, 0);
        group->addItem(std::make_unique<TMarkerPropsMutation>(marker, name, !isStatic));
        propertyMutationsNest(*compound, std::move(group));
    }
    addPlacementChange(*compound, matrix, centre, false);
    applyProps(std::move(compound));
}

void TEditManagerSession::applySnapMetaProps(const TMatrix& matrix, const TPoint3* centre, TLDLineBase* meta,
                                             std::unique_ptr<TSnapPropsObj> props) {
    selection_->recount();
    TLDLineBase* main = selection_->mainItem() ? selection_->mainItem()->line() : nullptr;
    if (!meta || meta != main || selection_->totalLines() == 0 || !checkEditAllowed(false, true, true))
        return;
    auto* snap = dynamic_cast<TSnapMetaLineCore*>(meta);
    // Properties of another meta kind would be read wrongly.
    if (props && (!snap || props->getMetaID() != meta->getMetaID()))
        return;
    auto compound = std::make_unique<TChangeList>(this, 0);
    if (meta->getMatrix())
        addPlacementChange(*compound, matrix, centre, false);
    if (props) {
        props->fixUp();
        auto group = std::make_unique<TChangeList>(this, nkChangeSnapMetaProps);
        group->addItem(std::make_unique<TSnapMetaPropsMutation>(snap, std::move(props)));
        propertyMutationsNest(*compound, std::move(group));
    }
    if (compound->count() > 0)
        applyProps(std::move(compound));
}

void TEditManagerSession::applyProps(std::unique_ptr<TChangeList> compound) {
    if (compound)
        commitChange(std::move(compound));
}

bool TEditManagerSession::editMainItemProps(bool wantResult) {
    selection_->recount();
    TSelItem* main = selection_->mainItem();
    TLDLineBase* line = main ? main->line() : nullptr;
    if (!line)
        return false;
    bool result = false;
    // A line of a group active on the current layer opens the group's dialog, with the
    // selection item that holds the group (an item of its own when none does).
    TEditSelection* group = main->nested;
    const TSelItem* holder = main;
    TSelItem own;
    if (!group)
        if (TGroupManager* groups = groupManager())
            if (TSelGroupSet* set = groups->groupOf(this, line)) {
                group = set;
                own.nested = set;
                holder = &own;
                for (int i = 0; i < selection_->count(); ++i)
                    if (selection_->itemAt(i)->nested == set)
                        holder = selection_->itemAt(i);
            }
    if (group) {
        result = group->showProperties(this, const_cast<TSelItem&>(*holder));
    } else {
        result = line->showPropsDialog(this);
    }
    return wantResult ? result : true;
}

bool TEditManagerSession::handleClick() {
    if ((currentHot_ && currentHot_->editProperties()) || (activeHot_ && activeHot_->editProperties()))
        return true;
    return editMainItemProps(false);
}

bool TEditManagerSession::editProperties() {
    selection_->recount();
    TSelItem* main = selection_->mainItem();
    TLDLineBase* line = main ? main->line() : nullptr;
    THotIntObj* active = activeHot_;
    THotIntObj* current = currentHot_;
    if (active && line && active->targetLine() != line) {
        if (!(current && current->editProperties()))
            editMainItemProps(false);
        return true;
    }
    if ((active && active->editProperties()) || (current && current->editProperties()))
        return true;
    if (line) {
        editMainItemProps(false);
    } else {
        showHeaderDialog(false, false);
    }
    return true;
}
