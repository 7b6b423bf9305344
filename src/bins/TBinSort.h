#pragma once

// Sorts the index range [lo, hi] in place: the quicksort every bin list uses. cmp(a, b) compares
// the items at two indices like strcmp; swap(a, b) exchanges them.
template <typename Cmp, typename Swap>
void binQuickSort(int lo, int hi, const Cmp& cmp, const Swap& swap) {
    while (lo < hi) {
        int i = lo, j = hi, p = (lo + hi) / 2;
        do {
            while (cmp(i, p) < 0)
                ++i;
            while (cmp(j, p) > 0)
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
        if (lo < j)
            binQuickSort(lo, j, cmp, swap);
        lo = i;
    }
}

// Binary search of a sorted range [0, count): index gets the first position whose item does not
// sort before the one looked for; true when an item there compares equal. cmpAt(i) compares
// item i with the one looked for like strcmp.
template <typename CmpAt>
bool binSortedFind(int count, const CmpAt& cmpAt, int& index) {
    int lo = 0, hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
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
