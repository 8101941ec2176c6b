// Strain, sex and age of a slide from the slide database.

#include "veloriawin.h"

void VeloriaWin::fetchRXTInfo(QString, QString &, QString &, QString &) {}

