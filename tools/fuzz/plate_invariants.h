// What must hold of the plate whatever the user does. Each check returns an
// empty text while everything holds, else what is broken.
#pragma once

#include <string>

class TPlate;

// After every frame: every Neighbors entry lies within Nodes, is not the node
// itself and comes in ascending order, and the relation is symmetric; when
// PathFound, the chain from the first entry of PathList along Parent reaches
// StartNode through nodes of Nodes.
std::string CheckFrame(const TPlate& plate);

// After every action: no node stands twice in Nodes, StartNode and GoalNode are
// unset or in Nodes.
std::string CheckAction(const TPlate& plate);
