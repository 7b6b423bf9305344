/*
 * Moves text between the program's string lists and wx controls, and edits list boxes in place.
 * The fill functions write from a list or caption table into a control, and the read functions
 * turn item texts back into TString. The last group works on selected rows: it finds their range,
 * swaps two items, clears the selection or deletes what is selected. Nothing is kept between
 * calls, so the control itself holds the whole state.
 */
#include "dialogs/common/TListHelpers.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>

#include <cstdint>

#include "foundation/TStringList.h"
#include "foundation/wx/WxString.h"

namespace {

// The number is stored in the pointer value itself, so nothing is allocated and the result must
// not be dereferenced or freed. Index 0 becomes a null pointer, so a reader can't tell it from an
// item without data.
void* indexData(int index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index)); }

// A null list excludes nothing. The search is linear and runs once per table entry.
bool isExcluded(const TDynArray<int>* excluded, int index) {
    if (!excluded)
        return false;
    for (int i = 0; i < excluded->count; ++i)
        if ((*excluded)[i] == index)
            return true;
    return false;
}

}  // namespace

// Existing items stay, so a second call adds to them with indexes starting at 0 again. The text is
// set last, and an empty value leaves it alone.
void fillItemContainer(wxComboBox* combo, const TStringList& items, const TString& value) {
    combo->Freeze();
    for (int i = 0; i < items.count(); ++i)
        combo->Append(toWxString(items[i]), indexData(i));
    combo->Thaw();
    if (!value.isEmpty())
        combo->SetValue(toWxString(value));
}

void appendItemsAtOnce(wxOwnerDrawnComboBox* combo, const TStringList& items) {
    wxArrayString strings;
    strings.reserve(size_t(items.count()));
    for (int i = 0; i < items.count(); ++i)
        strings.push_back(toWxString(items[i]));
    combo->Append(strings);
}

// Skipped entries make control positions differ from table indexes, so the position comes from
// Append. With four captions, index 1 excluded and selected 2, the items carry 0, 2, 3 and
// position 1 is selected.
void fillChoiceFromTable(wxItemContainer* control, int selected, const char* const* table, int tableSize,
                         const TDynArray<int>* excluded) {
    int select = 0;
    for (int i = 0; i < tableSize; ++i) {
        if (isExcluded(excluded, i))
            continue;
        const int at = control->Append(toWxString(TString(table[i], false)), indexData(i));
        if (i == selected)
            select = at;
    }
    // Guards the case where nothing was appended to an empty control.
    if (select < static_cast<int>(control->GetCount()))
        control->SetSelection(select);
}

void fillChoiceFromList(wxChoice* choice, int selected, const std::vector<TString>& items) {
    const int start = static_cast<int>(choice->GetCount());
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        choice->Append(toWxString(items[size_t(i)]), indexData(i));
    // Items already present shift the new ones: with two there before, selected 1 means position
    // 3. An out-of-range value selects position 0, which may be an older item.
    if (choice->GetCount() > 0)
        choice->SetSelection(selected >= 0 && selected < static_cast<int>(items.size()) ? start + selected : 0);
}

void setListItems(wxListBox* list, const std::vector<TString>& items) {
    list->Clear();
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        list->Append(toWxString(items[size_t(i)]));
}

void fillListFromStrings(wxListBox* list, const TStringList& items) {
    list->Clear();
    for (int i = 0; i < items.count(); ++i)
        list->Append(toWxString(items[i]));
}

void readListToStrings(wxListBox* list, TStringList& out) {
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out.add(fromWxString(list->GetString(i)));
}

void listItemsToStringList(wxListBox* list, TStringList& out) {
    out.clear();
    for (unsigned i = 0; i < list->GetCount(); ++i)
        out.add(fromWxString(list->GetString(i)));
}

void arrayStringToList(const wxArrayString& strings, TStringList& out) {
    for (const wxString& s : strings)
        out.add(fromWxString(s));
}

void appendWxStrings(const wxArrayString& strings, TStringList& out) { arrayStringToList(strings, out); }

void getListSelectionRange(wxListBox* list, int& count, int& first, int& last) {
    wxArrayInt sel;
    list->GetSelections(sel);
    count = static_cast<int>(sel.size());
    first = last = -1;
    // Takes the minimum and maximum, so the order in which the control reports selections doesn't
    // matter.
    for (int i : sel) {
        if (first < 0 || i < first)
            first = i;
        if (i > last)
            last = i;
    }
}

int getFirstSelection(wxListBox* list) {
    int count = 0, first = -1, last = -1;
    getListSelectionRange(list, count, first, last);
    return first;
}

void swapListItems(wxListBox* list, int a, int b) {
    const unsigned ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
    const wxString textA = list->GetString(ua);
    const bool selA = list->IsSelected(a), selB = list->IsSelected(b);
    list->SetString(ua, list->GetString(ub));
    list->SetString(ub, textA);
    // Client data is touched only if the list holds untyped data, since wx does not allow reading
    // it otherwise.
    if (list->HasClientUntypedData()) {
        void* dataA = list->GetClientData(ua);
        list->SetClientData(ua, list->GetClientData(ub));
        list->SetClientData(ub, dataA);
    }
    // Equal states need no change; otherwise each row takes the other's former state, read before
    // the texts were exchanged.
    if (selA != selB) {
        if (selB)
            list->SetSelection(a);
        else
            list->Deselect(a);
        if (selA)
            list->SetSelection(b);
        else
            list->Deselect(b);
    }
}

void uncheckAllItems(wxListBox* list) {
    for (unsigned i = 0; i < list->GetCount(); ++i)
        list->Deselect(static_cast<int>(i));
}

// The count is read again on each pass because deleting shrinks the list. With A and B selected in
// A, B, C, row 0 is deleted twice and C remains.
void deleteSelectedItems(wxListBox* list) {
    unsigned i = 0;
    while (i < list->GetCount()) {
        if (list->IsSelected(static_cast<int>(i)))
            list->Delete(i);  // the next item now sits at i
        else
            ++i;
    }
}
