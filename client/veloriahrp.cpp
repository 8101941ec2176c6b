#include "veloriahrp.h"

VeloriaHRP::VeloriaHRP(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "VeloriaHRP"));
}
