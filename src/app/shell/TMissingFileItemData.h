// The data of one tree item of the missing-files dialog: the item it belongs to, the subfile it
// concerns and, for an item that stands for a reference, that reference line. The tree control
// owns it and deletes it with the item; the subfile and the line are not owned.
#pragma once

#include <wx/treebase.h>

class TLDLineBase;
class TLDSubFile;

class TMissingFileItemData : public wxTreeItemData {
public:
    TMissingFileItemData(const wxTreeItemId& itemId, TLDSubFile* subFile, TLDLineBase* refLine)
        : itemId(itemId), subFile(subFile), refLine(refLine) {}
    ~TMissingFileItemData() override = default;

    wxTreeItemId itemId;
    TLDSubFile* subFile;   // the file or session's subfile the item concerns
    TLDLineBase* refLine;  // null for an item that stands for a file
};
