#pragma once

#include <QList>
#include <QObject>

#include <array>

/**
 * Measures a traced outline: records its pixels row by row and its length, and
 * gives the enclosed area. Works in the widget's pixel coordinates; lengths and
 * areas come out in micrometres once the pixel size is set (pixels before).
 */
class AreaFinder : public QObject {
    Q_OBJECT
public:
    static constexpr int maxRows = 480;

    AreaFinder();

    void setImageSize(int width, int height);
    void setMicronsPerPix(float x, float y);
    void addCoord(int x, int y);
    void addLine(int x1, int y1, int x2, int y2);
    float calcArea();
    float calcPerimeter();
    void reset();
    int countInteriorPix(QList<int> row);

    // rows[y]: the distinct x of the outline in image row y, in the order added
    // until calcArea() sorts them.
    std::array<QList<int>, maxRows> rows;
    int height = maxRows;
    int width = 640;
    float perimeter = 0.0f;
    float umPerPixX = 1.0f;
    float umPerPixY = 1.0f;

private:
    void addVertical(int x, int y1, int y2);
    void addSloped(int x1, int y1, int x2, int y2);
};
