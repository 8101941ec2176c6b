#pragma once

#include <QWidget>

// A slide preview of the main window (skeleton).
class VeloriaHRP : public QWidget
{
    Q_OBJECT
public:
    explicit VeloriaHRP(QWidget *parent = nullptr, const char *name = nullptr);
};
