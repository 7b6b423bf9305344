// The groups of the edit sessions as the document's group lines see them. The editing layer
// implements these interfaces and installs its group book; tests fake them. With no group book
// installed no special group is ever found.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TMatrix.h"
#include "foundation/TRect.h"
#include "foundation/TString.h"

class TLDSubFile;
class TLDLineBase;
class TEditManagerSession;

// Keys of a session's special groups: the start and end groups of paths and springs.
enum TLDSpecialGroup : int {
    sgNone = -1,
    sgPathStart = 0,
    sgPathEnd = 1,
    sgSpringStart = 2,
    sgSpringEnd = 3
};
constexpr int specialGroupCount = 4;
extern const char* const specialGroupNames[specialGroupCount];
// The key of a special group's name, ignoring ASCII case; sgNone for any other text.
TLDSpecialGroup specialGroupOf(const TString& name);

// One group of a session (its group line set).
class TLDGroupSet {
public:
    virtual ~TLDGroupSet() = default;
    virtual TRandomId globalId() const = 0;
    // The subfile that the group's session edits.
    virtual TLDSubFile* sessionSubFile() const = 0;
    virtual TString name() const = 0;
    // The group's own centre; false when it has none.
    virtual bool ownCenter(TPoint3& out) const = 0;
    // Grouping layers, bit n-1 for layer n.
    virtual uint32_t layers() const = 0;
    // sgNone for an ordinary group.
    virtual TLDSpecialGroup specialKey() const { return sgNone; }
};

// The group bookkeeping of the edit sessions.
class TLDGroupBook {
public:
    virtual ~TLDGroupBook() = default;
    // The session's special group of that key; null when it has none.
    virtual TLDGroupSet* specialGroup(TEditManagerSession* session, TLDSpecialGroup key) = 0;
};

// Receives the member paths of one group (TLDSubFile::collectGroupPaths).
class TLDGroupPathCollector {
public:
    virtual ~TLDGroupPathCollector() = default;
    virtual void clear() = 0;
    // The active grouping layer of a session.
    virtual int activeLayer(TEditManagerSession* session) const = 0;
    // Runs the pending selection update of the group object linked to the line.
    virtual void updatePending(TLDLineBase* line) = 0;
    // A member under its member number (negative for the group's main member), with the chain
    // of lines that leads to it from the subfile walked, the member line last.
    virtual void addPath(int memberNr, const std::vector<TLDLineBase*>& path) = 0;
};

namespace ldservices {

TLDGroupBook* groups();  // null until installed
void setGroups(TLDGroupBook* book);

}  // namespace ldservices
