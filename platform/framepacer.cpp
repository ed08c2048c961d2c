/*
 * Paces frames by one stored due time, which Ran moves on, Wait measures against and SetTempo
 * overrides for one frame.
 */
#include "framepacer.h"

#include <algorithm>

int32_t TFramePacer::Next(int32_t tempo)
{
    // The round runs from fast to slow, Uncapped first.
    for (int32_t t : Round)
        if (t != Uncapped && (tempo == Uncapped || t < tempo))
            return t;
    return Uncapped;
}

void TFramePacer::SetTempo(int32_t perSecond)
{
    tempo_ = perSecond == Uncapped ? Uncapped : std::clamp(perSecond, int32_t(1), MaxTempo);
    dueAtOnce_ = true;
}

double TFramePacer::Wait(double now) const
{
    if (tempo_ == Uncapped || dueAtOnce_)
        return 0;
    return std::max(0.0, due_ - now);
}

void TFramePacer::Ran(double now)
{
    if (tempo_ == Uncapped)
        return;
    const double period = 1000.0 / tempo_;
    // At tempo 25, a frame due at 100 makes 140 the next due time when run at 103, but 190 when
    // run at 190.
    due_ = dueAtOnce_ ? now + period : std::max(due_ + period, now);
    dueAtOnce_ = false;
}
