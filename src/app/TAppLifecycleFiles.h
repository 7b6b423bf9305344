// Checks of the file names a start, a drop, a dialog or another instance hands over for
// opening: each problem comes back as the text shown to the user (empty when the name is fine).
#pragma once

#include <string>

#include "foundation/TString.h"

// A native name holding a backslash: the internal path form uses "\" as its separator, so
// such a name would silently turn into another file.
bool nativeNameHasBackslash(const std::string& nativeName);
std::string backslashNameProblem(const std::string& nativeName);

// Why the file (an internal, absolute path) cannot be opened: it does not exist, it is a
// folder, it has no LDraw extension or it holds bytes no text file holds. Empty when it can be
// opened.
std::string fileOpenProblem(const TString& path);

class TLDrawManager;
class TStringList;

// Starts loading the models among the names on the workers (the ones that can be opened and
// are not open yet), so that the first tick finds them loaded or loading.
void preloadModels(TLDrawManager& library, const TStringList& names);
