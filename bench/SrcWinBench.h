// The source window cases of zarvo_edit_bench, on generated models: "srcwin-frame-1k" and
// "srcwin-frame-50k" (CPU of one frame with 60 visible rows: rows, text runs, step band and
// selection, over a 1,000- and a 50,000-line subfile; median of many frames) and
// "srcwin-insert-1k" (the row refresh after 1,000 lines were inserted at the top of the
// 50,000-line subfile).
#pragma once

#include <string>

// Prints the case lines; 1 with a message when a generated model cannot be loaded.
int runSrcWinCases(const std::string& library);
