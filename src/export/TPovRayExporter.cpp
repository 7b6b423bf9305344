// Life cycle, script lines and output files of a POV-Ray export run.
#include "export/TPovRayExporter.h"

#include <algorithm>
#include <memory>

#include "app/TAppEnv.h"
#include "export/TExportJobData.h"
#include "export/TLightDef.h"
#include "export/TPovExportAnimation.h"
#include "export/TPovWriters.h"
#include "view/TCameraDef.h"
#include "app/TEnvironmentManager.h"
#include "foundation/Conversions.h"
#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/LibraryPaths.h"
#include "ldraw/library/TLDZipLibrary.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDServices.h"
#include "render/TSubFileRenderPrep.h"

// Fills the hooks with lambdas that look up the environment and the library when called, not now,
// so the links can be made before either exists.
TPovExportLinks TPovExportLinks::program() {
    TPovExportLinks links;
    links.confirm = [](const TString& caption, const TString& text) {
        TEnvironmentManager* env = environmentManager();
        // Without an environment manager the answer is no, and existing files are kept.
        return env && env->confirm(caption, text, 0) == qaYes;
    };
    links.clock = [] { return std::time(nullptr); };
    links.mainColor = []() -> TLDrawColor* {
        TLDLibraryLink* lib = ldservices::library();
        return lib ? lib->getCurMainColor() : nullptr;
    };
    links.prepareMeshes = [](TLDSubFile* top) {
        // Waits only when the library is a TLDrawManager. Meshes still missing afterwards cause a
        // warning, not an abort.
        if (auto* manager = dynamic_cast<TLDrawManager*>(ldservices::library()))
            if (const int left = waitForModelMeshes(*manager, top); left > 0)
                logMessage(defaultLog(), logLevelWarning,
                           "POV-Ray export: %i part meshes were not prepared, their bounds are left out.", left);
    };
    return links;
}

bool appendArrayItem(TString& line, const TString& item, int index, int count, int perLine) {
    // With perLine of 0 or less the line is never cleared and only the last item reports it
    // complete, so the caller must start with an empty string and gets everything on one line.
    if (perLine > 0 && index % perLine == 0)
        line.clear();
    line += item;
    if (index == count - 1)
        return true;
    line += u',';
    return perLine > 0 && (index + 1) % perLine == 0;
}

TPovRayExporter::TPovRayExporter(TPovExportOptions* options, const TPovExportLinks& links)
    : options_(options), links_(links) {
    // Uses the same path as a later restart, so a new exporter and a reset one begin with the same
    // gathered state.
    reset();
}

TPovRayExporter::TPovRayExporter(TPovExportOptions* options, TPovExportAnimation* animation,
                                 const TPovExportLinks& links)
    : options_(options), links_(links), animation_(animation) {
    reset();
}

TPovRayExporter::~TPovRayExporter() { reset(); }

void TPovRayExporter::reset() {
    lines_.clear();
    indent_ = 0;
    // The plain pointer is dropped before the owned log is destroyed, so it can not be left
    // pointing at a deleted sink.
    log_ = nullptr;
    ownLog_.reset();
    rootSubfile_ = nullptr;
    bounds_.clear();
    stepLimit = 0;
    hiddenStamp = -99;
    frameCount = 0;
    fps = 1;
    meshes_.clear();
    textureImages_.clear();
    usedColors_.clear();
    subfileNames_.clear();
    visited_.clear();
    // The index holds positions in this list, so the two must be emptied together.
    objects_.clear();
    objectIndex_.clear();
    meshSubFiles_.clear();
    cameraIndexObject = -1;
    ownCamera_.reset();
    ownLight_.reset();
    job_.reset();
}

TLDrawColor* TPovRayExporter::mainColor() const { return links_.mainColor ? links_.mainColor() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Script lines

void TPovRayExporter::writeLine(const TString& text, int change) {
    // A closing brace thus lines up with the line that opened its block: "mesh2 {" with +1 and "}"
    // with -1 both stand at the outer level.
    if (change < 0)
        indent_ += change;
    // A level of zero or below adds no blanks, but the level itself is not clamped, so unbalanced
    // changes shift all later lines.
    if (indent_ > 0) {
        TString line;
        line.str().reserve(size_t(indent_) + size_t(text.length()));
        line.str().append(size_t(indent_), u' ');
        line += text;
        lines_.add(line);
    } else {
        lines_.add(text);
    }
    if (change > 0)
        indent_ += change;
}

// The quick form for the long number lists: the line is built at its final size in one string.
// Each byte becomes one UTF-16 unit, so the text must be plain ASCII; UTF-8 sequences would be
// split into separate characters.
void TPovRayExporter::writeLine(const std::string& ascii, int change) {
    if (change < 0)
        indent_ += change;
    auto line = std::make_unique<TString>();
    std::u16string& s = line->str();
    const size_t pad = indent_ > 0 ? size_t(indent_) : 0;
    s.resize(pad + ascii.size());
    std::fill(s.begin(), s.begin() + std::ptrdiff_t(pad), u' ');
    for (size_t i = 0; i < ascii.size(); ++i)
        s[pad + i] = char16_t(static_cast<unsigned char>(ascii[i]));
    // the script list keeps no objects and no order: the line goes in as it is
    if (!lines_.sorted && !lines_.hasObjects) {
        // The list takes over the string itself. The pointer is released only after the add, so
        // the line is still freed if the add throws. On the other path the unique_ptr frees it at
        // the end of the function.
        lines_.strings.add(line.get());
        line.release();
    } else {
        lines_.add(*line);
    }
    if (change > 0)
        indent_ += change;
}

void TPovRayExporter::writeCharLine(char16_t c, int change) {
    TString text;
    text += c;
    writeLine(text, change);
}

void TPovRayExporter::writeLocal(const TString& name, const TString& value, const TString& comment) {
    // Gives for example "#local sfMin=<value>; //comment"; an empty comment leaves out the slashes
    // too. The comment must not hold a line break, which would end it early.
    TString line = TString("#local ") + name + TString("=") + value + TString(";");
    if (!comment.isEmpty())
        line += TString(" //") + comment;
    writeLine(line, 0);
}

// ---------------------------------------------------------------------------------------------
// Output files

bool TPovRayExporter::confirmOverwrite(const TString& path) {
    // A new file needs no question. For an existing one a missing confirm hook counts as a
    // refusal.
    if (!pathExists(path))
        return true;
    const std::string shown = ldlib::shownPath(path);
    const TString question(strFormat("File \"%s\" exists, overwrite?", shown.c_str()), true);
    return links_.confirm && links_.confirm(TString("Confirm"), question);
}

bool TPovRayExporter::writeTextFile(const TStringList& lines, const TString& path, bool confirm, TString& error) {
    // A declined overwrite returns false and leaves error untouched, which is how a caller can
    // tell it from a failed write.
    if (confirm && !confirmOverwrite(path))
        return false;
    std::string why;
    if (lines.saveToFile(path, "\r\n", &why))
        return true;
    const std::string shown = ldlib::shownPath(path);
    error = TString(strFormat("Could not create or write \"%s\"", shown.c_str()), true);
    logMessage(log_ ? log_ : defaultLog(), logLevelError, "Could not open or write to file \"%s\".", shown.c_str());
    // The detailed cause goes only to the log; error carries just the general message with the
    // path.
    if (!why.empty())
        logMessage(log_ ? log_ : defaultLog(), logLevelError, "%s", why.c_str());
    return false;
}

namespace {

// The bytes of an image kept in a zip library of the program's library manager.
bool readArchivedFile(const TString& path, std::string& bytes) {
    // Fails quietly with false when the library is of another type, no zip library matches the
    // path or the member can not be read. The caller reports the error.
    auto* manager = dynamic_cast<TLDrawManager*>(ldservices::library());
    TString inner;
    TLDZipLibrary* zip = manager ? manager->findZipLibraryFor(path, inner) : nullptr;
    return zip && zip->readMemberBytes(inner, bytes, false, nullptr, nullptr, false);
}

bool writeBytes(const TString& path, const std::string& bytes) {
    zplat::AtomicFileWriter out(path.toUtf8());
    if (!out.isOpen())
        return false;
    // Empty content skips the write and still commits, giving an empty file. After a failed write
    // the output is abandoned instead of committed.
    if (!bytes.empty() && !out.write(bytes.data(), bytes.size())) {
        out.abandon();
        return false;
    }
    return out.commit();
}

}  // namespace

bool TPovRayExporter::copyOutputFile(const TString& source, const TString& destination, bool confirm,
                                     TString& error) {
    if (confirm && !confirmOverwrite(destination))
        return false;
    bool ok = copyFile(source, destination);
    // The zip library is tried only when the source does not exist on disk. If it exists but could
    // not be copied, that is reported as an error and not hidden by an archived image.
    if (!ok && !pathExists(source)) {
        std::string bytes;
        ok = readArchivedFile(source, bytes) && writeBytes(destination, bytes);
    }
    if (ok)
        return true;
    const std::string from = ldlib::shownPath(source), to = ldlib::shownPath(destination);
    error = TString(strFormat("Could not copy file \"%s\" to \"%s\"", from.c_str(), to.c_str()), true);
    logMessage(log_ ? log_ : defaultLog(), logLevelError, "Could not copy file \"%s\" to \"%s\".", from.c_str(),
               to.c_str());
    return false;
}
