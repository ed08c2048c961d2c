// A flat copy of a run of neighbour lists, to tell later whether the lists
// still hold exactly what they held: each list's length, then its entries.
// The neighbour grid keeps one to leave the lists of a plate at rest as
// they are, the plate's edge mask one to keep the lines it marked. No Qt.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class TListsCopy {
public:
    // listOf(i) gives the list of point i, for i from 0 to count - 1.
    template <class ListOf>
    void Keep(int32_t count, ListOf listOf)
    {
        flat_.clear();
        for (int32_t i = 0; i < count; ++i) {
            const std::vector<int32_t>& list = listOf(i);
            flat_.push_back(int32_t(list.size()));
            flat_.insert(flat_.end(), list.begin(), list.end());
        }
        kept_ = true;
    }
    void Forget()
    {
        flat_.clear();
        kept_ = false;
    }
    bool Kept() const { return kept_; }

    // True when something is kept and the count lists are exactly it, list
    // by list and entry by entry.
    template <class ListOf>
    bool Holds(int32_t count, ListOf listOf) const
    {
        if (!kept_)
            return false;
        const int32_t* kept = flat_.data();
        const int32_t* end = kept + flat_.size();
        for (int32_t i = 0; i < count; ++i) {
            const std::vector<int32_t>& list = listOf(i);
            if (end - kept < 1 + int64_t(list.size()) || *kept != int32_t(list.size()) ||
                !std::equal(list.begin(), list.end(), kept + 1))
                return false;
            kept += 1 + list.size();
        }
        return kept == end;
    }

private:
    std::vector<int32_t> flat_;
    bool kept_ = false;
};
