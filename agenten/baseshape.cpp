/*
 * Rebuilds a node's neighbour list by measuring it against the whole node list, then stops it or
 * pushes it off its nearest node. The spacing half reads the distances and positions the search
 * half stored, so the search runs first, over the same unchanged list.
 */
#include "baseshape.h"

#include "../platform/rtl.h"
#include "nodelist.h"

int32_t TBaseShape::DistanceTo(int32_t x, int32_t y) const
{
    return Distance(X, Y, x, y);
}

void TBaseShape::Draw(TCanvas& Surface)
{
    Surface.Brush.Color = Color;
    Surface.Pen.Width = 1;
}

void TBaseShape::NeigborCheck(const TNodeList& NodeList, int32_t OwnIndex)
{
    FindNeighbours(NodeList, OwnIndex);
    SpaceIfCrowded(NodeList);
}

void TBaseShape::FindNeighbours(const TNodeList& NodeList, int32_t OwnIndex)
{
    Neighbors.clear();
    NearestDist = NoNearestDist; // NearestIndex keeps its value when nobody is nearer

    for (int32_t i = 0; i < NodeList.Count(); ++i) {
        if (i == OwnIndex)
            continue;
        const int32_t d = DistanceTo(NodeList[i]->X, NodeList[i]->Y);
        if (d < AttachDist)
            Neighbors.push_back(i);
        // Strictly less, so the first position wins a tie.
        if (d < NearestDist) {
            NearestDist = d;
            NearestIndex = i;
        }
    }
}

void TBaseShape::SpaceIfCrowded(const TNodeList& NodeList)
{
    // Otherwise the velocity stays untouched, and the node keeps moving as before.
    if (AttachDist > NearestDist)
        AttachOrRepel(NodeList);
}

void TBaseShape::AttachOrRepel(const TNodeList& NodeList)
{
    // One pass per neighbour: only the count matters.
    if (!Neighbors.empty())
        Space(*NodeList[NearestIndex], Neighbors.size());
}

void TBaseShape::Space(const TBaseShape& nearest, uint64_t passes)
{
    if (passes == 0)
        return;
    VX = 0.0;
    VY = 0.0;
    // With AttachDist 50 and RepelDist 20, a nearest node at 29 pushes, while one at 30 leaves the
    // node stopped.
    if (!(AttachDist - RepelDist > NearestDist))
        return;
    // Every pass but the last only uses up its two draws.
    SkipRandomDraws(2 * (passes - 1));
    // Three neighbours skip four draws and use two here, X before Y. Being 40 pixels right of
    // nearest gives +2, plus jitter.
    VX = (RandomInt(3) - 1) + (double(X) - nearest.X) / PushDivisor;
    VY = (RandomInt(3) - 1) + (double(Y) - nearest.Y) / PushDivisor;
}
