#pragma once

#include <QString>

// A text of the main window made outside its class (the plain units beside
// its slots), translated in the window's context.
QString windowTr(const char *text);
