// The POV-Ray export of an editing view: the export dialog on the editing manager's options,
// then one frame gathered and the script written; the outcome is told in a message ("done" also
// after a cancelled run). The dialog and the progress dialog come from the layers above.
#pragma once

#include <functional>

class TEditorView;
class TPovExportOptions;

struct TPovExportDlgLinks {
    // The "POV-Ray export" dialog on the record for the view; true when it ended with Export.
    std::function<bool(TPovExportOptions&, TEditorView*)> runDialog;
};
void setPovExportDlgLinks(const TPovExportDlgLinks& links);

// The dialog inside the window manager's modal bracket; false without a dialog.
bool runPovExportDlg(TPovExportOptions& options, TEditorView* view);

// The still export of the view; true when the files were written.
bool exportCurrentViewPov(TEditorView& view);
