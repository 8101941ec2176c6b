#pragma once

#include <QDialog>
#include <QString>

// The slide information dialog (skeleton).
class rxtInfoWin : public QDialog
{
    Q_OBJECT
public:
    explicit rxtInfoWin(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                        Qt::WindowFlags fl = {});

public slots:
    virtual void setInfo(QString slide);
    virtual void fetchInfo();
};
