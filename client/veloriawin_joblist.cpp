// Connecting to the job list or the library, filtering and sorting it.

#include "veloriawin.h"

void VeloriaWin::handleConnectButton() {}

void VeloriaWin::handleLibraryButton() {}

void VeloriaWin::handleListAllCheck(bool) {}

void VeloriaWin::handleListStrainCheck(bool) {}

void VeloriaWin::handleNameCheck(int) {}

void VeloriaWin::handleTimeCheck(int) {}

void VeloriaWin::jobListReply(int) {}
