// Group metas: "!ZARVO GROUP_DEF" (a group with members in this subfile), "!ZARVO GROUP_NXT"
// (the groups of the line that follows), "!ZARVO GROUP_OBJ" (the groups of a special group)
// and the other editor's "GROUP" line, kept as text.
#pragma once

#include <cstdint>

#include "foundation/TDynArray.h"
#include "foundation/TRect.h"
#include "ldraw/meta/TLDSimpleMetaLine.h"
#include "ldraw/meta/TZarvoMetaLine.h"
#include "ldraw/model/TLDGroupLink.h"

// Grouping layers 1 to 32 as text: the layer numbers in ascending order, separated by ",".
TString layerMaskToText(uint32_t mask);
// Numbers outside 1 to 32 and words that are no numbers are skipped; nothing left gives layer 1.
uint32_t layerMaskFromText(const TString& text);

class TGroupDefMetaLine : public TZarvoMetaLine {
public:
    TGroupDefMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaGroupDef, false) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index; (void)limit; (void)generatorMetas; return true; }
    bool isSceneItem() const override { return false; }
    bool canDuplicate() const override { return topLevel; }
    bool isGroupable() const override { return topLevel; }
    bool canEmbed() const override { return false; }
    bool isNumbered() const override { return false; }
    void getDescription(TString& out) const override { out.clear(); }
    // "topLevel", "LID", "GID"; name, centre and layers only for a top-level group.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // Answers whether the id changed; with notify a change marks the line changed.
    bool setLocalId(int id, bool notify);
    // Takes the group's global id and, when the group's session edits this line's subfile (a
    // top-level group), its name, own centre and layers; null only forgets the group. Unless
    // quiet the line is marked changed.
    void bindGroupSet(TLDGroupSet* group, bool quiet);

    bool topLevel = true;
    int localId = 0;
    TRandomId globalId;
    TString name;
    uint32_t layers = 1;  // bit n-1 is layer n
    TPoint3 center;
    TLDGroupSet* boundGroup = nullptr;  // the group last bound; not owned
};

// The membership metas: the local ids of the groups and the line's member number in each
// (the main member of a group has the negative number).
class TGroupRefMetaLineBase : public TZarvoMetaLine {
public:
    TGroupRefMetaLineBase(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TZarvoMetaLine(file, text, subFile, metaID, false) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override {
        (void)index; (void)limit; (void)generatorMetas; return true; }
    bool isSceneItem() const override { return false; }
    bool isGroupable() const override { return false; }
    bool canEmbed() const override { return false; }
    bool isNumbered() const override { return false; }
    void getDescription(TString& out) const override { out.clear(); }
    // "ids" and "nrs"; lists of different lengths make the line malformed.
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // Nothing when the id is listed already.
    void addGroup(int id, int nr);
    // Nothing when the id is not listed.
    void removeGroup(int id);
    // Every id found in oldIds becomes the id at the same position of newIds.
    bool remapIds(const TDynArray<int>& oldIds, const TDynArray<int>& newIds, bool notify);
    // After reading: drops ids no definition has (counting the members of the others) and,
    // when none is left, detaches the member line. Answers whether a group is left.
    bool bindToDefinitions(const TDynArray<TGroupDefMetaLine*>& definitions, TDynArray<int>& memberCounts,
                           TLogSink* log);

    TDynArray<int> ids;
    TDynArray<int> nrs;
};

class TGroupNxtMetaLine : public TGroupRefMetaLineBase {
public:
    TGroupNxtMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TGroupRefMetaLineBase(file, text, subFile, metaGroupNxt) {}

    // Part of the header only together with the groupable line it stands in front of.
    bool continuesHeader(int index, int limit, TLDGeneratorMetas generatorMetas) const override;
};

class TGroupObjMetaLine : public TGroupRefMetaLineBase {
public:
    TGroupObjMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TGroupRefMetaLineBase(file, text, subFile, metaGroupObj) {}

    // The membership lists, then "refName" (refreshed from the bound group before writing).
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // The special group this line stands for: the bound one, else the one of refName that the
    // group book finds for the session of this line's subfile (kept bound). Not found: a warning
    // to the general log, and false.
    bool getSpecialGroup(TLDGroupSet*& out);
    // refName becomes the name of the bound special group.
    void refreshRefName();

    TLDGroupSet* boundSpecialGroup = nullptr;  // not owned; null until found
    TString refName;  // "pathStart", "pathEnd", "springStart" or "springEnd"
};

// The other editor's "GROUP" line: kept as text.
class TMLEdGroupMetaLine : public TLDSimpleTextMetaLine {
public:
    TMLEdGroupMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TLDSimpleTextMetaLine(file, text, subFile, metaMLCadGroup) {}

    void parseLine(const TString& text, TLogSink* log) override { parseUnsupported(text, log); }
    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool showPropsDialog(TEditManagerSession* session) override;
};
