// The change items of the path and spring metas' properties, and the point change group a
// handle drag keeps applying while the pointer moves.
#pragma once

#include "edit/TChangeItems.h"
#include "edit/TChangeList.h"
#include "ldraw/meta/TPathMetas.h"
#include "ldraw/meta/TSpringMetas.h"

// The values of one point.
class TPathPointPropsMutation : public TLineItem {
public:
    TPathPointPropsMutation(TPathPointMetaLine* line, const TPathPointProps& props)
        : TLineItem(line), old_(pathPointPropsOf(*line)), new_(props) {}
    void apply() override;
    bool revert() override;
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }
    // The values the next apply sets (a drag goes on).
    void setNewProps(const TPathPointProps& props) { new_ = props; }
    const TPathPointProps& newProps() const { return new_; }

private:
    void set(const TPathPointProps& props);
    TPathPointProps old_, new_;
};

// A point change (kind 95) whose announcements a running drag holds back: nkChangeListDone is posted
// instead until the holder clears holdNotify and announces it once.
class TPathPointChangeList : public TChangeList {
public:
    TPathPointChangeList(TEditManagerSession* session, bool holdNotify)
        : TChangeList(session, nkChangePathPoint), holdNotify(holdNotify) {}
    void notifyChange(bool applied) override;
    bool holdNotify;
};

// A record of a meta's values: the old one read at construction, either set back through
// Traits::put, which also flags the meta.
template <class Meta, class Record, class Traits>
class TMetaRecordMutation : public TLineItem {
public:
    TMetaRecordMutation(Meta* line, const Record& record)
        : TLineItem(line), old_(Traits::get(*line)), new_(record) {}
    void apply() override { set(new_); }
    bool revert() override {
        set(old_);
        restoreState();
        return true;
    }
    TLDLineBase* getTarget() const override { return line_; }
    size_t memoryBytes() const override { return sizeof(*this) + textBytes(); }

private:
    void set(const Record& r) {
        TLDChangeApplyScope quiet(*line_->getFile());
        TLDLineWrite write(*line_, ckContent);
        Traits::put(*static_cast<Meta*>(line_), r);
        line_->markChanged();
    }
    Record old_, new_;
};

struct TPathCapTraits {
    static TPathCapProps get(const TPathCapMetaLine& l) { return TPathCapProps(l); }
    static void put(TPathCapMetaLine& l, const TPathCapProps& r) { r.applyTo(l); }
};
struct TPathSkinTraits {
    static TPathSkinProps get(const TZRVPathSkinMetaLine& l) { return TPathSkinProps(l); }
    static void put(TZRVPathSkinMetaLine& l, const TPathSkinProps& r) { r.applyTo(l); }
};
struct TSpringCapTraits {
    static TSpringCapProps get(const TSpringCapMetaLine& l) { return TSpringCapProps(l); }
    static void put(TSpringCapMetaLine& l, const TSpringCapProps& r) {
        l.group = r.group;
        l.inlineRef = r.inlineRef;
    }
};
struct TSpringSectionTraits {
    static TSpringSectionProps get(const TSpringSectionMetaLine& l) {
        TSpringSectionProps r;
        r.initFromLine(l);
        return r;
    }
    static void put(TSpringSectionMetaLine& l, const TSpringSectionProps& r) {
        l.windingCnt = r.windingCnt;
        l.proportion = r.proportion;
    }
};
// The group of an anchor or point; its bounds are drawn again.
template <class Meta>
struct TEndGroupTraits {
    static int get(const Meta& l) { return l.group; }
    static void put(Meta& l, int group) {
        l.group = group;
        l.boundsDirty = true;
    }
};

class TPathCapPropsMutation : public TMetaRecordMutation<TPathCapMetaLine, TPathCapProps, TPathCapTraits> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
class TPathSkinPropsMutation : public TMetaRecordMutation<TZRVPathSkinMetaLine, TPathSkinProps, TPathSkinTraits> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
class TSpringCapPropsMutation : public TMetaRecordMutation<TSpringCapMetaLine, TSpringCapProps, TSpringCapTraits> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
class TSpringSectionPropsMutation
    : public TMetaRecordMutation<TSpringSectionMetaLine, TSpringSectionProps, TSpringSectionTraits> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
class TPathAnchorPropsMutation
    : public TMetaRecordMutation<TPathAnchorMetaLine, int, TEndGroupTraits<TPathAnchorMetaLine>> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
class TSpringPointPropsMutation
    : public TMetaRecordMutation<TSpringPointMetaLine, int, TEndGroupTraits<TSpringPointMetaLine>> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
class TSpringAnchorPropsMutation
    : public TMetaRecordMutation<TSpringAnchorMetaLine, int, TEndGroupTraits<TSpringAnchorMetaLine>> {
    using TMetaRecordMutation::TMetaRecordMutation;
};
