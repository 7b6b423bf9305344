// The snapping cases of zarvo_edit_bench: a 2 x 4 brick dragged over the model with the default
// shadow library ("snap"), the snap lists of the model's parts ("snap-prep") and the lines of
// their snap points for one frame with showSnapInfo on ("snap-draw").
#pragma once

#include <string>

// Prints the case lines; 1 with a message when the model cannot be loaded or no candidate was
// found, 0 otherwise. shadowFolder holds offLib/offLibShadow.csl.
int runSnapCases(const std::string& library, const std::string& model, const std::string& shadowFolder,
                 bool listBare = false);
