// The snap metas without snap points of their own: SNAP_CLEAR drops earlier points, SNAP_INCL
// takes the snap metas of another part file.
#pragma once

#include <functional>

#include "ldraw/meta/TSnapGridRepeat.h"
#include "ldraw/meta/TSnapMetaLine.h"

class TSnapClearMetaLine : public TSnapMetaLineCore {
public:
    TSnapClearMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TSnapMetaLineCore(file, text, subFile, metaSnapClear) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    bool hasGroupKey() const override { return false; }
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) override;
    std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const override;
    void assignProps(const TSnapPropsObj& props) override;
    // Clears the metas before it: its ID (-1 without one) joins the list.
    bool boundsCleared(std::vector<int32_t>& clearedIds) const override {
        clearedIds.push_back(idIndex);
        return true;
    }
};

class TSnapInclMetaLine : public TSnapMetaLineBase {
public:
    TSnapInclMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TSnapMetaLineBase(file, text, subFile, metaSnapIncl) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    void getDescription(TString& out) const override {
        out = TString("Zarvo include shadow file snap info meta."); }
    bool hasGroupKey() const override { return false; }
    bool isClearable() const override { return false; }
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) override;
    std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const override;
    void assignProps(const TSnapPropsObj& props) override;

    // No preview lines of its own.
    void emitPreview(TSnapPreviewSink&) const override {}
    // Its box holds the included metas' boxes on every cell, in its own frame.
    bool calcBounds() override;
    // Calls visit with each active snap meta of the included part, from its last line, and that
    // meta's cell frame in this meta's own frame, once per cell, until visit answers true (so
    // does this then). A meta reached again while it walks (an include circle) is passed over.
    bool anyIncludedMeta(const std::function<bool(TSnapMetaLineBase&, const TMatrix&)>& visit);

    bool refersToSubFile() const override { return true; }
    TLDSubFile* getRefSubFile() const override { return refSubFile; }
    void setRefSubFile(TLDSubFile* subFile) override;
    void getRefName(TString& out) const override { out = refText; }
    void setRefName(const TString& name) override;
    void reresolveRef(TLogSink* log) override { resolveRef(log); }
    // Looks refText up as a type 1 name is; a found name in other letter case replaces it.
    bool resolveRef(TLogSink* log);
    // Whether the meta may take name as its reference: false (error set) when the file it names
    // is the meta's own subfile or uses it; a name not found, or not loaded yet, passes.
    bool canReference(const TString& name, TString* error) const;
    void setRefText(const TString& text);
    void setPlacementAndRef(const TMatrix& matrix, TLDSubFile* subFile);

    TString refText;
    TLDSubFile* refSubFile = nullptr;  // not owned
    TSnapGridRepeat grid;

private:
    bool walking_ = false;
};
