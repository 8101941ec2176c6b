// The version check and the web pages.

#include "veloriawin.h"

void VeloriaWin::checkVersion() {}

void VeloriaWin::openURL(QString *) {}

void VeloriaWin::handleHelpButton() {}

void VeloriaWin::versionReply(int) {}

// Nothing sends this task any more; its reply is taken and dropped.
void VeloriaWin::fileTimeReply(int) {}
