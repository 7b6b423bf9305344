// Finding a font file for a family name through the system's font configuration (fontconfig).
#pragma once

#include <string>

namespace zplat {

// The file of the regular face of the family, as a native UTF-8 path; empty when the system
// knows no such family. Substitutes that fontconfig would offer for an unknown family are
// refused: the face found must carry the name asked for (its family, full or PostScript name,
// or the file's base name), compared ignoring case, blanks, "-" and "_".
std::string findFontFileForFamily(const std::string& familyUtf8);

// The name as findFontFileForFamily compares it: ASCII lower case without blanks, "-" and "_".
std::string normalisedFontName(const std::string& name);

}  // namespace zplat
