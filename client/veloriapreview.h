#pragma once

#include <QWidget>

// A slide preview of the main window (skeleton).
class VeloriaPreview : public QWidget
{
    Q_OBJECT
public:
    explicit VeloriaPreview(QWidget *parent = nullptr, const char *name = nullptr);
};
