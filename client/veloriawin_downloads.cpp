// The download queue and its progress.

#include "veloriawin.h"

bool VeloriaWin::existsLocally(QString) { return false; }

void VeloriaWin::handleStackDownload() {}

void VeloriaWin::updateJobProgress(int, int) {}

void VeloriaWin::updateDloadStatus(int) {}

void VeloriaWin::handleCancelButton() {}

void VeloriaWin::handleDloadAllButton() {}

void VeloriaWin::stackPathReply(int) {}

void VeloriaWin::downloadReply(int) {}
