#include "veloriawin.h"

VeloriaWin::VeloriaWin(QWidget *parent, const char *, Qt::WindowFlags fl) : QMainWindow(parent, fl)
{
    setupUi(this);
}

VeloriaWin::~VeloriaWin() {}

void VeloriaWin::fileExit() {}
void VeloriaWin::languageChange() {}
void VeloriaWin::init() {}
void VeloriaWin::destroy() {}
