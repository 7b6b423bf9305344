// The position and orientation panel that the property dialog of a placed line embeds. The
// placement dialogs implement it with their full panel and install a factory at start-up;
// until one is installed the toolkit's own panel (TBasicPlacementPanel) is used.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <optional>

#include "foundation/TMatrix.h"
#include "foundation/TString.h"
#include "foundation/TVector.h"

class TEditManagerSession;
class wxSizer;

class TPlacementPanelBase : public wxPanel {
public:
    TPlacementPanelBase(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize)
        : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL, wxS("placementPanel")) {}

    // Takes the matrix's position and orientation as the panel's values, shows numbers with the
    // decimals, reads the session's placement state and enables the custom selection-centre
    // controls only when allowed.
    virtual void init(TEditManagerSession* session, const TMatrix& matrix, int decimals, bool customCenterAllowed) = 0;
    // Checks the fields without taking them: false with the reason and the field to fix when one
    // holds no valid value.
    virtual bool checkValues(TString& reason, wxWindow*& field) = 0;
    // Reads the fields back into matrix() and the centre; false, and nothing taken, when a field
    // holds no valid value.
    virtual bool applyValues() = 0;
    virtual const TMatrix& matrix() const = 0;
    // The custom selection centre when it is enabled and not zero (tolerance 0.0001).
    virtual std::optional<TPoint3> getCustomCenter() const = 0;
};

// Makes the panel with the dialog as parent; null makes the toolkit's own.
using TPlacementPanelFactory = std::function<TPlacementPanelBase*(wxWindow* parent, wxWindowID id)>;
void setPlacementPanelFactory(TPlacementPanelFactory factory);
// A panel from the installed factory, else the toolkit's own; owned by the parent window.
TPlacementPanelBase* newPlacementPanel(wxWindow* parent, wxWindowID id);
// A new panel in a "Position and orientation" box that grows with the dialog's top sizer.
TPlacementPanelBase* addPlacementBox(wxWindow* dialog, wxSizer* top);
