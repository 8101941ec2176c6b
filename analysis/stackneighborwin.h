#pragma once

#include "ui_stackneighborwin.h"

#include <QDialog>
#include <QImage>
#include <QVector>

// The eight neighbouring stacks of a stack around its own preview image, in a
// 3 by 3 grid of tiles.
class StackNeighborWin : public QDialog, public Ui::StackNeighborWin {
    Q_OBJECT
public:
    explicit StackNeighborWin(QWidget *parent = nullptr, const char *name = nullptr,
        bool modal = false, Qt::WindowFlags fl = {});

    void init();

public slots:
    // neighborimage: the eight neighbour images in stack-file order, then the
    // preview image.
    virtual void updateImage(QVector<QImage> neighborimage);

protected slots:
    virtual void languageChange();
};
