// A replay session that checks the plate's invariants as it goes and keeps
// what a run may cost bounded. Every line goes through the script runner that
// plate-replay uses, acting on the window or on the plate alone; the session
// sits between the runner and that face, and holds it to at most MaxNodes
// nodes (a Create Nodes or a middle click that would pass it is left out), at
// most MaxIdle idle turns per idle line, MaxFrames frames, and MaxFrameCost
// in all, a frame on n nodes costing n * n (a dense plate's frame grows so):
// a large plate gets a few frames. Each frame runs again on a twin plate
// along the plain paths, from the same state, and must give the same lists,
// fields and pixels.
// Snapshots and recordings are left out. Script() holds the lines that did run, a script that
// plate-replay runs the same way.
#pragma once

#include "replay.h"
#include "tests/support/twin_plate.h"

#include <cstdint>
#include <functional>
#include <memory>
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
        int64_t MaxFrameCost = INT64_MAX;
        bool Window = true; // false: the plate alone, as plate-replay --no-window
        bool Twin = true;   // every frame held against a twin on the plain paths (tests/support/twin_plate.h)
    };

    explicit TCheckedSession(const TLimits& limits);
    ~TCheckedSession();
    TCheckedSession(const TCheckedSession&) = delete;
    TCheckedSession& operator=(const TCheckedSession&) = delete;

    // Runs one script line. False when the line was left out: a bad line, or
    // one over a limit.
    bool Run(const std::string& line);

    // Empty while every invariant has held, else what broke first.
    const std::string& Failure() const { return failure_; }
    const std::vector<std::string>& Script() const { return script_; }
    int64_t Frames() const { return frames_; }
    TPlate& Plate();
    // What the last line printed: dumps and "message" lines.
    std::string Output() const { return outBuffer_.str(); }

    // Called with true before the session checks the plate and with false
    // after: a harness that makes allocations fail holds them meanwhile, so
    // that only the program's own allocations fail.
    std::function<void(bool checking)> Checking;

private:
    class TCheckingFace;
    void Fail(const std::string& what);
    void Hold(bool checking); // tells Checking
    void CheckFrame();
    void CheckAction();

    // The runner's output, kept in memory; it grows with failures held, as
    // it is the session's and not the program's.
    class THeldBuffer : public std::stringbuf {
    public:
        explicit THeldBuffer(TCheckedSession& session) : session_(session) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        TCheckedSession& session_;
    };

    TLimits limits_;
    THeldBuffer outBuffer_{*this};
    std::ostream out_{&outBuffer_};
    std::ostringstream err_;
    std::unique_ptr<TScriptFace> face_;      // the window, or the plate alone
    std::unique_ptr<TCheckingFace> checks_;  // between the runner and face_
    std::unique_ptr<TScriptRunner> runner_;
    std::unique_ptr<TTwinPlate> twin_;
    std::vector<std::string> script_;
    std::string failure_;
    int64_t frames_ = 0;
    int64_t frameCost_ = 0;
    int32_t turnsThisLine_ = 0;
    int holdDepth_ = 0;
    bool label2Written_ = false; // the count label has shown the count since a command wrote it
};
