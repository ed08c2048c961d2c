// Scenes that the tests and the benchmark share. Every node comes from the
// plate's own AddNode or CreateNodes, so a scene draws from the random source
// exactly as the program does, and nothing here steps the seed by a rule of
// its own. No Qt: a TMovePlate is a TPlate and takes these builders as well.
#pragma once

#include "facsSteer/plate.h"

#include <cstdint>
#include <memory>
#include <vector>

// One node of a hand-made scene. Its fields follow TBaseShape's; the order
// allows {x, y, vx, vy, attach, repel, nearest} in a braced list.
struct TNodePlan {
    int32_t X = 0, Y = 0;                          // pixels
    double VX = 0, VY = 0;                         // pixels per frame; replace the velocity AddNode drew
    int32_t Attach = TPlate::AttachBar.Position;   // pixels
    int32_t Repel = TPlate::RepelBar.Position;     // pixels
    int32_t NearestIndex = 0;                      // kept by a rebuild where nobody is nearer than the limit
};

// Adds the node through plate.AddNode (which draws its two velocity numbers),
// then gives it the plan's velocity and nearest index.
TBaseShape* PlaceNode(TPlate& plate, const TNodePlan& plan);
void PlaceNodes(TPlate& plate, const std::vector<TNodePlan>& plans);
// A fresh plate holding the plans' nodes, in their order.
std::unique_ptr<TPlate> MakePlate(const std::vector<TNodePlan>& plans);

// Nodes at the points, in their order, all with the same distances and at rest.
std::vector<TNodePlan> NodesAt(const std::vector<TPoint>& points, int32_t attach, int32_t repel);

// columns x rows nodes on a square lattice, `spacing` apart, numbered row by
// row from (left, top); at rest, as NodesAt.
std::vector<TNodePlan> Lattice(int32_t columns, int32_t rows, int32_t spacing, int32_t left, int32_t top,
                               int32_t attach, int32_t repel);

// count random nodes as the user makes them: the attach bar moved to attach,
// then Create Nodes with count in the box (four draws per node from the seed
// as it stands; the first node is the start, the last the goal).
void CreateRandomNodes(TPlate& plate, int32_t count, int32_t attach);

// Plates of many nodes that the program's own random placement rarely makes.
// Positions come from a generator of their own (seeded by seed), so building
// one leaves RandomState alone.
enum class TLayout {
    Uniform,    // spread over the plate
    Clusters,   // a few tight crowds, many nodes on the very same point
    Lattice,    // on a coarse lattice, so that distances and scores tie often
    Stragglers, // mostly on the plate, a few anywhere in the 32-bit range
    Streak      // along the whole 32-bit range of x, a few rows high
};
std::vector<TNodePlan> RandomLayout(uint32_t seed, int32_t count, TLayout layout, int32_t attach, int32_t repel);

// frames whole frame steps, as the idle turns of a running plate make them.
void RunFrames(TPlate& plate, int32_t frames);
// The same frames without their drawing: rebuild, move and search only. The
// plate ends exactly where as many whole frames leave it, pixels aside.
void RunStateFrames(TPlate& plate, int32_t frames);

// The seed that draws more draws from seed reach; RandomState stays as it is.
uint32_t SeedAfter(uint32_t seed, uint64_t draws);
