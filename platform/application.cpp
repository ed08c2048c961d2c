#include "application.h"

#include "rtl.h"
#include "texts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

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
    ShowError(ErrorText(message));
}

std::string TApplication::ErrorTitle() const
{
    std::string name = Title;
    if (name.empty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    return Tx("error.title", {name});
}

void TApplication::ShowError(const std::string& text)
{
    if (OnError) {
        OnError(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(ErrorTitle()), QString::fromStdString(text),
                    QMessageBox::Ok);
    ++modalDepth_;
    box.exec();
    --modalDepth_;
}

namespace {

// The folder that runtime folders go in: $TMPDIR when it names an existing
// folder by its full path, else /tmp.
std::string RuntimeParent()
{
    const char* set = std::getenv("TMPDIR");
    struct stat st {};
    if (set != nullptr && set[0] == '/' && stat(set, &st) == 0 && S_ISDIR(st.st_mode))
        return set;
    return "/tmp";
}

// Only a folder that is the user's own, no link, and closed to everyone else
// is kept: one that others could write may hold what they put there.
bool IsPrivateFolder(const std::string& dir, uid_t uid)
{
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 07777) == S_IRWXU;
}

std::string FreshFolder; // made by mkdtemp for this run; removed at exit when empty

void RemoveFreshFolder()
{
    rmdir(FreshFolder.c_str());
}

} // namespace

void EnsureRuntimeDir()
{
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set != nullptr && *set != '\0')
        return;
    const uid_t uid = geteuid();
    const std::string parent = RuntimeParent();
    const std::string dir = parent + "/runtime-" + std::to_string(uid);
    // A new folder of ours is made closed; umask may have taken more away.
    if (mkdir(dir.c_str(), S_IRWXU) == 0)
        chmod(dir.c_str(), S_IRWXU);
    if (IsPrivateFolder(dir, uid)) {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        return;
    }
    // The name is taken by something we must not use: a folder of our own
    // beside it, in the parent or else in /tmp, so Qt never makes one itself.
    for (const std::string& under : {parent, std::string("/tmp")}) {
        std::string pattern = under + "/runtime-" + std::to_string(uid) + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            FreshFolder = pattern;
            std::atexit(RemoveFreshFolder);
            setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
            return;
        }
    }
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

void LoadQtTranslations(const std::string& code)
{
    static QTranslator* translator = nullptr;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    auto* loaded = new QTranslator;
    if (code != "en" && loaded->load(QStringLiteral("qtbase_") + QString::fromStdString(code),
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded);
        translator = loaded;
    } else {
        delete loaded;
    }
    // The widgets hear of the change by posted events: at once, not on the next turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}
