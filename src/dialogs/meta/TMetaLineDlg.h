// The frame of the meta line property dialogs: a row dialog over one line whose Accept turns the
// controls into one change item, committed as one undoable group of the session (kind 105 unless
// the dialog says otherwise), also when nothing changed. The line is never written by the dialog.
#pragma once

#include <memory>

#include "dialogs/common/TPropDlgBuilder.h"
#include "foundation/TLogManager.h"

class TChangeItem;
struct TEditSettings;

class TMetaLineDlg : public TPropDlgBuilder {
public:
    using TPropDlgBuilder::TPropDlgBuilder;

    // Adds the dialog's rows and footer buttons; called once before the dialog runs.
    virtual void buildRows() = 0;
    // Whether Accept's change reached the session's history.
    bool committed() const { return committed_; }

protected:
    // One group of the kind holding the item; refused (nothing changes) when the session does
    // not allow edits.
    void commitItem(std::unique_ptr<TChangeItem> item, int kind = 105);
    // The editing manager's defaults; null without a manager.
    static TEditSettings* editSettings();

private:
    bool committed_ = false;
};

// The constructor and overrides of a dialog that loads, focuses and applies its own rows.
#define ZARVO_META_LINE_DLG_MEMBERS   \
public:                               \
    using TMetaLineDlg::TMetaLineDlg; \
    void buildRows() override;        \
                                      \
protected:                            \
    void loadValues() override;       \
    void setInitialFocus() override;  \
    void applyValues() override;

// Builds the dialog over the line (of the dialog's line class), runs it; true when Accept
// committed its change.
template <class Dialog, class Line>
bool runMetaLineDlg(wxWindow* parent, TLDLineBase* line, TEditManagerSession* session, const TString& title) {
    if (!dynamic_cast<Line*>(line) || !session) {
        logMessage(defaultLog(), logLevelError, "\"%s\": not a line of this dialog.", title.toUtf8().c_str());
        return false;
    }
    Dialog dialog(parent, line, session, title);
    dialog.buildRows();
    return dialog.runModal() && dialog.committed();
}
