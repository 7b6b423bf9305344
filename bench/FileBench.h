// The clipboard and save cases of zarvo_edit_bench: the model's part lines as clipboard text
// ("copy-all"), that text pasted back as one undo entry ("paste-all") and the model written
// after one edit, without syncing to disk ("save"; into a temporary folder).
#pragma once

#include <string>

// Prints the case lines; 1 with a message when the model cannot be loaded, 0 otherwise.
int runFileCases(const std::string& library, const std::string& model);
