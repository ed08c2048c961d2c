#include "windowplay.h"

#include "lessons.h"
#include "replay.h"

#include "../../facsSteer/moveplate.h"
#include "../../platform/rtl.h"
#include "../../platform/texts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

TPlayingWindow::TPlayingWindow(std::ostream& out)
    : out_(out)
{
    MakeWindow();
}

TPlayingWindow::~TPlayingWindow()
{
    // Windows that scripts replaced go now, also where no loop runs any more
    // (a test, the program after its loop).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TPlayingWindow::MakeWindow()
{
    std::unique_ptr<TMovePlate> old = std::move(window_);
    // A fresh program: the random source at its start value, then the window.
    RandomState = 0;
    window_ = std::make_unique<TMovePlate>();
    TMovePlate& w = *window_;
    w.AcceptScriptDrops([this](const std::string& file) { PlayFile(file); });
    w.OnLessons = [this] { ChooseLesson(); };
    if (!old)
        return;
    w.setGeometry(old->geometry());
    if (old->isVisible()) {
        // Shown before the old one goes, so that the program never has no window.
        w.show();
        old->hide();
    }
    // Its handler may be what called this: it goes once the loop is back.
    old.release()->deleteLater();
}

int TPlayingWindow::Play(std::istream& script)
{
    MakeWindow();
    TWindowFace face(*window_);
    std::ostringstream bad;
    TScriptRunner runner(face, out_, bad); // no picture writers: a script writes no files here
    const int status = runner.Run(script);
    Application.WakeIdle();
    if (status != ReplayOk) {
        // As the page says it.
        std::string reason = bad.str();
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        Application.ShowError(Tx("script.stops", {reason}));
    }
    return status;
}

int TPlayingWindow::PlayFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const std::string reason = std::strerror(errno);
        Application.ShowError(Tx("script.unreadable", {path + ": " + reason}));
        return ReplayBadScript;
    }
    return Play(file);
}

int TPlayingWindow::PlayText(const std::string& script)
{
    std::istringstream in(script);
    return Play(in);
}

void TPlayingWindow::ChooseLesson()
{
    QMenu menu(window_.get());
    menu.setObjectName(QStringLiteral("LessonMenu"));
    menu.setTitle(QString::fromStdString(Tx("share.lessons")));
    for (size_t i = 0; i < ReadyLessonCount; ++i) {
        QAction* action = menu.addAction(QString::fromUtf8(Language() == "de" ? ReadyLessons[i].TitleDe : ReadyLessons[i].TitleEn));
        action->setData(int(i));
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen)
        PlayText(ReadyLessons[chosen->data().toInt()].Script);
}
