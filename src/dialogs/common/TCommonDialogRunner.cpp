/*
 * Forwards the dialog calls of TCommonDialogs to free functions, asking parent() afresh on each
 * call.
 */
#include "dialogs/common/TCommonDialogRunner.h"

#include "dialogs/common/TChoiceDlg.h"
#include "dialogs/common/TFileReloadDlg.h"
#include "dialogs/common/TQuestionDlg.h"

bool TCommonDialogRunner::runQuestionDlg(bool& dontAsk, const TString& text, const TString& detail,
                                         const TString& caption, int kind) {
    // The leading :: is needed: unqualified, the name would find this member first, and its
    // parameters do not match the call.
    return ::runQuestionDlg(parent(), dontAsk, text, detail, caption, kind);
}

int TCommonDialogRunner::runChoiceDlg(const TString& caption, const TString& text, const TStringList& items,
                                      const TStringList* details, int selection) {
    return ::runChoiceDlg(parent(), caption, text, items, details, selection);
}

bool TCommonDialogRunner::runFileReloadDlg(TFileReloadList& list) { return ::runFileReloadDlg(parent(), list); }
