// Fixed texts of the splash window and the about box.
#pragma once

#include <string>

// The maker's copyright line (UTF-8).
inline constexpr const char* appCopyrightLine = "Copyright \xC2\xA9 2024-2026 the Zarvo developers";
// Where to read more about the program.
inline constexpr const char* appWebsiteLine = "Visit https://zarvo.org/ for more information.";
// The about box's credits: three paragraphs.
inline constexpr const char* appCreditsText =
    "This application needs a LDraw parts library in order to be useful.\n"
    "\n"
    "Zarvo uses the following open-source projects: wxWidgets, the Lua scripting engine, the FreeType font "
    "renderer, GLEW, libpng and zlib.\n"
    "\n"
    "Zarvo was made with open-source tools, among them the GNU compilers, CMake, Ninja and GoogleTest. Many "
    "thanks to all people involved with these projects.";

// The build's version with its platform tag ("1.6d (Linux)"): the log banner without the
// program name.
std::string appVersionWithTag();
