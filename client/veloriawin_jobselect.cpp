// Job selection, the server stack list, scopes and stack sizes.

#include "veloriawin.h"

void VeloriaWin::handleJobSelection(QTreeWidgetItem *) {}

void VeloriaWin::getScopeInfo(QString) {}

void VeloriaWin::getStackSize(QListWidgetItem *) {}

void VeloriaWin::rxtCheck(int) {}

void VeloriaWin::stackListReply(int) {}

void VeloriaWin::scopeReply(int) {}

void VeloriaWin::slideReply(int) {}

void VeloriaWin::stackSizeReply(int) {}
