#include "application.h"

#include "rtl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

TApplication Application;

std::string TApplication::ErrorText(const std::string& message)
{
    return ShownErrorText(message);
}

void TApplication::HandleException(const std::string& message)
{
    const std::string text = ErrorText(message);
    if (OnError) {
        OnError(text);
        return;
    }
    QString title = QString::fromStdString(Title);
    if (title.isEmpty())
        title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(text), QMessageBox::Ok);
    ++modalDepth_;
    box.exec();
    --modalDepth_;
}

void EnsureRuntimeDir()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set != nullptr && *set != '\0')
        return;
    const char* tmp = std::getenv("TMPDIR");
    const uid_t uid = geteuid();
    const std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/runtime-" + std::to_string(uid);
    if (mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return;
    // lstat: a link planted under that name by someone else is not followed.
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return;
    if ((st.st_mode & 07777) != S_IRWXU && chmod(dir.c_str(), S_IRWXU) != 0)
        return;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

void TApplication::WakeIdle()
{
    for (TApplicationEvents* e : events_)
        e->Wake();
}

void TApplication::Register(TApplicationEvents* events)
{
    events_.push_back(events);
}

void TApplication::Unregister(TApplicationEvents* events)
{
    events_.erase(std::remove(events_.begin(), events_.end(), events), events_.end());
}

TApplicationEvents::TApplicationEvents(QObject* owner)
    : QObject(owner)
{
    timer_.setInterval(0);
    timer_.setTimerType(Qt::PreciseTimer); // a slow tempo keeps its pace
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (Application.InModalLoop()) {
            // The box's own loop must not run frames; its close wakes us again.
            timer_.stop();
            return;
        }
        // A frame that is not due yet is not run: the loop sleeps until it is.
        const double wait = Pacer.Wait(Now());
        if (wait > 0) {
            timer_.start(int(wait + 0.999));
            return;
        }
        if (Idle()) {
            timer_.stop();
            return;
        }
        Pacer.Ran(Now());
        const int next = int(Pacer.Wait(Now()) + 0.999);
        if (timer_.interval() != next)
            timer_.start(next);
    });
    Application.Register(this);
}

TApplicationEvents::~TApplicationEvents()
{
    Application.Unregister(this);
}

bool TApplicationEvents::Idle()
{
    bool done = true;
    if (OnIdle) {
        try {
            OnIdle(QCoreApplication::instance(), done);
        } catch (const std::bad_alloc& e) {
            if (Application.PassAllocationFailures)
                throw;
            Application.HandleException(e.what());
        } catch (const std::exception& e) {
            // Done may already be false: then the next turn comes after the box.
            Application.HandleException(MessageOf(e));
        }
    }
    return done;
}

void TApplicationEvents::Wake()
{
    // A loop asleep until its next frame is due keeps its timer: input does
    // not hurry the tempo.
    if (!timer_.isActive() && QCoreApplication::instance())
        timer_.start(0);
}

double TApplicationEvents::Now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) / 1e6;
}
