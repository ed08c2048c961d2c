// The plain A* that the fast TPlate::FindPath must match bit for bit: the open
// list scanned for every neighbour and searched for the node to remove. It is
// the reference of the tests and the benchmark's "plain" figure, and no part
// of the program.
#pragma once

class TPlate;

// Searches from plate.StartNode to plate.GoalNode over the neighbour lists,
// leaving PathFound, OpenList, PathList and every node's search fields
// (InOpenList included) as FindPath leaves them. Does nothing while either
// end is unset.
void FindPathLiteral(TPlate& plate);
