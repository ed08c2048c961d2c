#include "literal_search.h"

#include "facsSteer/plate.h"
#include "platform/rtl.h"

#include <algorithm>
#include <climits>

namespace {

// A cost: the sum of two non-negative scores, held at the largest int32 so
// that a goal far off the plate cannot wrap F or G round.
int32_t Capped(int64_t a, int64_t b)
{
    return int32_t(std::min<int64_t>(a + b, INT32_MAX));
}

// Positions lo .. hi: the entry at (lo + hi) / 2 gives the pivot's F for the
// whole pass; entries of greater F stay left of it, smaller right, and an
// entry equal to it is swapped, even with itself. The left part is sorted
// nested, the right part by going round again.
void SortRange(std::vector<TBaseShape*>& v, int32_t lo, int32_t hi)
{
    while (true) {
        const int32_t pivotF = v[size_t((lo + hi) / 2)]->F;
        int32_t i = lo, j = hi;
        while (i <= j) {
            while (v[size_t(i)]->F > pivotF)
                ++i;
            while (v[size_t(j)]->F < pivotF)
                --j;
            if (i <= j) {
                TBaseShape* moved = v[size_t(i)];
                v[size_t(i)] = v[size_t(j)];
                v[size_t(j)] = moved;
                ++i;
                --j;
            }
        }
        if (lo < j)
            SortRange(v, lo, j);
        if (i >= hi)
            return;
        lo = i;
    }
}

} // namespace

void SortOpenListLiteral(std::vector<TBaseShape*>& open)
{
    if (open.size() > 1)
        SortRange(open, 0, int32_t(open.size()) - 1);
}

void FindPathLiteral(TPlate& plate)
{
    TBaseShape* const start = plate.StartNode;
    TBaseShape* const goal = plate.GoalNode;
    if (!start || !goal)
        return;
    plate.PathFound = false;
    bool found = false;

    // Every node starts unscored and unexpanded; only the two ends keep a
    // kind other than normal, the goal's winning when they are one node.
    for (TBaseShape* node : plate.Nodes) {
        node->F = node->G = node->H = 0;
        node->Closed = false;
        if (node->Kind == nkStart || node->Kind == nkGoal)
            node->Kind = nkNormal;
    }
    start->Kind = nkStart;
    goal->Kind = nkGoal;

    // Which nodes wait in the open list, by their position in Nodes (the
    // start's too: it stands there, as every start the search is given).
    std::vector<char> waiting(size_t(plate.Nodes.Count()), 0);
    const int32_t startAt = plate.Nodes.IndexOf(start);
    if (startAt >= 0)
        waiting[size_t(startAt)] = 1;
    std::vector<TBaseShape*> open{start};
    while (!open.empty() && !found) {
        TBaseShape* const current = open.back();
        current->Closed = true;
        for (const int32_t position : current->Neighbors) {
            TBaseShape* const next = plate.Nodes[position];
            if (next->Closed)
                continue;
            const int32_t g = Capped(Distance(current->X, current->Y, next->X, next->Y), current->G);
            const int32_t h = Distance(goal->X, goal->Y, next->X, next->Y);
            const bool inOpen = waiting[size_t(position)] != 0;
            // A waiting node keeps a cheaper route; the same cost moves it over.
            if (inOpen && next->G < g)
                continue;
            next->G = g;
            next->H = h;
            next->F = Capped(g, h);
            next->Parent = current;
            if (!inOpen) {
                open.push_back(next);
                waiting[size_t(position)] = 1;
                found = found || next == goal;
            }
        }
        SortOpenListLiteral(open);
        open.erase(std::find(open.begin(), open.end(), current));
        const int32_t currentAt = plate.Nodes.IndexOf(current);
        if (currentAt >= 0)
            waiting[size_t(currentAt)] = 0;
    }

    plate.PathFound = found;
    plate.OpenList.Clear();
    plate.PathList.Clear();
    for (TBaseShape* node : plate.Nodes)
        node->InOpenList = false;
    for (TBaseShape* node : open) {
        node->InOpenList = true;
        plate.OpenList.Add(node);
    }
    if (found)
        for (TBaseShape* node = goal; node != start; node = node->Parent)
            plate.PathList.Add(node);
}
