// Where the program and the user's folders are: the running executable, the working folder,
// the XDG base folders and the documents and fonts folders. Every answer is an internal path
// ("\" separated, UTF-8) without a trailing separator, or "" when it cannot be found.
#pragma once

#include <string>

namespace zplat {

// The running executable (/proc/self/exe, links resolved).
std::string executablePath();
// The process's current working folder.
std::string currentFolder();
// $HOME, else the home folder of the effective user.
std::string homeFolder();

// The XDG base folders: the variable when it holds an absolute path, else its default under
// the home folder (~/.config, ~/.local/share, ~/.local/state, ~/.cache).
enum class XdgBase { config, data, state, cache };
std::string xdgFolder(XdgBase base);

// XDG_DOCUMENTS_DIR from the user-dirs file of the config folder, else ~/Documents when it
// exists, else the home folder.
std::string documentsFolder();
// The system fonts folder.
std::string systemFontsFolder();

}  // namespace zplat
