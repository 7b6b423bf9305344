// The part bin cases of zarvo_edit_bench: a filter group computed over the parts inventory of
// the library, and the display filter typed key by key over a search group of every part.
#pragma once

#include <string>

int runPartBinCases(const std::string& library);

class EditBench;
// The overview group over the bench's loaded model.
int runPartBinOverviewCase(EditBench& bench);
