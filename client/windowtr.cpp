/*
 * Translates a text in the main window's context from code outside its class.
 */
#include "windowtr.h"

#include <QCoreApplication>

QString windowTr(const char *text)
{
    // The context is the class name that tr() inside VeloriaWin uses, so both share one
    // translation entry.
    return QCoreApplication::translate("VeloriaWin", text);
}
