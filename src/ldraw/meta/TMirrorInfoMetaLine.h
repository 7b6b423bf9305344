// "!ZARVO MIRROR_INFO": how a part is mirrored (flip axis of its own shape, the part that
// stands for its mirrored copy, orientation and position corrections).
#pragma once

#include "foundation/TMatrix.h"
#include "ldraw/meta/TZarvoMetaLine.h"
#include "ldraw/model/TLDAssignPartChange.h"
#include "ldraw/model/TLDServices.h"

class TMirrorInfoMetaLine;

struct TMirrorInfo {
    TMirrorInfo() = default;
    explicit TMirrorInfo(TLDSubFile* owner) : owner(owner) {}
    // A copy of a meta's record, owned by the subfile given, else by the meta's own subfile.
    TMirrorInfo(const TMirrorInfoMetaLine& meta, TLDSubFile* owner);

    // Mirrors a placement along the params' axis (1 X, 2 Y, 3 Z) in place, each step only when
    // its switch (rotate, position, substitute) is set: the orientation through the base flip
    // and the correction, keeping posCor where it was placed; the position reflected about the
    // centre's plane (none without a centre); the counterpart found from the subfile. False,
    // nothing changed, for another axis or when no step is asked.
    bool apply(const TLDMirrorParams& params, TMatrix& matrix, TLDSubFile* from, TLDSubFile*& counterpart,
               const TPoint3* centre) const;
    // The part standing for the mirrored copy: "self" none; "auto" the owner's name with "left"
    // and "right" swapped (when exactly one occurs), resolved; "static" counterPartName resolved
    // from the subfile (a missing placeholder allowed).
    TLDSubFile* findCounterpart(TLDSubFile* from) const;

    // "baseFlip", "counterPart", "posCor", "oriCor", "inheritable"; never fails.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, int decimals);

    TLDSubFile* owner = nullptr;  // not owned
    int baseFlip = 1;             // index into axisKeys
    int counterPartKind = 1;      // index into counterPartKindKeys
    TString counterPartName;      // the counterpart's file (kind "static")
    TMatrix oriCor;               // only the rotation is exchanged
    TPoint3 posCor;
    bool inheritable = false;
};

class TMirrorInfoMetaLine : public TZarvoMetaLine {
public:
    TMirrorInfoMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaMirrorInfo, false), mirrorInfo(subFile) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    bool showPropsDialog(TEditManagerSession* session) override;
    bool canAssignPart(TLDSubFile* part) const override { (void)part; return true; }
    // The part becomes the static counterpart; none for a part of another file that is not
    // that file's main subfile.
    std::unique_ptr<TLDAssignPartChange> makeAssignPartChange(TLDSubFile* part,
                                                              TEditManagerSession* session) override;

    // Takes every field of the record, its owner too, and marks the line changed.
    void assign(const TMirrorInfo& record);

    TMirrorInfo mirrorInfo;
};

// A MIRROR_INFO line's record changed from one to another (the change group kind 105).
class TMirrorInfoChange : public TLDAssignPartChange {
public:
    static constexpr int kind = 105;

    TMirrorInfoChange(TMirrorInfoMetaLine* line, const TMirrorInfo& oldRecord, const TMirrorInfo& newRecord)
        : line(line), oldRecord(oldRecord), newRecord(newRecord) {}

    int changeKind() const override { return kind; }
    TLDLineBase* target() const override { return line; }
    void apply() override { line->assign(newRecord); }
    void revert() override { line->assign(oldRecord); }

    TMirrorInfoMetaLine* line;  // not owned
    TMirrorInfo oldRecord;
    TMirrorInfo newRecord;
};
