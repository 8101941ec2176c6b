#include "veloriastack.h"

VeloriaStack::VeloriaStack(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "VeloriaStack"));
}
