/*
 * Turns a file name into either an empty string or a sentence for the user, and lets the same test
 * decide which models are loaded ahead of time. The checks go from the path to its extension and
 * then to its content, so the first cause found is the one reported.
 */
#include "app/TAppLifecycleFiles.h"

#include "foundation/TStringList.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDrawManager.h"

bool nativeNameHasBackslash(const std::string& nativeName) { return nativeName.find('\\') != std::string::npos; }

std::string backslashNameProblem(const std::string& nativeName) {
    return "\"" + nativeName + "\" cannot be opened: file names holding a backslash (\\) are not supported.";
}

std::string fileOpenProblem(const TString& path) {
    const std::string shown = ldlib::shownPath(path);
    if (folderExists(path))
        return "\"" + shown + "\" is a folder, not an LDraw file.";
    if (!pathExists(path))
        return "Could not find \"" + shown + "\".";
    TString ext;
    if (!TLDrawManager::isLDrawFileName(path, ext))
        return "\"" + shown + "\" is not an LDraw file, skipping it.";
    // A program, a picture or an archive under an LDraw name is no model either.
    TTextFileShape shape;
    // A probe that fails does not reject the file: the refusal needs a successful probe and the
    // binary flag together.
    if (TStringList::probeTextFile(path, shape) && shape.binary)
        return "\"" + shown + "\" is not an LDraw file, skipping it.";
    return std::string();
}

void preloadModels(TLDrawManager& library, const TStringList& names) {
    if (!library.initialised())
        return;
    for (int i = 0; i < names.count(); ++i) {
        const TString& name = names.at(i);
        const TString ext = name.fileExt(-1);
        const bool model = ext.equals(TString("mpd")) || ext.equals(TString("ldr")) || ext.equals(TString("dat"));
        // A name with a problem is skipped silently here, and findOpenSubFile keeps an open model
        // from being loaded twice.
        if (model && fileOpenProblem(name).empty() && !library.findOpenSubFile(name))
            library.loadFileByPath(name, false, nullptr);
    }
}
