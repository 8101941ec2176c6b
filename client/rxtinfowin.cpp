#include "rxtinfowin.h"

rxtInfoWin::rxtInfoWin(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "rxtInfoWin"));
    setModal(modal);
}

void rxtInfoWin::setInfo(QString) {}
void rxtInfoWin::fetchInfo() {}
