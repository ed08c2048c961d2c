// The messages between the page and the plate's worker, and what a script
// line did, written here once: the worker's bindings (plate_web.cpp) return
// the line results, and the build writes all of it out as the JavaScript
// module protocol.js (protocol_js.cpp) that the page and the worker import.
// A message is an object whose `cmd` (from the page) or `type` (from the
// worker) is one of these words; the comment after each says what else it
// carries.
#pragma once

#include <cstdint>

// From the page to the worker.
#define PLATE_REQUESTS(X)                                                                        \
    X(Line, "line")               /* line: a script line, run as every runner runs it */        \
    X(Play, "play")               /* bytes: a script to play from the start, in slices */      \
    X(StopPlay, "stopPlay")       /* the played script ends where it stands */                 \
    X(Ready, "ready")             /* buffer, painted, refreshMs, refreshAt: a picture back */    \
    X(ErrorClosed, "errorClosed") /* the error box was closed: frames run again */               \
    X(Session, "session")         /* id: answers the session so far as a script's bytes */     \
    X(SearchInfo, "searchInfo")   /* id, x, y: answers the view's text for that image pixel */ \
    X(Help, "help")               /* id: answers the help text */                               \
    X(Keys, "keys")               /* id: answers the key table, a binding a line */             \
    X(Cursor, "cursor")           /* id, shown, move, pick: answers the cursor's announcement */ \
    X(OpenTable, "openTable")     /* id, rows: answers the open list at the view's step */      \
    X(Compare, "compare")         /* id: answers the three rules compared */                    \
    X(Hold, "hold")               /* id, on: free frames held (for tests) */                    \
    X(Frames, "frames")           /* id, k: runs k frames, answers the picture's serial */      \
    X(Count, "count")             /* id: answers the frames run so far */                       \
    X(Timeline, "timeline")       /* id, on: answers when pictures were ready (benchmark) */    \
    X(Dump, "dump")               /* id: answers the plate as the runner's dump prints it */    \
    X(DropAnswer, "dropAnswer")   /* the next request that asks gets no answer (for tests) */

// From the worker to the page.
#define PLATE_MESSAGES(X)                                                                   \
    X(Face, "face")         /* face, lines: what the face shows, after that many lines */   \
    X(Picture, "picture")   /* buffer, width, height, serial: a new picture to paint */     \
    X(Error, "error")       /* text, bad: the error box's text; frames wait for its close */ \
    X(Progress, "progress") /* playing, held, line, lines: how far a played script is */    \
    X(Played, "played")     /* stopped: a played script has ended */                        \
    X(Reply, "reply")       /* id, value: the answer to the request of that id */

// What plate_run and plate_play_step return.
#define PLATE_LINE_RESULTS(X)                                                        \
    X(Ran, 0)          /* the line ran */                                           \
    X(ShowsMessage, 1) /* it ran and the error box shows plate_text */               \
    X(Bad, 2)          /* the runner refused it; its reason is in plate_text */      \
    X(ScriptEnded, 3)  /* plate_play_step: no line of the played script is left */

enum TLineResult : int32_t {
#define PLATE_LINE_RESULT_ENUM(name, value) Line##name = value,
    PLATE_LINE_RESULTS(PLATE_LINE_RESULT_ENUM)
#undef PLATE_LINE_RESULT_ENUM
};

// How long the page waits for an answer before it gives up on it, shows the
// error box and goes on. The worker answers between two frames, so an answer
// waits at most for one frame and its own work: a frame of 10000 nodes at the
// bars' largest attach distance takes about 0.15 s in WebAssembly, and a
// slow or busy machine has room many times over.
constexpr int32_t AnswerTimeoutMs = 10000;
