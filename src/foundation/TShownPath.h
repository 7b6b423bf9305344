// A path as the user and the log see it: "/" separators, UTF-8.
#pragma once

#include <string>

class TString;

std::string shownPath(const TString& path);
