/*
 * Gathers the categories and keywords of the inventories into two lists and puts each through the
 * same sort that drops repeats.
 */
#include "edit/THeaderTags.h"

#include <algorithm>
#include <vector>

#include "foundation/TStringList.h"
#include "ldraw/library/TLDInventories.h"

void sortUniqueTags(TStringList& list) {
    std::vector<TString> items;
    items.reserve(size_t(list.count()));
    for (int i = 0; i < list.count(); ++i)
        items.push_back(list[i]);
    std::sort(items.begin(), items.end(), [](const TString& a, const TString& b) { return a.compare(b) < 0; });
    // unique drops only equal neighbours, so the sort must come first: b, a, b becomes a, b, b and
    // then a, b.
    items.erase(std::unique(items.begin(), items.end()), items.end());
    list.clear();
    for (const TString& t : items)
        list.add(t);
}

void collectHeaderTags(const TLDInventories& inventories, TStringList& categories, TStringList& keywords) {
    inventories.collectCategories(categories);
    inventories.collectKeywords(keywords);
    sortUniqueTags(categories);
    sortUniqueTags(keywords);
}
