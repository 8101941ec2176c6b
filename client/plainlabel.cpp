/*
 * Sets the format before the text, so the text is never parsed as rich text.
 */
#include "plainlabel.h"

#include <QLabel>

void setPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}
