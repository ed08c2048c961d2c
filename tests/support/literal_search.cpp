#include "literal_search.h"

#include "facsSteer/plate.h"

void FindPathLiteral(TPlate& plate)
{
    if (!plate.StartNode || !plate.GoalNode)
        return;
    TNodeList& open = plate.OpenList;
    plate.PathFound = false;
    plate.ResetSearch();
    open.Add(plate.StartNode);

    while (open.Count() > 0 && !plate.PathFound) {
        TBaseShape* current = open.Last();
        current->Closed = true;
        for (const int32_t position : current->Neighbors) {
            TBaseShape* neighbour = plate.Nodes[position];
            if (neighbour->Closed)
                continue;
            if (!open.Contains(neighbour)) {
                plate.ScoreNode(current, neighbour);
                neighbour->Parent = current;
                open.Add(neighbour);
                if (neighbour == plate.GoalNode)
                    plate.PathFound = true;
                continue;
            }
            const int32_t g = neighbour->G, h = neighbour->H, f = neighbour->F;
            plate.ScoreNode(current, neighbour);
            if (g < neighbour->G) {
                neighbour->G = g;
                neighbour->H = h;
                neighbour->F = f;
            } else {
                neighbour->Parent = current;
            }
        }
        open.Sort(CompareByF);
        open.Remove(current);
    }
    // The flag is the fast search's business; leave it as FindPath would.
    for (TBaseShape* node : plate.Nodes)
        node->InOpenList = false;
    for (TBaseShape* node : open)
        node->InOpenList = true;

    if (plate.PathFound)
        for (TBaseShape* n = plate.GoalNode; n != plate.StartNode; n = n->Parent)
            plate.PathList.Add(n);
}
