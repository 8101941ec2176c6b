#include "veloriawin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Deliberately not deleted: the window lives until the process ends.
    auto *window = new VeloriaWin(nullptr, nullptr, Qt::Window);
    window->show();
    // The program ends with its last visible top-level window, whichever it is
    // (an analysis window may outlive the main window).
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return app.exec();
}
