#pragma once

#include "decodeahead.h"
#include "stackfile.h"
#include "stackinfo.h"
#include "ui_imagewindow.h"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QVector>

class QKeyEvent;
class QPaintEvent;
class QTimer;
class StackNeighborWin;
class StatWindow;

/**
 * The analysis window of one stack.
 *
 * In settings mode it shows the stack's preview image and the five display
 * settings; "Load Stack" switches it to counting mode for good and adds the
 * stack's images one per pass of the event loop, decoded ahead of the passes
 * on helper threads (DecodeAhead). The main window writes
 * pixResX and pixResY and the stack widget's tempFile and stackName, then
 * calls loadTemp() once.
 */
class ImageWindow : public QDialog, public Ui::ImageWindow {
    Q_OBJECT
public:
    explicit ImageWindow(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
        Qt::WindowFlags fl = {});
    ~ImageWindow() override;

    float pixResX = 0.0f; // micrometres per pixel; scales the ruler
    float pixResY = 0.0f;
    int committedDepth = 1;
    // The whole stack file while it loads; empty once the last image is in.
    QByteArray stackBuffer;
    QImage previewImage;
    int loadChannel = 0;
    bool loadInvert = false;
    bool loadContrast = false;
    QFile stackFile;
    int loadCounter = 0;
    StackInfo stackInfo;
    QTimer *loadTimer = nullptr;
    qsizetype stackCursor = 0; // start of the image data in stackBuffer
    int loadBrightness = 100;
    int loadFilter = 0;
    StatWindow *statWindow = nullptr;
    StackNeighborWin *neighborWindow = nullptr;
    QVector<QImage> neighborImages;
    int endOfStackData = 0;
    StackFile::Layout stackLayout;

public slots:
    virtual void handleClearButton();
    virtual void loadTemp();
    void keyPressEvent(QKeyEvent *k) override;
    void keyReleaseEvent(QKeyEvent *k) override;
    virtual void handleZeroZButton();
    virtual void updateZLabel(int n);
    virtual void getSingleJPEG();
    virtual void displayImages(int b, int ch, bool c, int f, bool in);
    virtual void handleClearSettingsButton();
    virtual void handleChangeDepthButton();
    virtual void handleLoadStackButton();
    virtual void handleChangeButton();
    virtual void checkDepth();
    virtual void displayStackNeighbor();
    void paintEvent(QPaintEvent *event) override;
    virtual void drawRuler();

signals:
    void pixRes(float x, float y);
    void countChanged(int count);
    void infoFromStack(StackInfo info);

protected slots:
    virtual void languageChange();

private:
    void init();
    void destroy();
    void makeSettingsConnections();
    void resetSettingsControls();
    QList<QWidget *> settingsModeWidgets() const;
    QList<QWidget *> countingModeWidgets() const;
    bool readStack();
    bool anyImageDecodes() const;
    void refuseStack(const QString &reason);
    void refuseForMemory();
    bool addDecodedImage(int index);
    void abandonLoad();
    void stopLoad();
    void finishLoad();

    int lastDecodedIndex = -1; // of the timed load, -1 before the first image decodes
    DecodeAhead decodeAhead; // decodes the timed load's images ahead of it
};
