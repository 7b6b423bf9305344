// The view class of the zrv library: an editing view by number (0: the active one) and its camera.
#include <cmath>

#include "edit/TEditActions.h"
#include "edit/TEditManager.h"
#include "edit/TScriptSessionOps.h"
#include "script/TLuaAnimationObjects.h"
#include "script/TLuaBindingKit.h"
#include "script/TLuaEnv.h"
#include "view/TEditWindow.h"
#include "view/TEditorView.h"

namespace {

constexpr const char* metaView = "zrvView";
constexpr const char* errViewLink = "Active view link needed.";

// Looks the view up afresh on each call and stores nothing. Number 0 prefers the edit manager's
// active edit window and falls back to TEditWindow::active(); other numbers count from 1 through
// the window list, so with three windows 3 reads panes[2], while 4 and -1 give null. Callers must
// test the result.
TEditorView* viewOfNumber(int number) {
    if (number == 0) {
        TEditManager* edit = editManager();
        TEditWindow* w = edit && edit->activeEditWindow() ? edit->activeEditWindow() : TEditWindow::active();
        return w ? w->currentView() : nullptr;
    }
    const std::vector<TEditWindow*> panes = TEditWindow::windows();
    if (number < 1 || number > int(panes.size()))
        return nullptr;
    return panes[size_t(number - 1)]->currentView();
}

// Holds a number and not a view pointer, so the object may outlive the window it meant. The link
// is resolved at each getLink, and the same number can reach a different window once the window
// list has changed.
class TLuaView : public TLuaObject {
public:
    explicit TLuaView(int number) : number(number) {}
    TLuaObject* clone() const override { return new TLuaView(number); }
    const char* getMetaName() const override { return metaView; }
    const void* getLink() const override { return viewOfNumber(number); }
    const char* getLinkError() const override { return errViewLink; }
    int number;
};

// Lua passes the called class table as argument 1, so the script's own argument is at index 2 and
// a call with it has n == 2. Another view object gives its number; otherwise an integer is read.
// The range is not checked here: a number without a window shows up later as a null link.
int viewConstruct(lua_State* L) {
    TLuaArgs args(L);
    const int n = luakit::argCount(args, 0, 2);
    int number = 0;
    if (n == 2) {
        if (auto* v = static_cast<TLuaView*>(args.testObject(metaView, 2)))
            number = v->number;
        else
            number = args.readInt(2, true);
    }
    return luakit::pushNew(args, new TLuaView(number));
}

int viewGetCurrent(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() > 0)
        args.raise(luaErrParamCount);
    args.pushObject(new TLuaView(0));
    return 1;
}

int viewGetCount(lua_State* L) {
    TLuaArgs args(L);
    if (args.count() > 0)
        args.raise(luaErrParamCount);
    args.pushObject(new TLuaView(int(TEditWindow::windows().size())));
    return 1;
}

TLuaView* viewSelf(TLuaArgs& args, int min, int max, int& n) { return args.self<TLuaView>(metaView, min, n, max); }

int viewLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaView* self = viewSelf(args, 1, 2, n);
    // The number is stored before the link is tested, so it stays in place even when the result is
    // false. Without an argument the object returns to 0, the active view.
    self->number = n == 2 ? args.readInt(2, true) : 0;
    const bool ok = self->getLink() != nullptr;
    return luakit::pushBool(args, ok);
}

int viewGetIndex(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    const int number = viewSelf(args, 1, -1, n)->number;
    return luakit::pushInt(args, number);
}

int viewText(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    // Copied out before the stack is cleared, so the text does not depend on the object once its
    // stack slot is gone.
    const int number = viewSelf(args, 1, -1, n)->number;
    args.clearStack();
    lua_pushfstring(L, "%d", number);
    return 1;
}

int viewGetCamera(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaView* self = viewSelf(args, 1, -1, n);
    TEditorView* view = viewOfNumber(self->number);
    // The view is dereferenced below, so raise must not return here.
    if (!view)
        args.raise(errViewLink);
    TCameraDef c = luaFreshCamera(0);
    c.setFromView(view->camera());
    return luakit::pushNew(args, new TLuaCamera(c));
}

int viewSetCamera(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    TLuaView* self = viewSelf(args, 2, -1, n);
    auto* cam = static_cast<TLuaCamera*>(args.checkObject(metaCam, 2));
    // A number without a view makes this return false to the script, whereas getCamera raises an
    // error for it.
    const bool ok = luaApplyCameraToView(*cam->camera(), self->number);
    return luakit::pushBool(args, ok);
}

using TViewCommonFns = luakit::TLuaCommonFns<metaView>;

const luaL_Reg viewClassFns[] = {{"__call", viewConstruct},
                                 {"getCurrent", viewGetCurrent},
                                 {"getCount", viewGetCount},
                                 {"__newindex", luaReadOnlyGuard},
                                 {nullptr, nullptr}};

const luaL_Reg viewMethods[] = {
    {"link", viewLink},
    {"getIndex", viewGetIndex},
    {"__tostring", viewText},
    {"getCamera", viewGetCamera},
    {"setCamera", viewSetCamera},
    LUAKIT_COMMON_METHODS(TViewCommonFns),
    {nullptr, nullptr},
};

}  // namespace

bool luaApplyCameraToView(TCameraDef& camera, int number) {
    TEditorView* view = viewOfNumber(number);
    if (!view)
        return false;
    TEditManagerSession* session = view->session();
    const TScriptSessionOps& ops = scriptSessionOps();
    // Without a session aniCams is true and the animation argument below is false; the
    // short-circuits also keep a null session from being dereferenced.
    const bool aniCams = !session || ops.viewOption(*session, svoAniCams) != 0;
    return view->camera().applyCamera(camera, aniCams, session && ops.intMode(*session) == imAnimation);
}

void installLuaViewClass() { addLuaClass({"view", viewClassFns, metaView, viewMethods}); }
