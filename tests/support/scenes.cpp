/*
 * Builds test plates and drives them. Scenes are first written as lists of node plans, by hand, as
 * a lattice or from a seeded generator, and only then placed on a plate, so one list can fill
 * several plates alike. The random layouts draw from a generator of their own and leave
 * RandomState alone. Other helpers run frames or work out where RandomState stands after a number
 * of draws.
 */
#include "scenes.h"

#include "platform/rtl.h"

#include <random>
#include <utility>

TBaseShape* PlaceNode(TPlate& plate, const TNodePlan& plan)
{
    // AddNode takes only place and distances, so the speeds and the nearest index are set
    // afterwards on the node that now stands last.
    plate.AddNode(plan.X, plan.Y, plan.Attach, plan.Repel);
    TBaseShape* node = plate.Nodes.Last();
    node->SetVX(plan.VX);
    node->SetVY(plan.VY);
    node->SetNearestIndex(plan.NearestIndex);
    return node;
}

void PlaceNodes(TPlate& plate, const std::vector<TNodePlan>& plans)
{
    for (const TNodePlan& plan : plans)
        PlaceNode(plate, plan);
}

std::unique_ptr<TPlate> MakePlate(const std::vector<TNodePlan>& plans)
{
    auto plate = std::make_unique<TPlate>();
    PlaceNodes(*plate, plans);
    return plate;
}

std::vector<TNodePlan> NodesAt(const std::vector<TPoint>& points, int32_t attach, int32_t repel)
{
    std::vector<TNodePlan> plans;
    plans.reserve(points.size());
    for (const TPoint& p : points)
        plans.push_back({p.X, p.Y, 0, 0, attach, repel, 0});
    return plans;
}

std::vector<TNodePlan> Lattice(int32_t columns, int32_t rows, int32_t spacing, int32_t left, int32_t top,
                               int32_t attach, int32_t repel)
{
    // Row by row: with 3 columns, spacing 10, left 5 and top 20, i = 4 gives column 1, row 1, so
    // (15, 30). With no columns the loop never runs, so nothing is divided by zero.
    std::vector<TPoint> points;
    for (int32_t i = 0; i < columns * rows; ++i)
        points.push_back({left + spacing * (i % columns), top + spacing * (i / columns)});
    return NodesAt(points, attach, repel);
}

void CreateRandomNodes(TPlate& plate, int32_t count, int32_t attach)
{
    plate.MoveBar(TBar::Attach, attach);
    plate.CreateNodes(IntToStr(count));
}

// Each draw moves the generator on, so a draw added, dropped or reordered changes the nodes after
// it for the same seed.
std::vector<TNodePlan> RandomLayout(uint32_t seed, int32_t count, TLayout layout, int32_t attach, int32_t repel)
{
    std::mt19937 random(seed);
    // Both bounds can come up. The draw is made in 64 bits and narrowed, so each lo and hi must
    // fit int32.
    const auto uniform = [&](int64_t lo, int64_t hi) {
        return int32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    std::vector<TNodePlan> nodes;
    std::vector<std::pair<int32_t, int32_t>> centres;
    // x first, then y: two draws among one call's arguments would come in an
    // order the compiler chooses, and the clusters would lie elsewhere in
    // the clang trees than in the gcc one.
    for (int k = 0; k < 5; ++k) {
        const int32_t x = uniform(0, 770);
        centres.emplace_back(x, uniform(0, 451));
    }
    for (int32_t i = 0; i < count; ++i) {
        TNodePlan n;
        switch (layout) {
        case TLayout::Uniform:
            n.X = uniform(-10, 780);
            n.Y = uniform(-10, 460);
            break;
        case TLayout::Clusters: {
            const auto& c = centres[size_t(uniform(0, 4))];
            // One node in three lands exactly on its centre, so nodes can coincide.
            const int32_t spread = uniform(0, 2) == 0 ? 0 : 12;
            n.X = c.first + uniform(-spread, spread);
            n.Y = c.second + uniform(-spread, spread);
            break;
        }
        case TLayout::Lattice:
            n.X = 10 * uniform(0, 30);
            n.Y = 10 * uniform(0, 20);
            break;
        case TLayout::Stragglers:
            // About one node in twenty gets an x from the whole int32 range, and a quarter of
            // those a y as well.
            if (uniform(0, 19) == 0) {
                n.X = uniform(INT32_MIN, INT32_MAX);
                n.Y = uniform(0, 3) == 0 ? uniform(INT32_MIN, INT32_MAX) : uniform(0, 451);
            } else {
                n.X = uniform(0, 770);
                n.Y = uniform(0, 451);
            }
            break;
        case TLayout::Streak:
            n.X = uniform(INT32_MIN, INT32_MAX);
            n.Y = uniform(0, 3);
            if (i % 4 == 1) { // a close neighbour for some
                // Halving and doubling clears the low bit, so adding 1 cannot overflow: 8 gives 9,
                // 7 stays 7, and INT32_MAX stays itself. The first i here is 1, so a previous node
                // exists.
                n.X = nodes.back().X / 2 * 2 + 1;
                n.Y = nodes.back().Y;
            }
            break;
        }
        n.VX = uniform(-3, 3) * 0.5;
        n.VY = uniform(-3, 3) * 0.5;
        n.Attach = attach;
        n.Repel = repel;
        n.NearestIndex = uniform(0, count);
        nodes.push_back(n);
    }
    return nodes;
}

void RunFrames(TPlate& plate, int32_t frames)
{
    for (int32_t k = 0; k < frames; ++k)
        plate.Step();
}

void RunStateFrames(TPlate& plate, int32_t frames)
{
    // The phases of TPlate::Step that change the plate, in its order.
    for (int32_t k = 0; k < frames; ++k) {
        plate.RebuildGraph();
        plate.SpaceNodes();
        plate.MoveNodes();
        // With fewer than two nodes no search runs, and a true from an earlier frame would
        // otherwise remain.
        plate.PathFound = false;
        if (plate.Nodes.Count() > 1)
            plate.FindPath();
    }
}

uint32_t SeedAfter(uint32_t seed, uint64_t draws)
{
    // SkipRandomDraws works on the global state, so that is lent the seed and then put back.
    const uint32_t saved = RandomState;
    RandomState = seed;
    SkipRandomDraws(draws);
    const uint32_t reached = RandomState;
    RandomState = saved;
    return reached;
}
