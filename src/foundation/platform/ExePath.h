// Where the running program lies.
#pragma once

#include <string>

namespace zplat {

// The running executable as an internal ("\" separated) UTF-8 path; "" when it cannot be told.
std::string executablePath();

}  // namespace zplat
