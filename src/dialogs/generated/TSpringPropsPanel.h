// The "Spring" page of the edit header dialog for a spring part: the coil's and the wire's
// resolutions and diameters, the roll, the wire colour, the fallback mode and the sub part
// flag. The values are stored as typed; the spring copes with values below its minimums.
#pragma once

#include <wx/panel.h>

#include "ldraw/model/TGenPropsPage.h"

class TSpringGenerator;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class TSpringPropsDlg : public wxPanel {
public:
    TSpringPropsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    void setGenerator(TSpringGenerator* generator);
    // true: the settings into the fields; false: the fields applied to the part.
    bool transferData(bool toWindow);

    wxTextCtrl* coilResField() const { return cRes_; }
    wxTextCtrl* coilResLDField() const { return cResLD_; }
    wxTextCtrl* coilDiaField() const { return cDia_; }
    wxTextCtrl* coilRollField() const { return cRoll_; }
    wxTextCtrl* wireResField() const { return wRes_; }
    wxTextCtrl* wireResLDField() const { return wResLD_; }
    wxTextCtrl* wireDiaField() const { return wDia_; }
    wxTextCtrl* colorField() const { return color_; }
    wxCheckBox* hexBox() const { return hex_; }
    wxChoice* codeGenChoice() const { return codeGen_; }
    wxCheckBox* sepMeshBox() const { return sepMesh_; }

private:
    void onHexadecimal(wxCommandEvent& event);

    TSpringGenerator* generator_ = nullptr;
    bool hexadecimal_ = false;
    wxTextCtrl* cRes_ = nullptr;
    wxTextCtrl* cResLD_ = nullptr;
    wxTextCtrl* cDia_ = nullptr;
    wxTextCtrl* cRoll_ = nullptr;
    wxTextCtrl* wRes_ = nullptr;
    wxTextCtrl* wResLD_ = nullptr;
    wxTextCtrl* wDia_ = nullptr;
    wxTextCtrl* color_ = nullptr;
    wxCheckBox* hex_ = nullptr;
    wxChoice* codeGen_ = nullptr;
    wxCheckBox* sepMesh_ = nullptr;
};

// The spring generator's page: "Spring", a TSpringPropsDlg in the host's notebook.
class TSpringPropsPanelFactory : public TGenPropsPage {
public:
    using TGenPropsPage::TGenPropsPage;
    TString getCaption() const override { return TString("Spring"); }
    void* createPanel(void* hostNotebook) override;
    bool transferData(bool toPanel) override;
};
