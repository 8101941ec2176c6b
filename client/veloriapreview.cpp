#include "veloriapreview.h"

VeloriaPreview::VeloriaPreview(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "VeloriaPreview"));
}
