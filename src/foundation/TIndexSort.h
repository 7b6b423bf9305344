#pragma once

// Sorting and searching over index ranges, for lists that keep their items in their own arrays.

// Sorts the index range [lo, hi] in place with a quicksort on the middle item. cmp(a, b) compares
// the items at two indices like strcmp; swap(a, b) exchanges them. Recurses into the smaller part
// and loops over the larger, so the depth stays logarithmic.
template <typename Cmp, typename Swap>
void indexQuickSort(int lo, int hi, const Cmp& cmp, const Swap& swap) {
    while (lo < hi) {
        int i = lo, j = hi, p = lo + (hi - lo) / 2;
        do {
            while (i < hi && cmp(i, p) < 0)
                ++i;
            while (j > lo && cmp(j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j) {
                    swap(i, j);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j)
                indexQuickSort(lo, j, cmp, swap);
            lo = i;
        } else {
            if (i < hi)
                indexQuickSort(i, hi, cmp, swap);
            hi = j;
        }
    }
}

// Binary search of a sorted range [0, count): index gets the first position whose item does not
// sort before the one looked for; true when an item there compares equal. cmpAt(i) compares
// item i with the one looked for like strcmp.
template <typename CmpAt>
bool indexSortedFind(int count, const CmpAt& cmpAt, int& index) {
    int lo = 0, hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int d = cmpAt(mid);
        if (d < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (d == 0)
                found = true;
        }
    }
    index = lo;
    return found;
}
