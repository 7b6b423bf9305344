// The srcLine and refLine classes of the zrv library: a line reached through a path of
// reference lines; refLine adds the reference's name, colour, placement and visibility.
#include "script/TLuaModel.h"

#include "edit/TEditNotifications.h"
#include "edit/TEditSelection.h"
#include "edit/TScriptSessionOps.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"

// Each link object is enrolled under lrLine for its whole life. The destructor has to leave with
// the same key, or the list would keep a pointer to a deleted object.
TLuaLineLink::TLuaLineLink(bool isRef) : isRefLink(isRef) { luakit::enroll(TScriptManager::lrLine, this); }

TLuaLineLink::~TLuaLineLink() { luakit::leave(TScriptManager::lrLine, this); }

// The copy is built by the normal constructor, so it enrolls itself, and then takes over only the
// link. Change either object later and the other stays as it is.
TLuaObject* TLuaSrcLine::clone() const {
    auto* copy = new TLuaSrcLine;
    copy->takeOver(*this);
    return copy;
}

TLuaObject* TLuaRefLine::clone() const {
    auto* copy = new TLuaRefLine;
    copy->takeOver(*this);
    return copy;
}

// Copies the three fields that make up a link; isRefLink belongs to the object and stays. The
// group pointer is shared, not owned, so both objects then refer to the same selection.
void TLuaLineLink::takeOver(const TLuaLineLink& other) {
    path = other.path;
    group = other.group;
    setMember = other.setMember;
}

// The three fields are cleared together, so an empty path also means no group and no membership.
// The notification handlers rely on this when they return early on an empty path.
void TLuaLineLink::unlink() {
    path.clear();
    group = nullptr;
    setMember = false;
}

// One lost line anywhere in the path breaks the whole link, because the last line is reached
// through the references before it. The line is compared by address only and never read here.
void TLuaLineLink::forgetLine(const TLDLineBase* line) {
    for (int i = 0; i < path.count(); ++i)
        if (path.at(i) == line) {
            unlink();
            return;
        }
}

// Applies the changes in the order given, so chained replacements work: if the path ends in A and
// the list holds A to B and then B to C, all in one subfile, the link ends at C.
void TLuaLineLink::onModelChange(TAppNotification* msg) {
    if (path.count() == 0)
        return;
    std::vector<TScriptLineChange> changes;
    scriptSessionOps().lineChanges(msg, changes);
    for (const TScriptLineChange& change : changes) {
        // An earlier change in the list may have broken the link, which leaves nothing to follow.
        if (path.count() == 0)
            break;
        // A change without a new line is a deletion.
        if (!change.to) {
            forgetLine(change.from);
            continue;
        }
        // The link follows the line that is in place now.
        if (path.last() != change.from)
            continue;
        // The references leading to the line stay valid only if the new line is in the same
        // subfile; then just the last path entry is swapped. Otherwise the path no longer leads to
        // it and the link is dropped.
        if (change.to->getSubFile() == change.from->getSubFile())
            path.lines[path.count() - 1] = change.to;
        else
            unlink();
    }
}

// Sorts the notification by kind and lets go of whatever it makes invalid. Closing files and
// removed subfiles break the whole link, while group and session events at the end touch only the
// group pointer.
void TLuaLineLink::modelChanged(TAppNotification* msg) {
    if (path.count() == 0)
        return;
    const int kind = msg->kind();
    if (kind == nkChangeLinesDeleted || kind == nkChangeLinesReplaced) {
        onModelChange(msg);
        return;
    }
    // The path may run through several files, so every line in it is tested, not just the last.
    if (const std::vector<TLDFile*>* files = luakit::closingFiles(msg)) {
        for (int i = 0; i < path.count(); ++i)
            if (luakit::closes(files, path.at(i)->getFile())) {
                unlink();
                return;
            }
        return;
    }
    // A path line that lives in the removed subfile goes with it, so the link can't be kept.
    if (TLDSubFile* removed = luakit::removedSubFile(msg)) {
        for (int i = 0; i < path.count(); ++i)
            if (path.at(i)->getSubFile() == removed) {
                unlink();
                return;
            }
        return;
    }
    // Only the pointer is dropped. setMember stays set, so isGroupItem still answers true while
    // isGroupRef turns false.
    if (kind == nkGroupRemoved) {
        auto* note = notificationCast<TSelectionNotification>(msg);
        if (note && note->payload().selection == group)
            group = nullptr;
        return;
    }
    // The group is kept if its session is still open, since the notification may be about another
    // one.
    if (kind == nkSessionClosed && group && !luaSessionOpen(group->session()))
        group = nullptr;
}

// Without a path the new object starts unlinked. The cast gives both branches of the conditional
// the common base type, which it needs to compile.
TLuaLineLink* pushLuaLine(const TLuaArgs& args, bool isRef, const TLDRefChain* path) {
    TLuaLineLink* link = isRef ? static_cast<TLuaLineLink*>(new TLuaRefLine) : new TLuaSrcLine;
    if (path)
        link->path = *path;
    return static_cast<TLuaLineLink*>(args.pushObject(link));
}

namespace {

// srcLine and refLine (isRef) objects.
using TLineClass = luakit::TLuaTwinClass<TLuaLineLink, metaSrcLine, metaRefLine>;

template <bool isRef>
int lnConstruct(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() != 2)
        args.checkObject(TLineClass::meta<isRef>(), 2);
    // The cast relies on checkObject, which tests for the metatable of this very class; a refLine
    // can't be passed where a srcLine is expected, or the other way round.
    auto* other = static_cast<TLuaLineLink*>(args.checkObject(TLineClass::meta<isRef>(), 2));
    TLuaObject* copy = other->clone();
    return luakit::pushNew(args, copy);
}

template <bool isRef>
int lnLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = TLineClass::self<isRef>(args, 2, -1, n);
    auto* other = static_cast<TLuaLineLink*>(args.checkObject(TLineClass::meta<isRef>(), 2));
    // Linking an object to itself changes nothing and just reports its state. Linking to an
    // unlinked object clears this link, and the result is false.
    if (other != self)
        self->takeOver(*other);
    return luakit::pushBool(args, self->path.last() != nullptr);
}

template <bool isRef>
int lnGetString(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = TLineClass::self<isRef>(args, 1, -1, n);
    TLDLineBase* line = self->path.last();
    // Uses self and not linked, so an unlinked object can still be printed, with a fixed text in
    // place of the line.
    return luakit::pushText(args, line ? line->text(true) : TString("Not linked"));
}

template <bool isRef>
int lnGetLineIndex(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = TLineClass::linked<isRef>(args, 1, -1, n)->path.last();
    TLDSubFile* owner = line->getSubFile();
    // Script indices start at 1, so internal index 0 is reported as 1. A line without an owning
    // subfile gives 0.
    return luakit::pushInt(args, owner ? owner->getScriptLineIndex(line) + 1 : 0);
}

template <bool isRef>
int lnGetOwner(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = TLineClass::linked<isRef>(args, 1, -1, n)->path.last();
    return luakit::pushSubfile(args, line->getSubFile());
}

template <bool isRef>
int lnIsGroupItem(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    // Works on an unlinked object too and then gives false, because unlink clears the flag.
    return luakit::pushBool(args, TLineClass::self<isRef>(args, 1, -1, n)->setMember);
}

template <bool isRef>
int lnIsGroupRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = TLineClass::linked<isRef>(args, 1, -1, n);
    // Both are needed: the flag outlives the group when the group is removed or its session
    // closes.
    return luakit::pushBool(args, self->setMember && self->group);
}

template <bool isRef>
int lnGetGroupRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = TLineClass::linked<isRef>(args, 1, -1, n);
    // The script gets a group object in either case; without a group it is built with null
    // pointers and so is not linked to one.
    TEditSelection* group = self->setMember ? self->group : nullptr;
    return luakit::pushNew(args, new TLuaGroup(group, group ? group->session() : nullptr));
}

template <bool isRef>
int lnDelete(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = TLineClass::linked<isRef>(args, 1, -1, n)->path.last();
    TEditManagerSession* session = luaCallSession(args, false);
    // editsModel has to come first, since the session is dereferenced for the delete only when
    // that test passes. A refused or failed delete is reported as false, not raised.
    return luakit::pushBool(args, luakit::editsModel(session) && scriptSessionOps().deleteLine(*session, line));
}

// Line kind tests: 0 ref, 1 edge, 2 static edge, 3 cond edge, 4 triangle, 5 quad, 6 meta, 7 step,
// 8 normal step, 9 rotation step.
template <int test>
int lnIs(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const TLDLineBase* line = TLineClass::linked<false>(args, 1, -1, n)->path.last();
    const TLDLineCategory c = line->getCategory();
    bool answer = false;
    // test is fixed at compile time, so each method table entry gets its own function. Test 1
    // covers both plain and conditional lines, which tests 2 and 3 then tell apart.
    switch (test) {
    case 0: answer = c == lcRef; break;
    case 1: answer = c == lcEdge || c == lcCondLine; break;
    case 2: answer = c == lcEdge; break;
    case 3: answer = c == lcCondLine; break;
    case 4: answer = c == lcTriangle; break;
    case 5: answer = c == lcQuad; break;
    case 6: answer = c == lcMeta; break;
    default: {
        // Tests 7 to 9 share this branch. A rotation step has to be a step first, so for any step
        // line exactly one of tests 8 and 9 is true, and for other lines all three are false.
        const bool step = line->getMetaID() == metaStep;
        const bool rot = step && line->getLineKind() == lkRotStep;
        answer = test == 7 ? step : test == 8 ? step && !rot : rot;
        break;
    }
    }
    return luakit::pushBool(args, answer);
}

// ---- refLine only

TLuaLineLink* refLinked(TLuaArgs& args, int min, int max, int& n) {
    return TLineClass::linked<true>(args, min, max, n);
}

int refGetName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TString name;
    refLinked(args, 1, -1, n)->path.last()->getRefName(name);
    return luakit::pushText(args, name);
}

int refGetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = refLinked(args, 1, -1, n)->path.last();
    TLDLibraryLink* lib = ldservices::library();
    // Without a library the line's colour can't be turned into a code, and 16 is returned.
    const int code = lib ? lib->colorCode(line->getColor()) : 16;
    args.clearStack();
    lua_pushnumber(L, double(code));
    return 1;
}

int refSetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = TLineClass::self<true>(args, 2, -1, n);
    // The colour is read before the link is checked, so a bad colour is reported first even on an
    // unlinked object. checkLink must come before path.last() is used.
    const int code = args.readColorNumber(2, true);
    self->checkLink(&args);
    TEditManagerSession* session = luaCallSession(args, true);
    scriptSessionOps().setLineColor(*session, self->path.last(), luakit::colorOf(code));
    return luakit::done(args);
}

// The placement covers the whole path, not just the last line's own matrix. If the path yields no
// matrix, identity is used, so callers always get a defined value.
TMatrix refPlacement(const TLuaLineLink* link) {
    TMatrix m;
    if (!link->path.getMatrix(m))
        m.setIdentity();
    return m;
}

void placeRef(const TLuaArgs& args, TLuaLineLink* link, const TMatrix& wanted) {
    TEditManagerSession* session = luaCallSession(args, true);
    TLDLineBase* line = link->path.last();
    // A line without a matrix has no placement to set, so the call ends without an error.
    if (!line->getMatrix())
        return;
    TMatrix local = wanted;
    // The wanted placement is meant for the whole path, but the line stores only its own matrix.
    // With a single line the two are the same; with more, the references above have to be taken
    // out first, and if that fails nothing is changed.
    if (link->path.count() > 1 && !link->path.getMatrixUpTo(wanted, local))
        return;
    // The converted matrix is checked, not the wanted one, because that is what the line will
    // hold.
    luakit::checkPlacement(args, *line, local);
    scriptSessionOps().setLineMatrix(*session, line, local);
}

template <luakit::TPlacementPart part>
int refGetPlacement(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    return luakit::pushPlacement(args, refPlacement(refLinked(args, 1, -1, n)), part);
}

template <luakit::TPlacementPart part>
int refSetPlacement(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = refLinked(args, 2, luakit::placementSetMax(part), n);
    // The current placement is handed over as a function, so that setting only position or only
    // orientation can keep the other part.
    placeRef(args, self, luakit::wantedPlacement(args, n, part, [self] { return refPlacement(self); }));
    return luakit::done(args);
}

int refGetSubfile(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = refLinked(args, 1, -1, n)->path.last();
    // This is the subfile the reference points to; getOwner gives the one that contains the
    // reference line.
    return luakit::pushSubfile(args, line->getRefSubFile());
}

int refGetRefIndex(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = refLinked(args, 1, -1, n)->path.last();
    TLDSubFile* owner = line->getSubFile();
    // Counted by getScriptRefIndex, not by the line index of getLineIndex, and shifted to start at
    // 1 in the same way; 0 means no owner.
    return luakit::pushInt(args, owner ? owner->getScriptRefIndex(line) + 1 : 0);
}

int refGetVisible(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    // Reads the flag of the last line only; a hidden reference further up the path doesn't show
    // here.
    return luakit::pushBool(args, refLinked(args, 1, -1, n)->path.last()->renderFlag);
}

int refSetVisible(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TLuaLineLink* self = refLinked(args, 2, -1, n);
    const bool visible = args.readBool(2, true);
    TEditManagerSession* session = luaCallSession(args, true);
    scriptSessionOps().setLineVisible(*session, self->path.last(), visible);
    return luakit::done(args);
}

// Holds the rows that both classes share, so a method added here appears in both. It ends without
// a comma, which the table using it has to supply. getString and __tostring are the same function.
#define LINE_COMMON(isRef)                                                                                            \
    {"clone", TLineClass::CommonFns<isRef>::clone}, {"link", lnLink<isRef>},                                          \
        {"isLinked", TLineClass::CommonFns<isRef>::isLinked},                                                         \
        {"hasSameLink", TLineClass::CommonFns<isRef>::hasSameLink}, {"getString", lnGetString<isRef>},                \
        {"__tostring", lnGetString<isRef>}, {"getLineIndex", lnGetLineIndex<isRef>}, {"getOwner", lnGetOwner<isRef>}, \
        {"isGroupItem", lnIsGroupItem<isRef>}, {"isGroupRef", lnIsGroupRef<isRef>},                                   \
        {"getGroupRef", lnGetGroupRef<isRef>}, {"delete", lnDelete<isRef>}, {                                         \
        "__gc", TLineClass::CommonFns<isRef>::gc                                                                      \
    }

const luaL_Reg srcLineClassFns[] = {
    {"__call", lnConstruct<false>}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};
const luaL_Reg refLineClassFns[] = {
    {"__call", lnConstruct<true>}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// The numbers must match the cases in lnIs. These tests exist only for srcLine, and lnIs is tied
// to that class.
const luaL_Reg srcLineMethods[] = {
    LINE_COMMON(false),
    {"isRef", lnIs<0>},
    {"isEdge", lnIs<1>},
    {"isStatEdge", lnIs<2>},
    {"isCondEdge", lnIs<3>},
    {"isTriangle", lnIs<4>},
    {"isQuad", lnIs<5>},
    {"isMeta", lnIs<6>},
    {"isStepMeta", lnIs<7>},
    {"isNormalStepMeta", lnIs<8>},
    {"isRotationStepMeta", lnIs<9>},
    {nullptr, nullptr},
};

const luaL_Reg refLineMethods[] = {
    LINE_COMMON(true),
    {"getName", refGetName},
    {"getColor", refGetColor},
    {"setColor", refSetColor},
    {"getPosOri", refGetPlacement<luakit::TPlacementPart::posOri>},
    {"getPos", refGetPlacement<luakit::TPlacementPart::pos>},
    {"getOri", refGetPlacement<luakit::TPlacementPart::ori>},
    {"setPosOri", refSetPlacement<luakit::TPlacementPart::posOri>},
    {"setPos", refSetPlacement<luakit::TPlacementPart::pos>},
    {"setOri", refSetPlacement<luakit::TPlacementPart::ori>},
    {"getSubfile", refGetSubfile},
    {"getRefIndex", refGetRefIndex},
    {"getVisible", refGetVisible},
    {"setVisible", refSetVisible},
    {nullptr, nullptr},
};

}  // namespace

void installLuaLineClasses() {
    addLuaClass({"srcLine", srcLineClassFns, metaSrcLine, srcLineMethods});
    addLuaClass({"refLine", refLineClassFns, metaRefLine, refLineMethods});
}
