/*
 * Ties a popup menu to an owner window and turns a chosen menu id back into an action record.
 * createMenu fills the menu and binds the events, runMenuId sends the action to one receiver, and
 * the destructor takes the owner's bindings off again. The clipboard functions are static and keep
 * no state: they go through the environment manager, with cliptext converting between text and
 * numbers.
 */
#include "dialogs/placement/TPosOriClipCtrl.h"

#include <wx/statbox.h>
#include <wx/window.h>
#include <wx/windowid.h>

#include <vector>

#include "app/TEnvironmentManager.h"
#include "dialogs/placement/TRotateDlg.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TLDServices.h"

namespace {

// The titled boxes of a window and of its boxes: their free area is the window's own (a click
// there reaches the box, not the window, in this toolkit).
void collectBoxes(wxWindow* window, std::vector<wxWindow*>& boxes) {
    // Only boxes are descended into, so a box inside a plain panel is not found.
    for (wxWindow* child : window->GetChildren())
        if (dynamic_cast<wxStaticBox*>(child)) {
            boxes.push_back(child);
            collectBoxes(child, boxes);
        }
}

// Fifteen ids shared by every control, taken once.
int firstId() {
    // menuId counts on the fifteen ids being consecutive; ReserveId returns the first of one
    // block.
    static const int first = wxIdManager::ReserveId(15);
    return first;
}

}  // namespace

TPosOriClipCtrl::TPosOriClipCtrl(wxWindow* owner, uint32_t items, bool popupOnRightUp, TPosOriClipListener* listener)
    : owner_(owner), items_(items), popupOnRightUp_(popupOnRightUp), listener_(listener) {}

TPosOriClipCtrl::~TPosOriClipCtrl() {
    // The owner may outlive the control's events only while it is being destroyed.
    if (owner_) {
        // Unbind finds a binding only by the same method, handler and id, so this loop must mirror
        // the one in createMenu.
        for (int k = 1; k <= 15; ++k)
            owner_->Unbind(wxEVT_MENU, &TPosOriClipCtrl::onMenuItem, this, menuId(k));
        if (popupOnRightUp_)
            owner_->Unbind(wxEVT_RIGHT_UP, &TPosOriClipCtrl::onRightUp, this);
    }
}

int TPosOriClipCtrl::menuId(int kind) { return firstId() + kind - 1; }

void TPosOriClipCtrl::createMenu(const TString& word) {
    for (const TClipMenuEntry& entry : clipMenuEntries(items_, word)) {
        if (entry.kind == 0)
            menu_.AppendSeparator();
        else
            menu_.Append(menuId(entry.kind), wxGetTranslation(toWxString(entry.caption)));
    }
    // The ids are shared, so only the owner window tells two controls apart; on one owner they
    // would compete for the same events.
    for (int k = 1; k <= 15; ++k)
        owner_->Bind(wxEVT_MENU, &TPosOriClipCtrl::onMenuItem, this, menuId(k));
    if (!popupOnRightUp_)
        return;
    owner_->Bind(wxEVT_RIGHT_UP, &TPosOriClipCtrl::onRightUp, this);
    // The boxes drop the binding themselves should they go first.
    std::vector<wxWindow*> boxes;
    collectBoxes(owner_, boxes);
    for (wxWindow* box : boxes)
        box->Bind(wxEVT_RIGHT_UP, &TPosOriClipCtrl::onRightUp, this);
}

void TPosOriClipCtrl::onRightUp(wxMouseEvent& e) {
    owner_->PopupMenu(&menu_);
    e.Skip();
}

void TPosOriClipCtrl::onMenuItem(wxCommandEvent& e) { runMenuId(e.GetId()); }

void TPosOriClipCtrl::runMenuId(int id) {
    // An id outside the block becomes kind 0; the block's fifth id gives kind 5.
    const int kind = id >= menuId(1) && id <= menuId(15) ? id - menuId(1) + 1 : 0;
    const TPosOriClipAction action(kind);
    if (listener_)
        listener_->onPosOriClipAction(action);
    else
        onAction(action);
}

int TPosOriClipCtrl::clipboardDecimals() {
    const auto settings = ldservices::docSettings();
    return settings ? settings->numbers.clipBoardDecCnt : TLDNumberSettings().clipBoardDecCnt;
}

void TPosOriClipCtrl::copyMatrix(const TMatrix& m, const TPosOriClipAction& action, int decimals) {
    // Only a negative count selects the clipboard setting; 0 is passed on as it is. Without an
    // environment manager nothing is copied.
    if (TEnvironmentManager* env = environmentManager())
        env->copyToClipboard(cliptext::matrix(m, action, decimals < 0 ? clipboardDecimals() : decimals));
}

void TPosOriClipCtrl::copyPoint(const TPoint3& p, int decimals) {
    if (TEnvironmentManager* env = environmentManager())
        env->copyToClipboard(cliptext::point(p, decimals < 0 ? clipboardDecimals() : decimals));
}

bool TPosOriClipCtrl::pasteMatrix(TMatrix& m, const TPosOriClipAction& action) {
    TString text;
    TEnvironmentManager* env = environmentManager();
    if (!env || !env->getClipboardText(text)) {
        // The target is overwritten on failure too, so a caller that wants to keep its old value
        // pastes into a temporary.
        m.setIdentity();
        return false;
    }
    // True means that text was found, not that it held a matrix.
    m = cliptext::readMatrix(text, action);
    return true;
}

bool TPosOriClipCtrl::pastePoint(TPoint3& p) {
    TString text;
    TEnvironmentManager* env = environmentManager();
    if (!env || !env->getClipboardText(text)) {
        p = TPoint3(0, 0, 0);
        return false;
    }
    p = cliptext::readPoint(text);
    return true;
}

void TPosOriClipListener::setUpClipCtrl(wxWindow* owner, uint32_t items, const TString& word) {
    clipCtrl_ = std::make_unique<TPosOriClipCtrl>(owner, items, true, this);
    clipCtrl_->createMenu(word);
}

void TRotateClipCtrl::onAction(const TPosOriClipAction& action) {
    // The dialog compares the pointer with its own controls to know which fields are meant.
    if (rotateDlg_)
        rotateDlg_->onClipAction(this, action);
}
