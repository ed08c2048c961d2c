/*
 * Reads a plate without changing it and describes the first broken rule found, naming nodes by
 * their index in Nodes. The frame check goes through the neighbour lists twice, because the
 * symmetry pass indexes and binary-searches them and so relies on the range and order the first
 * pass established. It then follows the path. The action check gathers the nodes in a set, which
 * then answers for the start and goal.
 */
#include "plate_invariants.h"

#include "facsSteer/plate.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

std::string Node(int32_t i)
{
    return "node " + std::to_string(i);
}

} // namespace

std::string CheckFrame(const TPlate& plate)
{
    const TNodeList& nodes = plate.Nodes;
    const int32_t n = nodes.Count();
    for (int32_t i = 0; i < n; ++i) {
        const std::vector<int32_t>& nb = nodes[i]->Neighbors;
        for (size_t k = 0; k < nb.size(); ++k) {
            const int32_t j = nb[k];
            if (j < 0 || j >= n)
                return Node(i) + " has neighbour " + std::to_string(j) + " outside Nodes (" + std::to_string(n) + ")";
            if (j == i)
                return Node(i) + " is its own neighbour";
            // Equal entries fail as well, so a neighbour listed twice is caught here.
            if (k > 0 && nb[k - 1] >= j)
                return Node(i) + ": neighbours not ascending at " + std::to_string(nb[k - 1]) + ", " + std::to_string(j);
        }
    }
    for (int32_t i = 0; i < n; ++i)
        for (const int32_t j : nodes[i]->Neighbors) {
            const std::vector<int32_t>& back = nodes[j]->Neighbors;
            if (!std::binary_search(back.begin(), back.end(), i))
                return Node(i) + " lists " + std::to_string(j) + " as neighbour, but not the other way round";
        }

    if (plate.PathFound) {
        if (plate.PathList.Count() == 0)
            return "PathFound with an empty PathList";
        if (!plate.StartNode)
            return "PathFound without a StartNode";
        const std::unordered_set<const TBaseShape*> members(nodes.begin(), nodes.end());
        const TBaseShape* node = plate.PathList.First();
        for (int32_t steps = 0; node != plate.StartNode; ++steps) {
            // Membership is tested before Parent is read, so a pointer from outside Nodes is
            // compared but never followed.
            if (!members.count(node))
                return "path chain leaves Nodes after " + std::to_string(steps) + " steps";
            // A chain without repeats visits at most n nodes, so more steps than that mean a
            // cycle, which would otherwise keep this loop running forever.
            if (steps > n)
                return "path chain loops without reaching StartNode";
            node = node->Parent;
            if (!node)
                return "path chain ends after " + std::to_string(steps + 1) + " steps without reaching StartNode";
        }
    }
    return {};
}

std::string CheckAction(const TPlate& plate)
{
    std::unordered_set<const TBaseShape*> seen;
    // The later position is the one reported: for nodes a, b, a the text names node 2.
    for (int32_t i = 0; i < plate.Nodes.Count(); ++i)
        if (!seen.insert(plate.Nodes[i]).second)
            return Node(i) + " stands twice in Nodes";
    if (plate.StartNode && !seen.count(plate.StartNode))
        return "StartNode is set but not in Nodes";
    if (plate.GoalNode && !seen.count(plate.GoalNode))
        return "GoalNode is set but not in Nodes";
    return {};
}
