// The prediction game: the plate stands still, the search view shows the
// recorded search after K expansions without saying which node comes next,
// and the learner picks the node they think the search expands next. Each
// guess is checked against the search that the plate's graph gives as it
// stands, with the rule the view follows (searchrecord.h), and answered at
// once in words: right or wrong, which node it was, and why (its F against
// the guessed node's F, or, on a tie, the sort of the open list). Then K goes
// one on; when the search is used up, one frame runs and the game goes on
// with that frame's search. No Qt: every face runs the same game.
//
// The game keeps only K and the score; the search itself is recorded anew
// from the plate at each guess, so a node added or a new goal while the game
// is on is simply part of the next question.
#pragma once

#include "plate.h"
#include "searchview.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's text of key ("how", "ask", "restart" ...: the catalogues' keys
// after "quiz.") in the language shown.
std::string QuizText(const char* key);

// What one guess found.
struct TQuizAnswer {
    int32_t Picked = -1;    // the node picked, position in Nodes; -1 for none
    int32_t Next = -1;      // the node the search expands next; -1 when nothing is left to guess
    bool Right = false;     // both are nodes and the same
    bool Counted = false;   // the guess went into the score (not when Next is -1)
    bool FrameDue = false;  // the search is used up: the face runs one frame now, as the one-frame key does
};

// One thing the game says: the catalogue's key after "quiz." and the
// figures it fills in. The game keeps what it said so, and puts it into
// words in the language shown each time it is shown.
struct TQuizSaying {
    std::string Key;
    std::vector<int32_t> Figures;
};

// The script runner's line for a guess: "guess node=I next=J right=B score=R/T".
std::string GuessLine(const TQuizAnswer& answer, int32_t right, int32_t guesses);

class TQuiz {
public:
    bool On() const { return on_; }
    int32_t Step() const { return k_; } // K: the expansions the trace shows
    int32_t RightGuesses() const { return right_; }
    int32_t Guesses() const { return guesses_; }

    // quiz on: a running plate pauses (as Pause does), the score goes to 0 of
    // 0 and K to 1, also when the game was already on; the view shows the
    // game's trace.
    void Start(TPlate& plate, TSearchView& view);
    // quiz off: the game ends; the plate and the view stay as they are.
    void Stop(TSearchView& view);

    // A guess at (x, y): the node nearest to it by the left button's rule,
    // checked against the node the search expands after K expansions. K goes
    // one on; when the answer says FrameDue the face runs one frame and then
    // calls FrameRan. Only while on.
    TQuizAnswer Guess(const TPlate& plate, TSearchView& view, int32_t x, int32_t y);
    // Every frame run while the game is on (idle, the one-frame key, a
    // recording, a guess's own): K back to 1, the view on the new search.
    // Nothing while off.
    void FrameRan(TSearchView& view);

    // What the game says now: the answer to the last guess in words (or how
    // to play, before the first), and the score, e.g. "7 von 9 richtig";
    // both in the language chosen now, whenever they were said.
    std::string Said() const;
    std::string Score() const;

private:
    // The view shows the trace after K expansions, asking instead of telling.
    void ShowOn(TSearchView& view) const;

    bool on_ = false;
    int32_t k_ = 1;
    int32_t right_ = 0, guesses_ = 0;
    std::vector<TQuizSaying> said_;
};

// The search view and the game as a face keeps them, with the one rule that
// ties them to the plate's frames: a frame run ends the trace, and the game
// then asks about that frame's search. The window and the plate's own face
// (which the page's worker runs) run their frames through it.
class TSearchPlay {
public:
    TSearchView View;
    TQuiz Quiz;

    // One idle turn (TPlate::Idle): a frame unless the plate is paused.
    // Returns what Idle returns.
    bool IdleTurn(TPlate& plate);
    // The one-frame key (TPlate::StepFrame): a frame, paused or not.
    void StepFrame(TPlate& plate);

private:
    // Around every frame; a frame that fails has ended the trace, and the
    // game asks no new question.
    template <class TFrame> void Frame(TFrame&& frame)
    {
        View.EndTrace();
        frame();
        Quiz.FrameRan(View);
    }
};
