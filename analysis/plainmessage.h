#pragma once

#include <QMessageBox>
#include <QString>

// A message box with the one button "OK", modal over parent. Its text is shown
// as plain text, since it often carries file or stack names from outside.
void showPlainMessage(
    QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text);
