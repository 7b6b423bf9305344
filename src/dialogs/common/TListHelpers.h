// Filling choice, combo-box and list-box controls and reading and editing list boxes. Items
// appended by the fill functions carry their source index (table or list index) as client data.
#pragma once

#include <vector>

#include "foundation/TDynArray.h"
#include "foundation/TString.h"

class TStringList;
class wxArrayString;
class wxComboBox;
class wxItemContainer;
class wxOwnerDrawnComboBox;
class wxListBox;
class wxChoice;

// Appends every item with its list index, drawn once; then sets the text to value when given.
void fillItemContainer(wxComboBox* combo, const TStringList& items, const TString& value);
// Appends every item in one step (no client data); the text stays as it is.
void appendItemsAtOnce(wxOwnerDrawnComboBox* combo, const TStringList& items);
// Appends the captions whose index is not excluded, each with its table index; selects the one
// whose index is selected, else the first item. Works on a wxChoice or a wxComboBox.
void fillChoiceFromTable(wxItemContainer* control, int selected, const char* const* table, int tableSize,
                         const TDynArray<int>* excluded = nullptr);
// Appends every string with its index; selects selected, else the first item.
void fillChoiceFromList(wxChoice* choice, int selected, const std::vector<TString>& items);
// Replaces the items (no client data).
void setListItems(wxListBox* list, const std::vector<TString>& items);

// Empties the list box and appends every string.
void fillListFromStrings(wxListBox* list, const TStringList& items);
// Appends the text of every item of the list box, without emptying out first.
void readListToStrings(wxListBox* list, TStringList& out);
// Empties the list and adds every item's text.
void listItemsToStringList(wxListBox* list, TStringList& out);
// Adds every string, in order, without emptying the list first.
void arrayStringToList(const wxArrayString& strings, TStringList& out);
void appendWxStrings(const wxArrayString& strings, TStringList& out);

// Of a multi-selection list: the number of selected items and the lowest and highest selected
// index (both -1 when none is).
void getListSelectionRange(wxListBox* list, int& count, int& first, int& last);
int getFirstSelection(wxListBox* list);
// Exchanges the texts, client data and selection states of two items.
void swapListItems(wxListBox* list, int a, int b);
void uncheckAllItems(wxListBox* list);
void deleteSelectedItems(wxListBox* list);
