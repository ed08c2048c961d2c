/*
 * Copies a live plate into a second one, replays one frame there by the plain algorithms and
 * reports the first disagreement. Mirror must run before the live frame and CompareFrame after it,
 * because Mirror records the random seed that CompareFrame rewinds to. Nodes of the two plates
 * have different addresses, so they are matched by their index in Nodes throughout. The checks go
 * from seed to nodes to lists to pixels, so that a message names an early cause rather than its
 * effect on the picture.
 */
#include "twin_plate.h"

#include "agenten/agent.h"
#include "literal_search.h"
#include "platform/rtl.h"

#include <cstring>
#include <unordered_map>

namespace {

// A null gives -1 and a node outside the map gives -2, so an unset pointer on one plate never
// matches an unlisted node on the other.
int32_t IndexOf(const std::unordered_map<const TBaseShape*, int32_t>& index, const TBaseShape* node)
{
    if (!node)
        return -1;
    const auto it = index.find(node);
    return it == index.end() ? -2 : it->second;
}

// Compares the bytes, which is stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the
// same bits agree.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Node(int32_t i)
{
    return "node " + std::to_string(i) + ": ";
}

} // namespace

void DrawEveryListedEdge(TPlate& plate)
{
    TCanvas& canvas = plate.BackBuffer->Canvas();
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
        for (const int32_t nb : plate.Nodes[i]->Neighbors) {
            // Set inside the loop, so a plate without edges keeps the pen it had. CompareFrame
            // compares the pen too, so moving this out of the loop would change the result for
            // such a plate.
            canvas.Pen.Color = clMaroon;
            canvas.Pen.Style = TPenStyle::psSolid;
            canvas.Pen.Width = 1;
            canvas.MoveTo(plate.Positions[size_t(i)].X, plate.Positions[size_t(i)].Y);
            canvas.LineTo(plate.Positions[size_t(nb)].X, plate.Positions[size_t(nb)].Y);
        }
    }
}

void TTwinPlate::Mirror(const TPlate& live)
{
    seedBefore_ = RandomState;
    const int32_t count = live.Nodes.Count();
    // Twin nodes are reused from frame to frame; just the surplus is dropped here or the shortage
    // filled below.
    if (twin_.Nodes.Count() > count)
        twin_.DropLastNodes(twin_.Nodes.Count() - count);
    while (twin_.Nodes.Count() < count) {
        // The pointer is released after Add has returned, so the node is still freed if Add
        // throws.
        auto node = std::make_unique<TAgent>();
        twin_.Nodes.Add(node.get());
        node.release();
    }
    std::unordered_map<const TBaseShape*, int32_t> index;
    for (int32_t i = 0; i < count; ++i)
        index[live.Nodes[i]] = i;
    // Translates a live node into the twin's node at the same index. A null or an unlisted node
    // becomes null.
    const auto twinOf = [&](const TBaseShape* node) -> TBaseShape* {
        const int32_t i = IndexOf(index, node);
        return i >= 0 ? twin_.Nodes[i] : nullptr;
    };
    for (int32_t i = 0; i < count; ++i) {
        const TBaseShape& a = *live.Nodes[i];
        TBaseShape& b = *twin_.Nodes[i];
        b.F = a.F;
        b.G = a.G;
        b.H = a.H;
        // Copying the pointer itself would tie the twin to the live plate's nodes. The twin must
        // already have its full count here, as a parent may come later in the list.
        b.Parent = twinOf(a.Parent);
        b.Closed = a.Closed;
        b.InOpenList = a.InOpenList;
        // Neighbours are indices, not pointers, so they hold for both plates unchanged.
        b.Neighbors = a.Neighbors;
        b.X = a.X;
        b.Y = a.Y;
        b.Radius = a.Radius;
        b.VX = a.VX;
        b.VY = a.VY;
        b.Color = a.Color;
        b.Kind = a.Kind;
        b.AttachDist = a.AttachDist;
        b.RepelDist = a.RepelDist;
        b.NearestDist = a.NearestDist;
        b.NearestIndex = a.NearestIndex;
    }
    twin_.StartNode = twinOf(live.StartNode);
    twin_.GoalNode = twinOf(live.GoalNode);
    // Refilled in the live order, which CompareFrame checks entry by entry.
    twin_.OpenList.Clear();
    for (const TBaseShape* node : live.OpenList)
        twin_.OpenList.Add(twinOf(node));
    twin_.PathList.Clear();
    for (const TBaseShape* node : live.PathList)
        twin_.PathList.Add(twinOf(node));
    twin_.PathFound = live.PathFound;
    twin_.MouseX = live.MouseX;
    twin_.MouseY = live.MouseY;
    twin_.MouseRadius = live.MouseRadius;
    twin_.MouseSign = live.MouseSign;
    twin_.MinX = live.MinX;
    twin_.MinY = live.MinY;
    twin_.MaxX = live.MaxX;
    twin_.MaxY = live.MaxY;
    twin_.Positions = live.Positions;
    const TCanvas& from = live.BackBuffer->Canvas();
    TCanvas& to = twin_.BackBuffer->Canvas();
    BitBlt(to, 0, 0, from.Width(), from.Height(), from, 0, 0);
    // Pen, brush and current point stay in force between drawing calls, so the frame's first
    // shapes can depend on what the frame before left. Copying the pixels alone would not be
    // enough.
    to.Pen = from.Pen;
    to.Brush = from.Brush;
    to.PenPos = from.PenPos;
}

void TTwinPlate::PlainFrame()
{
    TPlate& p = twin_;
    p.RebuildGraphLiteral();
    p.SpaceNodes();
    // With fewer than two nodes the search is skipped. A true value mirrored from the live plate
    // would then survive and DrawPath would run on it.
    p.PathFound = false;
    p.MoveNodes();
    if (p.Nodes.Count() > 1)
        FindPathLiteral(p);
    p.DrawNodes(p.BackBuffer->Canvas());
    DrawEveryListedEdge(p);
    if (p.PathFound)
        p.DrawPath();
}

std::string TTwinPlate::CompareFrame(const TPlate& live)
{
    // RandomState is shared by both plates. It is rewound for the plain run and then put back, so
    // that checking a frame doesn't alter the live plate's later random numbers.
    const uint32_t seedAfter = RandomState;
    RandomState = seedBefore_;
    PlainFrame();
    const uint32_t plainSeed = RandomState;
    RandomState = seedAfter;
    if (plainSeed != seedAfter)
        return "the random seed differs from the plain frame's";

    const int32_t count = live.Nodes.Count();
    if (twin_.Nodes.Count() != count)
        return "node count differs from the plain frame's";
    std::unordered_map<const TBaseShape*, int32_t> liveIndex, twinIndex;
    for (int32_t i = 0; i < count; ++i) {
        liveIndex[live.Nodes[i]] = i;
        twinIndex[twin_.Nodes[i]] = i;
    }
    const auto sameNode = [&](const TBaseShape* a, const TBaseShape* b) {
        return IndexOf(liveIndex, a) == IndexOf(twinIndex, b);
    };
    // Equal sizes are needed before both snapshots are read by the same index below.
    if (live.Positions.size() != twin_.Positions.size())
        return "position snapshot differs in size from the plain frame's";
    for (int32_t i = 0; i < count; ++i) {
        const TBaseShape& a = *live.Nodes[i];
        const TBaseShape& b = *twin_.Nodes[i];
        if (a.Neighbors != b.Neighbors)
            return Node(i) + "neighbour list differs from the plain rebuild's";
        if (!SameBits(a.NearestDist, b.NearestDist) || a.NearestIndex != b.NearestIndex)
            return Node(i) + "nearest node differs from the plain rebuild's";
        if (live.Positions[size_t(i)] != twin_.Positions[size_t(i)])
            return Node(i) + "position snapshot differs";
        if (a.X != b.X || a.Y != b.Y || !SameBits(a.VX, b.VX) || !SameBits(a.VY, b.VY))
            return Node(i) + "position or velocity differs from the plain frame's";
        if (a.F != b.F || a.G != b.G || a.H != b.H)
            return Node(i) + "scores differ from the reference search's";
        if (a.Closed != b.Closed || a.InOpenList != b.InOpenList || a.Kind != b.Kind || !sameNode(a.Parent, b.Parent))
            return Node(i) + "search state differs from the reference search's";
        if (a.Color != b.Color || a.Radius != b.Radius)
            return Node(i) + "looks differ";
    }
    if (live.PathFound != twin_.PathFound)
        return "PathFound differs from the reference search's";
    if (!sameNode(live.StartNode, twin_.StartNode) || !sameNode(live.GoalNode, twin_.GoalNode))
        return "start or goal differs";
    const auto sameList = [&](const TNodeList& a, const TNodeList& b) {
        if (a.Count() != b.Count())
            return false;
        for (int32_t k = 0; k < a.Count(); ++k)
            if (!sameNode(a[k], b[k]))
                return false;
        return true;
    };
    if (!sameList(live.OpenList, twin_.OpenList))
        return "open list differs from the reference search's";
    if (!sameList(live.PathList, twin_.PathList))
        return "path list differs from the reference search's";

    const TCanvas& a = live.BackBuffer->Canvas();
    const TCanvas& b = twin_.BackBuffer->Canvas();
    // The loop takes its bounds from the live buffer, so both buffers must have the same size.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x])
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from the plain frame's";
    // The next frame starts with these settings, so a difference matters even when the pixels
    // agree.
    if (a.Pen.Color != b.Pen.Color || a.Pen.Style != b.Pen.Style || a.Pen.Width != b.Pen.Width ||
        a.PenPos != b.PenPos || a.Brush.Color != b.Brush.Color)
        return "pen or brush differs from the plain frame's";
    return {};
}
