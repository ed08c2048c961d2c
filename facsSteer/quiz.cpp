#include "quiz.h"

#include "searchrecord.h"

#include "../platform/texts.h"

// Every text of the game is in the catalogues under "quiz.". The answers are
// said to a student: what came next, and why, in the terms the view and the
// open list's table use.
std::string QuizText(const char* key)
{
    return Tx(std::string("quiz.") + key);
}

namespace {

// What to say: key with its figures, put into words only when shown.
template <typename... TFigures>
TQuizSaying Say(const char* key, TFigures... figures)
{
    return {key, {int32_t(figures)...}};
}

std::string Text(const TQuizSaying& saying)
{
    std::vector<std::string> figures;
    for (const int32_t figure : saying.Figures)
        figures.push_back(std::to_string(figure));
    return Tx("quiz." + saying.Key, figures);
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
TQuizSaying Explain(const TSearchRecord& record, int32_t step, int32_t picked, int32_t next)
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
    said_ = {Say("how")};
    ShowOn(view);
}

void TQuiz::Stop(TSearchView& view)
{
    if (on_)
        said_ = {Say("ended", right_, guesses_)};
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
        said_ = {Say(record.Ran() ? "used-up" : "no-search"), Say("next-frame")};
        answer.FrameDue = true;
        return answer;
    }
    answer.Right = answer.Picked == answer.Next;
    answer.Counted = true;
    ++guesses_;
    right_ += answer.Right ? 1 : 0;
    said_ = {Explain(record, k_, answer.Picked, answer.Next)};
    ++k_;
    if (k_ >= record.Expanded()) {
        said_.push_back(Say("used-up"));
        said_.push_back(Say("next-frame"));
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

std::string TQuiz::Said() const
{
    std::string said;
    for (const TQuizSaying& saying : said_)
        said += (said.empty() ? "" : " ") + Text(saying);
    return said;
}

std::string TQuiz::Score() const
{
    return Text(Say("score", right_, guesses_));
}

void TQuiz::ShowOn(TSearchView& view) const
{
    view.Trace(k_);
    view.SetQuestion("quiz.ask");
}

bool TSearchPlay::IdleTurn(TPlate& plate)
{
    if (plate.Paused)
        return plate.Idle();
    bool waits = false;
    Frame([&] { waits = plate.Idle(); });
    return waits;
}

void TSearchPlay::StepFrame(TPlate& plate)
{
    Frame([&] { plate.StepFrame(); });
}
