// A twin of a live plate that runs each frame on the plain paths: the
// literal rebuild (NeigborCheck on every node), the reference search of
// literal_search.h and one line per listed edge. Before a live frame the
// twin takes the live plate's state; after it, the twin runs the same frame
// plainly from that state and the same random seed, and every list, field
// and pixel must agree. The fuzzer and the soak hold every frame to it.
#pragma once

#include "facsSteer/plate.h"

#include <cstdint>
#include <string>

class TTwinPlate {
public:
    // Takes what a frame reads of live: the nodes and their fields, the ends,
    // the open and path lists, the mouse, the back buffer with its pen and
    // brush, and the random seed.
    void Mirror(const TPlate& live);
    // After live has run one frame from the mirrored state: runs the same
    // frame plainly and returns the first difference, or an empty text. The
    // random seed is left as live's frame left it.
    std::string CompareFrame(const TPlate& live);

    TPlate& Plate() { return twin_; }

private:
    void PlainFrame();

    TPlate twin_;
    uint32_t seedBefore_ = 0;
};

// The edges as the frame step first drew them: for every node, a line with a
// fresh maroon one-pixel pen to each listed neighbour, between the positions
// of the last rebuild.
void DrawEveryListedEdge(TPlate& plate);
