// The writer objects of a POV-Ray export: each describes one exported thing (a reference, a
// generated element, a camera, a light) frame by frame, and the owning list that keeps them.
#pragma once

#include "foundation/TDynArray.h"

class TIdListSet;
class TLDSubFile;

enum TPovWriterKind : int {
    pwkReference = 0,
    pwkGeneratedPart = 1,
    pwkGeneratedPlacements = 2,
    pwkCamera = 3,
    pwkCameraIndex = 4,
    pwkLight = 5
};

class TPovWriterHelper {
public:
    TPovWriterHelper(TPovWriterKind kind, const void* source) : kind(kind), source(source) {}
    virtual ~TPovWriterHelper() = default;
    TPovWriterHelper(const TPovWriterHelper&) = delete;
    TPovWriterHelper& operator=(const TPovWriterHelper&) = delete;

    // Whether the object belongs into the declaration of that subfile.
    virtual bool usesSubFile(const TLDSubFile* subFile) const = 0;
    // Adds the properties that vary over the frames to the set and keeps the ids it gets.
    virtual void collectStates(TIdListSet& set) = 0;

    const TPovWriterKind kind;
    const void* const source;  // what the object describes (not owned); null for the output camera
};

// Owns its writer objects; clear deletes them.
class TPovObjList : public TDynList<TPovWriterHelper*> {
public:
    TPovObjList() = default;
    TPovObjList(const TPovObjList&) = delete;
    TPovObjList& operator=(const TPovObjList&) = delete;
    ~TPovObjList() override { clear(); }

    void clear() {
        const int n = count;
        TPovWriterHelper** doomed = items;
        for (int i = 0; i < n; ++i)
            delete doomed[i];
        TDynList<TPovWriterHelper*>::clear();
    }
};
