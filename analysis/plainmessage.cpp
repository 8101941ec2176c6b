/*
 * Shows a plain-text message box with one OK button and waits until it closes.
 */
#include "plainmessage.h"

#include <QCoreApplication>
#include <QPushButton>

void showPlainMessage(
    QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // Uses QMessageBox's translation context, so Qt's translations word the button.
    QPushButton *ok
        = box.addButton(QCoreApplication::translate("QMessageBox", "OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.exec();
}
