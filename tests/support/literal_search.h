// A* written out from the search's rules alone, sharing no code with the
// program's search (facsSteer/pathsearch.cpp): its own reset, its own scores,
// the open list searched for the node to remove and sorted after every
// expansion by the list sort written out again from its rules. Whether a node
// waits in the open list it keeps beside it, by position, rather than
// scanning the list for each neighbour: the answer is the same, and the
// fuzzer's twin plate runs it on every frame. It is the
// reference that the fast TPlate::FindPath must match bit for bit, the
// benchmark's "plain" figure, and no part of the program.
#pragma once

#include <cstdint>
#include <vector>

class TBaseShape;
class TPlate;

// Searches from plate.StartNode to plate.GoalNode over the neighbour lists,
// leaving PathFound, OpenList, PathList and every node's search fields
// (InOpenList included) and kinds as FindPath leaves them. Does nothing while
// either end is unset.
void FindPathLiteral(TPlate& plate);

// The open list's sort as the rules give it: descending F, the middle entry
// of each range as the pivot, ties left in the order those rules make.
void SortOpenListLiteral(std::vector<TBaseShape*>& open);
