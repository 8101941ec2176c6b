#pragma once

#include "ui_statwindow.h"

#include <QDialog>
#include <QStringList>

// "Mark Stats": the mark stat entries of one analysis window, as text and as a
// table of identifier, area and perimeter. Both views are rebuilt from each
// list the stack widget sends.
class StatWindow : public QDialog, public Ui::StatWindow {
    Q_OBJECT
public:
    explicit StatWindow(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
        Qt::WindowFlags fl = {});

public slots:
    virtual void init();
    virtual void setText(QStringList stats);
    virtual void clearTable();
    virtual void clearList();

protected slots:
    virtual void languageChange();
};
