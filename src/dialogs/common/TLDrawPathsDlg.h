// The library's search locations: the ordered list of official and unofficial libraries, user
// folders and donor sources, edited on the caller's copy. A row whose location is missing or
// is no library says so in its "State" column. The manager keeps the list on Accept; the search
// order in use changes at the next start, as the dialog's note says.
#pragma once

#include <memory>

#include <wx/dialog.h>

#include "ldraw/library/TLDrawPathsEdit.h"

class wxButton;
class wxListCtrl;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class TLDrawPathsDlg : public wxDialog {
public:
    TLDrawPathsDlg(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    ~TLDrawPathsDlg() override;

    // The library manager, when given, judges the archives it has open.
    void setEntryList(TLDSearchPathEntryList* list, TLDrawManager* library = nullptr);
    // Shows the rows of the list; the last row becomes current.
    void fillList();
    bool Show(bool show = true) override;

    // For tests and the program test.
    wxListCtrl* list() const { return list_; }
    wxTextCtrl* locationBox() const { return location_; }
    wxTextCtrl* shadowBox() const { return shadow_; }
    wxButton* button(int which) const { return buttons_[which]; }
    wxRadioButton* typeRadio(int type) const { return radios_[type]; }
    wxStaticText* note() const { return note_; }
    const TLDrawPathsEdit* edit() const { return edit_.get(); }

    // Indexes of button().
    enum : int {
        bBrowseFolder, bBrowseArchive, bShadowNone, bShadowFolder, bShadowArchive,
        bMoveUp, bMoveDown, bNew, bDelete, bAccept, bDiscard, bCount
    };

private:
    void appendRow();
    void updateRow(int row);
    void updateEditor();
    void updateButtons();
    void applyTexts();
    void applyType();
    void selectRow(int row);
    void browse(bool shadow, bool archive);
    void onAccept();

    std::unique_ptr<TLDrawPathsEdit> edit_;
    int updateDepth_ = 0;
    wxListCtrl* list_ = nullptr;
    wxTextCtrl* location_ = nullptr;
    wxTextCtrl* shadow_ = nullptr;
    wxStaticText* locationLabel_ = nullptr;
    wxStaticText* shadowLabel_ = nullptr;
    wxStaticText* typeLabel_ = nullptr;
    wxStaticText* note_ = nullptr;
    wxButton* buttons_[bCount] = {};
    wxRadioButton* radios_[4] = {};  // by location type
};

// Runs the dialog over the list; true when it ended with Accept. Edits are made on the list.
bool runLDrawPathsDlg(wxWindow* parent, TLDSearchPathEntryList& list, TLDrawManager* library = nullptr);
