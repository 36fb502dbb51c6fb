// The channel list's sort: a quicksort that takes the first entry of each range as its
// pivot. Lists are usually sorted or nearly so (a scan appends in order, a stored preset
// is appended to a sorted list), which is the worst case of that pivot, so the recursion
// always goes into the smaller part and a range that has been split too often is
// finished by a heap sort: time stays O(n log n) and the stack O(log n). Keys are unique
// in a channel list, so the order that results does not depend on the method.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>

namespace tessaro::channels {

namespace detail {

template <class It, class Key>
void sortRange(It first, It last, const Key& key, int nSplitsLeft) {
    while (last - first > 1) {
        if (nSplitsLeft-- == 0) {
            const auto less = [&key](const auto& a, const auto& b) { return key(a) < key(b); };
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        const auto pivot = key(*first);
        It store = first;
        for (It it = std::next(first); it != last; ++it) {
            if (key(*it) < pivot) {
                ++store;
                std::iter_swap(store, it);
            }
        }
        std::iter_swap(first, store);
        if (store - first < last - std::next(store)) {
            sortRange(first, store, key, nSplitsLeft);
            first = std::next(store);
        } else {
            sortRange(std::next(store), last, key, nSplitsLeft);
            last = store;
        }
    }
}

}  // namespace detail

// Sorts [first, last) ascending by key(element), compared with <.
template <class It, class Key>
void quickSortFirstPivot(It first, It last, const Key& key) {
    const auto n = static_cast<std::size_t>(last - first);
    if (n < 2) return;
    const int nSplits = 2 * static_cast<int>(std::bit_width(n));
    detail::sortRange(first, last, key, nSplits);
}

}  // namespace tessaro::channels
