#include "quiz.h"

#include "searchrecord.h"

#include <cstdio>
#include <cstring>

// Every text of the game. The answers are said to a student: what came next,
// and why, in the terms the view and the open list's table use.
const TQuizText QuizTexts[] = {
    {"caption", "Vorhersage", "Prediction"},
    {"start-tip", "Vorhersage (q)", "Prediction (q)"},
    {"restart", "Neu starten", "Start again"},
    {"end", "Beenden", "End"},
    {"ask", "wer kommt als nächster?", "which node is next?"},
    {"how", "Welchen Knoten expandiert die Suche als nächsten? Klicke ihn an.",
     "Which node does the search expand next? Click it."},
    {"score", "%d von %d richtig", "%d of %d right"},
    {"right", "Richtig! Knoten %d kommt als nächster: F = %d, das kleinste F auf der offenen Liste.",
     "Right! Node %d comes next: F = %d, the smallest F on the open list."},
    {"right-tie",
     "Richtig! Knoten %d kommt als nächster: F = %d. Andere Knoten haben dasselbe F; unter ihnen entscheidet die "
     "Sortierung der offenen Liste.",
     "Right! Node %d comes next: F = %d. Other nodes have the same F; among them the sort of the open list "
     "decides."},
    {"wrong", "Nicht ganz: als nächster kommt Knoten %d (F = %d), dein Knoten %d hat F = %d.",
     "Not quite: node %d comes next (F = %d), your node %d has F = %d."},
    {"wrong-tie",
     "Knapp daneben: als nächster kommt Knoten %d. Dein Knoten %d hat dasselbe F = %d; bei gleichem F entscheidet "
     "die Sortierung der offenen Liste.",
     "Close: node %d comes next. Your node %d has the same F = %d; on equal F the sort of the open list decides."},
    {"wrong-closed",
     "Nicht ganz: dein Knoten %d ist schon expandiert (weißes Quadrat). Als nächster kommt Knoten %d (F = %d).",
     "Not quite: your node %d is already expanded (white square). Node %d comes next (F = %d)."},
    {"wrong-unreached",
     "Nicht ganz: dein Knoten %d steht noch nicht auf der offenen Liste. Als nächster kommt Knoten %d (F = %d).",
     "Not quite: your node %d is not on the open list yet. Node %d comes next (F = %d)."},
    {"wrong-none", "Da ist kein Knoten. Als nächster kommt Knoten %d (F = %d).",
     "There is no node there. Node %d comes next (F = %d)."},
    {"used-up", "Diese Suche ist zu Ende.", "This search is over."},
    {"no-search", "Keine Suche: Start oder Ziel fehlt.", "No search: the start or the goal is missing."},
    {"next-frame", "Ein Bild weiter: das Spiel geht mit der neuen Suche weiter.",
     "One frame on: the game goes on with the new search."},
    {"ended", "Spiel beendet: %d von %d richtig.", "Game over: %d of %d right."},
};
const size_t QuizTextCount = sizeof QuizTexts / sizeof QuizTexts[0];

const char* QuizText(const char* key)
{
    for (const TQuizText& text : QuizTexts)
        if (std::strcmp(text.Key, key) == 0)
            return text.German;
    return key;
}

namespace {

// The text of key with its figures filled in.
template <typename... TFigures>
std::string Say(const char* key, TFigures... figures)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, QuizText(key), int(figures)...);
    return buffer;
}

// Another entry of the open list after step expansions with the F of node.
bool TiesOnF(const TSearchRecord& record, int32_t step, int32_t node)
{
    const int32_t f = record.ScoreAt(node, step).F;
    const int32_t* open = record.OpenAt(step);
    for (int32_t i = 0; i < record.OpenCountAt(step); ++i)
        if (open[i] != node && record.ScoreAt(open[i], step).F == f)
            return true;
    return false;
}

// Why the search takes next after step expansions, and not picked.
std::string Explain(const TSearchRecord& record, int32_t step, int32_t picked, int32_t next)
{
    const int32_t nextF = record.ScoreAt(next, step).F;
    if (picked == next)
        return TiesOnF(record, step, next) ? Say("right-tie", next, nextF) : Say("right", next, nextF);
    if (picked < 0)
        return Say("wrong-none", next, nextF);
    if (record.ClosedAt(picked, step))
        return Say("wrong-closed", picked, next, nextF);
    if (!record.ReachedAt(picked, step))
        return Say("wrong-unreached", picked, next, nextF);
    const int32_t pickedF = record.ScoreAt(picked, step).F;
    if (pickedF == nextF)
        return Say("wrong-tie", next, picked, pickedF);
    return Say("wrong", next, nextF, picked, pickedF);
}

} // namespace

std::string GuessLine(const TQuizAnswer& answer, int32_t right, int32_t guesses)
{
    const auto node = [](int32_t i) { return i < 0 ? std::string("-") : std::to_string(i); };
    return "guess node=" + node(answer.Picked) + " next=" + node(answer.Next) + " right=" + (answer.Right ? "1" : "0") +
           " score=" + std::to_string(right) + "/" + std::to_string(guesses);
}

void TQuiz::Start(TPlate& plate, TSearchView& view)
{
    if (!plate.Paused)
        plate.TogglePause();
    on_ = true;
    k_ = 1;
    right_ = guesses_ = 0;
    said_ = QuizText("how");
    ShowOn(view);
}

void TQuiz::Stop(TSearchView& view)
{
    if (on_)
        said_ = Say("ended", right_, guesses_);
    on_ = false;
    view.SetQuestion({});
}

TQuizAnswer TQuiz::Guess(const TPlate& plate, TSearchView& view, int32_t x, int32_t y)
{
    TQuizAnswer answer;
    if (!on_)
        return answer;
    ShowOn(view); // the view's own trace may have wandered: the game asks about K
    const TSearchRecord& record = view.Record(plate);
    answer.Picked = plate.PickedNode(x, y);
    answer.Next = k_ < record.Expanded() ? record.NextAt(k_) : -1;
    if (answer.Next < 0) {
        // Nothing left to guess: the next frame brings a new search.
        said_ = std::string(QuizText(record.Ran() ? "used-up" : "no-search")) + " " + QuizText("next-frame");
        answer.FrameDue = true;
        return answer;
    }
    answer.Right = answer.Picked == answer.Next;
    answer.Counted = true;
    ++guesses_;
    right_ += answer.Right ? 1 : 0;
    said_ = Explain(record, k_, answer.Picked, answer.Next);
    ++k_;
    if (k_ >= record.Expanded()) {
        said_ += std::string(" ") + QuizText("used-up") + " " + QuizText("next-frame");
        answer.FrameDue = true;
    }
    ShowOn(view);
    return answer;
}

void TQuiz::FrameRan(TSearchView& view)
{
    if (!on_)
        return;
    k_ = 1;
    ShowOn(view);
}

std::string TQuiz::Score() const
{
    return Say("score", right_, guesses_);
}

void TQuiz::ShowOn(TSearchView& view) const
{
    view.Trace(k_);
    view.SetQuestion(QuizText("ask"));
}
