// The headless driver of the plate window: runs the real TMovePlate without a
// screen, feeds it the user's actions from a script, one action a line, and
// prints what the plate holds. Every action goes through the handler that the
// matching mouse or control event reaches in the interactive program.
//
// Script words: text S, create, delete, pause, toggle, move X Y,
// up left|right|middle X Y, radius N, attach N, repel N, idle [K], dump,
// snapshot FILE (one word: a path without blanks). Blank lines and lines whose
// first non-blank character is '#' are skipped.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class TMovePlate;
struct TFrameProfile;

struct TReplayOptions {
    bool Profile = false; // time the phases of every frame; RunReplay prints the sum at the end
};

// Exit statuses of RunReplay and of the plate-replay program.
enum : int { ReplayOk = 0, ReplayBadScript = 2 };

// The state of the plate as text: the "plate", "labels" and "path" lines, one
// "node" line per node, then "end", each ending with a line feed.
std::string DumpPlate(const TMovePlate& plate);

// The "profile frames=N rebuild_ms=..." line, without its line feed.
std::string ProfileLine(const TFrameProfile& profile);

// Makes the QApplication that the window needs, on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise, when none exists yet. It lives until
// the process ends. TReplaySession calls it; call it yourself only to make the
// application earlier.
void EnsureReplayApplication();

// One run of a script: a freshly made window, with the random source back at
// its start value, as when the program has just started. Errors that a handler
// raises are written to `out` as "message TEXT" lines instead of a message box,
// for as long as the session lives. Sessions may follow one another in one
// process, but only one may exist at a time.
class TReplaySession {
public:
    TReplaySession(std::ostream& out, std::ostream& err, const TReplayOptions& options = {});
    ~TReplaySession();
    TReplaySession(const TReplaySession&) = delete;
    TReplaySession& operator=(const TReplaySession&) = delete;

    // Runs one script line (without its line feed; a trailing carriage return
    // is ignored). Returns false for a bad line, or a snapshot that cannot be
    // written, after writing "line N: reason: LINE" to `err`; the plate is then
    // left as it was before the line.
    bool RunLine(const std::string& line, int lineNumber);

    TMovePlate& Plate();
    const TFrameProfile& Profile() const; // frames and phase times so far (zero unless options.Profile)

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Runs a whole script: every line in turn until the end or the first bad line.
// With options.Profile, prints the profile line after the last script line.
// Returns ReplayOk, or ReplayBadScript after a bad line (nothing after it runs)
// or when the script cannot be read.
int RunReplay(std::istream& script, std::ostream& out, std::ostream& err, const TReplayOptions& options = {});
