// The open list of a search as it is kept between two expansions: each
// entry's F beside the node's number, eight bytes an entry, so that the sort
// after an expansion reads neither a node nor a pointer. No Qt.
#pragma once

#include "nodelist.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One entry of an open list: its F and the node's number.
struct TOpenKey {
    int32_t F;
    int32_t Node;
};

// The order of the open list: 1 when a is less than b, -1 when greater, 0 when
// equal, so that a sort puts the largest F first and the smallest last.
inline int32_t CompareOpenF(int32_t a, int32_t b)
{
    return a < b ? 1 : (a > b ? -1 : 0);
}

// The list sort (QuickSort) over keys, by CompareOpenF. It looks at nothing
// but the comparisons of F, so it leaves the entries in the order it leaves
// nodes with those F in a node list.
inline void SortOpenKeys(TOpenKey* keys, int32_t count)
{
    if (count > 1)
        QuickSort(keys, 0, count - 1, [](const TOpenKey& a, const TOpenKey& b) { return CompareOpenF(a.F, b.F); });
}

// An open list kept as keys from one expansion to the next. The search adds
// the nodes it puts on the list with their F, and names those whose F it
// changes later (Changed); SortWithout then reads only their F again, sorts
// and takes the expanded node out. After each step the keys stand in the
// order the node list would have after its sort and removal.
class TOpenKeys {
public:
    // Empty, for node numbers from -1 to nodeCount - 1.
    void Start(int32_t nodeCount)
    {
        keys_.clear();
        changed_.assign(size_t(nodeCount) + 1, 0);
        anyChanged_ = false;
    }
    void Add(int32_t f, int32_t node) { keys_.push_back({f, node}); }
    // The node's F is no longer the one its key holds.
    void Changed(int32_t node)
    {
        changed_[size_t(node + 1)] = 1;
        anyChanged_ = true;
    }
    // Takes the changed F from fOf(node), sorts the keys, then removes the
    // entry of node (it stands in the list once).
    template <class FOf>
    void SortWithout(int32_t node, FOf fOf)
    {
        if (anyChanged_) {
            for (TOpenKey& key : keys_) {
                uint8_t& changed = changed_[size_t(key.Node + 1)];
                if (changed) {
                    key.F = fOf(key.Node);
                    changed = 0;
                }
            }
            anyChanged_ = false;
        }
        SortOpenKeys(keys_.data(), Count());
        // The node taken had the smallest F of the list before the step, so
        // it is looked for from the end.
        for (size_t k = keys_.size(); k-- > 0;)
            if (keys_[k].Node == node) {
                keys_.erase(keys_.begin() + ptrdiff_t(k));
                break;
            }
    }

    bool Empty() const { return keys_.empty(); }
    int32_t Count() const { return int32_t(keys_.size()); }
    const TOpenKey& Last() const { return keys_.back(); }
    std::vector<TOpenKey>::const_iterator begin() const { return keys_.begin(); }
    std::vector<TOpenKey>::const_iterator end() const { return keys_.end(); }

private:
    std::vector<TOpenKey> keys_;
    std::vector<uint8_t> changed_; // by node number + 1: the F beside the node is stale
    bool anyChanged_ = false;
};
