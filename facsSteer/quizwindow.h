// The prediction game's box beside the main window: the answer to the last
// guess in words, the score, and the buttons to start again and to end the
// game. It only shows what the game (quiz.h) says; the main window opens it
// when the game starts, and it stays with the final score when it ends.
#pragma once

#include "quiz.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class TQuizWindow : public QWidget {
public:
    explicit TQuizWindow(QWidget* parent);

    void ShowQuiz(const TQuiz& quiz);
    void ShowCaptions(); // in the language shown now

    QLabel* Said;
    QLabel* Score;
    QPushButton* Restart;
    QPushButton* End;
    std::function<void()> OnRestart; // quiz on again: a fresh score
    std::function<void()> OnEnd;     // quiz off
};
