// Showing where the stacks of a job lie on the whole-slide preview.

#include "veloriawin.h"

void VeloriaWin::showDistribution(int) {}

