// The bases of the snap metas ("!ZARVO SNAP_..."): the ID and group keys (names interned in
// the program-wide pools), the placement keys, and the scale and mirror rules of the metas
// that build snap points of their own.
#pragma once

#include "foundation/TMatrix.h"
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
    bool hasGroup() const { return hasGroupKey(); }
    virtual bool hasGroupKey() const { return true; }
    virtual bool isClearable() const { return true; }
    // Adds this meta's snap points at the matrix (the clear meta removes earlier ones).
    virtual void createSnapInfos(TSnapInfoList& list, const TMatrix& matrix) = 0;
    // Every editable value in a property object of the meta's kind (filled from the meta when
    // asked), and back; texts the meta parses are read without messages.
    virtual std::unique_ptr<TSnapPropsObj> createPropsObj(bool filled) const = 0;
    virtual void assignProps(const TSnapPropsObj& props) = 0;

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

class TSnapMetaLineBase : public TSnapMetaLineCore {
public:
    using TSnapMetaLineCore::TSnapMetaLineCore;

    bool hasMatrix() const override { return true; }
    const TMatrix* getMatrix() const override { return &placement; }
    void setMatrix(const TMatrix& matrix) override;

    TMatrix placement;

protected:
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
    // The leading part shared by the property objects of these metas.
    void fillCommonProps(TSnapShapeProps& props) const;
    void assignCommonProps(const TSnapShapeProps& props);
    // "pos", "ori", then "scale" and "mirror" (an unknown word: not fully supported).
    void ioCommonKeys(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;
    // The gender key: "M" or "F" exactly; absent reads "M"; always written. False (and the
    // line refused) for another word.
    bool ioGender(TIniValueIO& store, bool reading, TLogSink* log, const char* key, int& gender);
};
