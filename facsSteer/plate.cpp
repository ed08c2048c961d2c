#include "plate.h"

#include "../agenten/agent.h"
#include "../platform/rtl.h"

#include <algorithm>
#include <memory>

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
    ++GraphBuilds;
    // The grid takes a plate whose nodes share one attach distance within its
    // range; anything else goes through the plain check of every node.
    const int32_t count = Nodes.Count();
    const int32_t attach = count > 0 ? Nodes[0]->AttachDist : 0;
    bool shared = true;
    Positions.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const TBaseShape* node = Nodes[i];
        Positions[size_t(i)] = {node->X, node->Y};
        shared = shared && node->AttachDist == attach;
    }
    if (count == 0 || !shared || attach < Tuning::Grid::MinAttach || attach > Tuning::Grid::MaxAttach) {
        gridReach_ = -1;
        RebuildGraphLiteral();
        return;
    }

    grid_.Cores = &cores_;
    neighbourLists_.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        neighbourLists_[size_t(i)] = &Nodes[i]->Neighbors;
    grid_.Build(Positions, attach, neighbourLists_);
    // A rounded distance below attach keeps either offset at most attach - 1.
    gridReach_ = attach - 1;
    for (int32_t i = 0; i < count; ++i) {
        TBaseShape* node = Nodes[i];
        // NearestIndex keeps its value when nobody is nearer than the limit.
        node->SetNearestDist(TBaseShape::NoNearestDist);
        const int32_t nearestIndex = grid_.NearestIndex(i);
        if (nearestIndex >= 0) {
            node->SetNearestDist(grid_.NearestDistance(i));
            node->SetNearestIndex(nearestIndex);
        }
    }
}

void TPlate::SpaceNodes()
{
    // In node order, as the plain check of every node draws: a node's spacing
    // reads only its own fields and its nearest node's position, which no
    // spacing changes, so doing it after every node's check draws the same.
    for (TBaseShape* node : Nodes)
        node->SpaceIfCrowded(Nodes);
}

void TPlate::RebuildGraphLiteral()
{
    ++GraphBuilds;
    Positions.resize(size_t(Nodes.Count()));
    for (int32_t i = 0; i < Nodes.Count(); ++i) {
        TBaseShape* node = Nodes[i];
        Positions[size_t(i)] = {node->X, node->Y};
        node->FindNeighbours(Nodes, i);
    }
}

void TPlate::MoveNodes()
{
    for (TBaseShape* node : Nodes) {
        // The mouse replaces the velocity of a node within its radius; the
        // velocity stays after the node has left the radius.
        if (Distance(node->X, node->Y, MouseX, MouseY) < MouseRadius) {
            node->SetVX(double(MouseSign) * RoundHalfEven(double(int64_t(node->X) - MouseX) / MouseSpeedDivisor));
            node->SetVY(double(MouseSign) * RoundHalfEven(double(int64_t(node->Y) - MouseY) / MouseSpeedDivisor));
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


TPlate::TEdgePlan TPlate::ChooseEdgeWay()
{
    const bool fromGrid = ListsFromGrid();
    if (!fromGrid && !EdgesPairUp())
        return {TEdgeWay::Listed, -1};
    // Each pair is listed at both ends, and a line covers the same pixels as
    // its reverse in the same colour: one line per pair, from its lower end,
    // gives the same picture.
    int64_t lines = 0;
    const int32_t last = LastNodeWithEdges(lines);
    if (last < 0)
        return {TEdgeWay::None, last};
    if (lines < Tuning::Edges::FewEdgeLines)
        return {TEdgeWay::OnCanvas, last};
    if (fromGrid && TEdgePainter::Worthwhile(lines, gridReach_, BackBuffer->Width(), BackBuffer->Height()))
        return {TEdgeWay::Painter, last};
    return {TEdgeWay::Masked, last};
}

TPlate::TEdgePlan TPlate::StartEdges()
{
    const TEdgePlan plan = ChooseEdgeWay();
    if (plan.Way == TEdgeWay::Painter)
        edgePainter_.Start(BackBuffer->Canvas(), Nodes, Positions, gridReach_, clMaroon, cores_);
    return plan;
}

void TPlate::AbandonEdges(const TEdgePlan& plan)
{
    if (plan.Way == TEdgeWay::Painter)
        edgePainter_.Abandon();
}

void TPlate::FinishEdges(const TEdgePlan& plan)
{
    TCanvas& canvas = BackBuffer->Canvas();
    switch (plan.Way) {
    case TEdgeWay::None:
        return;
    case TEdgeWay::Listed:
        DrawListedEdges(canvas);
        return;
    case TEdgeWay::OnCanvas:
    case TEdgeWay::Masked:
        break;
    case TEdgeWay::Painter:
        edgePainter_.Finish();
        break;
    }
    // After the nodes, which set the pen too.
    canvas.Pen.Color = clMaroon;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    if (plan.Way == TEdgeWay::OnCanvas)
        DrawEdgePairsOnCanvas(canvas);
    else if (plan.Way == TEdgeWay::Masked)
        DrawEdgePairsMasked(canvas);
    // The pen ends where the last listed edge ends.
    const TPoint end = Positions[size_t(Nodes[plan.Last]->Neighbors.back())];
    canvas.MoveTo(end.X, end.Y);
}

void TPlate::DrawEdges()
{
    FinishEdges(StartEdges());
}

bool TPlate::ListsFromGrid() const
{
    // The grid's lists pair up and stay within its reach by construction. A
    // plain rebuild since then with the same attach distance on every node
    // makes the same lists; with other distances it need not.
    if (gridReach_ < 0 || int32_t(Positions.size()) != Nodes.Count())
        return false;
    for (const TBaseShape* node : Nodes)
        if (node->AttachDist != gridReach_ + 1)
            return false;
    return true;
}

int32_t TPlate::LastNodeWithEdges(int64_t& lines) const
{
    const int32_t count = std::min<int32_t>(Nodes.Count(), int32_t(Positions.size()));
    int32_t last = -1;
    lines = 0;
    for (int32_t i = 0; i < count; ++i) {
        lines += int64_t(Nodes[i]->Neighbors.size());
        if (!Nodes[i]->Neighbors.empty())
            last = i;
    }
    return last;
}

void TPlate::DrawListedEdges(TCanvas& canvas)
{
    // Lists that do not pair up: every listed edge, as it stands.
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

void TPlate::DrawEdgePairsOnCanvas(TCanvas& canvas)
{
    const int32_t count = std::min<int32_t>(Nodes.Count(), int32_t(Positions.size()));
    for (int32_t i = 0; i < count; ++i) {
        const TPoint a = Positions[size_t(i)];
        for (const int32_t nb : Nodes[i]->Neighbors) {
            if (nb <= i)
                continue;
            canvas.MoveTo(a.X, a.Y);
            canvas.LineTo(Positions[size_t(nb)].X, Positions[size_t(nb)].Y);
        }
    }
}

void TPlate::DrawEdgePairsMasked(TCanvas& canvas)
{
    // The lines mark a byte per pixel, which stays in the cache, and the
    // marks are painted maroon in one pass. The second core takes the lower
    // half of the rows. A plate at rest, as sparse plates soon are, has the
    // lines of the frame before: their marks are painted again as they are.
    const int32_t count = std::min<int32_t>(Nodes.Count(), int32_t(Positions.size()));
    const int width = BackBuffer->Width(), height = BackBuffer->Height();
    if (edgeMarks_.size() != size_t(width) * size_t(height)) {
        edgeMarks_.assign(size_t(width) * size_t(height), 0);
        maskHeld_ = false;
    }
    const bool held = maskHeld_ && MaskHoldsLines(count);
    if (!held) {
        if (maskHeld_)
            std::fill(edgeMarks_.begin(), edgeMarks_.end(), uint8_t(0));
        KeepMaskedLines(count);
    }
    cores_.Run([&](int part) {
        const int top = height * part / 2, bottom = height * (part + 1) / 2;
        TLineMask band(edgeMarks_.data() + size_t(top) * size_t(width), width, bottom - top);
        for (int32_t i = 0; i < count && !held; ++i) {
            const TPoint a = Positions[size_t(i)];
            for (const int32_t nb : Nodes[i]->Neighbors) {
                if (nb <= i)
                    continue;
                const TPoint b = Positions[size_t(nb)];
                if ((a.Y < top && b.Y < top) || (a.Y >= bottom && b.Y >= bottom))
                    continue; // wholly above or below this band
                band.Line(a.X, int32_t(int64_t(a.Y) - top), b.X, int32_t(int64_t(b.Y) - top));
            }
        }
        band.Paint(canvas, top, clMaroon, false);
    });
    maskHeld_ = true;
}

bool TPlate::MaskHoldsLines(int32_t count) const
{
    return maskedPositions_.size() == size_t(count) &&
           std::equal(maskedPositions_.begin(), maskedPositions_.end(), Positions.begin()) &&
           maskedLists_.Holds(count, [this](int32_t i) -> const std::vector<int32_t>& { return Nodes[i]->Neighbors; });
}

void TPlate::KeepMaskedLines(int32_t count)
{
    maskedPositions_.assign(Positions.begin(), Positions.begin() + count);
    maskedLists_.Keep(count, [this](int32_t i) -> const std::vector<int32_t>& { return Nodes[i]->Neighbors; });
}

bool TPlate::EdgesPairUp()
{
    // Walking the nodes upwards, a node's lower neighbours reach it in
    // ascending order; they must be exactly the front of its own list.
    const int32_t count = Nodes.Count();
    if (int32_t(Positions.size()) != count)
        return false;
    cursor_.assign(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<int32_t>& list = Nodes[i]->Neighbors;
        const int32_t lower = cursor_[size_t(i)];
        for (size_t k = 0; k < list.size(); ++k) {
            const int32_t j = list[k];
            if (int32_t(k) < lower)
                continue; // matched when j handed itself over
            if (j <= i || j >= count)
                return false; // an unmatched lower neighbour, the node itself, or no node
            const std::vector<int32_t>& other = Nodes[j]->Neighbors;
            int32_t& at = cursor_[size_t(j)];
            if (size_t(at) >= other.size() || other[size_t(at)] != i)
                return false;
            ++at;
        }
    }
    return true;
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
    SearchFresh = false;
    auto node = std::make_unique<TAgent>();
    node->SetX(x);
    node->SetY(y);
    node->SetVX(RandomInt(3) - 1);
    node->SetVY(RandomInt(3) - 1);
    node->SetRadius(3);
    node->SetKind(nkNormal);
    node->SetAttachDist(attachDist);
    node->SetRepelDist(repelDist);
    // The list owns the node once it holds it; a list that cannot grow
    // leaves the node to the unique_ptr, not to nobody.
    Nodes.Add(node.get());
    node.release();
}

void TPlate::DropLastNodes(int32_t count)
{
    count = std::clamp(count, 0, Nodes.Count());
    const int32_t keep = Nodes.Count() - count;
    SearchFresh = false;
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
    SearchFresh = false;
    StartNode = nullptr;
    GoalNode = nullptr;
    OpenList.Clear();
    PathList.Clear();
    for (int32_t i = Nodes.Count() - 1; i >= 0; --i)
        delete Nodes[i];
    Nodes.Clear();
}
