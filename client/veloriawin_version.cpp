// The version check and the web pages.

#include "veloriawin.h"

void VeloriaWin::checkVersion() {}

void VeloriaWin::openURL(QString *) {}

void VeloriaWin::handleHelpButton() {}

