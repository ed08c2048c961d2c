// Scripts in the program's own window: `astar-graph FILE`, a script file
// dropped onto the window, a ready lesson chosen by the key l or in the help.
// Each plays through the same runner as plate-replay (script.h), on the
// window face (replay.h), and starts as every runner starts a script: from
// the program's start, so a fresh window with the random source at its start
// value takes the old one's place. What the script prints (dump, search)
// goes to `out`. A bad line shows the runner's reason in the window's error
// box and ends the script there; the window then goes on with the plate as
// the lines before it left it. The window writes no files for a script:
// snapshot and record lines are bad lines here, as in the page.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class TMovePlate;

class TPlayingWindow {
public:
    explicit TPlayingWindow(std::ostream& out);
    ~TPlayingWindow();
    TPlayingWindow(const TPlayingWindow&) = delete;
    TPlayingWindow& operator=(const TPlayingWindow&) = delete;

    // The window the user sees now.
    TMovePlate& Window() { return *window_; }

    // Plays a script in a fresh window; ReplayOk, or ReplayBadScript after a
    // bad line or a file that cannot be read (both shown in the error box).
    int PlayFile(const std::string& path);
    int PlayText(const std::string& script);
    // The lessons as a menu at the pointer; the chosen one plays.
    void ChooseLesson();

private:
    int Play(std::istream& script);
    void MakeWindow();

    std::ostream& out_;
    std::unique_ptr<TMovePlate> window_;
};
