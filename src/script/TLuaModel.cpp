#include "script/TLuaModel.h"

#include <algorithm>
#include <cmath>

#include "edit/TChangeItems.h"
#include "edit/TChangeList.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditNotifications.h"
#include "edit/TEditSelection.h"
#include "edit/TGroupLayers.h"
#include "edit/TSelGroupSet.h"
#include "edit/TSelectionCommands.h"
#include "foundation/TNotifyKinds.h"
#include "ldraw/meta/TLDKeywordTable.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TLDRenderData.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDNotifications.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaEnv.h"
#include "script/TLuaMatrix.h"
#include "script/TLuaVector.h"
#include "script/TScriptManager.h"

namespace {

void enroll(TScriptManager::TLinkRegistry registry, TLuaObject* object) {
    if (TScriptManager* manager = scriptManager())
        manager->registerLink(registry, object);
}

void leave(TScriptManager::TLinkRegistry registry, TLuaObject* object) {
    if (TScriptManager* manager = scriptManager())
        manager->unregisterLink(registry, object);
}

bool editsModel(const TEditManagerSession* session) {
    return session && (session->intMode() == imNormal || session->intMode() == imNested);
}

// The files a kind-25 notification closes, or null.
const std::vector<TLDFile*>* closingFiles(TAppNotification* msg) {
    if (msg->kind() != nkFilesClosing)
        return nullptr;
    auto* note = notificationCast<TLDFileNotification>(msg);
    return note ? note->payload().files : nullptr;
}

bool closes(const std::vector<TLDFile*>* files, const TLDFile* file) {
    return files && file && std::find(files->begin(), files->end(), file) != files->end();
}

TLDSubFile* removedSubFile(TAppNotification* msg) {
    if (msg->kind() != nkSubFileRemoved)
        return nullptr;
    auto* note = notificationCast<TLDFileNotification>(msg);
    return note ? note->payload().subFile : nullptr;
}

// The colour of a number; 16 stands for the current main colour.
TLDrawColor* colorOf(int code) {
    TLDLibraryLink* lib = ldservices::library();
    if (!lib)
        return nullptr;
    TLDrawColor* color = lib->getColor(code);
    return color ? color : lib->getCurMainColor();
}

int truncInt(double d) {
    if (!(d > -2147483648.0 && d < 2147483648.0))
        return d > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<int>(std::trunc(d));
}

int done(const TLuaArgs& args) {
    args.clearStack();
    return 0;
}

int pushBool(const TLuaArgs& args, bool value) {
    args.clearStack();
    lua_pushboolean(args.L(), value);
    return 1;
}

int pushInt(const TLuaArgs& args, long long value) {
    args.clearStack();
    lua_pushinteger(args.L(), value);
    return 1;
}

int pushText(const TLuaArgs& args, const TString& text) {
    args.clearStack();
    args.pushString(text);
    return 1;
}

}  // namespace

TEditManagerSession* luaCallSession(const TLuaArgs& args, bool raise) {
    TLuaEnv* env = getLuaEnv(args.L());
    TEditManagerSession* session = env ? env->session() : nullptr;
    if (!session)
        if (TEditManager* manager = editManager())
            session = manager->currentSession();
    if (!session && raise)
        args.raise(luaErrSession);
    return session;
}

bool luaSessionOpen(const TEditManagerSession* session) {
    TEditManager* manager = editManager();
    if (!session)
        return false;
    // Without an editing manager nothing closes sessions.
    if (!manager)
        return true;
    for (int i = 0; i < manager->sessionCount(); ++i)
        if (manager->sessionAt(i) == session)
            return true;
    return false;
}

// ---------------------------------------------------------------- TLuaSubfile

TLuaSubfile::TLuaSubfile(TLDSubFile* target) : target_(target) { enroll(TScriptManager::lrSubfile, this); }

TLuaSubfile::~TLuaSubfile() { leave(TScriptManager::lrSubfile, this); }

void TLuaSubfile::setTarget(TLDSubFile* target) {
    target_ = target;
    cached_ = false;
    snaps_.reset();
}

const TSnapInfoList* TLuaSubfile::snapInfos() {
    if (!target_)
        return nullptr;
    if (const TSnapInfoList* prepared = target_->snapInfoList())
        return prepared;
    if (!snaps_)
        snaps_ = collectSnapInfos(target_, nullptr);
    return snaps_.get();
}

void TLuaSubfile::build() {
    if (cached_)
        return;
    lines_.clear();
    refs_.clear();
    if (target_) {
        target_->collectScriptLines(lines_);
        for (TLDLineBase* line : lines_)
            if (line->getCategory() == lcRef)
                refs_.push_back(line);
    }
    cached_ = true;
}

const std::vector<TLDLineBase*>& TLuaSubfile::lines() {
    build();
    return lines_;
}

const std::vector<TLDLineBase*>& TLuaSubfile::refs() {
    build();
    return refs_;
}

void TLuaSubfile::modelChanged(TAppNotification* msg) {
    cached_ = false;
    snaps_.reset();
    if (!target_)
        return;
    if (closes(closingFiles(msg), target_->file()) || removedSubFile(msg) == target_)
        setTarget(nullptr);
}

void TLuaSubfile::getSetStrProp(TString& value, int propId, bool isGet, TLuaArgs& args) {
    if (!isGet)
        return;
    checkLink(&args);
    target_->refreshHeader();
    switch (propId) {
    case 0: value = target_->getDescription(); break;
    case 1: value = target_->getAuthor(); break;
    case 2: value = target_->getCategory(false); break;
    case 3: value = target_->getLicense(); break;
    default: break;
    }
}

void TLuaSubfile::getSetBoolProp(bool& value, int propId, bool isGet, TLuaArgs& args) {
    if (!isGet)
        return;
    checkLink(&args);
    const TLDSubFile* s = target_;
    const bool missing = s->loadState() == lsMissing;
    const TLDLocationKind location = s->file() ? s->file()->locationKind() : lkNoLocation;
    switch (propId) {
    case 0: value = s->isPart(); break;
    case 1: value = s->isPart() && !s->isRedirected(); break;
    case 2: value = s->isColourPart(); break;
    case 3: value = s->isShortCut(); break;
    case 4: value = !s->isPart() && !missing && location != lkDefTemplate && location != lkUserTemplate; break;
    case 5: value = s->generator() != nullptr; break;
    case 6: value = location == lkOffPrims || location == lkOffParts; break;
    case 7: value = s->isMoved(); break;
    case 8: value = s->isRedirected() && !s->isColourPart(); break;
    case 9: value = missing; break;
    case 10: value = s->isRedirected(); break;
    default: value = false; break;
    }
}

void TLuaSubfile::getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) {
    if (!isGet)
        return;
    checkLink(&args);
    if (propId == 0) {
        target_->refreshHeader();
        value = target_->stepList().count() + 1;
    } else {
        const TSnapInfoList* snaps = snapInfos();
        value = snaps ? snaps->count() : 0;
    }
}

TLuaSubfile* pushLuaSubfile(const TLuaArgs& args, TLDSubFile* target) {
    return static_cast<TLuaSubfile*>(args.pushObject(new TLuaSubfile(target)));
}

// ---------------------------------------------------------------- TLuaLineLink

TLuaLineLink::TLuaLineLink(bool isRef) : isRefLink(isRef) { enroll(TScriptManager::lrLine, this); }

TLuaLineLink::~TLuaLineLink() { leave(TScriptManager::lrLine, this); }

TLuaObject* TLuaLineLink::clone() const {
    auto* copy = new TLuaLineLink(isRefLink);
    copy->takeOver(*this);
    return copy;
}

const char* TLuaLineLink::getMetaName() const { return isRefLink ? metaRefLine : metaSrcLine; }

const char* TLuaLineLink::getLinkError() const {
    return isRefLink ? "Active refline link needed." : "Active line link needed.";
}

void TLuaLineLink::takeOver(const TLuaLineLink& other) {
    path = other.path;
    group = other.group;
    setMember = other.setMember;
}

void TLuaLineLink::unlink() {
    path.clear();
    group = nullptr;
    setMember = false;
}

void TLuaLineLink::forgetLine(const TLDLineBase* line) {
    for (int i = 0; i < path.count(); ++i)
        if (path.at(i) == line) {
            unlink();
            return;
        }
}

void TLuaLineLink::modelChanged(TAppNotification* msg) {
    if (path.count() == 0)
        return;
    const int kind = msg->kind();
    if (kind == nkChangeLinesDeleted || kind == nkChangeLinesReplaced) {
        auto* note = notificationCast<TChangeNotification>(msg);
        auto* group = note ? dynamic_cast<TChangeList*>(note->payload().group) : nullptr;
        if (!group)
            return;
        const bool forward = note->payload().forward;
        for (int i = 0; i < group->count() && path.count() > 0; ++i) {
            TChangeItem* item = group->itemAt(i);
            if (kind == nkChangeLinesDeleted) {
                if (forward)
                    forgetLine(item->getTarget());
                continue;
            }
            auto* replace = dynamic_cast<TLineReplaceMutation*>(item);
            if (!replace || !replace->oldLine() || !replace->newLine())
                continue;
            // The link follows the line that is in place now.
            TLDLineBase* from = forward ? replace->oldLine() : replace->newLine();
            TLDLineBase* to = forward ? replace->newLine() : replace->oldLine();
            if (path.last() != from)
                continue;
            if (to->getSubFile() == from->getSubFile())
                path.lines[path.count() - 1] = to;
            else
                unlink();
        }
        return;
    }
    if (const std::vector<TLDFile*>* files = closingFiles(msg)) {
        for (int i = 0; i < path.count(); ++i)
            if (closes(files, path.at(i)->getFile())) {
                unlink();
                return;
            }
        return;
    }
    if (TLDSubFile* removed = removedSubFile(msg)) {
        for (int i = 0; i < path.count(); ++i)
            if (path.at(i)->getSubFile() == removed) {
                unlink();
                return;
            }
        return;
    }
    if (kind == nkGroupRemoved) {
        auto* note = notificationCast<TSelectionNotification>(msg);
        if (note && note->payload().selection == group)
            group = nullptr;
        return;
    }
    if (kind == nkSessionClosed && group && !luaSessionOpen(group->session()))
        group = nullptr;
}

TLuaLineLink* pushLuaLine(const TLuaArgs& args, bool isRef, const TLDRefChain* path) {
    auto* link = new TLuaLineLink(isRef);
    if (path)
        link->path = *path;
    return static_cast<TLuaLineLink*>(args.pushObject(link));
}

// ---------------------------------------------------------------- TLuaRefSet

TLuaRefSet::TLuaRefSet(TEditSelection* target, TEditManagerSession* session) : target_(target), session_(session) {
    if (!target_)
        session_ = nullptr;
    enroll(TScriptManager::lrRefSet, this);
}

TLuaRefSet::~TLuaRefSet() { leave(TScriptManager::lrRefSet, this); }

void TLuaRefSet::setTarget(TEditSelection* target, TEditManagerSession* session) {
    target_ = target;
    session_ = target ? session : nullptr;
    dropCaches();
}

void TLuaRefSet::dropCaches() { refs_.reset(); }

TSelPathList& TLuaRefSet::memberRefs() {
    if (!refs_) {
        refs_ = std::make_unique<TSelPathList>();
        if (target_)
            refs_->collect(*target_, false, false, true, true);
    }
    return *refs_;
}

void TLuaRefSet::modelChanged(TAppNotification* msg) {
    const int kind = msg->kind();
    if (msg->messageClass() == TNotifyMessage::change) {
        dropCaches();
        return;
    }
    if (!target_)
        return;
    if (kind == nkGroupRemoved) {
        auto* note = notificationCast<TSelectionNotification>(msg);
        if (note && note->payload().selection == target_)
            setTarget(nullptr, nullptr);
        return;
    }
    if (kind == nkSelectionChangeReason) {
        auto* note = notificationCast<TSelectionChangeNotification>(msg);
        if (note && note->payload().selection == target_)
            dropCaches();
        return;
    }
    if (kind == nkSessionClosed || kind == nkFilesClosing) {
        if (!luaSessionOpen(session_) || closes(closingFiles(msg), session_->subFile()->file()))
            setTarget(nullptr, nullptr);
    }
}

TLuaSelection::TLuaSelection(TEditManagerSession* session)
    : TLuaRefSet(session ? session->selection() : nullptr, session) {}

TLuaSelection::~TLuaSelection() = default;

void TLuaSelection::dropCaches() {
    TLuaRefSet::dropCaches();
    lines_.reset();
}

TSelPathList& TLuaSelection::memberLines() {
    if (!lines_) {
        lines_ = std::make_unique<TSelPathList>();
        if (target())
            lines_->collect(*target(), false, false, false, false);
    }
    return *lines_;
}

// ---------------------------------------------------------------- TLuaSession

TLuaSession::TLuaSession(TEditManagerSession* target) : target_(target) { enroll(TScriptManager::lrSession, this); }

TLuaSession::~TLuaSession() { leave(TScriptManager::lrSession, this); }

void TLuaSession::modelChanged(TAppNotification* msg) {
    if (!target_)
        return;
    if (msg->kind() == nkSessionClosed && !luaSessionOpen(target_))
        target_ = nullptr;
    else if (closes(closingFiles(msg), target_->subFile() ? target_->subFile()->file() : nullptr))
        target_ = nullptr;
}

void TLuaSession::getSetIntProp(int& value, int propId, bool isGet, TLuaArgs& args) {
    (void)propId;
    checkLink(&args);
    if (isGet)
        value = target_->getCurStep();
    else
        target_->setCurStep(value, false);
}

// ================================================================ bindings

namespace {

// ---------------------------------------------------------------- subfile

TLuaSubfile* sfSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaSubfile>(metaSubfile, min, n, max); }

TLuaSubfile* sfLinked(TLuaArgs& args, int min, int max, int& n) {
    TLuaSubfile* self = sfSelf(args, min, max, n);
    self->checkLink(&args);
    return self;
}

TLDSubFile* subFileByName(const TLuaArgs& args, TEditManagerSession* session, int index) {
    TString name;
    args.readString(name, index, true);
    return session ? session->findSubFileByName(name) : nullptr;
}

int sfConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    if (n > 2)
        args.raise(luaErrParamCount);
    TLDSubFile* target = nullptr;
    if (n == 1) {
        if (TEditManagerSession* session = luaCallSession(args, false))
            target = session->subFile();
    } else if (TLuaObject* other = args.testObject(metaSubfile, 2)) {
        target = static_cast<TLuaSubfile*>(other)->target();
    } else {
        TEditManagerSession* session = luaCallSession(args, false);
        luaL_checkstring(L, 2);
        target = subFileByName(args, session, 2);
    }
    args.clearStack();
    pushLuaSubfile(args, target);
    return 1;
}

int sfClone(lua_State* L) { return luaCommonClone(L, metaSubfile); }
int sfIsLinked(lua_State* L) { return luaCommonIsLinked(L, metaSubfile); }
int sfHasSameLink(lua_State* L) { return luaCommonHasSameLink(L, metaSubfile); }
int sfGc(lua_State* L) { return luaCommonGc(L, metaSubfile); }

int sfLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfSelf(args, 2, -1, n);
    TEditManagerSession* session = luaCallSession(args, false);
    self->setTarget(session ? subFileByName(args, session, 2) : nullptr);
    return pushBool(args, self->target() != nullptr);
}

int sfGetFileName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfSelf(args, 1, -1, n);
    TString name;
    if (TLDSubFile* s = self->target())
        name = s->subFileName().isEmpty() ? s->fileName() : s->subFileName();
    return pushText(args, name);
}

int sfGetLineCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    return pushInt(args, long(sfLinked(args, 1, -1, n)->lines().size()));
}

// The 1-based index argument within 1..count, else "Index out of bound.".
int modelIndexArg(const TLuaArgs& args, int at, size_t count) {
    const int i = truncInt(luaL_checknumber(args.L(), at));
    if (i < 1 || size_t(i) > count)
        args.raise(luaErrIndex);
    return i - 1;
}

int sfGetLine(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    const auto& lines = self->lines();
    TLDRefChain path;
    path.add(lines[size_t(modelIndexArg(args, 2, lines.size()))]);
    args.clearStack();
    pushLuaLine(args, false, &path);
    return 1;
}

bool refNamed(const TLDLineBase* line, const TString& name) {
    TLDSubFile* target = line->getRefSubFile();
    if (!target)
        return false;
    return TLDSubFile::getRefNameFrom(target, line->getSubFile()).compare(name, true) == 0;
}

int sfGetRefCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 1, 2, n);
    const auto& refs = self->refs();
    if (n == 1)
        return pushInt(args, long(refs.size()));
    TString name;
    args.readString(name, 2, true);
    return pushInt(args, std::count_if(refs.begin(), refs.end(), [&](TLDLineBase* l) { return refNamed(l, name); }));
}

int sfGetRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, 3, n);
    const auto& refs = self->refs();
    TLDLineBase* found = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        found = refs[size_t(modelIndexArg(args, 2, refs.size()))];
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        int occurrence = 1;
        if (n >= 3)
            args.getInteger(3, occurrence);
        occurrence = std::max(occurrence, 1);
        for (TLDLineBase* line : refs)
            if (refNamed(line, name) && --occurrence == 0) {
                found = line;
                break;
            }
    } else {
        args.raise(luaErrUnknownParams);
    }
    TLDRefChain path;
    if (found)
        path.add(found);
    args.clearStack();
    pushLuaLine(args, true, &path);
    return 1;
}

void sessionGroups(TLDSubFile* subFile, std::vector<TSelGroupSet*>& out) {
    out.clear();
    TGroupManager* groups = groupManager();
    if (groups && subFile && subFile->session())
        groups->collectGroups(subFile->session(), out, true);
}

int sfGetGroupCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    std::vector<TSelGroupSet*> groups;
    sessionGroups(self->target(), groups);
    return pushInt(args, long(groups.size()));
}

int sfGetGroup(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    std::vector<TSelGroupSet*> groups;
    sessionGroups(self->target(), groups);
    TSelGroupSet* found = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const int i = truncInt(lua_tonumber(L, 2));
        if (i >= 1 && size_t(i) <= groups.size())
            found = groups[size_t(i - 1)];
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        for (TSelGroupSet* g : groups)
            if (g->name() == name) {
                found = g;
                break;
            }
    } else {
        args.raise(luaErrUnknownParams);
    }
    TEditManagerSession* session = found ? self->target()->session() : nullptr;
    args.clearStack();
    args.pushObject(new TLuaGroup(found, session));
    return 1;
}

int sfGetStepCount(lua_State* L) { return luaIntProp(L, metaSubfile, 0, true); }
int sfGetSnapInfoCount(lua_State* L) { return luaIntProp(L, metaSubfile, 1, true); }

// The window index range of step n: after prev (-1: from the start) up to end (-1: the end).
void stepRange(const TLuaArgs& args, TLuaSubfile* self, int& prev, int& end) {
    TLDSubFile* s = self->target();
    s->refreshHeader();
    const TLDStepList& steps = s->stepList();
    const int count = steps.count() + 1;
    const int step = truncInt(luaL_checknumber(args.L(), 2));
    if (step < 1 || step > count)
        args.raise(luaErrIndex);
    prev = step == 1 ? -1 : steps.stepEndIndex(step - 1);
    end = step == count ? -1 : steps.stepEndIndex(step);
}

int sfGetStepLineInfo(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    int prev = -1, end = -1;
    stepRange(args, self, prev, end);
    const auto& lines = self->lines();
    int first = 1, count = 0;
    bool endListed = end < 0;
    for (TLDLineBase* line : lines) {
        const int at = line->getIndex();
        if (at <= prev)
            ++first;
        else if (end < 0 || at < end)
            ++count;
        if (at == end)
            endListed = true;
    }
    if (!endListed)
        count = 0;
    args.clearStack();
    lua_pushinteger(L, first);
    lua_pushinteger(L, count);
    return 2;
}

int sfGetStepRefInfo(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    int prev = -1, end = -1;
    stepRange(args, self, prev, end);
    const auto& refs = self->refs();
    int first = 0, count = 0;
    for (size_t i = 0; i < refs.size(); ++i) {
        const int at = refs[i]->getIndex();
        if (at > prev && (end < 0 || at <= end)) {
            if (count++ == 0)
                first = int(i) + 1;
        }
    }
    if (count == 0)
        first = int(refs.size()) + 1;
    args.clearStack();
    lua_pushinteger(L, first);
    lua_pushinteger(L, count);
    return 2;
}

// The line of a srcLine or refLine argument; raises "Invalid parameter value." for another
// value, an unlinked object or (refOnly) a srcLine.
TLuaLineLink* lineObjectArg(const TLuaArgs& args, int at, bool refOnly) {
    auto* link = static_cast<TLuaLineLink*>(args.getLineArg(at, true));
    if (!link->path.last() || (refOnly && !link->isRefLink))
        args.raise(luaErrParamValue);
    return link;
}

int sfAddNewLine(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, 3, n);
    const auto& lines = self->lines();
    int index = -1;
    int contentAt = 2;
    if (n == 3) {
        contentAt = 3;
        if (lua_type(L, 2) == LUA_TNUMBER) {
            const int i = truncInt(lua_tonumber(L, 2));
            if (i >= 1 && size_t(i) <= lines.size())
                index = i - 1;
        }
    }
    TString text;
    if (lua_type(L, contentAt) == LUA_TSTRING) {
        args.readString(text, contentAt, true);
    } else {
        auto* link = static_cast<TLuaLineLink*>(args.getLineArg(contentAt, true));
        text = link->path.last() ? link->path.last()->text(true) : TString("Not linked");
    }
    TEditManagerSession* session = luaCallSession(args, true);
    TLDLineBase* last = nullptr;
    const int added = editsModel(session) ? session->scriptAddNewLines(self->target(), index, text, &last) : 0;
    TLDRefChain path;
    if (last)
        path.add(last);
    args.clearStack();
    pushLuaLine(args, false, &path);
    lua_pushinteger(L, added);
    return 2;
}

int sfAddNewRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, 5, n);
    TEditManagerSession* session = luaCallSession(args, true);
    const auto& refs = self->refs();
    int at = 2;
    int index = -1;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const int i = truncInt(lua_tonumber(L, 2));
        if (i >= 1 && size_t(i) <= refs.size())
            index = i - 1;
        at = 3;
    }
    if (at > n)
        args.raise(luaErrParamCount);
    TString name;
    TMatrix matrix;
    int colorCode = 16;
    if (TLuaObject* o = args.testObject(metaRefLine, at)) {
        auto* link = static_cast<TLuaLineLink*>(o);
        link->checkLink(&args);
        TLDLineBase* line = link->path.last();
        line->getRefName(name);
        link->path.getMatrix(matrix);
        TLDLibraryLink* lib = ldservices::library();
        TLDrawColor* color = link->path.resolveColor(nullptr);
        colorCode = lib && color ? lib->colorCode(color) : 16;
    } else {
        args.readString(name, at, true);
    }
    if (n > at)
        colorCode = args.readColorNumber(at + 1, true);
    if (n > at + 1)
        matrix = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, at + 2))->value();
    TLDLineBase* line = nullptr;
    if (editsModel(session))
        line = session->scriptAddNewRef(self->target(), index, name, colorOf(colorCode), matrix);
    TLDRefChain path;
    if (line)
        path.add(line);
    args.clearStack();
    pushLuaLine(args, true, &path);
    return 1;
}

// The line of argument 2: an index into the lines (or refs), or a line object.
TLDLineBase* lineOrIndexArg(const TLuaArgs& args, TLuaSubfile* self, bool refs) {
    if (lua_type(args.L(), 2) == LUA_TNUMBER) {
        const auto& list = refs ? self->refs() : self->lines();
        return list[size_t(modelIndexArg(args, 2, list.size()))];
    }
    return lineObjectArg(args, 2, refs)->path.last();
}

int sfDelete(lua_State* L, bool refs) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    TEditManagerSession* session = luaCallSession(args, true);
    TLDLineBase* line = lineOrIndexArg(args, self, refs);
    return pushBool(args, editsModel(session) && session->scriptDeleteLine(line));
}

int sfDeleteLine(lua_State* L) { return sfDelete(L, false); }
int sfDeleteRef(lua_State* L) { return sfDelete(L, true); }

int sfMove(lua_State* L, bool refs) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 3, -1, n);
    TEditManagerSession* session = luaCallSession(args, true);
    TLDLineBase* line = lineOrIndexArg(args, self, refs);
    if (line->getSubFile() != self->target() || !self->target()->isScriptLine(line))
        args.raise(luaErrParamValue);
    const auto& list = refs ? self->refs() : self->lines();
    TLDLineBase* target = list[size_t(modelIndexArg(args, 3, list.size()))];
    if (!editsModel(session))
        return pushBool(args, false);
    if (target == line)
        return pushBool(args, true);
    // Before the target when the line comes after it, else after it.
    const int targetIndex = self->target()->getScriptLineIndex(target);
    const int at = line->getIndex() > target->getIndex() ? targetIndex : targetIndex + 1;
    const int lineCount = int(self->lines().size());
    return pushBool(args, session->scriptMoveLine(line, at >= lineCount ? -1 : at));
}

int sfMoveLine(lua_State* L) { return sfMove(L, false); }
int sfMoveRef(lua_State* L) { return sfMove(L, true); }

template <int id>
int sfBool(lua_State* L) {
    return luaBoolProp(L, metaSubfile, id, true);
}
template <int id>
int sfStr(lua_State* L) {
    return luaStrProp(L, metaSubfile, id, true);
}

const luaL_Reg subfileClassFns[] = {{"__call", sfConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

}  // namespace

// The snap info of entry n of a subfile object (TLuaSnapBins.cpp).
int luaSubfileSnapInfo(lua_State* L);

namespace {

const luaL_Reg subfileMethods[] = {
    {"clone", sfClone},
    {"link", sfLink},
    {"isLinked", sfIsLinked},
    {"hasSameLink", sfHasSameLink},
    {"getFileName", sfGetFileName},
    {"__tostring", sfGetFileName},
    {"getLineCount", sfGetLineCount},
    {"getLine", sfGetLine},
    {"getRefCount", sfGetRefCount},
    {"getRef", sfGetRef},
    {"getGroupCount", sfGetGroupCount},
    {"getGroup", sfGetGroup},
    {"getStepCount", sfGetStepCount},
    {"getStepLineInfo", sfGetStepLineInfo},
    {"getStepRefInfo", sfGetStepRefInfo},
    {"getSnapInfoCount", sfGetSnapInfoCount},
    {"getSnapInfo", luaSubfileSnapInfo},
    {"addNewLine", sfAddNewLine},
    {"addNewRef", sfAddNewRef},
    {"deleteLine", sfDeleteLine},
    {"deleteRef", sfDeleteRef},
    {"moveLine", sfMoveLine},
    {"moveRef", sfMoveRef},
    {"isPart", sfBool<0>},
    {"isRealPart", sfBool<1>},
    {"isColourPart", sfBool<2>},
    {"isShortCut", sfBool<3>},
    {"isModel", sfBool<4>},
    {"isGenerated", sfBool<5>},
    {"isOfficialPart", sfBool<6>},
    {"isMoved", sfBool<7>},
    {"isAliasPart", sfBool<8>},
    {"isMissing", sfBool<9>},
    {"isRedirectedPart", sfBool<10>},
    {"getDescription", sfStr<0>},
    {"getAuthor", sfStr<1>},
    {"getCategory", sfStr<2>},
    {"getLicense", sfStr<3>},
    {"__gc", sfGc},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- srcLine and refLine

template <bool isRef>
const char* lineMeta() {
    return isRef ? metaRefLine : metaSrcLine;
}

template <bool isRef>
TLuaLineLink* lnSelf(TLuaArgs& args, int min, int max, int& n) {
    return args.self<TLuaLineLink>(lineMeta<isRef>(), min, n, max);
}

template <bool isRef>
TLuaLineLink* lnLinked(TLuaArgs& args, int min, int max, int& n) {
    TLuaLineLink* self = lnSelf<isRef>(args, min, max, n);
    self->checkLink(&args);
    return self;
}

template <bool isRef>
int lnConstruct(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() != 2)
        args.checkObject(lineMeta<isRef>(), 2);
    auto* other = static_cast<TLuaLineLink*>(args.checkObject(lineMeta<isRef>(), 2));
    TLuaObject* copy = other->clone();
    args.clearStack();
    args.pushObject(copy);
    return 1;
}

template <bool isRef>
int lnClone(lua_State* L) {
    return luaCommonClone(L, lineMeta<isRef>());
}
template <bool isRef>
int lnIsLinked(lua_State* L) {
    return luaCommonIsLinked(L, lineMeta<isRef>());
}
template <bool isRef>
int lnHasSameLink(lua_State* L) {
    return luaCommonHasSameLink(L, lineMeta<isRef>());
}
template <bool isRef>
int lnGc(lua_State* L) {
    return luaCommonGc(L, lineMeta<isRef>());
}

template <bool isRef>
int lnLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = lnSelf<isRef>(args, 2, -1, n);
    auto* other = static_cast<TLuaLineLink*>(args.checkObject(lineMeta<isRef>(), 2));
    if (other != self)
        self->takeOver(*other);
    return pushBool(args, self->path.last() != nullptr);
}

template <bool isRef>
int lnGetString(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = lnSelf<isRef>(args, 1, -1, n);
    TLDLineBase* line = self->path.last();
    return pushText(args, line ? line->text(true) : TString("Not linked"));
}

template <bool isRef>
int lnGetLineIndex(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = lnLinked<isRef>(args, 1, -1, n)->path.last();
    TLDSubFile* owner = line->getSubFile();
    return pushInt(args, owner ? owner->getScriptLineIndex(line) + 1 : 0);
}

template <bool isRef>
int lnGetOwner(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = lnLinked<isRef>(args, 1, -1, n)->path.last();
    args.clearStack();
    pushLuaSubfile(args, line->getSubFile());
    return 1;
}

template <bool isRef>
int lnIsGroupItem(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    return pushBool(args, lnSelf<isRef>(args, 1, -1, n)->setMember);
}

template <bool isRef>
int lnIsGroupRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = lnLinked<isRef>(args, 1, -1, n);
    return pushBool(args, self->setMember && self->group);
}

template <bool isRef>
int lnGetGroupRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = lnLinked<isRef>(args, 1, -1, n);
    TEditSelection* group = self->setMember ? self->group : nullptr;
    args.clearStack();
    args.pushObject(new TLuaGroup(group, group ? group->session() : nullptr));
    return 1;
}

template <bool isRef>
int lnDelete(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = lnLinked<isRef>(args, 1, -1, n)->path.last();
    TEditManagerSession* session = luaCallSession(args, false);
    return pushBool(args, editsModel(session) && session->scriptDeleteLine(line));
}

// Line kind tests: 0 ref, 1 edge, 2 static edge, 3 cond edge, 4 triangle, 5 quad, 6 meta, 7 step,
// 8 normal step, 9 rotation step.
template <int test>
int lnIs(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const TLDLineBase* line = lnLinked<false>(args, 1, -1, n)->path.last();
    const TLDLineCategory c = line->getCategory();
    bool answer = false;
    switch (test) {
    case 0: answer = c == lcRef; break;
    case 1: answer = c == lcEdge || c == lcCondLine; break;
    case 2: answer = c == lcEdge; break;
    case 3: answer = c == lcCondLine; break;
    case 4: answer = c == lcTriangle; break;
    case 5: answer = c == lcQuad; break;
    case 6: answer = c == lcMeta; break;
    default: {
        const bool step = line->getMetaID() == metaStep;
        const bool rot = step && line->getLineKind() == lkRotStep;
        answer = test == 7 ? step : test == 8 ? step && !rot : rot;
        break;
    }
    }
    return pushBool(args, answer);
}

// ---- refLine only

TLuaLineLink* refLinked(TLuaArgs& args, int min, int max, int& n) { return lnLinked<true>(args, min, max, n); }

int refGetName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TString name;
    refLinked(args, 1, -1, n)->path.last()->getRefName(name);
    return pushText(args, name);
}

int refGetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = refLinked(args, 1, -1, n)->path.last();
    TLDLibraryLink* lib = ldservices::library();
    const int code = lib ? lib->colorCode(line->getColor()) : 16;
    args.clearStack();
    lua_pushnumber(L, double(code));
    return 1;
}

int refSetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = lnSelf<true>(args, 2, -1, n);
    const int code = args.readColorNumber(2, true);
    self->checkLink(&args);
    TEditManagerSession* session = luaCallSession(args, true);
    session->setLineColor(self->path.last(), colorOf(code));
    return done(args);
}

TMatrix absolute(const TLuaLineLink* link) {
    TMatrix m;
    if (!link->path.getMatrix(m))
        m.setIdentity();
    return m;
}

void setAbsolute(const TLuaArgs& args, TLuaLineLink* link, const TMatrix& wanted) {
    TEditManagerSession* session = luaCallSession(args, true);
    TLDLineBase* line = link->path.last();
    if (!line->getMatrix())
        return;
    TMatrix local = wanted;
    if (link->path.count() > 1 && !link->path.getMatrixUpTo(wanted, local))
        return;
    session->setLineMatrix(line, local);
}

int refGetPosOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const TMatrix m = absolute(refLinked(args, 1, -1, n));
    args.clearStack();
    pushLuaMatrix(args, m);
    return 1;
}

int refGetPos(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const TMatrix m = absolute(refLinked(args, 1, -1, n));
    args.clearStack();
    pushLuaVector(args, m.pos());
    return 1;
}

int refGetOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TMatrix m = absolute(refLinked(args, 1, -1, n));
    m.setPos(TPoint3(0, 0, 0));
    args.clearStack();
    pushLuaMatrix(args, m);
    return 1;
}

int refSetPosOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = refLinked(args, 2, 13, n);
    TMatrix wanted;
    args.readMatrix(2, n, wanted);
    setAbsolute(args, self, wanted);
    return done(args);
}

int refSetPos(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = refLinked(args, 2, 4, n);
    TPoint3 p;
    args.readVector(2, n, p, true);
    TMatrix wanted = absolute(self);
    wanted.setPos(p);
    setAbsolute(args, self, wanted);
    return done(args);
}

int refSetOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaLineLink* self = refLinked(args, 2, 10, n);
    TMatrix ori;
    args.readOrientation(2, n, ori);
    const TMatrix current = absolute(self);
    ori.setPos(current.pos());
    setAbsolute(args, self, ori);
    return done(args);
}

int refGetSubfile(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = refLinked(args, 1, -1, n)->path.last();
    args.clearStack();
    pushLuaSubfile(args, line->getRefSubFile());
    return 1;
}

int refGetRefIndex(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLDLineBase* line = refLinked(args, 1, -1, n)->path.last();
    TLDSubFile* owner = line->getSubFile();
    return pushInt(args, owner ? owner->getScriptRefIndex(line) + 1 : 0);
}

int refGetVisible(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    return pushBool(args, refLinked(args, 1, -1, n)->path.last()->renderFlag);
}

int refSetVisible(lua_State* L) {
    TLuaArgs args(L);
    args.checkAnimationState(true, true);
    int n = 0;
    TLuaLineLink* self = refLinked(args, 2, -1, n);
    const bool visible = args.readBool(2, true);
    TEditManagerSession* session = luaCallSession(args, true);
    session->setLineVisible(self->path.last(), visible);
    return done(args);
}

#define LINE_COMMON(isRef)                                                                                   \
    {"clone", lnClone<isRef>}, {"link", lnLink<isRef>}, {"isLinked", lnIsLinked<isRef>},                     \
        {"hasSameLink", lnHasSameLink<isRef>}, {"getString", lnGetString<isRef>},                            \
        {"__tostring", lnGetString<isRef>}, {"getLineIndex", lnGetLineIndex<isRef>},                         \
        {"getOwner", lnGetOwner<isRef>}, {"isGroupItem", lnIsGroupItem<isRef>},                              \
        {"isGroupRef", lnIsGroupRef<isRef>}, {"getGroupRef", lnGetGroupRef<isRef>}, {"delete", lnDelete<isRef>}, \
        {"__gc", lnGc<isRef>}

const luaL_Reg srcLineClassFns[] = {{"__call", lnConstruct<false>}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};
const luaL_Reg refLineClassFns[] = {{"__call", lnConstruct<true>}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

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
    {"getPosOri", refGetPosOri},
    {"getPos", refGetPos},
    {"getOri", refGetOri},
    {"setPosOri", refSetPosOri},
    {"setPos", refSetPos},
    {"setOri", refSetOri},
    {"getSubfile", refGetSubfile},
    {"getRefIndex", refGetRefIndex},
    {"getVisible", refGetVisible},
    {"setVisible", refSetVisible},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------- sets: group and selection

template <bool isSel>
const char* setMeta() {
    return isSel ? metaSelection : metaGroup;
}

template <bool isSel>
TLuaRefSet* setSelf(TLuaArgs& args, int min, int max, int& n) {
    return args.self<TLuaRefSet>(setMeta<isSel>(), min, n, max);
}

template <bool isSel>
TLuaRefSet* setLinked(TLuaArgs& args, int min, int max, int& n) {
    TLuaRefSet* self = setSelf<isSel>(args, min, max, n);
    self->checkLink(&args);
    return self;
}

template <bool isSel>
int setClone(lua_State* L) {
    return luaCommonClone(L, setMeta<isSel>());
}
template <bool isSel>
int setIsLinked(lua_State* L) {
    return luaCommonIsLinked(L, setMeta<isSel>());
}
template <bool isSel>
int setHasSameLink(lua_State* L) {
    return luaCommonHasSameLink(L, setMeta<isSel>());
}
template <bool isSel>
int setGc(lua_State* L) {
    return luaCommonGc(L, setMeta<isSel>());
}

template <bool isSel>
int setGetRefCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSelPathList& refs = setLinked<isSel>(args, 1, 2, n)->memberRefs();
    if (n == 1)
        return pushInt(args, refs.count());
    TString name;
    args.readString(name, 2, true);
    return pushInt(args, refs.countByName(name));
}

// A new line object on member i of the list, as a set member.
void pushMember(const TLuaArgs& args, const TSelPathList& list, int i, bool isRef) {
    TLuaLineLink* link = pushLuaLine(args, isRef, &list.at(i));
    link->setMember = true;
    link->group = list.groupAt(i);
}

template <bool isSel>
int setGetRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TSelPathList& refs = setLinked<isSel>(args, 2, 3, n)->memberRefs();
    int found = -1;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const int i = truncInt(lua_tonumber(L, 2));
        found = i >= 1 && i <= refs.count() ? i - 1 : -1;
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        int occurrence = 1;
        if (n >= 3 && lua_type(L, 3) == LUA_TNUMBER)
            occurrence = truncInt(lua_tonumber(L, 3));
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
bool setPlacement(const TLuaArgs& args, TLuaRefSet* set, TMatrix& out) {
    out.setIdentity();
    TEditSelection* target = set->target();
    TEditManagerSession* session = target ? target->session() : nullptr;
    if (!session)
        return false;
    const bool animation = !args.checkAnimationState(true, false);
    return session->getSelectionMatrix(target, out, animation);
}

template <bool isSel>
int setGetPosOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TMatrix m;
    setPlacement(args, setLinked<isSel>(args, 1, -1, n), m);
    args.clearStack();
    pushLuaMatrix(args, m);
    return 1;
}

template <bool isSel>
int setGetPos(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TMatrix m;
    setPlacement(args, setLinked<isSel>(args, 1, -1, n), m);
    args.clearStack();
    pushLuaVector(args, m.pos());
    return 1;
}

template <bool isSel>
int setGetOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TMatrix m;
    setPlacement(args, setLinked<isSel>(args, 1, -1, n), m);
    m.setPos(TPoint3(0, 0, 0));
    args.clearStack();
    pushLuaMatrix(args, m);
    return 1;
}

void moveSet(const TLuaArgs& args, TLuaRefSet* set, const TMatrix& wanted) {
    TEditManagerSession* session = luaCallSession(args, true);
    session->setSelectionMatrix(set->target(), wanted);
    set->dropCaches();
}

template <bool isSel>
int setSetPosOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setLinked<isSel>(args, 2, 13, n);
    TMatrix wanted;
    args.readMatrix(2, n, wanted);
    moveSet(args, self, wanted);
    return done(args);
}

template <bool isSel>
int setSetPos(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setLinked<isSel>(args, 2, 4, n);
    TPoint3 p;
    args.readVector(2, n, p, true);
    TMatrix wanted;
    setPlacement(args, self, wanted);
    wanted.setPos(p);
    moveSet(args, self, wanted);
    return done(args);
}

template <bool isSel>
int setSetOri(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setLinked<isSel>(args, 2, 10, n);
    TMatrix ori;
    args.readOrientation(2, n, ori);
    TMatrix current;
    setPlacement(args, self, current);
    ori.setPos(current.pos());
    moveSet(args, self, ori);
    return done(args);
}

template <bool isSel>
int setSetColor(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setSelf<isSel>(args, 2, -1, n);
    const int code = args.readColorNumber(2, true);
    self->checkLink(&args);
    TEditManagerSession* session = luaCallSession(args, true);
    session->setSelectionLinesColor(self->target(), colorOf(code));
    return done(args);
}

#define SET_COMMON(isSel)                                                                                          \
    {"clone", setClone<isSel>}, {"isLinked", setIsLinked<isSel>}, {"hasSameLink", setHasSameLink<isSel>},          \
        {"getRefCount", setGetRefCount<isSel>}, {"getRef", setGetRef<isSel>}, {"getPosOri", setGetPosOri<isSel>}, \
        {"getPos", setGetPos<isSel>}, {"getOri", setGetOri<isSel>}, {"setPosOri", setSetPosOri<isSel>},            \
        {"setPos", setSetPos<isSel>}, {"setOri", setSetOri<isSel>}, {"setColor", setSetColor<isSel>},              \
        {"__gc", setGc<isSel>}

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
    args.clearStack();
    args.pushObject(new TLuaGroup(target, session));
    return 1;
}

int grpLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setSelf<false>(args, 2, 3, n);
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
    return pushBool(args, target != nullptr);
}

int grpGetGroupName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setSelf<false>(args, 1, -1, n);
    auto* set = dynamic_cast<TSelGroupSet*>(self->target());
    return pushText(args, set ? set->name() : TString());
}

int grpSetVisible(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setLinked<false>(args, 2, -1, n);
    const bool visible = args.readBool(2, true);
    TEditManagerSession* session = luaCallSession(args, true);
    session->setSelectionVisible(self->target(), visible);
    return done(args);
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
        if (TEditManager* manager = editManager())
            session = manager->currentSession();
    } else if (n != 2 || !selectionSource(args, 2, session)) {
        args.raise(luaErrParamCount);
    }
    args.clearStack();
    args.pushObject(new TLuaSelection(session));
    return 1;
}

int selLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setSelf<true>(args, 2, -1, n);
    TEditManagerSession* session = nullptr;
    if (!selectionSource(args, 2, session))
        args.raise(luaErrParamCount);
    self->setTarget(session ? session->selection() : nullptr, session);
    return pushBool(args, self->target() != nullptr);
}

int selToString(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setSelf<true>(args, 1, -1, n);
    return pushText(args, self->target() ? self->target()->nameText() : TString());
}

int selGetSession(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaRefSet* self = setSelf<true>(args, 1, -1, n);
    TEditManagerSession* session = self->target() ? self->session() : nullptr;
    args.clearStack();
    args.pushObject(new TLuaSession(session));
    return 1;
}

int selGetLineCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    auto* self = static_cast<TLuaSelection*>(setLinked<true>(args, 1, -1, n));
    return pushInt(args, self->memberLines().count());
}

int selGetLine(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    auto* self = static_cast<TLuaSelection*>(setLinked<true>(args, 2, -1, n));
    TSelPathList& lines = self->memberLines();
    const int i = modelIndexArg(args, 2, size_t(lines.count()));
    args.clearStack();
    pushMember(args, lines, i, false);
    return 1;
}

// The calling script's session in edit mode, and the optional line argument's path.
TEditManagerSession* selectionEditSession(const TLuaArgs& args) {
    TEditManagerSession* session = luaCallSession(args, true);
    if (!editsModel(session))
        args.raise(luaErrEditSession);
    return session;
}

const TLDRefChain* selectionLineArg(const TLuaArgs& args, TEditManagerSession* session) {
    auto* link = static_cast<TLuaLineLink*>(args.getLineArg(2, true));
    TLDLineBase* line = link->path.last();
    TEditSelection* sel = session->selection();
    if (link->setMember || !line || !sel || line->getSubFile() != sel->getSubFile())
        args.raise(luaErrParamValue);
    return &link->path;
}

int selAdd(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    setSelf<true>(args, 1, 2, n);
    TEditManagerSession* session = selectionEditSession(args);
    TEditSelection* sel = session->selection();
    if (n == 1) {
        sel->selectAll(true, false);
    } else {
        const TLDRefChain* path = selectionLineArg(args, session);
        sel->addChainCopy(*path, true, true);
    }
    return done(args);
}

int selRemove(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    setSelf<true>(args, 1, 2, n);
    TEditManagerSession* session = selectionEditSession(args);
    TEditSelection* sel = session->selection();
    if (n == 1) {
        sel->clear(srRemovedFew);
    } else {
        const TLDRefChain* path = selectionLineArg(args, session);
        sel->removeItem(*path, srRemoved);
    }
    return done(args);
}

int selInverse(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    setSelf<true>(args, 1, -1, n);
    TEditManagerSession* session = selectionEditSession(args);
    session->selection()->invert(false);
    return done(args);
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

// ---------------------------------------------------------------- session

TLuaSession* sesSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaSession>(metaSession, min, n, max); }

TLuaSession* sesLinked(TLuaArgs& args, int min, int max, int& n) {
    TLuaSession* self = sesSelf(args, min, max, n);
    self->checkLink(&args);
    return self;
}

TEditManagerSession* currentSession() {
    TEditManager* manager = editManager();
    return manager ? manager->currentSession() : nullptr;
}

int sesConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = args.count();
    TEditManagerSession* target = nullptr;
    if (n == 1)
        target = currentSession();
    else if (n == 2)
        target = static_cast<TLuaSession*>(args.checkObject(metaSession, 2))->target();
    else
        args.raise(luaErrParamCount);
    args.clearStack();
    args.pushObject(new TLuaSession(target));
    return 1;
}

int sesGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() != 0)
        args.raise(luaErrParamCount);
    args.pushObject(new TLuaSession(currentSession()));
    return 1;
}

int sesClone(lua_State* L) { return luaCommonClone(L, metaSession); }
int sesIsLinked(lua_State* L) { return luaCommonIsLinked(L, metaSession); }
int sesHasSameLink(lua_State* L) { return luaCommonHasSameLink(L, metaSession); }
int sesGc(lua_State* L) { return luaCommonGc(L, metaSession); }

int sesGetName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSession* self = sesSelf(args, 1, -1, n);
    TString name;
    if (self->target() && self->target()->subFile())
        self->target()->subFile()->getDisplayName(name, false, false);
    return pushText(args, name);
}

int sesGetMainSubfile(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TEditManagerSession* s = sesLinked(args, 1, -1, n)->target();
    args.clearStack();
    pushLuaSubfile(args, s->subFile());
    return 1;
}

int sesGetInsSubfile(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TEditManagerSession* s = sesLinked(args, 1, -1, n)->target();
    TLDSubFile* target = s->intMode() == imNested && s->nestInsertSubFile() ? s->nestInsertSubFile() : s->subFile();
    args.clearStack();
    pushLuaSubfile(args, target);
    return 1;
}

int sesGetSelection(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSession* self = sesSelf(args, 1, -1, n);
    args.clearStack();
    args.pushObject(new TLuaSelection(self->target()));
    return 1;
}

int sesGetCurStepNr(lua_State* L) { return luaIntProp(L, metaSession, 0, true); }
int sesSetCurStepNr(lua_State* L) { return luaIntProp(L, metaSession, 0, false); }

const luaL_Reg sessionClassFns[] = {
    {"__call", sesConstruct}, {"getCurrent", sesGetCurrent}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

const luaL_Reg sessionMethods[] = {
    {"clone", sesClone},
    {"isLinked", sesIsLinked},
    {"hasSameLink", sesHasSameLink},
    {"getName", sesGetName},
    {"__tostring", sesGetName},
    {"getMainSubfile", sesGetMainSubfile},
    {"getInsSubfile", sesGetInsSubfile},
    {"getSelection", sesGetSelection},
    {"getCurStepNr", sesGetCurStepNr},
    {"setCurStepNr", sesSetCurStepNr},
    {"__gc", sesGc},
    {nullptr, nullptr},
};

}  // namespace

// The snap info, bin, macro and action classes (their own files).
void installLuaSnapBinClasses();
void installLuaMacroClasses();
void installLuaAnimationClasses();

void installLuaModelClasses() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    addLuaClass({"subfile", subfileClassFns, metaSubfile, subfileMethods});
    addLuaClass({"srcLine", srcLineClassFns, metaSrcLine, srcLineMethods});
    addLuaClass({"refLine", refLineClassFns, metaRefLine, refLineMethods});
    addLuaClass({"group", groupClassFns, metaGroup, groupMethods});
    addLuaClass({"session", sessionClassFns, metaSession, sessionMethods});
    addLuaClass({"selection", selectionClassFns, metaSelection, selectionMethods});
    installLuaSnapBinClasses();
    installLuaMacroClasses();
    installLuaAnimationClasses();
}
