// The stacks location, the stacks folder and the local list.

#include "veloriawin.h"

void VeloriaWin::refreshClientStackList() {}

void VeloriaWin::writeJobsFile() {}

void VeloriaWin::handleFolderButton() {}

