// Stand-ins for the edit layer's groups, group book and group path collector.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ldraw/model/TLDGroupLink.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"

namespace zarvo_test {

struct FakeGroup : TLDGroupSet {
    FakeGroup(uint64_t id, TLDSubFile* session, const char* groupName = "", TLDSpecialGroup key = sgNone)
        : id(id), session(session), groupName(groupName), key(key) {}
    TRandomId globalId() const override { return TRandomId(id); }
    TLDSubFile* sessionSubFile() const override { return session; }
    TString name() const override { return TString(groupName.c_str()); }
    bool ownCenter(TPoint3& out) const override {
        out = center;
        return hasCenter;
    }
    uint32_t layers() const override { return layerMask; }
    TLDSpecialGroup specialKey() const override { return key; }

    uint64_t id;
    TLDSubFile* session;
    std::string groupName;
    TLDSpecialGroup key;
    bool hasCenter = false;
    TPoint3 center;
    uint32_t layerMask = 1;
};

// Installed while it lives; answers the special groups it was given, for any session.
struct FakeGroupBook : TLDGroupBook {
    FakeGroupBook() { ldservices::setGroups(this); }
    ~FakeGroupBook() override { ldservices::setGroups(nullptr); }
    TLDGroupSet* specialGroup(TEditManagerSession* session, TLDSpecialGroup key) override {
        asked.push_back(key);
        auto it = groups.find(key);
        return session && it != groups.end() ? it->second : nullptr;
    }
    std::map<TLDSpecialGroup, TLDGroupSet*> groups;
    std::vector<TLDSpecialGroup> asked;
};

// Records every path as "nr: index/index/..." with the line indexes of the chain.
struct PathRecorder : TLDGroupPathCollector {
    void clear() override { paths.clear(); }
    int activeLayer(TEditManagerSession*) const override { return layer; }
    void updatePending(TLDLineBase* line) override { updated.push_back(line); }
    void addPath(int memberNr, const std::vector<TLDLineBase*>& path) override {
        std::string text = std::to_string(memberNr) + ":";
        for (const TLDLineBase* line : path)
            text += " " + std::to_string(line->getIndex());
        paths.push_back(text);
    }
    int layer = 0;
    std::vector<std::string> paths;
    std::vector<TLDLineBase*> updated;
};

// An edit session stands in as an address only; the document never looks inside.
inline TEditManagerSession* fakeSession() {
    static char session;
    return reinterpret_cast<TEditManagerSession*>(&session);
}

// Links every GROUP_NXT line of the subfile with the line that follows it, as the analysis does.
inline void linkMemberships(TLDSubFile* s) {
    for (int i = 0; i + 1 < s->lineCount(); ++i)
        if (s->lineAt(i)->getMetaID() == metaGroupNxt)
            s->lineAt(i + 1)->setLinked(s->lineAt(i));
}

}  // namespace zarvo_test
