// The path part cases of zarvo_edit_bench: the render preparation of a 200-segment ribbed hose
// of placed donor copies with both end caps ("hose-generate"), and of the same curve with a
// deformed donor ("hose-deform-generate"); a control handle of the ribbed hose dragged in steps
// ("hose-drag-step"); a spring of 50 windings prepared ("spring-generate") and its end point
// moved in steps ("spring-drag-step"). The parts are written into a temporary folder.
#pragma once

#include <string>

// Prints the case lines; 1 with a message when a hose cannot be prepared, 0 otherwise.
int runHoseCases(const std::string& library);
