#pragma once

#include <QImage>
#include <QWidget>

// One tile of the neighbour window: its own contrast-stretched copy of one
// image, drawn scaled to the tile with the tile's number over it.
class StackNeighborView : public QWidget {
    Q_OBJECT
public:
    explicit StackNeighborView(QWidget *parent = nullptr, const char *name = nullptr);

    int tileNumber = 0;
    QImage sourceImage;
    QImage shownImage;
    int lowR = 0;
    int lowG = 0;
    int lowB = 0;
    int highR = 0;
    int highG = 0;
    int highB = 0;
    int rangeR = 0;
    int rangeG = 0;
    int rangeB = 0;
    // The stretch covers only this much of the image, from its top left corner.
    int stretchWidth = 640;
    int stretchHeight = 480;

    // Repaints the tile at once.
    void doPaint();

public slots:
    void setImage(QImage &image);
    void filterOnScreen();

protected:
    void paintEvent(QPaintEvent *event) override;
};
