/*
 * Defines the selection, grouping and view menus, nearly all of them as lists of action names
 * handed to TActionListMenu. The grouping layer menu is the exception: it builds one item per
 * layer, and each item looks up the current session whenever it is asked for its caption, state or
 * colour, or is executed. The items store only their layer number, so a change of session or
 * active layer needs a new layout or redraw but no update of the items.
 */
#include "view/TEditMenus.h"

#include <string>

#include "app/TAppNotification.h"
#include "foundation/TNotifyKinds.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiMenuWindow.h"

using namespace mainmenus;

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The menu and a popup that uses this list share it, and a row added here reaches both.
const std::vector<const char*>& TEditSelectMenu::rowList() {
    static const std::vector<const char*> rows(
        {"editSes_selAll", "editSes_selNone", "editSes_selInvert", "|", "editSes_selWorkCol", "editSes_selWorkPart",
         "editSes_selWorkPartAndCol", "|", "editSes_selSameCol", "editSes_selSamePart", "editSes_selSamePartAndCol", "|",
         "editSes_selSameSteps", "editSes_selInStep", "editSes_selNotInStep", "editSes_selLimitToStep", "|",
         "editSes_selAlias", "editSes_selShortCut", "editSes_selMoved", "editSes_selPhCol", "editSes_selMissing", "|",
         "editSes_selOffLib", "editSes_selUnoffLib", "editSes_selUnoff"});
    return rows;
}

TEditSelectMenu::TEditSelectMenu(TGuiMenuBase* parent) : TActionListMenu(parent, 14, rowList(), 16) {}

// The list opens with a line because fillChildren puts the layer menu above it.
TEditGroupingMenu::TEditGroupingMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 16,
                      {"|", "editSes_grpNewFromSel", "editSes_grpAddSel2Grp", "editSes_grpEndIntoSel",
                       "editSes_grpEndAll", "|", "editSes_grpUseSelCen", "editSes_grpClrSelCen", "|",
                       "editSes_grpUpdAuto", "editSes_grpClrAuto", "|", "editSes_grpDelMetas", "editSes_grpUpdGIDs",
                       "editSes_grpUpdGIDsRec"}) {}

// The layer menu must be added before the base class adds the action rows, or it would no longer
// stand at the top. Each call makes a new one, so read layerMenu again after a refill instead of
// keeping an older pointer.
void TEditGroupingMenu::fillChildren() {
    addChild(layerMenu = new TGroupingLayerMenu(this));
    TActionListMenu::fillChildren();
}

TEditGhostingMenu::TEditGhostingMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 17,
                      {"editSes_hideSel", "editSes_hideUndo", "editSes_hideUndoAll", "editSes_hideShowSel"}) {}

TEditNestExclMenu::TEditNestExclMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 18,
                      {"editSes_nestExclSel", "editSes_nestInclSel", "editSes_nestExclDyn", "editSes_nestExclClr"}) {}

TEditSelInfoMenu::TEditSelInfoMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 19,
                      {"editWin_flipSelInfoEnabled", "editWin_flipSelInfoLen", "editWin_flipSelInfoAngle",
                       "editWin_flipSelInfoTriAngles", "editWin_flipSelInfoRel", "editWin_flipSelInfoLoop", "|",
                       "editWin_selInfoSetOri"}) {}

TViewAngleMenu::TViewAngleMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 37,
                      {"#2D", "editWin_viewAngleLeft", "editWin_viewAngleRight", "editWin_viewAngleFront",
                       "editWin_viewAngleBack", "editWin_viewAngleTop", "editWin_viewAngleBottom", "#3D",
                       "editWin_viewAngleLeft3D", "editWin_viewAngleRight3D"}) {}

TViewSplitMenu::TViewSplitMenu(TGuiMenuBase* parent)
    : TActionListMenu(parent, 11,
                      {"editWin_viewSplitHor", "editWin_viewSplitVer", "editWin_viewSplitQuad",
                       "editWin_viewSplitRemove", "editWin_viewSplitRemoveAll", "editWin_viewSplitSwapFull"}) {}

// ---- grouping layers

namespace {
TString num(int n) { return TString(std::to_string(n).c_str()); }
}  // namespace

// Empty without a session. Otherwise the number comes before the layer's own text, so layer 3
// begins with "3: ".
TString TGroupLayerItem::getCaption() const {
    if (!currentEditSession())
        return TString();
    return num(layer_) + TString(": ") + TEditManagerSession::groupLayerCaption(layer_);
}

// Layer 0 has its own hint, as it turns grouping off instead of choosing a layer.
TString TGroupLayerItem::getHint() const {
    if (layer_ == 0)
        return TString("(temporary) disable all grouping.");
    return TString("Make layer ") + num(layer_) + TString(" the active grouping layer");
}

bool TGroupLayerItem::isEnabled() const { return currentEditSession() != nullptr; }

// The active layer is compared at each call, so the highlight moves as soon as the rows are drawn
// again.
TDrawColor TGroupLayerItem::textColor() const {
    const TEditManagerSession* session = currentEditSession();
    if (session && session->activeGroupLayer() == layer_)
        return guiDrawColor("menu_itemTextCur");
    return TGuiMenuBase::textColor();
}

// False when there is no session or it does not accept the layer; nothing is redrawn then. The
// window may be null.
bool TGroupLayerItem::execute(TGuiMenuWindow* window) {
    TEditManagerSession* session = currentEditSession();
    if (!session || !session->setGroupLayer(layer_))
        return false;
    // The new current row shows at once, also before the session's notice arrives.
    if (window)
        window->invalidate();
    return true;
}

// These notices cover what the rows depend on: which session is current, whether one is open, its
// state and its active layer.
TGroupingLayerMenu::TGroupingLayerMenu(TGuiMenuBase* parent) : TRelayoutOnNotify(parent, 36) {
    subscribe(nkSessionIdle);
    subscribe(nkCurrentSession);
    subscribe(nkSessionClosed);
    subscribe(nkGroupLayer);
}

void TGroupingLayerMenu::fillChildren() {
    // Clears the old items first, so that filling again does not double the rows.
    clearChildren(0);
    // Both ends are included: the "disable" entry 0 and the layers 1 to 32, 33 rows in all.
    for (int layer = 0; layer <= 32; ++layer)
        addChild(new TGroupLayerItem(this, layer));
}
