#include "veloriawin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    auto *window = new VeloriaWin(nullptr, nullptr, Qt::Window);
    window->show();
    return app.exec();
}
