// The plate: its nodes, the search lists and the plate-wide values, with the
// parts of a frame that need no screen (graph rebuild, move, search, drawing
// on the back buffer). The window adds the controls around it.
#pragma once

#include "../agenten/baseshape.h"
#include "../agenten/neighbourgrid.h"
#include "../agenten/nodelist.h"
#include "../platform/canvas.h"
#include "../platform/twocores.h"

#include <cstdint>
#include <memory>
#include <vector>

// Orders the open list: 1 when A's F is less than B's, 0 when equal, -1 when
// greater, so a sort puts the largest F first and the smallest last.
int32_t CompareByF(const TBaseShape* A, const TBaseShape* B);

class TPlate {
public:
    // A plate larger than this would freeze the program; commands refuse it.
    static constexpr int32_t MaxNodes = 10000;

    TPlate() = default;
    TPlate(const TPlate&) = delete;
    TPlate& operator=(const TPlate&) = delete;
    virtual ~TPlate();

    TNodeList OpenList; // reached, not yet expanded; after each step sorted by descending F
    TNodeList PathList; // the found path: goal first, start left out
    TNodeList Nodes;    // every node on the plate, in order of creation; owns them

    TBaseShape* StartNode = nullptr;
    TBaseShape* GoalNode = nullptr;
    bool PathFound = false;   // the last search reached the goal
    bool Paused = false;      // no frames run
    int32_t MouseX = 0;       // last mouse position over the plate, pixels
    int32_t MouseY = 0;
    int32_t MouseRadius = 0;  // nodes nearer than this to the mouse feel it, pixels
    int32_t MouseSign = 1;    // +1 pushes nodes away, -1 pulls them in
    int32_t MinX = 0;         // wrap bounds, set once when the window is made
    int32_t MinY = 0;
    int32_t MaxX = 0;
    int32_t MaxY = 0;
    std::unique_ptr<TBitmap> BackBuffer; // each frame is composed here
    std::vector<TPoint> Positions;       // node positions at the last rebuild, in the order of Nodes

    // Frame phases, in the order a frame runs them.
    void RebuildGraph();              // snapshot positions, neighbour check on every node
    void MoveNodes();                 // mouse, wrap, move, node by node
    void DrawNodes(TCanvas& Surface); // black plate with a green outline, then every node
    void DrawEdges();                 // maroon edges between the snapshot positions
    void DrawPath();                  // yellow path from the goal back to the start

    // A* from StartNode to GoalNode over the neighbour lists.
    void FindPath();
    void ResetSearch();
    void ExpandNode(TBaseShape* Current);
    void ScoreNode(TBaseShape* From, TBaseShape* Reached);

    // The frame's graph rebuild and search written out plainly: every node
    // compared with every other by its rounded distance, the open list
    // scanned for every neighbour and searched for the node to remove. They
    // are the reference that the fast RebuildGraph and FindPath must match
    // bit for bit (the tests compare them, the benchmark times them), and
    // RebuildGraphLiteral is also the fallback for plates the fast path does
    // not take.
    void RebuildGraphLiteral();
    void FindPathLiteral();

    // Creates a node at (x, y) with a random velocity of -1, 0 or +1 per axis.
    void AddNode(int32_t x, int32_t y, int32_t attachDist, int32_t repelDist);
    // Releases the last count nodes. A start or goal among them becomes unset
    // and nothing keeps a reference to them.
    void DropLastNodes(int32_t count);
    // Destroys every node, the last one first, and empties Nodes.
    void DestroyNodes();

private:
    // Sets the nearest node and the velocity of every node from the grid's
    // results, in node order, drawing from RandomInt as the plain check does.
    void SpaceNodes();
    // Sorts OpenList by CompareByF with the very quicksort of the list, on
    // copies of the F values, then takes Current out of it.
    void SortOpenListWithout(const TBaseShape* Current);
    // True when every listed position lies within Nodes and B is in the list
    // of A exactly when A is in the list of B, with each list's lower
    // positions first and ascending: then each pair is one line.
    bool EdgesPairUp();

    TNeighbourGrid grid_;
    std::vector<std::vector<int32_t>*> neighbourLists_; // each node's Neighbors, in node order
    std::vector<int32_t> cursor_;                       // per node, scratch of EdgesPairUp
    std::vector<uint8_t> edgeMarks_;                    // a byte per back-buffer pixel, all zero between frames
    std::vector<std::pair<int32_t, TBaseShape*>> openKeys_; // the open list with F beside each entry, for the sort
    TTwoCores cores_; // the grid and the edge drawing share it
};
