#include "plate.h"

#include "../agenten/agent.h"
#include "../platform/rtl.h"

#include <algorithm>

static int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

TPlate::~TPlate()
{
    DestroyNodes();
}

void TPlate::RebuildGraph()
{
    Positions.resize(size_t(Nodes.Count()));
    for (int32_t i = 0; i < Nodes.Count(); ++i) {
        TBaseShape* node = Nodes[i];
        Positions[size_t(i)] = {node->X, node->Y};
        node->NeigborCheck(Nodes, i);
    }
}

void TPlate::MoveNodes()
{
    for (TBaseShape* node : Nodes) {
        // The mouse replaces the velocity of a node within its radius; the
        // velocity stays after the node has left the radius.
        if (Distance(node->X, node->Y, MouseX, MouseY) < MouseRadius) {
            node->SetVX(double(MouseSign) * RoundHalfEven(double(int64_t(node->X) - MouseX) / 10.0));
            node->SetVY(double(MouseSign) * RoundHalfEven(double(int64_t(node->Y) - MouseY) / 10.0));
        }
        // Wrap on the position before the move; each test sees the one before.
        if (node->X < MinX)
            node->SetX(MaxX);
        if (node->X > MaxX)
            node->SetX(MinX);
        if (node->Y < MinY)
            node->SetY(MaxY);
        if (node->Y > MaxY)
            node->SetY(MinY);
        node->SetX(Clamp32(int64_t(node->X) + RoundHalfEven(node->VX)));
        node->SetY(Clamp32(int64_t(node->Y) + RoundHalfEven(node->VY)));
    }
}

void TPlate::DrawNodes(TCanvas& Surface)
{
    // The pen width is left as it is: the outline takes whatever width the
    // canvas's pen was last given.
    Surface.Brush.Color = clBlack;
    Surface.Pen.Color = clGreen;
    Surface.Rectangle(0, 0, BackBuffer->Width(), BackBuffer->Height());
    for (TBaseShape* node : Nodes)
        node->Draw(Surface);
}

void TPlate::DrawEdges()
{
    TCanvas& canvas = BackBuffer->Canvas();
    for (int32_t i = 0; i < Nodes.Count(); ++i) {
        for (const int32_t nb : Nodes[i]->Neighbors) {
            canvas.Pen.Color = clMaroon;
            canvas.Pen.Style = TPenStyle::psSolid;
            canvas.Pen.Width = 1;
            canvas.MoveTo(Positions[size_t(i)].X, Positions[size_t(i)].Y);
            canvas.LineTo(Positions[size_t(nb)].X, Positions[size_t(nb)].Y);
        }
    }
}

void TPlate::DrawPath()
{
    TCanvas& canvas = BackBuffer->Canvas();
    for (const TBaseShape* n = PathList.First(); n != StartNode; n = n->Parent) {
        canvas.Pen.Color = clYellow;
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Width = 2;
        canvas.MoveTo(n->X, n->Y);
        canvas.LineTo(n->Parent->X, n->Parent->Y);
    }
}

void TPlate::AddNode(int32_t x, int32_t y, int32_t attachDist, int32_t repelDist)
{
    auto* node = new TAgent;
    node->SetX(x);
    node->SetY(y);
    node->SetVX(RandomInt(3) - 1);
    node->SetVY(RandomInt(3) - 1);
    node->SetRadius(3);
    node->SetKind(nkNormal);
    node->SetAttachDist(attachDist);
    node->SetRepelDist(repelDist);
    Nodes.Add(node);
}

void TPlate::DropLastNodes(int32_t count)
{
    count = std::clamp(count, 0, Nodes.Count());
    const int32_t keep = Nodes.Count() - count;
    const auto dropped = [&](const TBaseShape* node) {
        for (int32_t i = keep; i < Nodes.Count(); ++i)
            if (Nodes[i] == node)
                return true;
        return false;
    };

    // Forget every reference to the dropped nodes before they are released.
    if (dropped(StartNode))
        StartNode = nullptr;
    if (dropped(GoalNode))
        GoalNode = nullptr;
    for (int32_t i = 0; i < keep; ++i)
        if (Nodes[i]->Parent && dropped(Nodes[i]->Parent))
            Nodes[i]->Parent = nullptr;
    for (int32_t i = keep; i < Nodes.Count(); ++i) {
        OpenList.Remove(Nodes[i]);
        PathList.Remove(Nodes[i]);
    }

    for (int32_t i = Nodes.Count() - 1; i >= keep; --i)
        delete Nodes[i];
    Nodes.Truncate(keep);
}

void TPlate::DestroyNodes()
{
    StartNode = nullptr;
    GoalNode = nullptr;
    OpenList.Clear();
    PathList.Clear();
    for (int32_t i = Nodes.Count() - 1; i >= 0; --i)
        delete Nodes[i];
    Nodes.Clear();
}
