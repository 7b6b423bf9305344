// Snap points: the connection points of a part in the space of the subfile whose list holds
// them, built from the snap metas each time a part is prepared. Lengths and radii are
// integers in hundredths of an LDU.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TBoundVolume.h"
#include "foundation/TLogManager.h"
#include "foundation/TMatrix.h"

class TLDLineBase;
class TLDSubFile;
class TSnapInclMetaLine;

enum TSnapKind : int { skCyl = 0, skClip = 1, skSph = 2, skFgr = 3, skGen = 4 };
extern const char* const snapKindNames[5];

enum TSnapSectionShape : int { ssRound = 0, ssAxle = 1, ssSquare = 2, ssLockNext = 3, ssLockPrev = 4 };
inline bool isLockShape(int shape) { return shape == ssLockNext || shape == ssLockPrev; }

class TSnapInfo {
public:
    explicit TSnapInfo(TSnapKind kind) : kind(kind) {}
    virtual ~TSnapInfo() = default;

    virtual std::unique_ptr<TSnapInfo> clone(const TMatrix& at) const = 0;
    // The extent in the snap point's own frame, in LDU.
    virtual void getBounds(TBoundBox& box) const = 0;
    virtual void applyScale(bool scaleY, bool scaleR, double factorY, double factorR) = 0;
    virtual bool isAxial() const { return false; }

    TSnapKind kind;
    int idIndex = -1;
    int groupIndex = -1;
    TMatrix placement;

protected:
    // A copy of info (of its own class) placed at at.
    template <class T>
    static std::unique_ptr<TSnapInfo> clonePlaced(const T& info, const TMatrix& at) {
        auto copy = std::make_unique<T>(info);
        copy->placement = at;
        return copy;
    }
};

class TAxialSnapInfo : public TSnapInfo {
public:
    using TSnapInfo::TSnapInfo;
    bool isAxial() const override { return true; }
    void getBounds(TBoundBox& box) const override;

    virtual int getMinRadius() const = 0;
    virtual int getMaxRadius() const = 0;
    virtual int getLength() const = 0;
    virtual bool isMale() const = 0;
    virtual bool canSlide() const = 0;
    int getTop() const { return center ? getLength() / 2 : 0; }
    int getBottom() const { return center ? -(getLength() / 2) : -getLength(); }
    int getSlideStart(bool flipped) const { return center ? getLength() / 2 : (flipped ? getLength() : 0); }
    double getMaxRadiusLDU() const { return getMaxRadius() / 100.0; }
    double getTopLDU() const { return getTop() / 100.0; }
    double getBottomLDU() const { return getBottom() / 100.0; }
    double getLengthLDU() const { return getLength() / 100.0; }

    bool center = false;
};

struct TCylSection {
    int shape = ssRound;
    int radius = 0;  // hundredths
    int length = 0;  // hundredths
};

class TCylSnapInfo : public TAxialSnapInfo {
public:
    TCylSnapInfo() : TAxialSnapInfo(skCyl) {}
    std::unique_ptr<TSnapInfo> clone(const TMatrix& at) const override;
    void applyScale(bool scaleY, bool scaleR, double factorY, double factorR) override;
    int getMinRadius() const override { return minRadius; }
    int getMaxRadius() const override { return maxRadius; }
    int getLength() const override { return totalLength; }
    bool isMale() const override { return male; }
    bool canSlide() const override { return slide; }

    // Caps from the meta's caps code (0 one, 1 two, 2 none, 3 A, 4 B) and the gender.
    void setCaps(int capsCode);
    // totalLength, minRadius and maxRadius from the sections.
    void derive();
    // The shape a section lends to the radius rules: a lock takes its neighbour's ("R" when none).
    int effectiveShape(int index) const;

    bool male = true, capA = false, capB = false, slide = false;
    std::vector<TCylSection> sections;
    int minRadius = 0, maxRadius = 0, totalLength = 0;
};

class TClipSnapInfo : public TAxialSnapInfo {
public:
    TClipSnapInfo() : TAxialSnapInfo(skClip) {}
    std::unique_ptr<TSnapInfo> clone(const TMatrix& at) const override;
    void applyScale(bool scaleY, bool scaleR, double factorY, double factorR) override;
    int getMinRadius() const override { return radius; }
    int getMaxRadius() const override { return radius; }
    int getLength() const override { return length; }
    bool isMale() const override { return false; }
    bool canSlide() const override { return slide; }

    int radius = 0, length = 0;
    bool slide = true;
};

class TFgrSnapInfo : public TAxialSnapInfo {
public:
    TFgrSnapInfo() : TAxialSnapInfo(skFgr) {}
    std::unique_ptr<TSnapInfo> clone(const TMatrix& at) const override;
    void applyScale(bool scaleY, bool scaleR, double factorY, double factorR) override;
    int getMinRadius() const override { return radius; }
    int getMaxRadius() const override { return radius; }
    int getLength() const override { return totalLength; }
    bool isMale() const override { return male; }
    bool canSlide() const override { return false; }

    // Sets the widths and recomputes totalLength, innerLength and unit.
    void setWidths(std::vector<int> w);

    bool male = true;
    std::vector<int> widths;
    int radius = 0, totalLength = 0, innerLength = 0, unit = 1;
};

struct TSnapGenShape {
    int kind = 4;  // 0 point, 1 box, 2 cube, 3 cylinder, 4 sphere
    int x = 0, y = 0, z = 0, r = 0;
};

class TGenSnapInfo : public TSnapInfo {
public:
    TGenSnapInfo() : TSnapInfo(skGen) {}
    std::unique_ptr<TSnapInfo> clone(const TMatrix& at) const override;
    void getBounds(TBoundBox& box) const override;
    void applyScale(bool scaleY, bool scaleR, double factorY, double factorR) override;

    TSnapGenShape shape;
    int matchKind = 1;      // 0 group, 1 shape, 2 size
    int placementKind = 0;  // 0 abs, 1 free
    bool male = true;
};

// The snap points of one prepared subfile, in line order.
class TSnapInfoList {
public:
    // One list holds at most this many points; further ones are dropped with one message.
    static constexpr int maxPoints = 1000000;
    // Nesting of include metas deeper than this is cut like a cycle.
    static constexpr int maxIncludeDepth = 32;
    // The lines one expansion may visit in include metas' cells (every cell of an include, each
    // line of the included part, counted whether it adds points or not); the rest is refused
    // with one message. Real parts stay far below.
    static constexpr long long includeWorkBudget = 4000000;

    explicit TSnapInfoList(TLDSubFile* owner = nullptr) : owner_(owner) {}
    TLDSubFile* owner() const { return owner_; }

    // Appends and takes ownership; false (the point dropped) once the list is full.
    bool add(std::unique_ptr<TSnapInfo> info);
    bool isFull() const { return full_; }
    void appendFrom(TSnapInfoList& other);
    void clear() { items.clear(); }
    // Both negative: everything; otherwise the items with that ID or that group.
    void removeMatching(int idIndex, int groupIndex);
    // A parsed snap meta adds its points at the matrix (or removes them, the clear meta).
    bool collectFromMeta(TLDLineBase* line, const TMatrix& matrix);
    void setLogSink(TLogSink* sink) { log_ = sink ? sink : defaultLog(); }
    void resetLogSink() { log_ = defaultLog(); }
    TLogSink* logSink() const { return log_; }
    void report(TLogSink* sink) const;

    int count() const { return int(items.size()); }
    const TSnapInfo* at(int i) const { return items[size_t(i)].get(); }

    // The include metas being expanded into this list, outermost first: entering one that is
    // already on the path (or going deeper than maxIncludeDepth) is refused.
    bool enterInclude(const TSnapInclMetaLine* meta);
    void leaveInclude(const TSnapInclMetaLine* meta);
    // Counts work against the expansion's budget; false (and the message, once) when it is spent.
    bool spendIncludeWork(long long lines);
    bool includeWorkSpent() const { return work_->spent; }
    long long includeWorkUsed() const { return work_->used; }
    // The list shares the budget of another (a referenced subfile's list of the same expansion).
    void shareWork(const TSnapInfoList& other) { work_ = other.work_; }

private:
    TLDSubFile* owner_;
    std::vector<std::unique_ptr<TSnapInfo>> items;
    std::vector<const TSnapInclMetaLine*> includePath_;
    struct Work {
        long long used = 0;
        bool spent = false;
    };
    std::shared_ptr<Work> work_ = std::make_shared<Work>();
    TLogSink* log_ = defaultLog();
    bool full_ = false;
};

// The snap list of a subfile: its lines walked in order with the accumulated matrix, type 1
// references entered (their points at the place of the reference), snap metas asked for
// their points. Null when the subfile has no snap points.
std::unique_ptr<TSnapInfoList> collectSnapInfos(TLDSubFile* subFile, TLogSink* log);
