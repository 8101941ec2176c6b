// zelva-analysis-shot OUT.png: the analysis window in counting mode, with a
// few traced marks, the counting box and the ruler, written as a PNG.

#include "imagewindow.h"
#include "stackfilewriter.h"
#include "stackneighborwin.h"
#include "statwindow.h"
#include "tissue.h"
#include "veloriastack.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int depths = 12;
constexpr double top = 1000.0; // stage units
constexpr double depthStep = 25.0;

StackFileContents sampleStack()
{
    QRandomGenerator random(20261215);
    StackFileContents stack;
    stack.slideName = "R1234";
    stack.pixResX = 0.16f;
    stack.pixResY = 0.16f;
    const Field field = makeField(random, 70, width, height, top, top + depthStep * (depths - 1));
    for (int k = 0; k < depths; ++k) {
        const double depth = top + depthStep * k;
        stack.zPositions.append(float(depth));
        stack.jpegs.append(
            encodeJpeg(renderFocus(field, width, height, depth, 60.0, random.generate()), 88));
    }
    return stack;
}

// The mouse as the window system reports it: a press, drags with the left
// button held, and a release.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(
        type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// A closed outline traced with the mouse, as the user draws one.
void traceOutline(QWidget *stack, QPoint centre, int radius)
{
    sendMouse(stack, QEvent::MouseButtonPress, centre + QPoint(radius, 0));
    for (int step = 1; step < 16; ++step) {
        const double angle = step * 2.0 * M_PI / 16.0;
        sendMouse(stack, QEvent::MouseMove,
            centre + QPoint(int(radius * std::cos(angle)), int(radius * std::sin(angle))));
    }
    sendMouse(stack, QEvent::MouseButtonRelease, centre + QPoint(radius, -2));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: zelva-analysis-shot OUT.png\n";
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R1234 105000 48000"));
    if (!dir.isValid() || !writeStackFileTo(path, sampleStack())) {
        QTextStream(stderr) << "cannot write the sample stack\n";
        return 1;
    }

    ImageWindow window;
    window.veloriaStack->tempFile = path;
    window.veloriaStack->stackName = QStringLiteral("R1234 105000 48000");
    window.pixResX = window.pixResY = 0.16f;
    window.setWindowTitle(QStringLiteral("Zelva 3-D 1.7 - ") + path);
    window.loadTemp();
    window.show();

    // The settings the window starts with: marks are ORed onto the image and
    // show on the dark fluorescence field as they are.
    QEventLoop loaded;
    QObject::connect(&window, &ImageWindow::infoFromStack, &loaded, &QEventLoop::quit);
    window.loadButton->click();
    loaded.exec();

    window.stackSlider->setValue(5);
    window.colorCombo->setCurrentIndex(2);
    traceOutline(window.veloriaStack, QPoint(250, 200), 28);
    traceOutline(window.veloriaStack, QPoint(380, 280), 20);
    click(window.veloriaStack, QPoint(300, 300));
    window.colorCombo->setCurrentIndex(0);
    traceOutline(window.veloriaStack, QPoint(120, 120), 18);
    QApplication::processEvents();

    const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    delete window.statWindow;
    delete window.neighborWindow;
    return saved ? 0 : 1;
}
