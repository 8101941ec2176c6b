// The stack information panel, Analyze and the counting-box controls.

#include "veloriawin.h"

void VeloriaWin::setSomeInfoFromStack() {}

void VeloriaWin::setInfoFromStack(StackInfo) {}

void VeloriaWin::handleCountButton() {}

void VeloriaWin::handleCBoxButton(bool) {}

void VeloriaWin::handleChangeButton() {}

void VeloriaWin::updateMMEdit() {}

void VeloriaWin::updatePixEdit() {}

void VeloriaWin::updateCount(int) {}

