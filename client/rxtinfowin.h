#pragma once

#include "ui_rxtinfowin.h"

#include <QDialog>
#include <QString>

// Shows the slide database's record of one slide (strain, cutting plane, age,
// sex, body and brain weight, celloidin ID) in a read-only text field.
class rxtInfoWin : public QDialog, public Ui::rxtInfoWin {
    Q_OBJECT
public:
    explicit rxtInfoWin(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
        Qt::WindowFlags fl = {});

    QString slide;

public slots:
    virtual void setInfo(QString s);
    virtual void fetchInfo();

protected slots:
    virtual void languageChange();
};
