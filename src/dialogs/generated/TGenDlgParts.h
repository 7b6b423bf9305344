// Pieces the path and spring dialogs share: captions through the translation lookup and reading
// numbers so that a text that is no number gives 0.
#pragma once

#include <wx/intl.h>
#include <wx/string.h>

#include "dialogs/common/TControlTransfer.h"
#include "foundation/TString.h"
#include "foundation/TUnitValue.h"
#include "foundation/wx/WxString.h"
#include "ldraw/model/TGenPropsPage.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxWindow;

namespace gendlg {

// A caption or tooltip through the translation lookup, for the builder's rows.
inline TString trText(const char* text) { return fromWxString(tr(text)); }

// The client number of a choice's selected item.
inline int clientOf(wxChoice* choice) { return int(reinterpret_cast<intptr_t>(getChoiceClientData(choice, nullptr))); }

// The number with three decimals in the user's way; back, a text that is no number is 0.
void writeDouble(wxTextCtrl* field, double value);
double readDouble(wxTextCtrl* field);
int readInt(wxTextCtrl* field);
// The stored form ("12", "5mm", "50%"); back, an empty text is 0 in start's unit.
void writeLength(wxTextCtrl* field, const TUnitValue& value);
TUnitValue readLength(wxTextCtrl* field, const TUnitValue& start);

// A colour field with its "Hexadecimal" switch: toVariable reads the code in the form last
// written (hexShown); else the code is written in the form the switch shows, remembered in hexShown.
void transferColorField(wxTextCtrl* field, wxCheckBox* hex, bool& hexShown, unsigned& code, bool toVariable);
// The hexadecimal switch changed: the field's code is read in the form last written and shown in
// the switch's form.
void reformatColorField(wxTextCtrl* field, wxCheckBox* hex, bool& hexShown);

// A text field or a choice with its tooltip.
wxTextCtrl* newTextField(wxWindow* parent, const char* tip);
wxChoice* newChoiceField(wxWindow* parent, const char* tip);

// Makes the window the page's panel; the page forgets it when the notebook destroys it.
void trackPagePanel(TGenPropsPage& page, wxWindow* window);

// A page's createPanel: a new Panel in the host's notebook, tracked as the page's panel and set
// to the page's generator (null when that is no Generator).
template <class Panel, class Generator>
void* createPagePanel(TGenPropsPage& page, void* hostNotebook) {
    auto* panel = new Panel(static_cast<wxWindow*>(hostNotebook));
    wxWindow* window = panel;
    trackPagePanel(page, window);
    panel->setGenerator(dynamic_cast<Generator*>(page.generator));
    return window;
}

// A page's transferData: the page's Panel moves the values; true without a panel.
template <class Panel>
bool transferPagePanel(TGenPropsPage& page, bool toPanel) {
    auto* panel = static_cast<Panel*>(static_cast<wxWindow*>(page.panel));
    return panel ? panel->transferData(toPanel) : true;
}

}  // namespace gendlg
