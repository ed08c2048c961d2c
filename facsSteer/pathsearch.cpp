// A* over the neighbour lists. The open list stays a list that is sorted
// after every expansion: its unstable order of ties decides which of several
// equally good routes becomes the path.
#include "plate.h"

#include "../platform/rtl.h"

#include <algorithm>

int32_t CompareByF(const TBaseShape* A, const TBaseShape* B)
{
    return CompareOpenF(A->F, B->F);
}

// What ExpandNode does to the open list, as a list of nodes.
struct TPlate::TListedOpen {
    TNodeList& List;
    void Add(TBaseShape* node, int32_t) { List.Add(node); }
    void Changed(int32_t) {}
};

// The same, as the keys FindPath keeps.
struct TPlate::TKeyedOpen {
    TOpenKeys& Keys;
    void Add(TBaseShape* node, int32_t number) { Keys.Add(node->F, number); }
    void Changed(int32_t number) { Keys.Changed(number); }
};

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
    // The search keeps the open list as keys; OpenList gets it at the end.
    // The start goes by -1: it is known by its pointer, and its number would
    // cost a scan of the node list. It leaves the list in the first step and
    // never comes back.
    openKeys_.Start(Nodes.Count());
    openKeys_.Add(StartNode->F, -1);
    StartNode->InOpenList = true;
    TKeyedOpen open{openKeys_};
    const auto nodeOf = [this](int32_t number) { return number < 0 ? StartNode : Nodes[number]; };

    while (!openKeys_.Empty() && !PathFound) {
        // The smallest F stands last. It stays in the list through the sort.
        const int32_t number = openKeys_.Last().Node;
        TBaseShape* current = nodeOf(number);
        current->Closed = true;
        ExpandInto(current, open);
        openKeys_.SortWithout(number, [&](int32_t changed) { return nodeOf(changed)->F; });
        current->InOpenList = false;
    }
    for (const TOpenKey& key : openKeys_)
        OpenList.Add(nodeOf(key.Node));

    if (PathFound)
        for (TBaseShape* n = GoalNode; n != StartNode; n = n->Parent)
            PathList.Add(n);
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
    TListedOpen open{OpenList};
    ExpandInto(Current, open);
}

template <class Open>
void TPlate::ExpandInto(TBaseShape* Current, Open& open)
{
    for (const int32_t position : Current->Neighbors) {
        TBaseShape* neighbour = Nodes[position];
        if (neighbour->Closed)
            continue;

        if (!neighbour->InOpenList) {
            ScoreNode(Current, neighbour);
            neighbour->Parent = Current;
            open.Add(neighbour, position);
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
            if (neighbour->F != f)
                open.Changed(position);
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
