// A replay session that checks the plate's invariants as it goes and keeps
// what a run may cost bounded: at most MaxNodes nodes (a Create Nodes or a
// middle click that would pass it is left out), at most MaxIdle frames per
// idle line and MaxFrames in all; snapshots and recordings (files, and frames
// past the limits) are left out. Script() holds the lines that did run, a
// script that plate-replay runs the same way.
#pragma once

#include "replay.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class TCheckedSession {
public:
    struct TLimits {
        int32_t MaxNodes = 200;
        int32_t MaxIdle = 20;
        int64_t MaxFrames = 400;
        bool KeepScript = true; // a long run logs its lines itself and keeps its memory flat
    };

    explicit TCheckedSession(const TLimits& limits);

    // Runs one script line. False when the line was left out: a bad line, or
    // one over a limit.
    bool Run(const std::string& line);

    // Empty while every invariant has held, else what broke first.
    const std::string& Failure() const { return failure_; }
    const std::vector<std::string>& Script() const { return script_; }
    int64_t Frames() const { return frames_; }
    TMovePlate& Plate() { return session_.Plate(); }

private:
    void RunIdle(int32_t count);
    void Fail(const std::string& what);

    TLimits limits_;
    std::ostringstream out_, err_;
    TReplaySession session_;
    std::vector<std::string> script_;
    std::string failure_;
    int64_t frames_ = 0;
    bool label2Written_ = false; // Label2 has shown the count since a command wrote it
};
