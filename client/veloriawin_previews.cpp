// Pointing both slide previews at a stack.

#include "veloriawin.h"

void VeloriaWin::updatePreviews(QString) {}

void VeloriaWin::updatePreviews(QTreeWidgetItem *) {}

void VeloriaWin::updatePreviews(QListWidgetItem *) {}

