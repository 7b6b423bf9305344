// zarvo_dialog_bench --library <folder or .zip>
// Dialog cases on a display (run under xvfb): "header-tags-first-visit", the edit header
// dialog's first visit of its "Tags" page, which collects the categories and keywords of both
// inventories of the library and fills the suggestion lists. Prints "<case> ms <t>" and the
// number of keyword suggestions.
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchLibrary.h"
#include "BenchSupport.h"
#include "dialogs/meta/TEditHeaderDlg.h"
#include "edit/THeaderTags.h"
#include "foundation/TStringList.h"
#include "ldraw/library/TLDInventories.h"
#include "ldraw/library/TLDrawManager.h"
#include "ldraw/library/TPartInventory.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: zarvo_dialog_bench --library <folder or .zip>\n");
    return 2;
}

int runHeaderTagsCase(const std::string& library) {
    BenchFolder config;
    TLDrawManager manager;
    TLibraryInstall installed(manager);
    addOfficialLibrary(manager, library);
    TLDInventories inventories(manager, internalPath(config.file("")) + TString("\\"));
    TLDManagerLinks links;
    links.inventories = &inventories;
    manager.setLinks(links);
    manager.init();
    inventories.validateInventories(true);
    manager.waitIdle();
    manager.processResults();
    int keywords = 0;
    TEditHeaderDlg::setTagSource([&](TStringList& categories, TStringList& words) {
        collectHeaderTags(inventories, categories, words);
        keywords = words.count();
    });
    auto* dialog = new TEditHeaderDlg(nullptr, wxID_ANY);
    dialog->Show();
    wxTheApp->Yield(true);
    const auto start = std::chrono::steady_clock::now();
    dialog->notebook()->SetSelection(1);
    const double ms = msSince(start);
    std::printf("header-tags-first-visit ms %.2f\n", ms);
    std::printf("header-tags-first-visit keywords %d\n", keywords);
    TEditHeaderDlg::setTagSource(nullptr);
    dialog->Destroy();
    wxTheApp->Yield(true);
    return keywords > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string library;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc)
            library = argv[++i];
        else
            return usage();
    }
    if (library.empty())
        return usage();
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "zarvo_dialog_bench: no display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int rc = runHeaderTagsCase(library);
    wxEntryCleanup();
    return rc;
}
