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
    Neighbors.clear();
    NearestDist = 1000.0; // NearestIndex keeps its value when nobody is nearer

    for (int32_t i = 0; i < NodeList.Count(); ++i) {
        if (i == OwnIndex)
            continue;
        const int32_t d = DistanceTo(NodeList[i]->X, NodeList[i]->Y);
        if (d < AttachDist)
            Neighbors.push_back(i);
        if (d < NearestDist) {
            NearestDist = d;
            NearestIndex = i;
        }
    }

    if (AttachDist > NearestDist)
        AttachOrRepel(NodeList);
}

void TBaseShape::AttachOrRepel(const TNodeList& NodeList)
{
    // One pass per neighbour: only the count matters, the last pass's velocity stays.
    for (size_t pass = 0; pass < Neighbors.size(); ++pass) {
        VX = 0.0;
        VY = 0.0;
        const TBaseShape* nearest = NodeList[NearestIndex];
        if (AttachDist - RepelDist > NearestDist) {
            VX = (RandomInt(3) - 1) + (double(X) - nearest->X) / 20.0;
            VY = (RandomInt(3) - 1) + (double(Y) - nearest->Y) / 20.0;
        }
    }
}
