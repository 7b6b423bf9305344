// The progress dialog of a long export: the dialog on screen, its range and the steps done.
// Destroying the holder takes the dialog off the screen, also when the export stops early.
#pragma once

#include <memory>

class wxProgressDialog;

struct TProgressDlgHolder {
    TProgressDlgHolder();
    ~TProgressDlgHolder();
    TProgressDlgHolder(const TProgressDlgHolder&) = delete;
    TProgressDlgHolder& operator=(const TProgressDlgHolder&) = delete;

    std::unique_ptr<wxProgressDialog> dialog;
    int maximum = 0;
    int position = 0;
};
