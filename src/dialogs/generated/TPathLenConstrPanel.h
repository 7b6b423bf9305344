// The "Path" page of the edit header dialog for a path part: its length options (target,
// margin, part name and description) and the path options of its settings line. Nothing is
// written before the host dialog's OK; then the generator writes the lines directly.
#pragma once

#include <wx/panel.h>

#include "dialogs/generated/TGenDialogLogic.h"
#include "ldraw/model/TGenPropsPage.h"

class TPathGenerator;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFocusEvent;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class TPathLenConstrPanel : public wxPanel {
public:
    TPathLenConstrPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize);

    void setGenerator(TPathGenerator* generator);
    // true: the part's values into the page; false: the page applied to the part.
    bool transferData(bool toWindow);
    void selectItem(int index);

    wxListCtrl* list() const { return list_; }
    wxButton* newButton() const { return new_; }
    wxButton* deleteButton() const { return delete_; }
    wxTextCtrl* targetField() const { return target_; }
    wxTextCtrl* marginField() const { return margin_; }
    wxTextCtrl* partNameField() const { return partName_; }
    wxTextCtrl* partDescrField() const { return partDescr_; }
    wxCheckBox* loopedBox() const { return looped_; }
    wxTextCtrl* curveStepField() const { return curveStep_; }
    wxChoice* displayChoice() const { return display_; }
    wxTextCtrl* lenCorField() const { return lenCor_; }
    wxChoice* codeGenChoice() const { return codeGen_; }
    const TLengthRows& rows() const { return rows_; }

private:
    void transferItem(bool toWindow);
    void updateListRow(int index);
    int addListRow();
    void updateEnabling();
    void onItemSelected(wxListEvent& event);
    void onNewClick(wxCommandEvent& event);
    void onDeleteClick(wxCommandEvent& event);
    void onItemFieldKillFocus(wxFocusEvent& event);

    TPathGenerator* generator_ = nullptr;
    TLengthRows rows_;
    wxListCtrl* list_ = nullptr;
    wxButton* new_ = nullptr;
    wxButton* delete_ = nullptr;
    wxTextCtrl* target_ = nullptr;
    wxTextCtrl* margin_ = nullptr;
    wxTextCtrl* partName_ = nullptr;
    wxTextCtrl* partDescr_ = nullptr;
    wxStaticText* itemCaptions_[4] = {};
    wxCheckBox* looped_ = nullptr;
    wxTextCtrl* curveStep_ = nullptr;
    wxChoice* display_ = nullptr;
    wxTextCtrl* lenCor_ = nullptr;
    wxChoice* codeGen_ = nullptr;
};

// The path generator's page: "Path", a TPathLenConstrPanel in the host's notebook.
class TPathPropsPage : public TGenPropsPage {
public:
    using TGenPropsPage::TGenPropsPage;
    TString getCaption() const override { return TString("Path"); }
    void* createPanel(void* hostNotebook) override;
    bool transferData(bool toPanel) override;
};
