// The copy, paste and reset menu of a placement dialog or panel (its owner). A right-button
// release over the owner window, or over one of its titled boxes, opens it; the chosen entry goes
// to the owner as an action record (through its listener, else through onAction). The static
// functions put a point or a matrix on the system clipboard as number text and read one back.
#pragma once

#include <wx/event.h>
#include <wx/menu.h>

#include <memory>

#include "dialogs/placement/TPlacementLogic.h"

class TPosOriClipListener;
class TRotateDlg;
class wxWindow;

class TPosOriClipCtrl : public wxEvtHandler {
public:
    TPosOriClipCtrl(wxWindow* owner, uint32_t items, bool popupOnRightUp, TPosOriClipListener* listener);
    ~TPosOriClipCtrl() override;

    // Fills the menu and connects the events; once, while the owner is being built.
    void createMenu(const TString& word);
    virtual void onAction(const TPosOriClipAction& action) { (void)action; }

    wxMenu& menu() { return menu_; }
    wxWindow* ownerWindow() const { return owner_; }
    // The menu id of a kind (1 to 15); the same for every control.
    static int menuId(int kind);
    // Runs the entry of that id as a menu choice does.
    void runMenuId(int id);

    // decimals < 0: the library's clipboard decimals.
    static void copyMatrix(const TMatrix& m, const TPosOriClipAction& action, int decimals);
    static void copyPoint(const TPoint3& p, int decimals);
    // False (identity, respectively zero) when the clipboard holds no text.
    static bool pasteMatrix(TMatrix& m, const TPosOriClipAction& action);
    static bool pastePoint(TPoint3& p);
    static int clipboardDecimals();

private:
    void onRightUp(wxMouseEvent& e);
    void onMenuItem(wxCommandEvent& e);

    wxWindow* owner_;
    uint32_t items_;
    bool popupOnRightUp_;
    TPosOriClipListener* listener_;
    wxMenu menu_;
};

// An owner that is told of the chosen entries; it holds its control.
class TPosOriClipListener {
public:
    virtual ~TPosOriClipListener() = default;
    virtual void onPosOriClipAction(const TPosOriClipAction& action) { (void)action; }

    TPosOriClipCtrl* clipCtrl() const { return clipCtrl_.get(); }

protected:
    // Builds the control over the owner window with this listener and its menu.
    void setUpClipCtrl(wxWindow* owner, uint32_t items, const TString& word);

    std::unique_ptr<TPosOriClipCtrl> clipCtrl_;
};

// The manual rotation dialog's controls: they hand their entries to the dialog.
class TRotateClipCtrl : public TPosOriClipCtrl {
public:
    TRotateClipCtrl(wxWindow* owner, uint32_t items, TRotateDlg* dialog)
        : TPosOriClipCtrl(owner, items, true, nullptr), rotateDlg_(dialog) {}
    void onAction(const TPosOriClipAction& action) override;

private:
    TRotateDlg* rotateDlg_;
};
