// Starts the plate window and runs the message loop until it is closed.
//   astar-graph [FILE]   FILE: a script that plays in the window first
#include "../facsSteer/moveplate.h"
#include "../platform/application.h"
#include "../tools/replay/windowplay.h"
#include "../platform/texts.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

#include <xcb/xcb.h>

#include <iostream>

namespace {

// The name of the desktop entry that the package installs
// (packaging/de.astargraph.AStarGraph.desktop): desktops use it to match the
// window to its menu entry and icon.
const char* const DesktopFileName = "de.astargraph.AStarGraph";

// Every size of the icon embedded from app/app.qrc, so that the window
// manager picks a sharp one for the title bar and the task switcher alike,
// installed or not.
QIcon PlateIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

// Qt's xcb platform takes no notice when the window's X window is destroyed
// from outside (xdotool windowclose, xkill, a window manager giving up on
// it): the window would live on unseen, running frames at full speed. Its
// DestroyNotify ends the program as closing the window does, with status 0.
class TWindowGone : public QAbstractNativeEventFilter {
public:
    explicit TWindowGone(TPlayingWindow& windows)
        : windows_(windows)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event that another client sent.
        const uint8_t kind = uint8_t(event->response_type & ~SentEventBit);
        if (kind == XCB_DESTROY_NOTIFY &&
            static_cast<const xcb_destroy_notify_event_t*>(message)->window == windows_.Window().internalWinId())
            QCoreApplication::exit(0); // leaves the box's loop too, when one is open
        return false;
    }

private:
    static constexpr uint8_t SentEventBit = 0x80;
    TPlayingWindow& windows_; // the window shown now: one that a script replaced is gone on purpose
};

// `--lang CODE` or `--lang=CODE`: the language of every text from the start
// (German without it). Other arguments are left to the rest of main. False,
// with the reason on standard error, for a language the program has no
// catalogue of.
bool ChooseLanguage(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char* code = nullptr;
        if (std::strcmp(argv[i], "--lang") == 0)
            code = i + 1 < argc ? argv[++i] : "";
        else if (std::strncmp(argv[i], "--lang=", 7) == 0)
            code = argv[i] + 7;
        if (code && !SetLanguage(code)) {
            std::string known;
            for (const std::string& language : BuiltInLanguages())
                known += (known.empty() ? "" : ", ") + language;
            std::fprintf(stderr, "astar-graph: no language '%s' (%s)\n", code, known.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    EnsureRuntimeDir();
    if (!ChooseLanguage(argc, argv))
        return 2;
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication::setWindowIcon(PlateIcon());
    // What a played script prints (dump, search) goes to standard output.
    TPlayingWindow windows(std::cout);
    TWindowGone windowGone(windows);
    app.installNativeEventFilter(&windowGone);
    // Qt has taken its own options out; --lang was read above.
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--lang")) {
            ++i;
            continue;
        }
        if (args.at(i).startsWith(QLatin1String("--lang=")))
            continue;
        windows.PlayFile(args.at(i).toStdString());
        break;
    }
    windows.Window().show();
    Application.WakeIdle(); // the first idle turn starts the frames
    return app.exec();
}
