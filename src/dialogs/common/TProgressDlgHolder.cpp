/*
 * Defined here because unique_ptr can delete wxProgressDialog only where its type is complete.
 */
#include "dialogs/common/TProgressDlgHolder.h"

#include <wx/progdlg.h>

TProgressDlgHolder::TProgressDlgHolder() = default;
TProgressDlgHolder::~TProgressDlgHolder() = default;
