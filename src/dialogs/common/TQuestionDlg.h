// The notice question: a message, one or two answer buttons and a "Don't ask again" check
// box. Shown only through runQuestionDlg.
#pragma once

#include <wx/dialog.h>

#include "foundation/TString.h"

class wxButton;
class wxCheckBox;
class wxFlexGridSizer;
class wxStaticText;

// Kinds: 0 (and any other value) "Yes / Proceed" and "Cancel", 1 "Yes / Proceed" and "No",
// 2 "Ok" alone with "Don't show again".
enum TQuestionKind : int { qkProceedCancel = 0, qkYesNo = 1, qkInfo = 2 };

class TQuestionDlg : public wxDialog {
public:
    TQuestionDlg(wxWindow* parent, const TString& message, const TString& messageTip, const TString& caption, int kind);

    wxButton* confirmButton() const { return confirm_; }
    wxButton* secondButton() const { return second_; }  // null in kind 2
    wxCheckBox* checkBox() const { return check_; }
    wxStaticText* messageText() const { return message_; }

private:
    void onShow(wxShowEvent& event);

    wxButton* confirm_ = nullptr;
    wxFlexGridSizer* mainSizer_ = nullptr;
    wxStaticText* message_ = nullptr;
    wxButton* second_ = nullptr;
    wxCheckBox* check_ = nullptr;
};

// Shows the question modally; dontAsk gets the check box whatever closed the dialog. True when
// the positive button closed it.
bool runQuestionDlg(wxWindow* parent, bool& dontAsk, const TString& message, const TString& messageTip,
                    const TString& caption, int kind);
