/*
 * Counts the steps of a long export and mirrors the count in a progress dialog, whose answer to
 * each update tells whether the user cancelled.
 */
#include "export/TExportJobData.h"

#include "app/TProgressDialogLink.h"

TExportJobData::TExportJobData() = default;
TExportJobData::~TExportJobData() = default;

void TExportJobData::init(const TString& title, const TString& message, int maximum) {
    dialog_.reset();
    value_ = 0;
    maximum_ = maximum;
    dialog_ = makeProgressDialog(title, message, maximum);
}

bool TExportJobData::step(bool& cancelled, const TString& message) {
    ++value_;
    // Without a dialog cancelled is cleared. The shown value is capped: with a maximum of 3, a
    // fourth step still shows 3.
    cancelled = dialog_ && !dialog_->update(value_ < maximum_ ? value_ : maximum_, message);
    return value_ < maximum_;
}

bool TExportJobData::advance(bool& cancelled) { return step(cancelled, TString()); }

void TExportJobData::finish() {
    value_ = maximum_;
    if (dialog_)
        dialog_->update(maximum_, TString());
}
