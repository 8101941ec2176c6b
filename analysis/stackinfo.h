#pragma once

#include "integerpair.h"

#include <QMetaType>
#include <QString>
#include <QVector>

// The header and image index of one stack file, filled by
// StackFile::readLayout() (whole file) or StackFile::scanHeader() (header
// only). Copied by value; the two vectors are implicitly shared, so a copy
// shares them until one side writes.
struct StackInfo {
    QString slideName; // at most 7 characters
    QString headerText3; // at most 63 characters
    QString headerWord4; // at most 31 characters
    QString cameraName; // at most 63 characters
    QString opticsName; // at most 31 characters
    int imageCount = 0;
    int fileSize = 0;
    float xPos = 0.0f; // stage units (tenths of a micrometre)
    float yPos = 0.0f;
    float objective = 0.0f;
    float optivar = 0.0f;
    float numAperture = 0.0f;
    float pixResX = 0.0f; // micrometres per pixel
    float pixResY = 0.0f;
    IntegerPair headerPair;
    // Element 0 always exists, so a record that was never filled reads 0.
    QVector<float> zPositions { 0.0f };
    QVector<int> imageOffsets { 0 };
};

Q_DECLARE_METATYPE(StackInfo)
