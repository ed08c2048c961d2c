// The tempo of the frames: as fast as the loop allows (as designed), or at
// most N frames a second so that a class can follow each join, push and path
// change. The loop asks Wait before a frame and sleeps that long; a frame
// that is not due is not run. Times are milliseconds on any steady clock the
// caller likes (the window's, the page worker's, a test's fake one). No Qt.
#pragma once

#include <cstdint>

class TFramePacer {
public:
    static constexpr int32_t Uncapped = 0; // the designed tempo: frames back to back
    static constexpr int32_t MaxTempo = 60; // frames a second; more is what the display cannot show

    // The round of the tempo key: as designed, 60, 25, 10, 2, and round again.
    static constexpr int32_t Round[] = {Uncapped, 60, 25, 10, 2};
    // The tempo after tempo in that round; a tempo outside it goes to the first below it.
    static int32_t Next(int32_t tempo);

    // At most perSecond frames a second (1 to MaxTempo), or Uncapped. The next
    // frame is due at once, so a faster tempo takes hold without waiting out
    // the slower one's pause.
    void SetTempo(int32_t perSecond);
    int32_t Tempo() const { return tempo_; }

    // Milliseconds from now until the next frame is due; 0 when it is due.
    double Wait(double now) const;
    // A frame ran at now. The next is due one period after this one was due,
    // so a loop that wakes a little late keeps the tempo on average; one that
    // fell a whole period behind (a slow frame) runs the next at once and
    // never a burst to catch up.
    void Ran(double now);

private:
    int32_t tempo_ = Uncapped;
    double due_ = 0;
    bool dueAtOnce_ = true;
};
