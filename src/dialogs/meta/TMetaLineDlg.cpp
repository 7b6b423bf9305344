/*
 * Wraps a dialog's change item in a one-item group and commits it to the session, remembering that
 * it did so, and looks up the editing manager's settings.
 */
#include "dialogs/meta/TMetaLineDlg.h"

#include "edit/TChangeList.h"
#include "edit/TEditManager.h"
#include "edit/TEditManagerSession.h"

void TMetaLineDlg::commitItem(std::unique_ptr<TChangeItem> item, int kind) {
    TEditManagerSession* s = session();
    if (!s || !item || !s->checkEditAllowed(false, true, true))
        return;
    auto group = std::make_unique<TChangeList>(s, kind);
    group->addItem(std::move(item));
    s->commitAndRefresh(std::move(group));
    // A refused edit has returned above, so committed() stays false and runMetaLineDlg returns
    // false.
    committed_ = true;
}

TEditSettings* TMetaLineDlg::editSettings() {
    TEditManager* manager = editManager();
    return manager ? &manager->settings() : nullptr;
}
