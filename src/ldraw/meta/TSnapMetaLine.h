// The bases of the snap metas ("!ZARVO SNAP_..."): the ID and group keys (names interned in
// the program-wide pools), the placement keys, and the scale and mirror rules of the metas
// that build snap points of their own.
#pragma once

#include <climits>

#include <functional>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TMatrix.h"
#include "foundation/TVector.h"
#include "ldraw/meta/TZarvoMetaLine.h"

class TSnapInfoList;
class TSnapPropsObj;
class TSnapShapeProps;

// The ID pool ignores letter case and keeps the first spelling; the group pool is exact.
int snapIdIndex(const TString& text);
int snapGroupIndex(const TString& text);
TString snapIdText(int index);
TString snapGroupText(int index);

class TSnapMetaLineCore : public TZarvoMetaLine {
public:
    TSnapMetaLineCore(TLDFile* file, const TString& text, TLDSubFile* subFile, TLDMetaID metaID)
        : TZarvoMetaLine(file, text, subFile, metaID, true) {}

    bool isObject() const override { return true; }
    // Only in parts read as documents whose content is prepared as one mesh.
    bool isAllowedInSubFile(const TLDSubFile* subFile, TString* error) const override;
    // Written with the library's decimals for snap metas, whatever the kind of file.
    int getDecimals(bool forFile) const override;
    bool hasGroup() const { return hasGroupKey(); }
    virtual bool hasGroupKey() const { return true; }
    virtual bool isClearable() const { return true; }
    // The cleared-ID list a walk fills from the SNAP_CLEAR metas it meets: a clearable meta is
    // inactive once the list holds -1 (a clear without ID) or its own ID index.
    bool isActive(const std::vector<int32_t>* clearedIds) const;
    // Bounds walks visit the lines from the last: a cleared meta adds nothing.
    bool boundsCleared(std::vector<int32_t>& clearedIds) const override { return !isActive(&clearedIds); }
    // Adds this meta's snap points at the matrix (the clear meta removes earlier ones).
    virtual void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) = 0;
    // Every editable value in a property object of the meta's kind (filled from the meta when
    // asked), and back; texts the meta parses are read without messages.
    virtual std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const = 0;
    virtual void assignProps(const TSnapPropsObj& props) = 0;
    // The property dialog of the meta's kind.
    bool showPropsDialog(TEditManagerSession* session) override;

    void setIdText(const TString& text);
    void setGroupText(const TString& text);
    TString idText() const { return snapIdText(idIndex); }
    TString groupText() const { return snapGroupText(groupIndex); }

    int idIndex = -1;
    int groupIndex = -1;

protected:
    // "ID" (when clearable) and "group" (when the kind has one).
    void ioCoreKeys(TIniValueIO& store, bool reading);
    // Stops reading: the remaining keys stay as read.
    void refuse(TLDTextState state, TLogSink* log, int level, const char* message);
};

// The GUI colours a preview is filled with, by colour key ("snap_static", "xAxis", ...).
class TSnapPreviewColours {
public:
    virtual ~TSnapPreviewColours() = default;
    virtual TVec3 colour(const char* key) const = 0;
    // Changes whenever a colour changes: previews filled under another stamp are filled again.
    virtual unsigned stamp() const { return 0; }
};

// The coloured lines of a snap meta's preview in the meta's own frame, in two groups: the first
// keeps its colours when the meta is hot or selected, the second takes the highlight colour.
// Each vertex is x y z r g b (floats, stride 24 bytes); line i uses vertices 2i and 2i + 1; the
// first group comes first.
class TSnapLineBuffer {
public:
    static constexpr int floatsPerVertex = 6;

    // Reallocates for the counts (freed when both are 0).
    void resize(int first, int second);
    void setVertex(int index, const TVec3& position, const TVec3& colour);
    // Line i of the whole array; an index outside it is ignored.
    void setLine(int index, const TVec3& a, const TVec3& b, const TVec3& colour);

    bool empty() const { return totalCount == 0; }
    const float* data() const { return vertices.data(); }
    TVec3 position(int vertex) const;
    TVec3 colour(int vertex) const;

    std::vector<float> vertices;
    int firstCount = 0;
    int secondCount = 0;
    int totalCount = 0;
};

// Where a preview's lines go: counted only (no buffer), or written into a buffer from the two
// groups' running indices. The metas describe their lines once through it, so the counts and
// the lines written always agree.
class TSnapPreviewSink {
public:
    TSnapPreviewSink(TSnapLineBuffer* buffer, const TSnapPreviewColours* colours, int first, int second,
                     int limit = INT_MAX)
        : first(first), second(second), buffer_(buffer), colours_(colours), limit_(limit) {}
    // Hands each line's two ends to visit instead of writing them; the lines end once it answers true.
    using Visitor = std::function<bool(const TVec3&, const TVec3&)>;
    TSnapPreviewSink(const Visitor& visit, int limit) : first(0), second(0), buffer_(nullptr), colours_(nullptr),
                                                        limit_(limit), visit_(&visit) {}

    bool counting() const { return buffer_ == nullptr && !visit_; }
    // The line limit is reached (further lines are dropped and cut is set), or the visitor is done.
    bool full() const { return found || first + second >= limit_; }
    // White without a colour table.
    TVec3 colour(const char* key) const;
    void line(bool firstGroup, const TVec3& a, const TVec3& b, const TVec3& colour);
    // Per axis X, Y, Z with a size above 0: unless positiveOnly the whole axis from -size to
    // +size (second group), and an arrow head of two lines at +size (first group).
    void addAxes(float sizeX, float sizeY, float sizeZ, bool positiveOnly);

    int first;   // next line of the first group
    int second;  // next line of the second group (counted from the start of that group)
    bool cut = false;
    bool found = false;  // the visitor answered true

private:
    TSnapLineBuffer* buffer_;
    const TSnapPreviewColours* colours_;
    int limit_;
    const Visitor* visit_ = nullptr;
};

class TSnapMetaLineBase : public TSnapMetaLineCore {
public:
    using TSnapMetaLineCore::TSnapMetaLineCore;

    // A preview holds at most this many lines (a large grid's are cut with a warning).
    static constexpr int maxPreviewLines = 200000;

    // Adds this meta's line counts of the two preview groups (up to the limit on both together);
    // true when lines beyond it were dropped.
    bool countPreviewLines(int& first, int& second, int limit = maxPreviewLines) const;
    // Writes the preview lines from the two groups' indices, advancing them.
    void fillPreview(TSnapLineBuffer& buffer, const TSnapPreviewColours* colours, int& first, int& second,
                     int limit = maxPreviewLines) const;
    // Both counts (up to limit lines), the buffer sized to them, then the lines.
    void rebuildPreview(const TSnapPreviewColours* colours, int limit = maxPreviewLines);
    // The preview of at most limit lines, rebuilt first when a property or the colours changed
    // since, or when it holds more than limit lines or was cut at another limit; a cut preview is
    // warned about.
    const TSnapLineBuffer& currentPreview(const TSnapPreviewColours* colours, int limit = maxPreviewLines);
    // A property changed: the preview and the bounds are made again when next asked for.
    void invalidatePreview() { previewDirty = boundsDirty = true; }
    // Whether visit answers true for one of the preview's lines (up to limit), ends in the own frame.
    bool anyPreviewLine(const TSnapPreviewSink::Visitor& visit, int limit = maxPreviewLines) const;

    // The preview's box: ownBounds in the meta's own frame, getBounds placed in its subfile.
    bool hasBounds() const override { return true; }
    bool boundedOnItsOwn() const override { return true; }
    void invalidateBounds() override { boundsDirty = true; }
    bool getBounds(const TBoundBox*& out) override;
    const TBoundBox& ownBounds();
    // Recomputes both boxes; false when the preview has no lines.
    virtual bool calcBounds();

    TSnapLineBuffer preview;
    bool previewDirty = true;
    unsigned previewStamp = 0;  // of the colours the preview was filled with
    int previewLimit = maxPreviewLines;  // the limit the preview was built with
    bool previewCut = false;             // lines beyond that limit were dropped

    bool hasMatrix() const override { return true; }
    const TMatrix* getMatrix() const override { return &placement; }
    void setMatrix(const TMatrix& matrix) override;

    TMatrix placement;
    TBoundBox bounds;        // of the preview, in the meta's own frame
    TBoundBox placedBounds;  // the same placed in the subfile
    bool boundsDirty = true;

protected:
    // The preview's lines, in the meta's own frame (not placed).
    virtual void emitPreview(TSnapPreviewSink& sink) const = 0;
    // "pos" and "ori".
    virtual void ioCommonKeys(TIniValueIO& store, bool reading, TLogSink* log, bool forFile);
};

enum TSnapScaleMode : int { smNone = 0, smYOnly = 1, smROnly = 2, smYandR = 3 };
enum TSnapMirrorMode : int { mmNone = 0, mmCor = 1, mmCorX = 2, mmCorY = 3, mmCorZ = 4 };
extern const char* const snapScaleNames[4];
extern const char* const snapMirrorNames[5];

// What a part matrix makes of a shape meta's snap points.
struct TSnapPlacement {
    bool accepted = false;
    bool scaleY = false, scaleR = false;
    double factorY = 1, factorR = 1;
    TMatrix matrix;
};

class TSnapShapeMetaLine : public TSnapMetaLineBase {
public:
    using TSnapMetaLineBase::TSnapMetaLineBase;

    // Mirrored or scaled part matrices are accepted only as the modes allow.
    TSnapPlacement evaluatePlacement(const TMatrix& partMatrix) const;

    int scaleMode = smNone;
    int mirrorMode = mmCor;

protected:
    // A new snap point of this meta's ID and group at placement.
    template <class T>
    std::unique_ptr<T> newSnapInfo(const TMatrix& placement) const {
        auto info = std::make_unique<T>();
        info->idIndex = idIndex;
        info->groupIndex = groupIndex;
        info->placement = placement;
        return info;
    }
    // The leading part shared by the property objects of these metas.
    void fillCommonProps(TSnapShapeProps& props) const;
    void assignCommonProps(const TSnapShapeProps& props);
    // "pos", "ori", then "scale" and "mirror" (an unknown word: not fully supported).
    void ioCommonKeys(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    // The gender key: "M" or "F" exactly; absent reads "M"; always written. False (and the
    // line refused) for another word.
    bool ioGender(TIniValueIO& store, bool reading, TLogSink* log, const char* key, int& gender);
};
