#include "application.h"

#include "rtl.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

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
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (Application.InModalLoop()) {
            // The box's own loop must not run frames; its close wakes us again.
            timer_.stop();
            return;
        }
        if (Idle())
            timer_.stop();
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
        } catch (const std::exception& e) {
            // Done may already be false: then the next turn comes after the box.
            Application.HandleException(e.what());
        }
    }
    return done;
}

void TApplicationEvents::Wake()
{
    if (!timer_.isActive() && QCoreApplication::instance())
        timer_.start();
}
