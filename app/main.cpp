// Starts the plate window and runs the message loop until it is closed.
#include "../facsSteer/moveplate.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TMovePlate MovePlate;
    MovePlate.show();
    Application.WakeIdle(); // the first idle turn starts the frames
    app.exec();
    return 0;
}
