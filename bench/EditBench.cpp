/*
 * Keeps a library manager, one loaded model and one edit session behind a private struct, and
 * turns each benchmark step into calls on that session. A successful load has to come first,
 * because the session and file pointers are null until then and the editing methods use them
 * unchecked. The selection methods choose the lines that the later move, rotation and dialog steps
 * act on. Moves alternate in direction, so repeated rounds do not carry the model away.
 */
#include "EditBench.h"

#include <filesystem>

#include "app/TNotifyHub.h"
#include "edit/TEditManagerSession.h"
#include "edit/TEditSelection.h"
#include "foundation/TString.h"
#include "foundation/platform/FileSys.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/model/TLDFile.h"
#include "ldraw/model/TLDLineBase.h"
#include "ldraw/model/TLDServices.h"
#include "ldraw/model/TLDSubFile.h"

// Member order matters: destruction runs from the bottom up, so the session goes before the
// manager, and the manager before the hub.
struct EditBench::Impl {
    TNotifyHub hub;
    TLDrawManager manager;
    std::unique_ptr<TLibraryInstall> installed;
    std::unique_ptr<TEditManagerSession> session;
    TLDFile* file = nullptr;
    // Shared by moveAll and refPropsAccept, which flip the sign before use: the first call moves
    // by -10, the next by +10.
    double shift = 10;
};

EditBench::EditBench() : impl_(std::make_unique<Impl>()) { setNotifyHub(&impl_->hub); }

// The session is dropped while the hub is still registered; the global pointer is then cleared
// before impl_ frees the hub it refers to.
EditBench::~EditBench() {
    impl_->session.reset();
    setNotifyHub(nullptr);
}

TEditManagerSession* EditBench::session() const { return impl_->session.get(); }

// Both paths are checked before the manager is touched, so a missing file gets its own message.
// The library may be a folder or a single archive file.
bool EditBench::load(const std::string& library, const std::string& model, std::string& error) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(library, ec);
    if (!folder && !std::filesystem::is_regular_file(library, ec)) {
        error = "no library at " + library;
        return false;
    }
    if (!std::filesystem::is_regular_file(model, ec)) {
        error = "no model file at " + model;
        return false;
    }
    TString location(zplat::fromNativePath(std::filesystem::absolute(library, ec).string()), true);
    // Only a folder location ends in a separator; an archive keeps its bare file path.
    if (folder && location.last() != u'\\')
        location += u'\\';
    const TString path(zplat::fromNativePath(std::filesystem::absolute(model, ec).string()), true);
    Impl& d = *impl_;
    d.installed = std::make_unique<TLibraryInstall>(d.manager);
    d.manager.configuredLocations().add(TLDSearchPathEntry(TLDSearchPathEntry::sptOfficial, location, TString()));
    d.manager.init();
    TLDSubFile* main = d.manager.loadFileByPath(path, true, nullptr);
    if (!main) {
        error = "the model could not be opened";
        return false;
    }
    // Referenced files may still be loading at this point; the wait lets the session start on a
    // settled model.
    d.manager.waitLoadsIdle();
    d.file = main->file();
    d.session = std::make_unique<TEditManagerSession>(main);
    return true;
}

TLDFile* EditBench::file() const { return impl_->file; }

// Leaves file and session alone, so the editing methods go on working with the model given to
// load.
TLDFile* EditBench::openMore(const std::string& model) {
    std::error_code ec;
    const TString path(zplat::fromNativePath(std::filesystem::absolute(model, ec).string()), true);
    TLDSubFile* main = impl_->manager.loadFileByPath(path, true, nullptr);
    if (!main)
        return nullptr;
    impl_->manager.waitLoadsIdle();
    return main->file();
}

// Collects the lines first and selects them in one call, so the selection is not rebuilt line by
// line.
void EditBench::selectAll() {
    std::vector<TLDSubFile*> subFiles;
    impl_->file->getSubFiles(subFiles);
    std::vector<TLDLineBase*> lines;
    for (TLDSubFile* s : subFiles)
        for (int i = 0; i < s->lineCount(); ++i)
            if (s->lineAt(i)->isSubFileRef())
                lines.push_back(s->lineAt(i));
    impl_->session->selection()->selectLines(lines, false, srSelectAll);
    impl_->session->selection()->recount();
}

void EditBench::moveAll() {
    TMatrix m;
    impl_->shift = -impl_->shift;
    m.translate(impl_->shift, 0, 0);
    impl_->session->transformSelection(m, false);
}

bool EditBench::undo() { return impl_->session->undo(); }
bool EditBench::redo() { return impl_->session->redo(); }

// Takes the first reference line of the main subfile. If there is none, the rotation applies to
// whatever was selected before.
void EditBench::rotateOne() {
    TLDSubFile* main = impl_->file->mainSubFile();
    for (int i = 0; i < main->lineCount(); ++i)
        if (main->lineAt(i)->isSubFileRef()) {
            impl_->session->selection()->selectLine(main->lineAt(i), false, 0);
            break;
        }
    impl_->session->rotateSelection(1, 1);
}

bool EditBench::rotateDialogAccept() {
    TEditManagerSession& s = *impl_->session;
    TSelItem* main = s.selection()->mainItem();
    TMatrix result;
    TPoint3 c;
    if (!main || !main->getAbsMatrix(result) || !s.getSelectionCenter(c, false))
        return false;
    // Moves the centre to the origin, turns, and moves back, so the centre itself stays in place.
    TMatrix m;
    m.translate(-c.x, -c.y, -c.z);
    m.preRotate(90, 0, 0, 1, true);
    m.translate(c.x, c.y, c.z);
    result.mul(result, m);
    return s.setMainItemMatrix(result, false);
}

void EditBench::refPropsAccept() {
    TEditManagerSession& s = *impl_->session;
    TSelItem* main = s.selection()->mainItem();
    TMatrix matrix;
    if (!main || !main->line() || !main->getAbsMatrix(matrix))
        return;
    TString name;
    main->line()->getRefName(name);
    impl_->shift = -impl_->shift;
    matrix.translate(impl_->shift, 0, 0);
    // A line without a colour, or a missing library, falls back to 16, the LDraw code for the main
    // colour.
    const int code = main->line()->getColor() && ldservices::library()
                         ? ldservices::library()->colorCode(main->line()->getColor())
                         : 16;
    s.applyLDRefPropsMutation(name, matrix, code, nullptr, false);
}

int EditBench::selectedLines() const { return impl_->session->selection()->totalLines(); }
size_t EditBench::historyBytes() const { return impl_->session->historyBytes(); }
