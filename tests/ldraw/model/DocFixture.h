// LDraw text read into documents the way a load does, for tests:
//
//     zarvo_test::DocFixture docs;   // also the library link while it lives
//     TLDFile* part = docs.load("\\lib\\s\\sub.dat", "0 BFC CERTIFY CCW\n3 16 0 0 0 1 0 0 0 1 0\n", {1, true});
//     TLDFile* model = docs.load("\\tmp\\m.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n");
//
// The text goes through the file's own line reader and multi-part split as a load from disk
// does; references are bound to the subfiles of the same document first, then to the main
// subfiles of documents read before, else to missing placeholders; the load is completed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ldraw/model/TLDServices.h"

class TLDFile;
class TLDSubFile;

namespace zarvo_test {

struct DocOptions {
    int locationKind = 0;           // library location the file was found in (TLDLocationKind)
    bool part = false;              // every subfile is part content (level 3)
    const char* shadow = nullptr;   // shadow content, appended behind a shadow marker
    const char* sourceName = "";    // name inside the library location (kept for kinds 1 to 8)
    bool analyse = true;            // false: the lines stay as read, unchecked by the analysis
    bool ready = true;              // false: the load is not completed (markChanged completes it)
};

class DocFixture : public TLDLibraryLink {
public:
    DocFixture();
    ~DocFixture() override;
    DocFixture(const DocFixture&) = delete;
    DocFixture& operator=(const DocFixture&) = delete;

    // Reads the text as the file at path (internal form, "\\" separators); the fixture owns it.
    TLDFile* load(const std::string& path, const std::string& text, const DocOptions& options = {});
    // Binds the references of every document again (after a document they use was read).
    void resolveAll();
    // Names not found among the documents are then looked for in the "parts" and "p" folders
    // of this LDraw library (native path) and read from there as parts.
    std::string libraryRoot;
    // When set, a library file read from libraryRoot takes the file of the same relative name
    // below this folder ("p/stud.dat") as its shadow content.
    std::string shadowRoot;

    TLDLocationInfo locationInfo(TDirListCache*) override { return {}; }
    TLDSubFile* getSubFile(const TString& name, const TString& folder, TLDSubFile* referencing, TString& found,
                           bool allowMissing, bool noNewFile) override;
    // Stand-in colour objects: one address per code, none for 16.
    TLDrawColor* getColor(int code) override;
    TLDrawColor* getCurMainColor() override;
    int colorCode(const TLDrawColor* color) override;
    void markSubFileChanged(TLDSubFile*) override {}
    // Every subfile of the documents that uses the subfile, directly or through others.
    void collectDependents(TLDSubFile* subFile, std::vector<TLDSubFile*>& dependents) override;
    void updateFileWatch(TLDFile*, bool) override {}
    // The saves that asked for the recent files, full paths in order.
    void addRecentFile(const TString& path) override { recent.push_back(path.toUtf8()); }
    std::vector<std::string> recent;

    std::vector<std::unique_ptr<TLDFile>> files;

private:
    TLDSubFile* loadFromLibrary(const TString& name);

    std::map<std::string, std::unique_ptr<TLDFile>> missing_;
    TLDLibraryLink* previous_;
};

// The lines of a subfile as a save would write them.
std::vector<std::string> lineTexts(const TLDSubFile* s);

// A multi-part text of `levels` subfiles "s0.ldr", "s1.ldr", ...: each but the last holds head
// and then `refs` identical references to the next one; the last holds head and bottom.
std::string nestedMpd(int levels, int refs, const std::string& head, const std::string& bottom);

}  // namespace zarvo_test
