// The node that the plate creates: draws itself as a disc whose colour and
// size follow its kind.
#pragma once

#include "baseshape.h"

class TAgent : public TBaseShape {
public:
    // A red disc of radius 3 for an ordinary node, blue 5 for the start, lime
    // 5 for the goal, each outlined in green.
    void Draw(TCanvas& Surface) override;
};
