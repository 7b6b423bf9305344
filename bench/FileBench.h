// The clipboard and save cases of zarvo_edit_bench: the model's part lines as clipboard text
// ("copy-all"), that text pasted back as one undo entry ("paste-all") and the model written
// after one edit, without syncing to disk ("save"; into a temporary folder).
#pragma once

#include <string>

// Prints the case lines; 1 with a message when the model cannot be loaded, 0 otherwise. With
// only set, that case alone runs and prints the peak memory after it (for /usr/bin/time -v):
// "mesh-dump", or "paste-32mi-comments" / "paste-32mi-refs", a text of the paste limit's 32 Mi
// characters of "0 x" lines or of part lines pasted at the end of the main subfile.
int runFileCases(const std::string& library, const std::string& model, const std::string& only = std::string());
