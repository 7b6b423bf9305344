#include "dialogs/common/TDialogIds.h"

#include <wx/window.h>

namespace {

// Built on first use, so that modules may take their ids in any order of start-up.
std::vector<TDialogIdRecord>& records() {
    static std::vector<TDialogIdRecord> list;
    return list;
}

}  // namespace

wxWindowID takeDialogId(const char* module, const char* control) {
    const wxWindowID id = wxWindow::NewControlId();
    records().push_back({module, control, id});
    return id;
}

const std::vector<TDialogIdRecord>& dialogIdRecords() { return records(); }
