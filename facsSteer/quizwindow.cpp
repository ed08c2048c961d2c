/*
 * Builds the game's box and copies the game's texts into it. The constructor makes the widgets and
 * ends with ShowCaptions, which can be called again when the language changes. ShowQuiz takes the
 * answer, the score and whether the game is on from the TQuiz it is given, and keeps no reference
 * to it. Clicks go out through OnRestart and OnEnd.
 */
#include "quizwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TQuizWindow::TQuizWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("QuizWindow"));
    auto* layout = new QVBoxLayout(this);
    Said = new QLabel(this);
    Said->setObjectName(QStringLiteral("QuizSaid"));
    Said->setWordWrap(true);
    Said->setMinimumHeight(64);
    Said->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont large = Said->font();
    large.setPointSizeF(large.pointSizeF() * 1.25); // read from the back of a class room too
    Said->setFont(large);
    Score = new QLabel(this);
    Score->setObjectName(QStringLiteral("QuizScore"));
    QFont bold = large;
    bold.setBold(true);
    Score->setFont(bold);
    Restart = new QPushButton(this);
    Restart->setObjectName(QStringLiteral("QuizRestart"));
    End = new QPushButton(this);
    End->setObjectName(QStringLiteral("QuizEnd"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Score, 1);
    buttons->addWidget(Restart);
    buttons->addWidget(End);
    layout->addWidget(Said, 1);
    layout->addLayout(buttons);
    // The callbacks are looked up at the click, so the owner may set them after construction;
    // while one is empty, its button does nothing.
    connect(Restart, &QPushButton::clicked, this, [this] { if (OnRestart) OnRestart(); });
    connect(End, &QPushButton::clicked, this, [this] { if (OnEnd) OnEnd(); });
    resize(460, 150);
    // Both buttons must exist by now, as their texts are set here.
    ShowCaptions();
}

void TQuizWindow::ShowCaptions()
{
    setWindowTitle(QString::fromStdString(QuizText("caption")));
    Restart->setText(QString::fromStdString(QuizText("restart")));
    End->setText(QString::fromStdString(QuizText("end")));
}

void TQuizWindow::ShowQuiz(const TQuiz& quiz)
{
    const QString said = QString::fromStdString(quiz.Said());
    if (Said->text() != said)
        Said->setText(said);
    const QString score = QString::fromStdString(quiz.Score());
    if (Score->text() != score)
        Score->setText(score);
    End->setEnabled(quiz.On());
}
