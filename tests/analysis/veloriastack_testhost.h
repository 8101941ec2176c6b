#pragma once

// What the stack widget suites share: a parent that passes key state the way
// the analysis window does, uniform images, and mouse strokes.

#include "veloriastack.h"

#include <QKeyEvent>
#include <QtTest>

#include <memory>

class StackHost : public QWidget {
public:
    StackHost()
    {
        resize(660, 500);
        stack = new VeloriaStack(this, "veloriaStack");
        stack->setGeometry(10, 10, 640, 480);
    }

    VeloriaStack *stack = nullptr;

    // Shown, as in the analysis window, so that repaints really paint.
    bool showExposed()
    {
        show();
        return QTest::qWaitForWindowExposed(this);
    }

protected:
    // Keys the stack widget leaves alone reach its parent, as in the analysis window.
    void keyPressEvent(QKeyEvent *e) override
    {
        stack->keyChar = e->text().isEmpty() ? '\0' : e->text().at(0).toLatin1();
    }
    void keyReleaseEvent(QKeyEvent *) override { stack->keyChar = 'a'; }
};

inline QImage uniformImage(QRgb colour, QSize size = QSize(640, 480))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Adds count images of one colour, unprocessed.
inline void addUniformImages(VeloriaStack &stack, int count, QRgb colour)
{
    for (int i = 0; i < count; ++i) {
        QImage image = uniformImage(colour);
        stack.addImage(image, 100, 0, false, 0, false);
    }
}

// Press at the first point, move through the middle ones, release at the last.
inline void stroke(QWidget *widget, const QList<QPoint> &points)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, points.first());
    for (int i = 1; i + 1 < points.size(); ++i)
        QTest::mouseMove(widget, points.at(i));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, points.last());
}

inline void click(QWidget *widget, QPoint pos)
{
    stroke(widget, { pos, pos });
}

inline QRgb pixelAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000u;
}

// What the widget shows: its display buffer with the counting box on top.
inline QImage shownBy(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
