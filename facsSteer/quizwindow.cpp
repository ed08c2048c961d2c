#include "quizwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TQuizWindow::TQuizWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("QuizWindow"));
    setWindowTitle(QString::fromUtf8(QuizText("caption")));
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
    Restart = new QPushButton(QString::fromUtf8(QuizText("restart")), this);
    Restart->setObjectName(QStringLiteral("QuizRestart"));
    End = new QPushButton(QString::fromUtf8(QuizText("end")), this);
    End->setObjectName(QStringLiteral("QuizEnd"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Score, 1);
    buttons->addWidget(Restart);
    buttons->addWidget(End);
    layout->addWidget(Said, 1);
    layout->addLayout(buttons);
    connect(Restart, &QPushButton::clicked, this, [this] { if (OnRestart) OnRestart(); });
    connect(End, &QPushButton::clicked, this, [this] { if (OnEnd) OnEnd(); });
    resize(460, 150);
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
