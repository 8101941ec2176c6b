// The channel pool and the reply dispatcher.

#include "veloriawin.h"

int VeloriaWin::nextAvailableCon() { return -1; }

void VeloriaWin::dataReady(int) {}

