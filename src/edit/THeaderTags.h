// The header dialog's suggestions: the categories and keywords of both library inventories,
// each list sorted and every text once.
#pragma once

class TLDInventories;
class TStringList;

void collectHeaderTags(const TLDInventories& inventories, TStringList& categories, TStringList& keywords);
// Sorted (case counts), each text once.
void sortUniqueTags(TStringList& list);
