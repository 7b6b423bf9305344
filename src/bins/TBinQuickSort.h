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
