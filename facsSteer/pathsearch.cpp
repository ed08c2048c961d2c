// A* over the neighbour lists. The open list stays a list that is sorted
// after every expansion: its unstable order of ties decides which of several
// equally good routes becomes the path.
#include "plate.h"

#include "../platform/rtl.h"

#include <algorithm>

int32_t CompareByF(const TBaseShape* A, const TBaseShape* B)
{
    if (A->F < B->F)
        return 1;
    if (A->F > B->F)
        return -1;
    return 0;
}

void TPlate::FindPath()
{
    if (!StartNode || !GoalNode)
        return;
    PathFound = false;
    ResetSearch();
    OpenList.Add(StartNode);
    StartNode->InOpenList = true;

    while (OpenList.Count() > 0 && !PathFound) {
        // The smallest F stands last. It stays in the list through the sort.
        TBaseShape* current = OpenList.Last();
        current->Closed = true;
        ExpandNode(current);
        OpenList.Sort(CompareByF);
        OpenList.Remove(current);
        current->InOpenList = false;
    }

    if (PathFound)
        for (TBaseShape* n = GoalNode; n != StartNode; n = n->Parent)
            PathList.Add(n);
}

void TPlate::ResetSearch()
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
        if (node->Kind == nkStart || node->Kind == nkGoal)
            node->SetKind(nkNormal);
    }
    StartNode->SetKind(nkStart);
    GoalNode->SetKind(nkGoal); // a node that is both ends up as the goal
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
