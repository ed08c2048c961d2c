// A* over the neighbour lists. The open list stays a list that is sorted
// after every expansion: its unstable order of ties decides which of several
// equally good routes becomes the path.
#include "plate.h"

#include "../platform/rtl.h"

#include <algorithm>

// Larger F first: 1 when a is less than b, -1 when greater, 0 when equal.
static int32_t CompareF(int32_t a, int32_t b)
{
    return a < b ? 1 : (a > b ? -1 : 0);
}

int32_t CompareByF(const TBaseShape* A, const TBaseShape* B)
{
    return CompareF(A->F, B->F);
}

void TPlate::FindPath()
{
    if (BeginSearch())
        RunSearch();
}

bool TPlate::BeginSearch()
{
    if (!StartNode || !GoalNode)
        return false;
    PathFound = false;
    ResetEnds();
    return true;
}

void TPlate::RunSearch()
{
    ResetScores();
    OpenList.Add(StartNode);
    StartNode->InOpenList = true;

    while (OpenList.Count() > 0 && !PathFound) {
        // The smallest F stands last. It stays in the list through the sort.
        TBaseShape* current = OpenList.Last();
        current->Closed = true;
        ExpandNode(current);
        SortOpenListWithout(current);
        current->InOpenList = false;
    }

    if (PathFound)
        for (TBaseShape* n = GoalNode; n != StartNode; n = n->Parent)
            PathList.Add(n);
}

void TPlate::SortOpenListWithout(const TBaseShape* Current)
{
    // The same sort on (F, node) pairs: it makes the same moves, since it
    // looks at nothing but the comparisons, and finds F beside the entry
    // instead of behind a pointer.
    openKeys_.clear();
    for (TBaseShape* node : OpenList)
        openKeys_.emplace_back(node->F, node);
    if (openKeys_.size() > 1)
        QuickSort(openKeys_.data(), 0, int32_t(openKeys_.size()) - 1,
                  [](const std::pair<int32_t, TBaseShape*>& a, const std::pair<int32_t, TBaseShape*>& b) {
                      return CompareF(a.first, b.first);
                  });
    // A node stands in the list at most once, so this is its first occurrence.
    OpenList.Clear();
    for (const auto& entry : openKeys_)
        if (entry.second != Current)
            OpenList.Add(entry.second);
}

void TPlate::ResetSearch()
{
    ResetEnds();
    ResetScores();
}

void TPlate::ResetEnds()
{
    for (TBaseShape* node : Nodes)
        if (node->Kind == nkStart || node->Kind == nkGoal)
            node->SetKind(nkNormal);
    StartNode->SetKind(nkStart);
    GoalNode->SetKind(nkGoal); // a node that is both ends up as the goal
}

void TPlate::ResetScores()
{
    OpenList.Clear();
    PathList.Clear();
    for (TBaseShape* node : Nodes) {
        node->F = 0;
        node->G = 0;
        node->H = 0;
        node->Closed = false;
        node->InOpenList = false;
        // Parent stays: only chains this search has set are ever followed.
    }
}

void TPlate::ExpandNode(TBaseShape* Current)
{
    for (const int32_t position : Current->Neighbors) {
        TBaseShape* neighbour = Nodes[position];
        if (neighbour->Closed)
            continue;

        if (!neighbour->InOpenList) {
            ScoreNode(Current, neighbour);
            neighbour->Parent = Current;
            OpenList.Add(neighbour);
            neighbour->InOpenList = true;
            // The search ends as soon as the goal is put on the list.
            if (neighbour == GoalNode)
                PathFound = true;
            continue;
        }

        // Already on the list: keep the old score if it was cheaper. A tie
        // moves the node over to the current one.
        const int32_t g = neighbour->G, h = neighbour->H, f = neighbour->F;
        ScoreNode(Current, neighbour);
        if (g < neighbour->G) {
            neighbour->G = g;
            neighbour->H = h;
            neighbour->F = f;
        } else {
            neighbour->Parent = Current;
        }
    }
}

void TPlate::ScoreNode(TBaseShape* From, TBaseShape* Reached)
{
    // Sums saturate: a node far off the plate must not overflow the scores.
    const auto sum = [](int64_t a, int64_t b) { return int32_t(std::min<int64_t>(a + b, INT32_MAX)); };
    Reached->G = sum(Distance(From->X, From->Y, Reached->X, Reached->Y), From->G);
    Reached->H = Distance(GoalNode->X, GoalNode->Y, Reached->X, Reached->Y);
    Reached->F = sum(Reached->G, Reached->H);
}
