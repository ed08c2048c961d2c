// An ordered list of node references. It owns nothing: the plate destroys the
// nodes of its node list itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class TBaseShape;

// Three-way comparison: negative puts A before B.
using TListSortCompare = int32_t (*)(const TBaseShape* A, const TBaseShape* B);

// The list sort. It is not stable, and the order in which it leaves equal
// entries decides which of several equally good routes the search takes, so
// it must stay exactly this: middle pivot (the entry itself), Hoare partition
// that swaps also when I equals J, nested sort of the left part, loop on the
// right part.
template <class T, class Compare>
void QuickSort(T* items, int32_t L, int32_t R, Compare compare)
{
    int32_t I, J;
    do {
        I = L;
        J = R;
        const T pivot = items[(L + R) >> 1];
        do {
            while (compare(items[I], pivot) < 0)
                ++I;
            while (compare(items[J], pivot) > 0)
                --J;
            if (I <= J) {
                std::swap(items[I], items[J]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J)
            QuickSort(items, L, J, compare);
        L = I;
    } while (I < R);
}

class TNodeList {
public:
    int32_t Count() const { return int32_t(items_.size()); }
    TBaseShape* operator[](int32_t index) const { return items_[size_t(index)]; }
    TBaseShape* First() const { return items_.front(); }
    TBaseShape* Last() const { return items_.back(); }

    void Add(TBaseShape* node) { items_.push_back(node); }
    // Only the tests and the plain reference search of tests/support ask this;
    // the program asks a node whether it stands in the open list (InOpenList).
    bool Contains(const TBaseShape* node) const { return IndexOf(node) >= 0; }
    int32_t IndexOf(const TBaseShape* node) const
    {
        const auto it = std::find(items_.begin(), items_.end(), node);
        return it == items_.end() ? -1 : int32_t(it - items_.begin());
    }
    // Removes the first occurrence; the other entries keep their order.
    void Remove(const TBaseShape* node)
    {
        const auto it = std::find(items_.begin(), items_.end(), node);
        if (it != items_.end())
            items_.erase(it);
    }
    // Drops the entries from newCount on without destroying what they refer to.
    void Truncate(int32_t newCount)
    {
        if (newCount >= 0 && newCount < Count())
            items_.resize(size_t(newCount));
    }
    void Clear() { items_.clear(); } // keeps the capacity for the next frame

    void Sort(TListSortCompare compare)
    {
        if (items_.size() > 1)
            QuickSort(items_.data(), 0, Count() - 1, compare);
    }

    std::vector<TBaseShape*>::const_iterator begin() const { return items_.begin(); }
    std::vector<TBaseShape*>::const_iterator end() const { return items_.end(); }

private:
    std::vector<TBaseShape*> items_;
};
