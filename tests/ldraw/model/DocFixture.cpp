/*
 * Builds LDraw documents from strings and answers the library calls of the document code from
 * them. A load runs in fixed stages: lines go to the file's reader, the file is split into
 * subfiles, these are analysed, and only then are references bound. getSubFile searches the
 * referencing file, then the loaded documents, then the library folders, and ends with a
 * placeholder or null. A library hit goes through load again, so the file read joins the same list
 * and later lookups find it there.
 */
#include "DocFixture.h"

#include <cctype>
#include <filesystem>

#include "foundation/TLogManager.h"
#include "ldraw/library/TLDrawColor.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDSubFile.h"
#include "support/TestSupport.h"

namespace zarvo_test {

namespace {

// Hands each line of the text (split at LF, CR dropped) to the file's line reader.
void readLines(TLDFile* file, const std::string& text, TLogContext& log, bool shadow) {
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece;
        for (size_t i = start; i < end; ++i)
            if (text[i] != '\r')
                piece += text[i];
        start = end + 1;
        // Set before the parse, so that a message about this line carries its number. The count is
        // local, so shadow text starts at 1 again.
        log.line = ++number;
        file->parseAndAddLine(&log, TString(piece, true), shadow);
    }
    // The split and the analysis use the same context afterwards and must not report the last line
    // read.
    log.line = 0;
}

}  // namespace

// The previous link is saved before it is replaced, so fixtures that overlap must be destroyed in
// reverse order of creation.
DocFixture::DocFixture() : previous_(ldservices::library()) { ldservices::setLibrary(this); }

DocFixture::~DocFixture() {
    // The link goes back first, so that nothing the dying documents ask of the library reaches
    // this fixture. The documents then go before the placeholders their references may be bound
    // to; left to the member order, missing_ would be destroyed first.
    ldservices::setLibrary(previous_);
    files.clear();
    missing_.clear();
}

TLDFile* DocFixture::load(const std::string& path, const std::string& text, const DocOptions& options) {
    auto owned = std::make_unique<TLDFile>(TString(path, true), TString(options.sourceName, true),
                                           locationKindOf(options.locationKind), dkUnknown, false, false);
    // Stays valid while files grows, because the vector moves the owning pointers and not the
    // documents.
    TLDFile* file = owned.get();
    files.push_back(std::move(owned));
    TLogContext log("Loading", path);
    readLines(file, text, log, false);
    if (options.shadow) {
        file->appendShadowMarker();
        readLines(file, options.shadow, log, true);
    }
    file->splitMPD(&log);
    for (TLDSubFile* s : file->subFiles()) {
        if (options.analyse)
            s->analyse(&log, true);
        if (options.part)
            s->setLevel(3, true);
    }
    file->settleReadCorrections(&log);
    // A loop of its own, so that a reference can name a subfile further down the text, which by
    // now is split off and has been through the loop above.
    for (TLDSubFile* s : file->subFiles())
        s->resolveRefs(&log, true);
    if (options.ready)
        file->markChanged();
    return file;
}

void DocFixture::resolveAll() {
    for (auto& f : files)
        for (TLDSubFile* s : f->subFiles())
            s->resolveRefs(nullptr, false);
}

// Walks the users breadth first: the subfiles found in one round are the targets of the next. If b
// uses a and c uses b, asking for a gives b, then c. The walk ends with a round that finds nothing
// new, for which seen is handed on from round to round.
void DocFixture::collectDependents(TLDSubFile* subFile, std::vector<TLDSubFile*>& dependents) {
    std::vector<TLDSubFile*> current{subFile};
    std::vector<TLDSubFile*> seen{subFile};
    while (!current.empty()) {
        std::vector<TLDSubFile*> next;
        std::vector<TLDLineBase*> lines;
        for (auto& f : files)
            if (f->ready())
                for (TLDSubFile* s : f->subFiles())
                    s->collectRefsTo(current, next, seen, lines);
        dependents.insert(dependents.end(), next.begin(), next.end());
        current.swap(next);
    }
}

TLDSubFile* DocFixture::getSubFile(const TString& name, const TString& folder, TLDSubFile* referencing,
                                   TString& found, bool allowMissing, bool noNewFile) {
    (void)folder;
    (void)noNewFile;
    TString wanted = name;
    if (referencing && referencing->file()) {
        if (TLDSubFile* own = referencing->file()->findSubFile(wanted)) {
            found = wanted;
            return own;
        }
    }
    for (auto& f : files) {
        if (f->sourceName().isEmpty() ? f->name().equals(name, true) : f->sourceName().equals(name, true)) {
            // Its subfiles were tried above, so a file cannot get its own main subfile through its
            // file name.
            if (f.get() == (referencing ? referencing->file() : nullptr))
                continue;
            found = f->sourceName().isEmpty() ? f->name() : f->sourceName();
            return f->mainSubFile();
        }
    }
    if (TLDSubFile* read = loadFromLibrary(name)) {
        found = name;
        return read;
    }
    if (!allowMissing)
        return nullptr;
    TString key = name;
    key.setCase(-1);
    // Repeated requests for a missing name share one placeholder, which the fixture owns until it
    // is destroyed.
    std::unique_ptr<TLDFile>& placeholder = missing_[key.toUtf8()];
    if (!placeholder)
        placeholder = std::make_unique<TLDFile>(name, dkModel);
    found = name;
    return placeholder->mainSubFile();
}

TLDSubFile* DocFixture::loadFromLibrary(const TString& name) {
    if (libraryRoot.empty())
        return nullptr;
    // References use "\" and mixed case, the disk path "/" and lower case: "s\Sub.DAT" is looked
    // up as "s/sub.dat". A name present in both folders is taken from "parts", the first one
    // tried.
    std::string relative = name.toUtf8();
    for (char& c : relative)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* folder;
        int locationKind;
    } folders[] = {{"/parts/", lkOffParts}, {"/p/", lkOffPrims}};
    for (const auto& f : folders) {
        std::string path = libraryRoot + f.folder + relative;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        std::string bytes = readBytes(path);
        std::string internal = path;
        for (char& c : internal)
            c = c == '/' ? '\\' : c;
        // Kept as the name references use, "s\\" prefix included.
        const std::string sourceName = name.toUtf8();
        std::string shadow;
        if (!shadowRoot.empty())
            shadow = readBytes(shadowRoot + f.folder + relative);
        // An empty shadow is passed as null, which keeps load from appending a marker. The options
        // hold bare pointers into shadow and sourceName, so both strings must outlive this call.
        TLDFile* file = load(internal, bytes,
                             {f.locationKind, true, shadow.empty() ? nullptr : shadow.c_str(), sourceName.c_str()});
        return file->mainSubFile();
    }
    return nullptr;
}

namespace {
// Real colour records, one per code below 512, so that code() can be asked of them.
TLDrawColor* fixtureColors() {
    // Built at the first call and kept for the whole run, so the addresses stay the same across
    // fixtures. The index equals the code, which colorCode relies on.
    static TLDrawColor* colors = [] {
        auto* c = new TLDrawColor[512];
        for (uint32_t i = 0; i < 512; ++i)
            c[i].setCode(i);
        return c;
    }();
    return colors;
}
}  // namespace

TLDrawColor* DocFixture::getColor(int code) {
    if (code == 16 || code < 0 || code >= 512)
        return nullptr;
    return &fixtureColors()[code];
}

TLDrawColor* DocFixture::getCurMainColor() { return &fixtureColors()[16]; }

int DocFixture::colorCode(const TLDrawColor* color) {
    const TLDrawColor* c = fixtureColors();
    // The distance from the array start is the code, so the record at index 4 gives 4. Null and
    // pointers outside the array give 16.
    return color && color >= c && color < c + 512 ? int(color - c) : 16;
}

std::vector<std::string> lineTexts(const TLDSubFile* s) {
    std::vector<std::string> out;
    for (int i = 0; i < s->lineCount(); ++i)
        out.push_back(s->lineAt(i)->text().toUtf8());
    return out;
}

std::string nestedMpd(int levels, int refs, const std::string& head, const std::string& bottom) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "0 FILE s" + std::to_string(i) + ".ldr\n" + head;
        if (i + 1 == levels) {
            text += bottom;
            break;
        }
        for (int k = 0; k < refs; ++k)
            text += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s" + std::to_string(i + 1) + ".ldr\n";
    }
    return text;
}

}  // namespace zarvo_test
