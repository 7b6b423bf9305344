// The progress and cancel record of a long export: a progress dialog the job advances step by
// step and asks after every step whether the user aborted.
//
//   TExportJobData job;
//   job.init(title, message, n + k);
//   for each unit: job.step(cancelled, text) or job.advance(cancelled); stop when cancelled
//   job.finish();   // unless the last advance reached the maximum
#pragma once

#include <memory>

#include "foundation/TString.h"

class TProgressDialog;

class TExportJobData {
public:
    TExportJobData();
    ~TExportJobData();
    TExportJobData(const TExportJobData&) = delete;
    TExportJobData& operator=(const TExportJobData&) = delete;

    // value 0; the dialog shows the title and message (none when no dialog maker is installed).
    void init(const TString& title, const TString& message, int maximum);
    // value + 1 and the message shown; cancelled tells (set or cleared) whether the user
    // aborted. Answers value < maximum.
    bool step(bool& cancelled, const TString& message);
    bool advance(bool& cancelled);
    // value = maximum (the dialog hides); an abort is not asked.
    void finish();

    int maximum() const { return maximum_; }
    int value() const { return value_; }

private:
    std::unique_ptr<TProgressDialog> dialog_;
    int maximum_ = 0;
    int value_ = 0;
};
