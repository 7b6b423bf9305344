/*
 * Edits a path generator's main settings and its length rows on one notebook page. rows_ holds
 * working copies of the records and list_ shows them; a list index is used directly as a record
 * index, so both must grow and shrink together. The four item fields belong to the current record
 * and are stored back when another row is selected, when a field loses focus and before the page
 * is applied. setGenerator has to run before transferData, which fills the page or hands all
 * values to the generator in one call.
 */
#include "dialogs/generated/TPathLenConstrPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

#include "dialogs/common/TControlTransfer.h"
#include "dialogs/common/TDialogLayout.h"
#include "dialogs/common/TListHelpers.h"
#include "dialogs/generated/TGenDlgParts.h"
#include "foundation/wx/WxString.h"
#include "generated/path/TPathGenerator.h"
#include "ldraw/meta/TPathMetas.h"
#include "render/TRenderMesh.h"


namespace {

// setGenerator passes the lengths of these two tables as plain numbers, 4 and 5, which have to
// follow any change here.
const char* const kCodeGen[] = {"default", "never", "always", "remove"};
const char* const kDisplay[] = {"mm", "Segments", "Links", "LDraw", "L"};

using gendlg::clientOf;

}  // namespace

TPathLenConstrPanel::TPathLenConstrPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL) {
    auto* sizer = new wxGridBagSizer(0, 0);

    auto* listBox = new wxStaticBoxSizer(wxVERTICAL, this, tr("Length constrains"));
    // The controls of a group are children of its static box, not of the panel, as wxWidgets
    // advises for static box sizers.
    wxWindow* p = listBox->GetStaticBox();
    list_ = new wxListCtrl(p, wxID_ANY, wxDefaultPosition, wxSize(260, 160), wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->SetToolTip(tr("Length constrain items"));
    listBox->Add(list_, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    new_ = new wxButton(p, wxID_ANY, tr("New"));
    new_->SetToolTip(tr("Add a new length constrain item"));
    delete_ = new wxButton(p, wxID_ANY, tr("Delete"));
    delete_->SetToolTip(tr("Delete the current length constrain item"));
    buttons->Add(new_, 1, wxALIGN_CENTER | wxALL, 2);
    buttons->Add(delete_, 1, wxALIGN_CENTER | wxALL, 2);
    listBox->Add(buttons, 0, wxEXPAND, 0);
    // The list covers both grid rows on the left; the item properties and the main options stand
    // one above the other on the right.
    sizer->Add(listBox, wxGBPosition(0, 0), wxGBSpan(2, 1), wxEXPAND | wxALL, 5);

    TBoxGrid item(this, "Length constrain item properties", 4, 2, 5);
    p = item.parent();
    // Builds one caption and field, and keeps the caption so that updateEnabling can grey it
    // together with its field.
    auto itemRow = [&](int i, const char* caption, const char* tip) {
        itemCaptions_[i] = item.label(caption);
        wxTextCtrl* field = gendlg::newTextField(p, tip);
        item.cell(field);
        return field;
    };
    target_ = itemRow(0, "Target length", "Length the path has to be in order to mathc this item (mm is allowed)");
    margin_ = itemRow(1, "Rounding margin", "Margin on path length (mm and % is allowed)");
    partName_ = itemRow(2, "Part name", "Part name/number to use when path length matches this item");
    partDescr_ = itemRow(3, "Part description", "Part description to use when path length matches this item.");
    sizer->Add(item.finished(), wxGBPosition(0, 1), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);

    TBoxGrid options(this, "Main options", 5, 2, 5);
    p = options.parent();
    looped_ = new wxCheckBox(p, wxID_ANY, wxString());
    looped_->SetToolTip(tr("Enable/disable closed loop behaviour"));
    options.row("Closed loop", looped_);
    curveStep_ = options.row(
        "Gridstepping", gendlg::newTextField(p,
                                             "Interal stepping for curve approximation, use 0 for default. USE WITH "
                                             "CAUTION, it will cause weird results when used incorrectly. It's best "
                                             "to limit its use to work with static references only."));
    display_ = options.row("Length display", gendlg::newChoiceField(p, "Length format to use in hints etc"));
    lenCor_ = options.row("Length correction",
                          gendlg::newTextField(p, "Display length correction (useing the 'length display' unit)"));
    codeGen_ = options.row("Code gen", gendlg::newChoiceField(p, "Fallback code generation behaviour"));
    sizer->Add(options.finished(), wxGBPosition(1, 1), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);
    sizer->AddGrowableCol(0);
    sizer->AddGrowableRow(1);
    SetSizer(sizer);

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &TPathLenConstrPanel::onItemSelected, this);
    new_->Bind(wxEVT_BUTTON, &TPathLenConstrPanel::onNewClick, this);
    delete_->Bind(wxEVT_BUTTON, &TPathLenConstrPanel::onDeleteClick, this);
    for (wxTextCtrl* f : {target_, margin_, partName_, partDescr_})
        f->Bind(wxEVT_KILL_FOCUS, &TPathLenConstrPanel::onItemFieldKillFocus, this);
    // No record exists yet, so the item fields and Delete start disabled.
    updateEnabling();
}

void TPathLenConstrPanel::setGenerator(TPathGenerator* generator) {
    generator_ = generator;
    rows_.load({});
    // ClearAll removes the columns as well as the rows, so they are inserted again.
    list_->ClearAll();
    list_->InsertColumn(0, tr("Length"), wxLIST_FORMAT_LEFT, 100);
    // The second column takes the width left beside the first, less 20 pixels, but at least 80: a
    // list 260 wide gives 140.
    list_->InsertColumn(1, tr("Part"), wxLIST_FORMAT_LEFT, std::max(80, list_->GetSize().GetWidth() - 120));
    // Without a generator or path settings both choices start at 0.
    auto* settings = generator ? dynamic_cast<TPathGenMetaLine*>(generator->getSettingsMeta()) : nullptr;
    codeGen_->Clear();
    fillChoiceFromTable(codeGen_, settings ? settings->fallBackMode : 0, kCodeGen, 4);
    display_->Clear();
    fillChoiceFromTable(display_, settings ? settings->displayKind : 0, kDisplay, 5);
}

bool TPathLenConstrPanel::transferData(bool toWindow) {
    // With no generator there is nothing to move, which counts as success.
    if (!generator_)
        return true;
    if (toWindow) {
        if (auto* settings = dynamic_cast<TPathGenMetaLine*>(generator_->getSettingsMeta())) {
            looped_->SetValue(settings->looped);
            gendlg::writeDouble(curveStep_, settings->curveStep);
            int cor = settings->displayLenCor;
            transferInt(lenCor_, &cor, false);
        }
        std::vector<TPathLengthProps> records;
        generator_->getLengthRows(records);
        // Loading also resets the current index to -1. selectItem(0) below begins by storing the
        // fields, and without that reset it would write the old texts into the new first record.
        rows_.load(std::move(records));
        list_->DeleteAllItems();
        for (int i = 0; i < rows_.count(); ++i) {
            addListRow();
            updateListRow(i);
        }
        if (rows_.count() > 0)
            selectItem(0);
        else
            updateEnabling();
        return true;
    }
    // Selecting the current row again only stores its fields and then returns. This catches an
    // edit in a field that still has the focus, before records() is read.
    selectItem(rows_.current());
    const int addFallBack = clientOf(codeGen_);
    const int displayKind = clientOf(display_);
    const double curveStep = gendlg::readDouble(curveStep_);
    const int lenCor = gendlg::readInt(lenCor_);
    return generator_->applySettings(addFallBack, looped_->GetValue(), displayKind, curveStep, lenCor,
                                     rows_.records());
}

void TPathLenConstrPanel::selectItem(int index) {
    // The fields still belong to the old record here, so they are stored before the index changes.
    transferItem(false);
    if (rows_.current() >= 0)
        updateListRow(rows_.current());
    if (index == rows_.current())
        return;
    // The index changes before the list row is selected, because SetItemState can raise the
    // selection event and lead back here. The inner call then finds the same index and returns,
    // instead of recursing. An index out of range becomes -1 and clears the fields.
    rows_.setCurrent(index);
    transferItem(true);
    if (rows_.current() >= 0)
        list_->SetItemState(rows_.current(), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    updateEnabling();
}

void TPathLenConstrPanel::transferItem(bool toWindow) {
    TPathLengthProps* record = rows_.currentRecord();
    // With no current record, showing empties the fields and storing does nothing.
    if (!record) {
        if (toWindow)
            for (wxTextCtrl* f : {target_, margin_, partName_, partDescr_})
                f->ChangeValue(wxString());
        return;
    }
    if (toWindow) {
        gendlg::writeLength(target_, record->lenTarget);
        gendlg::writeLength(margin_, record->lenMargin);
        partName_->ChangeValue(toWxString(record->partName));
        partDescr_->ChangeValue(toWxString(record->partDescr));
    } else {
        // The record's old value is the start value, so clearing a field that held 5mm stores 0 in
        // mm.
        record->lenTarget = gendlg::readLength(target_, record->lenTarget);
        record->lenMargin = gendlg::readLength(margin_, record->lenMargin);
        record->partName = fromWxString(partName_->GetValue());
        record->partDescr = fromWxString(partDescr_->GetValue());
    }
}

void TPathLenConstrPanel::updateListRow(int index) {
    // Callers may pass -1 for no current record, and the row has to exist in both the list and the
    // records.
    if (index < 0 || index >= rows_.count() || index >= list_->GetItemCount())
        return;
    const TPathLengthProps& r = rows_.at(index);
    list_->SetItem(index, 0, toWxString(r.getLengthText()));
    list_->SetItem(index, 1, toWxString(r.getPartText()));
}

int TPathLenConstrPanel::addListRow() { return int(list_->InsertItem(list_->GetItemCount(), wxString())); }

void TPathLenConstrPanel::updateEnabling() {
    const bool current = rows_.current() >= 0;
    delete_->Enable(current);
    for (wxTextCtrl* f : {target_, margin_, partName_, partDescr_})
        f->Enable(current);
    for (wxStaticText* c : itemCaptions_)
        c->Enable(current);
}

void TPathLenConstrPanel::onItemSelected(wxListEvent& event) { selectItem(int(event.GetIndex())); }

void TPathLenConstrPanel::onNewClick(wxCommandEvent&) {
    // The list row and the record are both appended at the end, so the returned row is also the
    // record's index. The record must exist before selectItem, since setCurrent would turn an
    // index past the end into -1.
    const int row = addListRow();
    rows_.addNew();
    selectItem(row);
}

void TPathLenConstrPanel::onDeleteClick(wxCommandEvent&) {
    const int at = rows_.current();
    if (at < 0)
        return;
    // The old index is saved first, as deleteCurrent may change it. selectItem would be wrong
    // here: it starts by storing the fields, and the deleted record's texts would land in the
    // record that took its place. Deleting row 1 of three keeps index 1, now the former row 2, and
    // only loads it.
    rows_.deleteCurrent();
    list_->DeleteItem(at);
    transferItem(true);
    updateEnabling();
}

void TPathLenConstrPanel::onItemFieldKillFocus(wxFocusEvent& event) {
    transferItem(false);
    updateListRow(rows_.current());
    // Skipping lets the text control do its own focus handling.
    event.Skip();
}

void* TPathPropsPage::createPanel(void* hostNotebook) {
    return gendlg::createPagePanel<TPathLenConstrPanel, TPathGenerator>(*this, hostNotebook);
}

// After the notebook has destroyed the panel, the page's pointer is null and this answers true
// without moving anything.
bool TPathPropsPage::transferData(bool toPanel) {
    return gendlg::transferPagePanel<TPathLenConstrPanel>(*this, toPanel);
}
