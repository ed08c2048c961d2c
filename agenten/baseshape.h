// A node of the plate: position, velocity, kind and looks, its neighbours in
// the proximity graph, and the bookkeeping of the path search.
#pragma once

#include "../platform/canvas.h"

#include <cstdint>
#include <vector>

class TNodeList;

enum : int32_t { nkNormal = 0, nkStart = 1, nkGoal = 2 };

class alignas(64) TBaseShape {
public:
    // NearestDist when no other node is nearer than this, pixels.
    static constexpr double NoNearestDist = 1000.0;
    // A pushed node moves away from its nearest node by this fraction of
    // their offset per frame, plus a jitter of -1, 0 or +1.
    static constexpr double PushDivisor = 20.0;

    TBaseShape() = default;
    TBaseShape(const TBaseShape&) = delete;
    TBaseShape& operator=(const TBaseShape&) = delete;
    virtual ~TBaseShape() = default;

    // The fields fall into three cache lines (the class is aligned to one),
    // by who writes them in a frame: the first what drawing a node reads,
    // the second what the rebuild and the spacing write, the third what the
    // search writes. One core can then draw the nodes while the other
    // searches them, and the next frame's rebuild finds its lines in its own
    // core's cache, without the two cores taking lines from each other.

    // First line, after the virtual table's pointer: looks, place, graph.
    int32_t X = 0;          // pixels of the plate image from its left edge
    int32_t Y = 0;          // pixels from the top edge, growing downwards
    int32_t Radius = 0;     // drawing radius, pixels
    TColor Color = clBlack; // fill colour, set from Kind when drawn
    int32_t Kind = nkNormal;
    int32_t AttachDist = 0;  // nodes nearer than this are neighbours, pixels
    int32_t RepelDist = 0;   // pushed away below AttachDist - RepelDist, pixels
    std::vector<int32_t> Neighbors; // positions in the node list within AttachDist, ascending

    // Second line: motion and spacing.
    alignas(64) double VX = 0.0; // pixels per frame
    double VY = 0.0;             // pixels per frame
    double NearestDist = 0.0;    // rounded distance to the nearest node, 1000 when none is nearer
    int32_t NearestIndex = 0;    // its position in the node list

    // Third line: search state, written by the path search alone.
    alignas(64) int32_t F = 0;     // G + H
    int32_t G = 0;                 // cost of the best route found from the start, pixels
    int32_t H = 0;                 // rounded straight-line distance to the goal, pixels
    bool Closed = false;           // expanded in the current search
    bool InOpenList = false;       // stands in the open list (spares a scan of it)
    TBaseShape* Parent = nullptr;  // node this one was reached from; never owned

    void SetX(int32_t v) { X = v; }
    void SetY(int32_t v) { Y = v; }
    void SetRadius(int32_t v) { Radius = v; }
    void SetVX(double v) { VX = v; }
    void SetVY(double v) { VY = v; }
    void SetColor(TColor v) { Color = v; }
    void SetKind(int32_t v) { Kind = v; }
    void SetAttachDist(int32_t v) { AttachDist = v; }
    void SetRepelDist(int32_t v) { RepelDist = v; }
    void SetNearestDist(double v) { NearestDist = v; }
    void SetNearestIndex(int32_t v) { NearestIndex = v; }

    // Rounded distance from the node to (x, y).
    int32_t DistanceTo(int32_t x, int32_t y) const;

    // Base drawing only prepares the canvas: brush := Color, pen width := 1.
    virtual void Draw(TCanvas& Surface);

    // Rebuilds Neighbors and the nearest node from NodeList, where this node
    // stands at OwnIndex, and stops or pushes the node if it has neighbours:
    // FindNeighbours, then SpaceIfCrowded.
    void NeigborCheck(const TNodeList& NodeList, int32_t OwnIndex);
    // The first half of the check: Neighbors and the nearest node alone; no
    // velocity changes and nothing is drawn from RandomInt.
    void FindNeighbours(const TNodeList& NodeList, int32_t OwnIndex);
    // The second half: AttachOrRepel when the nearest node lies within
    // AttachDist. Reads only this node's fields and its nearest's position.
    void SpaceIfCrowded(const TNodeList& NodeList);
    // Sets the velocity of a node with neighbours: stop, or move away from the
    // nearest node with a random jitter (two draws per neighbour).
    void AttachOrRepel(const TNodeList& NodeList);
    // The spacing rule, as `passes` passes of it (one per neighbour) leave
    // the node: each pass stops the node and, when it is too near, pushes it
    // from nearest with two draws; only the last pass's velocity stays.
    void Space(const TBaseShape& nearest, uint64_t passes);
};
