// Starts the plate window and runs the message loop until it is closed.
#include "../facsSteer/moveplate.h"
#include "../platform/application.h"

#include <QApplication>
#include <QIcon>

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

} // namespace

int main(int argc, char* argv[])
{
    EnsureRuntimeDir();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication::setWindowIcon(PlateIcon());
    TMovePlate MovePlate;
    MovePlate.show();
    Application.WakeIdle(); // the first idle turn starts the frames
    return app.exec();
}
