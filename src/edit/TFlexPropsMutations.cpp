// What the path and spring meta dialogs change: the parts of the main selected meta that
// differ, with the placement of the selection, as one compound entry; and the point change a
// handle drag keeps applying.
#include <memory>
#include <vector>

#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "edit/TEditSelection.h"
#include "edit/TFlexChangeItems.h"
#include "foundation/TLogManager.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TGeneratorBase.h"
#include "ldraw/model/TLDChangeHook.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

namespace {

// Turns what the property dialogs return into change groups and hands them to the session. Most
// dialog methods fetch the main selected meta through mainMetaFor, nest one group per changed part
// in a compound of kind 0, add the placement and pass the compound to applyProps, so one undo
// takes back the whole dialog. Spring sections go without the compound, and a handle drag enters
// through applyAnimationChange with a given meta instead of the selection. The items keep old and
// new values and write them to the line on apply and revert.
void nest(TChangeList& compound, std::unique_ptr<TChangeList> group) {
    compound.addItem(std::make_unique<TChangeGroupRef>(std::move(group)));
}

// Wraps a single item in a group of its own, whose kind tells listeners what sort of change it is.
// The result can be nested in a compound or applied by itself.
std::unique_ptr<TChangeList> groupWith(TEditManagerSession* session, int kind, std::unique_ptr<TChangeItem> item) {
    auto group = std::make_unique<TChangeList>(session, kind);
    group->addItem(std::move(item));
    return group;
}

}  // namespace

// ---------------------------------------------------------------- items

void TPathPointPropsMutation::set(const TPathPointProps& props) {
    // Both apply and revert come through here, so the scope, the changed mark and the regeneration
    // are the same in either direction. The file is dereferenced unchecked: the line must still
    // belong to one.
    TLDChangeApplyScope quiet(*line_->getFile());
    static_cast<TPathPointMetaLine*>(line_)->applyProps(props, true);
    line_->markChanged();
    // The curve follows at once, each step of a handle drag and each undo.
    if (TLDSubFile* owner = line_->getSubFile())
        if (TGeneratorBase* generator = owner->generator())
            generator->markForRegeneration();
}

void TPathPointPropsMutation::apply() { set(new_); }

bool TPathPointPropsMutation::revert() {
    set(old_);
    // Has to follow set, which marks the line as changed; in the other order that mark would
    // outlast the undo.
    restoreState();
    return true;
}

void TPathPointChangeList::notifyChange(bool applied) {
    // Only applying is held back. A revert posts its full notice even while holdNotify is set, so
    // an undo during a drag is still announced.
    if (!holdNotify || !applied) {
        postNotification(applied);
        return;
    }
    // A plain document notice while held: the views draw again.
    if (TNotifyHub* hub = notifyHub()) {
        TLDFileNotification msg(nkChangeListDone, {});
        hub->post(msg);
    }
}

// ---------------------------------------------------------------- helpers

TLDLineBase* TEditManagerSession::mainLineForProps() {
    // Every properties change of the main line starts with this check; null tells the caller to
    // stop without making a group.
    if (!checkEditAllowed(false, true, true))
        return nullptr;
    // The main item and the line total are read only after the recount, so that both describe the
    // present selection.
    selection_->recount();
    TLDLineBase* line = selection_->mainItem() ? selection_->mainItem()->line() : nullptr;
    return selection_->totalLines() == 0 ? nullptr : line;
}

TLDLineBase* TEditManagerSession::mainMetaFor(int metaID, const char* operation) {
    TLDLineBase* line = mainLineForProps();
    if (!line)
        return nullptr;
    // The callers cast the result to the class of metaID with static_cast, so this test is what
    // makes their cast valid. A line of the right kind whose text is not in the parsed state is
    // logged and refused as well.
    if (line->getMetaID() != metaID || line->getTextState() != tsParsed) {
        logShouldNotHappen(operation);
        return nullptr;
    }
    return line;
}

// Adds up to two groups to compound, one for the colour and one for the referenced part, and none
// for a value that stays the same. The groups are only collected here; the caller applies them. An
// early return in the file part leaves a colour group already nested in place.
void TEditManagerSession::addColorAndFileChange(TLDLineBase* line, int colorCode, const TString* fileNameIn,
                                                TChangeList& compound) {
    TLDLibraryLink* lib = ldservices::library();
    TLDrawColor* current = line->getColor();
    // A line without a colour counts as 16, so asking for 16 there adds no colour change, while
    // asking for 4 does.
    const int currentCode = lib && current ? lib->colorCode(current) : 16;
    // Follows the colour the line will end up with, for the notice below: the new one if the
    // library knows the code, else the current one.
    TLDrawColor* used = current;
    if (currentCode != colorCode && lib) {
        if (TLDrawColor* color = lib->getColor(colorCode)) {
            used = color;
            auto group = std::make_unique<TChangeList>(this, nkChangeColor);
            group->addColorItem(line, color);
            nest(compound, std::move(group));
            // The colour counts as used at once; it becomes the working colour unless locked.
            postColorUsed(color);
            TEditManager* manager = editManager();
            if (manager && !manager->workColorLocked() && color != manager->workColor())
                manager->setWorkColorCore(color);
        }
    }
    if (!fileNameIn)
        return;
    TString fileName = *fileNameIn;
    fileName.setPathDelim(true);
    TString oldName;
    line->getRefName(oldName);
    // The delimiters were unified above, before the comparison with the present reference name. A
    // blank or equal name means that the reference stays.
    if (fileName.trimmed().isEmpty() || fileName.equals(oldName) || !lib || !line->getFile())
        return;
    TString found;
    TLDSubFile* target = lib->getSubFile(fileName, line->getFile()->path(), line->getSubFile(), found, true, false);
    if (!target)
        return;
    // The part must be usable where the line lies: the nest destination in nested mode.
    std::vector<TLDLineBase*> chain;
    TLDSubFile* dest = intMode_ == imNested ? getInsertTarget(chain) : subFile_;
    if (!dest)
        dest = line->getSubFile();
    TWorkPart candidate;
    candidate.setSubFile(target);
    // If the line lies in A and the target is A itself, or refers to A through other subfiles, the
    // new reference would close a loop.
    if (target == line->getSubFile() || target->dependsOn(line->getSubFile(), true)) {
        showMessage("Can not insert, this would result in a circular reference.");
        return;
    }
    if (!candidate.checkInsertInto(dest, true))
        return;
    // The present target goes into the item along with the new one, so that a revert has something
    // to return to.
    nest(compound, groupWith(this, nkChangeReference,
                             std::make_unique<TRefTargetMutation>(line, line->getRefSubFile(), target)));
    if (TNotifyHub* hub = notifyHub()) {
        TWorkPartNotice notice;
        notice.part = &candidate;
        notice.object = line;
        // The code is -1 when the line has no colour and none was found for it.
        notice.colorCode = used ? lib->colorCode(used) : -1;
        TWorkPartNotification msg(nkPartUsed, notice);
        hub->post(msg);
    }
    if (TEditManager* manager = editManager())
        manager->assignWorkPart(candidate, false);
}

// ---------------------------------------------------------------- dialogs

template <class Meta, class Mutation, class Props>
void TEditManagerSession::applyCapChange(int metaID, int kind, const char* operation, const TString& fileName,
                                         const TMatrix& matrix, int colorCode, const TPoint3* centre,
                                         const Props& props) {
    // Shared by the path and spring caps. Meta, Mutation and metaID must belong together, since
    // the cast relies on the ID that mainMetaFor has checked.
    auto* cap = static_cast<Meta*>(mainMetaFor(metaID, operation));
    if (!cap)
        return;
    auto compound = std::make_unique<TChangeList>(this, 0);
    addColorAndFileChange(cap, colorCode, &fileName, *compound);
    // The present values are read from the line into the same record type and compared, so an
    // unchanged record adds no group.
    if (Props(*cap) != props)
        nest(*compound, groupWith(this, kind, std::make_unique<Mutation>(cap, props)));
    addPlacementChange(*compound, matrix, centre, false);
    applyProps(std::move(compound));
}

// Supplies the class, the item type, the meta ID and the notice kind as one matching set; the
// operation name is used for the log entry when the main line is of another kind.
void TEditManagerSession::applyPathCapPropsMutation(const TString& fileName, const TMatrix& matrix, int colorCode,
                                                    const TPoint3* centre, const TPathCapProps& props) {
    applyCapChange<TPathCapMetaLine, TPathCapPropsMutation>(metaPathCap, nkChangePathCap,
                                                            "TEditManagerSession::applyPathCapPropsMutation",
                                                            fileName, matrix, colorCode, centre, props);
}

// Works like the caps but takes no matrix or centre, so the compound gets no placement change.
void TEditManagerSession::applyPathSkinPropsMutation(const TString& fileName, int colorCode,
                                                     const TPathSkinProps& props) {
    auto* skin = static_cast<TZRVPathSkinMetaLine*>(
        mainMetaFor(metaPathSkin, "TEditManagerSession::applyPathSkinPropsMutation"));
    if (!skin)
        return;
    auto compound = std::make_unique<TChangeList>(this, 0);
    addColorAndFileChange(skin, colorCode, &fileName, *compound);
    nest(*compound, groupWith(this, nkChangePathSkin, std::make_unique<TPathSkinPropsMutation>(skin, props)));
    applyProps(std::move(compound));
}

void TEditManagerSession::applyPathPointPropsMutation(const TPathPointProps& props, const TMatrix& matrix,
                                                      const TPoint3* centre) {
    auto* point = static_cast<TPathPointMetaLine*>(
        mainMetaFor(metaPathPoint, "TEditManagerSession::applyPathPointPropsMutation"));
    if (!point)
        return;
    auto compound = std::make_unique<TChangeList>(this, 0);
    if (!samePathPointProps(pathPointPropsOf(*point), props)) {
        // Created with holdNotify false: a change from the dialog is a single step and announces
        // itself in full, unlike the steps of a drag.
        auto group = std::make_unique<TPathPointChangeList>(this, false);
        group->addItem(std::make_unique<TPathPointPropsMutation>(point, props));
        nest(*compound, std::move(group));
    }
    addPlacementChange(*compound, matrix, centre, false);
    applyProps(std::move(compound));
}

void TEditManagerSession::applySpringCapPropsMutation(const TString& fileName, const TMatrix& matrix, int colorCode,
                                                      const TPoint3* centre, const TSpringCapProps& props) {
    applyCapChange<TSpringCapMetaLine, TSpringCapPropsMutation>(metaSpringCap, nkChangeSpringCap,
                                                                "TEditManagerSession::applySpringCapPropsMutation",
                                                                fileName, matrix, colorCode, centre, props);
}

namespace {

// Builds the group change for line and, where the part has exactly two metas of this kind, for its
// partner too, so that the two keep different groups and are undone together.
template <class Meta, class Item>
std::unique_ptr<TChangeList> endGroupItems(TEditManagerSession* session, int kind, TLDLineBase* line, int group) {
    auto list = std::make_unique<TChangeList>(session, kind);
    list->addItem(std::make_unique<Item>(static_cast<Meta*>(line), group));
    // The other one of the part's two takes the other group.
    const TLDSubFile* s = line->getSubFile();
    std::vector<TLDLineBase*> same;
    for (int i = 0; s && i < s->lineCount(); ++i) {
        TLDLineBase* l = s->lineAt(i);
        // Lines that are not parsed are passed over before their meta ID is looked at, so they do
        // not count towards the pair.
        if (!l || l->getTextState() != tsParsed)
            continue;
        // What follows this meta is left out of the search, so metas after it cannot upset the
        // count of two.
        if (l->getMetaID() == metaGenerated)
            break;
        if (l->getMetaID() == line->getMetaID())
            same.push_back(l);
    }
    // Setting line to 0 gives the other one 1, and setting it to 1 gives the other one 0. With a
    // single meta, or three and more, there is no clear partner and only line changes.
    if (same.size() == 2) {
        TLDLineBase* other = same[0] == line ? same[1] : same[0];
        list->addItem(std::make_unique<Item>(static_cast<Meta*>(other), group == 0 ? 1 : 0));
    }
    return list;
}

}  // namespace

void TEditManagerSession::applyEndGroupChange(int metaID, int kind, const char* operation, const TMatrix& matrix,
                                              const TPoint3* centre, int group) {
    TLDLineBase* line = mainMetaFor(metaID, operation);
    if (!line)
        return;
    auto compound = std::make_unique<TChangeList>(this, 0);
    int current = gegUnknown;
    if (auto* a = dynamic_cast<TPathAnchorMetaLine*>(line))
        current = a->group;
    else if (auto* p = dynamic_cast<TSpringPointMetaLine*>(line))
        current = p->group;
    // With the group unchanged, only the placement can still add something to the compound.
    if (current != group) {
        // The item type is a template argument and must be fixed at compile time, hence one call
        // per meta. The default branch casts to the spring anchor class, so a further kind of end
        // meta needs a case of its own.
        switch (metaID) {
        case metaPathAnchor:
            nest(*compound, endGroupItems<TPathAnchorMetaLine, TPathAnchorPropsMutation>(this, kind, line, group));
            break;
        case metaSpringPoint:
            nest(*compound, endGroupItems<TSpringPointMetaLine, TSpringPointPropsMutation>(this, kind, line, group));
            break;
        default:
            nest(*compound,
                 endGroupItems<TSpringAnchorMetaLine, TSpringAnchorPropsMutation>(this, kind, line, group));
            break;
        }
    }
    addPlacementChange(*compound, matrix, centre, false);
    applyProps(std::move(compound));
}

void TEditManagerSession::applyPathAnchorPropsMutation(const TMatrix& matrix, const TPoint3* centre, int group) {
    applyEndGroupChange(metaPathAnchor, nkChangePathAnchor, "TEditManagerSession::applyPathAnchorPropsMutation",
                        matrix, centre, group);
}

void TEditManagerSession::applySpringPointPropsMutation(const TMatrix& matrix, const TPoint3* centre, int group) {
    applyEndGroupChange(metaSpringPoint, nkChangeSpringPoint, "TEditManagerSession::applySpringPointPropsMutation",
                        matrix, centre, group);
}

void TEditManagerSession::applySpringAnchorPropsMutation(const TMatrix& matrix, const TPoint3* centre, int group) {
    applyEndGroupChange(metaSpringAnchor, nkChangeSpringAnchor,
                        "TEditManagerSession::applySpringAnchorPropsMutation", matrix, centre, group);
}

void TEditManagerSession::applySpringSectionPropsMutation(const TSpringSectionProps& props) {
    auto* section = static_cast<TSpringSectionMetaLine*>(
        mainMetaFor(metaSpringSection, "TEditManagerSession::applySpringSectionPropsMutation"));
    if (!section)
        return;
    // The defaults are filled in on a copy before the item is made. The item thus stores the
    // completed values, and a redo sets exactly what the first apply did.
    TSpringSectionProps fixed = props;
    fixed.applyDefaults();
    // One group of its own, without a compound around it.
    applyProps(groupWith(this, nkChangeSpringSection, std::make_unique<TSpringSectionPropsMutation>(section, fixed)));
}

// Starts a drag: commits one point change and returns its item, so the caller can set newer values
// with setNewProps and apply again without a new history entry for each pointer move. Null means
// that the meta is missing or in no file, and nothing was committed.
TPathPointPropsMutation* TEditManagerSession::applyAnimationChange(TPathPointMetaLine* meta,
                                                                   const TPathPointProps& props, bool holdNotify) {
    if (!meta || !meta->getFile())
        return nullptr;
    auto group = std::make_unique<TPathPointChangeList>(this, holdNotify);
    auto item = std::make_unique<TPathPointPropsMutation>(meta, props);
    // Taken before the item moves into the group. Moving the unique_ptr leaves the object where it
    // is, but the group owns it, so the pointer is good only as long as that group lives.
    TPathPointPropsMutation* kept = item.get();
    group->addItem(std::move(item));
    commitChange(std::move(group));
    return kept;
}
