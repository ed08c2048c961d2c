#include "agent.h"

#include <algorithm>

// A node far off the plate (a click can place one anywhere) must not overflow
// its bounding box; the canvas clips it away anyway.
static int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void TAgent::Draw(TCanvas& Surface)
{
    // The looks are written only when they change: the plate draws its nodes
    // on one core while the other searches them, and a node left as it was
    // stays in both cores' caches.
    const auto look = [this](TColor color, int32_t radius) {
        if (Color != color)
            SetColor(color);
        if (Radius != radius)
            SetRadius(radius);
    };
    switch (Kind) {
    case nkNormal: look(clRed, 3); break;
    case nkStart: look(clBlue, 5); break;
    case nkGoal: look(clLime, 5); break;
    default: break; // an unknown kind keeps the looks it has
    }
    TBaseShape::Draw(Surface);
    Surface.Pen.Color = clGreen;
    Surface.Pen.Style = TPenStyle::psSolid;
    Surface.Ellipse(Clamp32(int64_t(X) - Radius), Clamp32(int64_t(Y) - Radius), Clamp32(int64_t(X) + Radius),
                    Clamp32(int64_t(Y) + Radius));
}
