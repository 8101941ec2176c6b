#pragma once

#include "stackinfo.h"

#include <QDialog>

class VeloriaStack;

// The analysis window of one stack (skeleton).
class ImageWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ImageWindow(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                         Qt::WindowFlags fl = {});

    VeloriaStack *veloriaStack = nullptr;
    float pixResX = 0.0f;
    float pixResY = 0.0f;

public slots:
    virtual void loadTemp();

signals:
    void pixRes(float x, float y);
    void countChanged(int count);
    void infoFromStack(StackInfo info);
};
