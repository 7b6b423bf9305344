// The group and selection classes of the zrv library: a named group or the selection of an edit
// session, their member references and lines, placement and colour.
#include "script/TLuaModel.h"

#include "edit/TEditManager.h"
#include "edit/TEditNotifications.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TScriptSessionOps.h"
#include "edit/TSelGroupSet.h"
#include "edit/TSelectionCommands.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"

// Puts two script classes on one base that holds a selection pointer, its session and a member
// list built on first use. The session is kept only together with a target, so an object without a
// target has neither. memberRefs and memberLines fill the lists, dropCaches empties them, and
// modelChanged decides whether a notice makes them stale or ends the link. Functions templated on
// isSel serve both classes, with groups as false and selections as true. Edits go to the calling
// script's session, and add, remove and inverse change that session's selection whatever the
// object itself is linked to.
TLuaRefSet::TLuaRefSet(TEditSelection* target, TEditManagerSession* session) : target_(target), session_(session) {
    if (!target_)
        session_ = nullptr;
    luakit::enroll(TScriptManager::lrRefSet, this);
}

TLuaRefSet::~TLuaRefSet() { luakit::leave(TScriptManager::lrRefSet, this); }

// Keeps the constructor's rule that no target means no session. The lists were collected from the
// old target, so they must go with it.
void TLuaRefSet::setTarget(TEditSelection* target, TEditManagerSession* session) {
    target_ = target;
    session_ = target ? session : nullptr;
    dropCaches();
}

void TLuaRefSet::dropCaches() { refs_.reset(); }

// Collects the members on the first call and returns the same list until dropCaches runs. An
// unlinked object gets an empty list, so the reference can be returned in either case, but it must
// not be held across a call that drops the caches.
TSelPathList& TLuaRefSet::memberRefs() {
    if (!refs_) {
        refs_ = std::make_unique<TSelPathList>();
        if (target_)
            refs_->collect(*target_, false, false, true, true);
    }
    return *refs_;
}

// Sorts notices into those that only make the lists stale and those that end the link. A change
// notice drops the lists whatever it was about, even for an unlinked object; the later cases need
// a target.
void TLuaRefSet::modelChanged(TAppNotification* msg) {
    const int kind = msg->kind();
    if (msg->messageClass() == TNotifyMessage::change) {
        dropCaches();
        return;
    }
    if (!target_)
        return;
    // Groups are matched by pointer, so the removal of another group leaves this object as it was.
    if (kind == nkGroupRemoved) {
        auto* note = notificationCast<TSelectionNotification>(msg);
        if (note && note->payload().selection == target_)
            setTarget(nullptr, nullptr);
        return;
    }
    // The set still exists but its members may differ, so the link stays and the lists are
    // collected again on the next use.
    if (kind == nkSelectionChangeReason) {
        auto* note = notificationCast<TSelectionChangeNotification>(msg);
        if (note && note->payload().selection == target_)
            dropCaches();
        return;
    }
    if (kind == nkSessionClosed || kind == nkFilesClosing) {
        // luaSessionOpen is asked first because the second test dereferences session_, which must
        // not happen once that session is closed.
        if (!luaSessionOpen(session_) ||
            luakit::closes(luakit::closingFiles(msg), scriptSessionOps().subFile(*session_)->file()))
            setTarget(nullptr, nullptr);
    }
}

// A null session gives a null target, which makes an unlinked selection object; callers use this
// to return an object even when there is no session.
TLuaSelection::TLuaSelection(TEditManagerSession* session)
    : TLuaRefSet(session ? scriptSessionOps().selection(*session) : nullptr, session) {}

TLuaSelection::~TLuaSelection() = default;

// Both lists come from the same target, so the line list has to go whenever the reference list
// does.
void TLuaSelection::dropCaches() {
    TLuaRefSet::dropCaches();
    lines_.reset();
}

// Works like memberRefs but passes false for all four collect flags, so the two lists can differ
// in length and an index into one is not valid for the other.
TSelPathList& TLuaSelection::memberLines() {
    if (!lines_) {
        lines_ = std::make_unique<TSelPathList>();
        if (target())
            lines_->collect(*target(), false, false, false, false);
    }
    return *lines_;
}

namespace {

// ---------------------------------------------------------------- what group and selection share

// group and selection (isSel) objects.
using TSetClass = luakit::TLuaTwinClass<TLuaRefSet, metaGroup, metaSelection>;

// The count includes the object itself, so 1 means no name was given and the whole list is
// counted; with a name, only the members matching it are.
template <bool isSel>
int setGetRefCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSelPathList& refs = TSetClass::linked<isSel>(args, 1, 2, n)->memberRefs();
    if (n == 1)
        return luakit::pushInt(args, refs.count());
    TString name;
    args.readString(name, 2, true);
    return luakit::pushInt(args, refs.countByName(name));
}

// A new line object on member i of the list, as a set member.
void pushMember(const TLuaArgs& args, const TSelPathList& list, int i, bool isRef) {
    TLuaLineLink* link = pushLuaLine(args, isRef, &list.at(i));
    link->setMember = true;
    link->group = list.groupAt(i);
}

// Finds a member by number or by name. The type is tested with lua_type, so the string "3" is a
// name and not an index. A name may be followed by an occurrence number, which is 1 if it is left
// out or is not a number.
template <bool isSel>
int setGetRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSelPathList& refs = TSetClass::linked<isSel>(args, 2, 3, n)->memberRefs();
    int found = -1;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const int i = luaTruncInt(lua_tonumber(L, 2));
        // Scripts count from 1 and the list from 0: with three members, 3 becomes 2, while 0 and 4
        // become -1 and end in the index error below, as does a name that is not found.
        found = i >= 1 && i <= refs.count() ? i - 1 : -1;
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        int occurrence = 1;
        if (n >= 3 && lua_type(L, 3) == LUA_TNUMBER)
            occurrence = luaTruncInt(lua_tonumber(L, 3));
        found = refs.findByName(name, occurrence);
    } else {
        args.raise(luaErrUnknownParams);
    }
    if (found < 0)
        args.raise(luaErrIndex);
    args.clearStack();
    pushMember(args, refs, found, true);
    return 1;
}

// The set's placement: its centre placement; while an animation event runs the one it stores
// for animation mode; the identity without a main member.
TMatrix setPlacement(const TLuaArgs& args, TLuaRefSet* set) {
    TMatrix out;
    out.setIdentity();
    TEditSelection* target = set->target();
    // The session is asked of the selection itself, not of the wrapper object; without one the
    // identity set above is returned.
    TEditManagerSession* session = target ? target->session() : nullptr;
    if (!session)
        return out;
    const bool animation = !args.checkAnimationState(true, false);
    scriptSessionOps().getSetMatrix(*session, target, out, animation);
    return out;
}

template <bool isSel, luakit::TPlacementPart part>
int setGetPlacement(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    return luakit::pushPlacement(args, setPlacement(args, TSetClass::linked<isSel>(args, 1, -1, n)), part);
}

// Works out the wanted placement from the arguments and applies it to the whole set. The current
// placement is handed over as a callable, so it is computed only if wantedPlacement calls it.
template <bool isSel, luakit::TPlacementPart part>
int setSetPlacement(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::linked<isSel>(args, 2, luakit::placementSetMax(part), n);
    const TMatrix wanted = luakit::wantedPlacement(args, n, part, [&] { return setPlacement(args, self); });
    TEditManagerSession* session = luaCallSession(args, true);
    bool refused = false;
    scriptSessionOps().setSetMatrix(*session, self->target(), wanted, &refused);
    // Done before the refusal is raised, since raise leaves the function and would otherwise keep
    // lists collected before the call.
    self->dropCaches();
    if (refused)
        args.raise(luaErrParamValue);
    return luakit::done(args);
}

// The colour is read before the link is checked, so a bad colour argument is reported first even
// on an unlinked object. That is why this takes self and not linked.
template <bool isSel>
int setSetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::self<isSel>(args, 2, -1, n);
    const int code = args.readColorNumber(2, true);
    self->checkLink(&args);
    TEditManagerSession* session = luaCallSession(args, true);
    scriptSessionOps().setSetColor(*session, self->target(), luakit::colorOf(code));
    return luakit::done(args);
}

// Table entries shared by both classes; isSel picks the template instance. The last entry has no
// comma after it, so the table using the macro must add one.
#define SET_COMMON(isSel)                                                                                    \
    {"clone", TSetClass::CommonFns<isSel>::clone}, {"isLinked", TSetClass::CommonFns<isSel>::isLinked},      \
        {"hasSameLink", TSetClass::CommonFns<isSel>::hasSameLink}, {"getRefCount", setGetRefCount<isSel>},   \
        {"getRef", setGetRef<isSel>}, {"getPosOri", setGetPlacement<isSel, luakit::TPlacementPart::posOri>}, \
        {"getPos", setGetPlacement<isSel, luakit::TPlacementPart::pos>},                                     \
        {"getOri", setGetPlacement<isSel, luakit::TPlacementPart::ori>},                                     \
        {"setPosOri", setSetPlacement<isSel, luakit::TPlacementPart::posOri>},                               \
        {"setPos", setSetPlacement<isSel, luakit::TPlacementPart::pos>},                                     \
        {"setOri", setSetPlacement<isSel, luakit::TPlacementPart::ori>}, {"setColor", setSetColor<isSel>}, { \
        "__gc", TSetClass::CommonFns<isSel>::gc                                                              \
    }

// ---- group

// The group named by arguments from..n (name [, nested]) in the calling script's session.
void groupByName(const TLuaArgs& args, int from, int n, TEditSelection*& out, TEditManagerSession*& session) {
    if (lua_type(args.L(), from) != LUA_TSTRING || (n > from && lua_type(args.L(), from + 1) != LUA_TBOOLEAN))
        args.raise(luaErrParamCount);
    TString name;
    args.readString(name, from, true);
    const bool nested = n > from && lua_toboolean(args.L(), from + 1);
    session = luaCallSession(args, true);
    TGroupManager* groups = groupManager();
    out = groups ? groups->findGroupByName(session, name, nested) : nullptr;
}

// Argument 1 is the class table, so a count of 1 makes an unlinked group. A group object as
// argument 2 has to be tested for before groupByName, which raises on anything but a string there.
int grpConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    TEditSelection* target = nullptr;
    TEditManagerSession* session = nullptr;
    if (n == 2 && args.testObject(metaGroup, 2)) {
        auto* other = static_cast<TLuaRefSet*>(args.testObject(metaGroup, 2));
        target = other->target();
        session = other->session();
    } else if (n == 2 || n == 3) {
        groupByName(args, 2, n, target, session);
    } else if (n != 1) {
        args.raise(luaErrParamCount);
    }
    return luakit::pushNew(args, new TLuaGroup(target, session));
}

// Takes the same arguments as the constructor, with self in place of the class table. A name that
// is not found raises no error: the object loses its former link and the result is false.
int grpLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::self<false>(args, 2, 3, n);
    TEditSelection* target = nullptr;
    TEditManagerSession* session = nullptr;
    if (n == 2 && args.testObject(metaGroup, 2)) {
        auto* other = static_cast<TLuaRefSet*>(args.testObject(metaGroup, 2));
        target = other->target();
        session = other->session();
    } else {
        groupByName(args, 2, n, target, session);
    }
    self->setTarget(target, session);
    return luakit::pushBool(args, target != nullptr);
}

int grpGetGroupName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::self<false>(args, 1, -1, n);
    // A dynamic_cast of null is null, so an unlinked group gives an empty name; as this is also
    // __tostring, printing one does not fail.
    auto* set = dynamic_cast<TSelGroupSet*>(self->target());
    return luakit::pushText(args, set ? set->name() : TString());
}

int grpSetVisible(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::linked<false>(args, 2, -1, n);
    const bool visible = args.readBool(2, true);
    TEditManagerSession* session = luaCallSession(args, true);
    scriptSessionOps().setSetVisible(*session, self->target(), visible);
    return luakit::done(args);
}

const luaL_Reg groupClassFns[] = {{"__call", grpConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg groupMethods[] = {
    SET_COMMON(false),
    {"link", grpLink},
    {"getGroupName", grpGetGroupName},
    {"__tostring", grpGetGroupName},
    {"setVisible", grpSetVisible},
    {nullptr, nullptr},
};

// ---- selection

// The session a selection or session argument names (unlinked: null); false for another value.
bool selectionSource(const TLuaArgs& args, int at, TEditManagerSession*& out) {
    if (TLuaObject* o = args.testObject(metaSelection, at)) {
        out = static_cast<TLuaRefSet*>(o)->session();
        return true;
    }
    if (TLuaObject* o = args.testObject(metaSession, at)) {
        out = static_cast<TLuaSession*>(o)->target();
        return true;
    }
    return false;
}

int selConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    TEditManagerSession* session = nullptr;
    if (n == 1) {
        // Without a manager the session stays null and the new selection is unlinked.
        if (TEditManager* manager = editManager())
            session = manager->currentSession();
    } else if (n != 2 || !selectionSource(args, 2, session)) {
        args.raise(luaErrParamCount);
    }
    return luakit::pushNew(args, new TLuaSelection(session));
}

// Takes over only the session of the argument and looks up its selection anew. An unlinked
// argument unlinks this object too and gives false.
int selLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::self<true>(args, 2, -1, n);
    TEditManagerSession* session = nullptr;
    if (!selectionSource(args, 2, session))
        args.raise(luaErrParamCount);
    self->setTarget(session ? scriptSessionOps().selection(*session) : nullptr, session);
    return luakit::pushBool(args, self->target() != nullptr);
}

int selToString(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::self<true>(args, 1, -1, n);
    return luakit::pushText(args, self->target() ? self->target()->nameText() : TString());
}

// The result is a session object in either case, unlinked if the selection has no target, so
// scripts test it with isLinked and not against nil.
int selGetSession(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = TSetClass::self<true>(args, 1, -1, n);
    TEditManagerSession* session = self->target() ? self->session() : nullptr;
    return luakit::pushNew(args, new TLuaSession(session));
}

int selGetLineCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    // The cast is valid only as long as every object carrying metaSelection is a TLuaSelection,
    // which alone has memberLines.
    auto* self = static_cast<TLuaSelection*>(TSetClass::linked<true>(args, 1, -1, n));
    return luakit::pushInt(args, self->memberLines().count());
}

int selGetLine(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    auto* self = static_cast<TLuaSelection*>(TSetClass::linked<true>(args, 2, -1, n));
    TSelPathList& lines = self->memberLines();
    // The index goes to the list as it is, without the subtraction getRef does, so indexArg has to
    // return it counted from 0.
    const int i = luakit::indexArg(args, 2, size_t(lines.count()));
    args.clearStack();
    pushMember(args, lines, i, false);
    return 1;
}

// The calling script's session in edit mode, and the optional line argument's path.
TEditManagerSession* selectionEditSession(const TLuaArgs& args) {
    TEditManagerSession* session = luaCallSession(args, true);
    if (!luakit::editsModel(session))
        args.raise(luaErrEditSession);
    return session;
}

// Refuses a line taken from a set, a path without a last line, and a line whose subfile is not the
// one the selection is in. The returned pointer leads into the script's line object, so it must be
// used while that object lives.
const TLDRefChain* selectionLineArg(const TLuaArgs& args, TEditManagerSession* session) {
    auto* link = static_cast<TLuaLineLink*>(args.getLineArg(2, true));
    TLDLineBase* line = link->path.last();
    TEditSelection* sel = scriptSessionOps().selection(*session);
    if (link->setMember || !line || !sel || line->getSubFile() != sel->getSubFile())
        args.raise(luaErrParamValue);
    return &link->path;
}

// The object is checked for its type only and may be unlinked, because the selection changed is
// that of the calling script's session. Without a line argument everything is selected.
int selAdd(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSetClass::self<true>(args, 1, 2, n);
    TEditManagerSession* session = selectionEditSession(args);
    TEditSelection* sel = scriptSessionOps().selection(*session);
    if (n == 1) {
        sel->selectAll(true, false);
    } else {
        const TLDRefChain* path = selectionLineArg(args, session);
        sel->addItem(path, nullptr, true, 0, false);
    }
    return luakit::done(args);
}

// The counterpart of add: no line argument clears the whole selection, and a line removes just
// that item. The two cases report different reasons, srRemovedFew and srRemoved.
int selRemove(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSetClass::self<true>(args, 1, 2, n);
    TEditManagerSession* session = selectionEditSession(args);
    TEditSelection* sel = scriptSessionOps().selection(*session);
    if (n == 1) {
        sel->clear(srRemovedFew);
    } else {
        const TLDRefChain* path = selectionLineArg(args, session);
        sel->removeItem(*path, srRemoved);
    }
    return luakit::done(args);
}

int selInverse(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSetClass::self<true>(args, 1, -1, n);
    TEditManagerSession* session = selectionEditSession(args);
    scriptSessionOps().selection(*session)->invert(false);
    return luakit::done(args);
}

const luaL_Reg selectionClassFns[] = {{"__call", selConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg selectionMethods[] = {
    SET_COMMON(true),
    {"link", selLink},
    {"__tostring", selToString},
    {"getSession", selGetSession},
    {"getLineCount", selGetLineCount},
    {"getLine", selGetLine},
    {"add", selAdd},
    {"remove", selRemove},
    {"inverse", selInverse},
    {nullptr, nullptr},
};

}  // namespace

void installLuaGroupClass() { addLuaClass({"group", groupClassFns, metaGroup, groupMethods}); }

void installLuaSelectionClass() { addLuaClass({"selection", selectionClassFns, metaSelection, selectionMethods}); }
