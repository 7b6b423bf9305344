// The subfile class of the zrv library: a subfile's lines, references, groups and steps, and the
// script edits of its lines.
#include "script/TLuaModel.h"

#include <algorithm>

#include "edit/TGroupLayers.h"
#include "edit/TScriptSessionOps.h"
#include "edit/TSelGroupSet.h"
#include "foundation/Conversions.h"
#include "ldraw/meta/TSnapInfo.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDReadNumbers.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDStepList.h"
#include "ldraw/model/TLDSubFile.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "script/TLuaMatrix.h"

// Enrolling here and leaving in the destructor form a pair under the same kind, lrSubfile. A
// change to the kind in one must be made in the other.
TLuaSubfile::TLuaSubfile(TLDSubFile* target) : target_(target) { luakit::enroll(TScriptManager::lrSubfile, this); }

TLuaSubfile::~TLuaSubfile() { luakit::leave(TScriptManager::lrSubfile, this); }

// The cached lists and snap infos came from the old target, so both are dropped with it. Until
// build() runs again lines_ and refs_ still hold the old pointers, so read them through lines()
// and refs().
void TLuaSubfile::setTarget(TLDSubFile* target) {
    target_ = target;
    cached_ = false;
    snaps_.reset();
}

// A list prepared on the subfile itself wins. Otherwise the infos are collected on the first call
// and kept in snaps_, which setTarget() and modelChanged() reset, so a caller must not keep the
// pointer across a model change. Without a target the result is null.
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

// The reference is to the member itself, so a later rebuild changes the list under a caller that
// still holds it.
const std::vector<TLDLineBase*>& TLuaSubfile::lines() {
    build();
    return lines_;
}

const std::vector<TLDLineBase*>& TLuaSubfile::refs() {
    build();
    return refs_;
}

// The caches go on each notification, whatever it reports, since the line pointers in them may no
// longer match the model. The link goes only if the target's file is closing or the target itself
// was removed. The test calls target_->file(), so the subfile must still exist when the
// notification arrives.
void TLuaSubfile::modelChanged(TAppNotification* msg) {
    cached_ = false;
    snaps_.reset();
    if (!target_)
        return;
    if (luakit::closes(luakit::closingFiles(msg), target_->file()) || luakit::removedSubFile(msg) == target_)
        setTarget(nullptr);
}

// The properties are read-only: a set request returns at once and leaves value alone. The ids are
// the ones bound in subfileMethods, and an unknown id also leaves value as it came.
void TLuaSubfile::getSetStrProp(TString& value, int propId, bool isGet, TLuaArgs& args) {
    if (!isGet)
        return;
    checkLink(&args);
    // The refresh has to precede the switch, because the cases read straight from the subfile's
    // header data.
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
    // A subfile may have no file. It then counts as lkNoLocation, which lets the cases below use
    // location without a null test.
    const TLDLocationKind location = s->file() ? s->file()->locationKind() : lkNoLocation;
    switch (propId) {
    case 0: value = s->isPart(); break;
    // A redirected part still answers true to case 0 but false here.
    case 1: value = s->isPart() && !s->isRedirected(); break;
    case 2: value = s->isColourPart(); break;
    case 3: value = s->isShortCut(); break;
    case 4: {
        // A path or spring part is no model, unless only its header was read.
        const bool flexPart = (s->isPathSubFile() || s->isSpringSubFile()) && !(s->file() && s->file()->headerOnly());
        // A model is found by exclusion: whatever is no part, is not missing, does not come from
        // one of the two template locations and is no path or spring part.
        value = !s->isPart() && !missing && location != lkDefTemplate && location != lkUserTemplate && !flexPart;
        break;
    }
    case 5: value = s->generator() != nullptr; break;
    case 6: value = mapCode1to8(location) == 1; break;  // origin class 1: the official library
    case 7: value = s->isMoved(); break;
    // Cases 8 and 10 differ only for colour parts: a redirected colour part is true for case 10
    // and false here.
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
        // The step list stores the ends between steps, and the last step has none, hence the one
        // added. No stored end gives 1 step, two stored ends give 3.
        value = target_->stepList().count() + 1;
    } else {
        // Any id but 0 lands here. A null list is reported as 0 snap infos.
        const TSnapInfoList* snaps = snapInfos();
        value = snaps ? snaps->count() : 0;
    }
}

TLuaSubfile* pushLuaSubfile(const TLuaArgs& args, TLDSubFile* target) {
    return static_cast<TLuaSubfile*>(args.pushObject(new TLuaSubfile(target)));
}

namespace {

// Used by the methods that must also work on an unlinked object, link and getFileName. The others
// take sfLinked, after which they use target() without a null test.
TLuaSubfile* sfSelf(TLuaArgs& args, int min, int max, int& n) {
    return args.self<TLuaSubfile>(metaSubfile, min, n, max);
}

TLuaSubfile* sfLinked(TLuaArgs& args, int min, int max, int& n) {
    return luakit::linkedSelf<TLuaSubfile>(args, metaSubfile, min, max, n);
}

// The name is read before the session is tested, so the argument is checked even when there is no
// session to search. The result is null in that case.
TLDSubFile* subFileByName(const TLuaArgs& args, TEditManagerSession* session, int index) {
    TString name;
    args.readString(name, index, true);
    return session ? scriptSessionOps().findSubFile(*session, name) : nullptr;
}

int sfConstruct(lua_State* L) {
    TLuaArgs args(L);
    // Lua passes the called class table as argument 1, so n == 1 means that the script gave no
    // argument. The new object then links to the session's own subfile; otherwise argument 2 is a
    // subfile object whose target is shared, or a name to look up.
    const int n = luakit::argCount(args, 0, 2);
    TLDSubFile* target = nullptr;
    if (n == 1) {
        if (TEditManagerSession* session = luaCallSession(args, false))
            target = scriptSessionOps().subFile(*session);
    } else if (TLuaObject* other = args.testObject(metaSubfile, 2)) {
        target = static_cast<TLuaSubfile*>(other)->target();
    } else {
        TEditManagerSession* session = luaCallSession(args, false);
        // luaL_checkstring raises a Lua error for a value that is neither a string nor a number,
        // before the lookup starts.
        luaL_checkstring(L, 2);
        target = subFileByName(args, session, 2);
    }
    return luakit::pushSubfile(args, target);
}

using TSubfileCommonFns = luakit::TLuaCommonFns<metaSubfile>;

int sfLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfSelf(args, 2, -1, n);
    TEditManagerSession* session = luaCallSession(args, false);
    // The old link is replaced in any case: if the name is not found or there is no session, the
    // object ends up unlinked and the script gets false.
    self->setTarget(session ? subFileByName(args, session, 2) : nullptr);
    return luakit::pushBool(args, self->target() != nullptr);
}

// This also serves as __tostring, so it has to accept an unlinked object, for which the text is
// empty. The plain file name is used only if the subfile has no name of its own.
int sfGetFileName(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfSelf(args, 1, -1, n);
    TString name;
    if (TLDSubFile* s = self->target())
        name = s->subFileName().isEmpty() ? s->fileName() : s->subFileName();
    return luakit::pushText(args, name);
}

int sfGetLineCount(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    return luakit::pushInt(args, long(sfLinked(args, 1, -1, n)->lines().size()));
}

// A line object (a refLine when isRef) on line alone, unlinked for null, as the only value on
// the stack.
void pushSubfileLine(const TLuaArgs& args, TLDLineBase* line, bool isRef) {
    TLDRefChain path;
    if (line)
        path.add(line);
    args.clearStack();
    pushLuaLine(args, isRef, &path);
}

int sfGetLine(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    const auto& lines = self->lines();
    // The result of indexArg is used as a subscript as it stands, unlike the numbers that
    // sfGetGroup and the add methods read themselves and lower by 1.
    pushSubfileLine(args, lines[size_t(luakit::indexArg(args, 2, lines.size()))], false);
    return 1;
}

// The name compared is the one by which the line's own subfile refers to the target, not simply
// the target's file name. A reference without a target subfile matches no name.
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
        return luakit::pushInt(args, long(refs.size()));
    TString name;
    args.readString(name, 2, true);
    return luakit::pushInt(args,
                           std::count_if(refs.begin(), refs.end(), [&](TLDLineBase* l) { return refNamed(l, name); }));
}

int sfGetRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, 3, n);
    const auto& refs = self->refs();
    TLDLineBase* found = nullptr;
    // lua_type looks at the real type, so the string "2" is taken as a name and not as an index.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        found = refs[size_t(luakit::indexArg(args, 2, refs.size()))];
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        int occurrence = 1;
        if (n >= 3)
            args.getInteger(3, occurrence);
        occurrence = std::max(occurrence, 1);
        // Only lines that match the name lower the counter. With occurrence 2 and references A, B,
        // A, the first A lowers it to 1, B is skipped and the second A brings it to 0 and is
        // found. If the matches run out, found stays null and the script gets an unlinked refLine.
        for (TLDLineBase* line : refs)
            if (refNamed(line, name) && --occurrence == 0) {
                found = line;
                break;
            }
    } else {
        args.raise(luaErrUnknownParams);
    }
    pushSubfileLine(args, found, true);
    return 1;
}

// The calling subfile object (linked; argument 2 given) and the groups of its subfile's session.
TLuaSubfile* sfSessionGroups(TLuaArgs& args, std::vector<TSelGroupSet*>& out) {
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    out.clear();
    TLDSubFile* subFile = self->target();
    TGroupManager* groups = groupManager();
    // The session asked is that of the subfile, not that of the calling script. Without a group
    // manager or a session the list stays empty.
    if (groups && subFile && subFile->session())
        groups->collectGroups(subFile->session(), out, true);
    return self;
}

int sfGetGroupCount(lua_State* L) {
    TLuaArgs args(L);
    std::vector<TSelGroupSet*> groups;
    sfSessionGroups(args, groups);
    return luakit::pushInt(args, long(groups.size()));
}

int sfGetGroup(lua_State* L) {
    TLuaArgs args(L);
    std::vector<TSelGroupSet*> groups;
    TLuaSubfile* self = sfSessionGroups(args, groups);
    TSelGroupSet* found = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        // A number outside 1 to the group count raises no error: found stays null and the script
        // receives an unlinked group.
        const int i = luaTruncInt(lua_tonumber(L, 2));
        if (i >= 1 && size_t(i) <= groups.size())
            found = groups[size_t(i - 1)];
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        TString name;
        args.readString(name, 2, true);
        // When several groups share the name, the first one collected is returned.
        for (TSelGroupSet* g : groups)
            if (g->name() == name) {
                found = g;
                break;
            }
    } else {
        args.raise(luaErrUnknownParams);
    }
    // The group and its session are set together or both left null. self->target() can be used
    // here because sfSessionGroups accepted only a linked object.
    TEditManagerSession* session = found ? self->target()->session() : nullptr;
    return luakit::pushNew(args, new TLuaGroup(found, session));
}

// The numbers 0 and 1 are the propId values of getSetIntProp.
int sfGetStepCount(lua_State* L) { return luaIntProp(L, metaSubfile, 0, true); }
int sfGetSnapInfoCount(lua_State* L) { return luaIntProp(L, metaSubfile, 1, true); }

// The linked subfile of a step info call, and the window index range of its step (argument 2):
// after prev (-1: from the start) up to end (-1: the end).
TLuaSubfile* stepRange(TLuaArgs& args, int& prev, int& end) {
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    TLDSubFile* s = self->target();
    // As in getSetIntProp, the header is refreshed before the step list is read, so that both see
    // the same number of steps.
    s->refreshHeader();
    const TLDStepList& steps = s->stepList();
    const int count = steps.count() + 1;
    const int step = luaTruncInt(luaL_checknumber(args.L(), 2));
    if (step < 1 || step > count)
        args.raise(luaErrIndex);
    // With two stored ends there are three steps: step 1 runs from -1 to end 1, step 2 from end 1
    // to end 2, and step 3 from end 2 to -1. The first and last step need the -1 because no end is
    // stored for them.
    prev = step == 1 ? -1 : steps.stepEndIndex(step - 1);
    end = step == count ? -1 : steps.stepEndIndex(step);
    return self;
}

// The step's first item (1-based) and its item count as the two results.
int pushStepInfo(const TLuaArgs& args, int first, int count) {
    args.clearStack();
    lua_pushinteger(args.L(), first);
    lua_pushinteger(args.L(), count);
    return 2;
}

int sfGetStepLineInfo(lua_State* L) {
    TLuaArgs args(L);
    int prev = -1, end = -1;
    TLuaSubfile* self = stepRange(args, prev, end);
    const auto& lines = self->lines();
    int first = 1, count = 0;
    // A step that ends at a line which is not among the script lines is reported with count 0. The
    // last step has no end line to look for, so it starts as listed.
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
    return pushStepInfo(args, first, endListed ? count : 0);
}

int sfGetStepRefInfo(lua_State* L) {
    TLuaArgs args(L);
    int prev = -1, end = -1;
    TLuaSubfile* self = stepRange(args, prev, end);
    const auto& refs = self->refs();
    int first = 0, count = 0;
    for (size_t i = 0; i < refs.size(); ++i) {
        const int at = refs[i]->getIndex();
        // Window indices select the references, but the result is a position among refs. For
        // references at 0, 2, 3 and 7 with prev 1 and end 5, the second and third match, giving
        // first 2 and count 2.
        if (at > prev && (end < 0 || at <= end)) {
            if (count++ == 0)
                first = int(i) + 1;
        }
    }
    // A step without references reports the position after the last one: with four references in
    // the subfile the result is 5 and 0.
    return pushStepInfo(args, count == 0 ? int(refs.size()) + 1 : first, count);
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
    // A number first is the index; the content follows it.
    int index = -1;
    int contentAt = 2;
    // Without a number, or with one outside 1 to the line count, index stays -1 and no error is
    // raised.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        contentAt = 3;
        const int i = luaTruncInt(lua_tonumber(L, 2));
        if (i >= 1 && size_t(i) <= lines.size())
            index = i - 1;
    }
    TString text;
    if (lua_type(L, contentAt) == LUA_TSTRING) {
        args.readString(text, contentAt, true);
    } else {
        auto* link = static_cast<TLuaLineLink*>(args.getLineArg(contentAt, true));
        text = link->path.last() ? link->path.last()->text(true) : TString("Not linked");
    }
    TEditManagerSession* session = luaCallSession(args, true);
    // If the session may not be edited, last stays null and added 0, so the script gets an
    // unlinked line and 0 instead of an error.
    TLDLineBase* last = nullptr;
    const int added =
        luakit::editsModel(session) ? scriptSessionOps().addNewLines(*session, self->target(), index, text, &last) : 0;
    // This has to come before the count is pushed, because it clears the stack.
    pushSubfileLine(args, last, false);
    lua_pushinteger(L, added);
    return 2;
}

int sfAddNewRef(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, 5, n);
    TEditManagerSession* session = luaCallSession(args, true);
    // The optional index counts references, not lines, so it is checked against refs.
    const auto& refs = self->refs();
    int at = 2;
    int index = -1;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const int i = luaTruncInt(lua_tonumber(L, 2));
        if (i >= 1 && size_t(i) <= refs.size())
            index = i - 1;
        // The name moves to argument 3 even when the number is out of range and index stays -1.
        at = 3;
    }
    TString name;
    TMatrix matrix;
    // Code 16 is LDraw's main colour, which stands for the colour of the line that refers to the
    // subfile.
    int colorCode = 16;
    if (TLuaObject* o = args.testObject(metaRefLine, at)) {
        auto* link = static_cast<TLuaLineLink*>(o);
        // The link is checked first because the line behind it is dereferenced right after.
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
    // Colour and matrix are found relative to at, and override what a refLine supplied. For self,
    // 3, name, 4 the count n is 4 and at is 3, so the colour is read from argument 4 and a matrix
    // would be argument 5.
    if (n > at)
        colorCode = args.readColorNumber(at + 1, true);
    if (n > at + 1)
        matrix = static_cast<TLuaMatrix*>(args.checkObject(metaMatrix, at + 2))->value();
    // A placement the new line could not hold as written.
    if (!matrixWritable(matrix, scriptNewRefDecimals))
        args.raise(luaErrParamValue);
    TLDLineBase* line = nullptr;
    if (luakit::editsModel(session))
        line = scriptSessionOps().addNewRef(*session, self->target(), index, name, luakit::colorOf(colorCode), matrix);
    pushSubfileLine(args, line, true);
    return 1;
}

// The line of argument 2: an index into the lines (or refs), or a line object.
TLDLineBase* lineOrIndexArg(const TLuaArgs& args, TLuaSubfile* self, bool refs) {
    // An index is looked up in the list the method works on, refs or lines. Whether a line object
    // belongs to self is left to the caller; sfMove tests it.
    if (lua_type(args.L(), 2) == LUA_TNUMBER) {
        const auto& list = refs ? self->refs() : self->lines();
        return list[size_t(luakit::indexArg(args, 2, list.size()))];
    }
    return lineObjectArg(args, 2, refs)->path.last();
}

int sfDelete(lua_State* L, bool refs) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 2, -1, n);
    TEditManagerSession* session = luaCallSession(args, true);
    // The line is resolved before the edit test, so an unlinked line object raises an error even
    // where editing is not possible; only the edit itself is answered with false.
    TLDLineBase* line = lineOrIndexArg(args, self, refs);
    return luakit::pushBool(args, luakit::editsModel(session) && scriptSessionOps().deleteLine(*session, line));
}

int sfDeleteLine(lua_State* L) { return sfDelete(L, false); }
int sfDeleteRef(lua_State* L) { return sfDelete(L, true); }

int sfMove(lua_State* L, bool refs) {
    TLuaArgs args(L);
    int n = 0;
    TLuaSubfile* self = sfLinked(args, 3, -1, n);
    TEditManagerSession* session = luaCallSession(args, true);
    TLDLineBase* line = lineOrIndexArg(args, self, refs);
    // The positions worked out below are those of this subfile's script lines, so a line from
    // another subfile or one outside that list has none to move from.
    if (line->getSubFile() != self->target() || !self->target()->isScriptLine(line))
        args.raise(luaErrParamValue);
    const auto& list = refs ? self->refs() : self->lines();
    TLDLineBase* target = list[size_t(luakit::indexArg(args, 3, list.size()))];
    if (!luakit::editsModel(session))
        return luakit::pushBool(args, false);
    // A line moved onto itself already stands where it should, so this counts as success without
    // an edit.
    if (target == line)
        return luakit::pushBool(args, true);
    // Before the target when the line comes after it, else after it.
    const int targetIndex = self->target()->getScriptLineIndex(target);
    // The line ends up in the target's place from either side. With a targetIndex of 2, a line
    // from further down is put at 2, and one from further up at 3, because the place it leaves
    // closes the gap.
    const int at = line->getIndex() > target->getIndex() ? targetIndex : targetIndex + 1;
    // Positions count all script lines even for moveRef, hence lines() and not refs(). With five
    // lines and a targetIndex of 4, at becomes 5, which is past the last line and is passed as -1.
    const int lineCount = int(self->lines().size());
    return luakit::pushBool(args, scriptSessionOps().moveLine(*session, line, at >= lineCount ? -1 : at));
}

int sfMoveLine(lua_State* L) { return sfMove(L, false); }
int sfMoveRef(lua_State* L) { return sfMove(L, true); }

using TSubfileProps = luakit::TLuaPropFns<metaSubfile>;

}  // namespace

// The snap info of entry n of a subfile object (TLuaSnapBins.cpp).
int luaSubfileSnapInfo(lua_State* L);

namespace {

const luaL_Reg subfileClassFns[] = {{"__call", sfConstruct}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};

// The numbers in the TSubfileProps rows are the propId cases of getSetBoolProp and getSetStrProp,
// so renumbering a case there means changing its row here. The row of nulls ends the table.
const luaL_Reg subfileMethods[] = {
    {"clone", TSubfileCommonFns::clone},
    {"link", sfLink},
    {"isLinked", TSubfileCommonFns::isLinked},
    {"hasSameLink", TSubfileCommonFns::hasSameLink},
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
    {"isPart", TSubfileProps::get<luaBoolProp, 0>},
    {"isRealPart", TSubfileProps::get<luaBoolProp, 1>},
    {"isColourPart", TSubfileProps::get<luaBoolProp, 2>},
    {"isShortCut", TSubfileProps::get<luaBoolProp, 3>},
    {"isModel", TSubfileProps::get<luaBoolProp, 4>},
    {"isGenerated", TSubfileProps::get<luaBoolProp, 5>},
    {"isOfficialPart", TSubfileProps::get<luaBoolProp, 6>},
    {"isMoved", TSubfileProps::get<luaBoolProp, 7>},
    {"isAliasPart", TSubfileProps::get<luaBoolProp, 8>},
    {"isMissing", TSubfileProps::get<luaBoolProp, 9>},
    {"isRedirectedPart", TSubfileProps::get<luaBoolProp, 10>},
    {"getDescription", TSubfileProps::get<luaStrProp, 0>},
    {"getAuthor", TSubfileProps::get<luaStrProp, 1>},
    {"getCategory", TSubfileProps::get<luaStrProp, 2>},
    {"getLicense", TSubfileProps::get<luaStrProp, 3>},
    {"__gc", TSubfileCommonFns::gc},
    {nullptr, nullptr},
};

}  // namespace

void installLuaSubfileClass() { addLuaClass({"subfile", subfileClassFns, metaSubfile, subfileMethods}); }
