// Helpers of the file reading and writing tests: files on disk, a library with one
// location that may carry a shadow folder, the texts of subfiles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/TStringList.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace filetest {

// The internal ("\" separated) form of a native path.
inline TString internal(const std::string& nativePath) { return TString(zplat::fromNativePath(nativePath), true); }

// Lines joined with the given line end, each line followed by it.
inline std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const std::string& l : lines)
        out += l + end;
    return out;
}

// Writes the bytes to the folder and reads them into a new file object.
inline std::unique_ptr<TLDFile> loadBytes(const zarvo_test::TempDir& dir, const std::string& name,
                                          const std::string& bytes, bool headerOnly = false) {
    zarvo_test::writeBytes(dir.file(name), bytes);
    auto file = std::make_unique<TLDFile>(internal(dir.file(name)), TString(), lkPlain, dkUnknown, false, headerOnly);
    file->load();
    return file;
}

// The warnings logged, without the analysis's note on a file that has no type line (a test of
// other rules leaves it out).
inline std::vector<std::string> warningsBesideKindGuess(const zarvo_test::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& m : log.messages(logLevelWarning))
        if (m != "Filetype is unknown, will try to guess it.")
            out.push_back(m);
    return out;
}

// Some whole log line (context columns included) holds the fragment.
inline bool logHasLine(const zarvo_test::LogCapture& log, const std::string& fragment) {
    for (const std::string& line : log.lines())
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

inline std::string text(const TLDLineBase* line) {
    TString t;
    line->getText(t, true, false);
    return t.toUtf8();
}

inline std::vector<std::string> subFileTexts(const TLDSubFile* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->lineCount(); ++i)
        out.push_back(text(s->lineAt(i)));
    return out;
}

// Lines of the flat array that belong to no subfile.
inline std::vector<std::string> outsideTexts(const TLDFile& file) {
    std::vector<std::string> out;
    for (const TLDLineBase* line : file.lines())
        if (!line->getSubFile())
            out.push_back(text(line));
    return out;
}

// A library with one location (a folder) whose files lie in `folder` and whose shadow
// folder (when set) is `shadowFolder`; both native paths with a trailing "/".
class OneLocationLibrary : public TLDLibraryLink {
public:
    OneLocationLibrary() { ldservices::setLibrary(this); }
    ~OneLocationLibrary() override { ldservices::setLibrary(nullptr); }

    TDirListCache* location() { return reinterpret_cast<TDirListCache*>(&token); }

    TLDLocationInfo locationInfo(TDirListCache*) override {
        TLDLocationInfo info;
        info.isArchive = archive;
        info.hasShadow = !shadowFolder.empty();
        info.shadowIsFolder = !shadowArchive;
        info.shadowPrefix = internal(shadowFolder);
        return info;
    }
    bool readFileLines(TDirListCache*, const TString& sourceName, TStringList& lines, TLogSink*) override {
        return lines.loadFromFile(internal(folder) + sourceName);
    }
    bool readShadow(TDirListCache*, const TString& sourceName, TStringList& lines, TString& shadowFile,
                    TLogSink*) override {
        if (shadowFolder.empty())
            return false;
        TString path = internal(shadowFolder) + sourceName;
        if (!zplat::fileInfo(path.toUtf8()).exists)
            return false;
        shadowFile = path;
        return lines.loadFromFile(path);
    }
    bool useShadowFiles() override { return shadowsOn; }
    void addRecentFile(const TString& path) override { recent.push_back(path.toUtf8()); }

    TLDSubFile* getSubFile(const TString&, const TString&, TLDSubFile*, TString&, bool, bool) override {
        return nullptr;
    }
    TLDrawColor* getColor(int) override { return nullptr; }
    TLDrawColor* getCurMainColor() override { return nullptr; }
    int colorCode(const TLDrawColor*) override { return 16; }
    void markSubFileChanged(TLDSubFile*) override {}
    void collectDependents(TLDSubFile*, std::vector<TLDSubFile*>&) override {}
    void updateFileWatch(TLDFile*, bool) override {}

    // A file of this location (user folder kind 5) read through it.
    std::unique_ptr<TLDFile> load(const std::string& sourceName) {
        auto file = std::make_unique<TLDFile>(internal(folder + sourceName), TString(sourceName, true), lkUserSource, dkUnknown, false,
                                              false, nullptr, location());
        file->load();
        return file;
    }

    std::string folder;
    std::string shadowFolder;
    bool archive = false;
    bool shadowArchive = false;
    bool shadowsOn = true;
    std::vector<std::string> recent;

private:
    int token = 0;
};

}  // namespace filetest
