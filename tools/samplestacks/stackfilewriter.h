#pragma once

#include "integerpair.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

// Everything that goes into one stack file. The defaults make a well-formed
// file from the images alone; the overrides below let a test write odd ones.
struct StackFileContents {
    QByteArray firstWord = "STACK"; // a first character "N" marks neighbour images
    QByteArray slideName = "R1234";
    QByteArray headerText3 = "zelva-test";
    QByteArray headerWord4 = "word4";
    QByteArray line4Rest = "w2 w3 w4 w5"; // the four words after headerWord4
    float objective = 40.0f;
    float optivar = 1.25f;
    float numAperture = 0.95f;
    QByteArray cameraName = "TestCam";
    QByteArray opticsName = "TestOptics";
    IntegerPair headerPair { 1360, 1024 };
    float pixResX = 0.16f;
    float pixResY = 0.17f;
    float xPos = 123456.0f;
    float yPos = 65432.0f;
    QVector<float> zPositions; // one per JPEG; missing ones are 10 * index
    QVector<QByteArray> jpegs; // the n stack images, then, with neighbors, 8 more
    bool neighbors = false; // if true and firstWord does not start with "N", "N" is prefixed
    QByteArray lineEnd = "\n"; // ends every header and index line

    // Overrides for odd files.
    std::optional<int> imageCount; // line 10; unset: jpegs.size(), less 8 with neighbors
    QVector<QByteArray> headerLines; // non-empty: these lines (each + lineEnd) instead of the ten
    QVector<qint64> offsets; // non-empty: written in the index instead of the true offsets
    QVector<QByteArray> indexLines; // non-empty: these lines (each + lineEnd) instead of the index
    QByteArray trailer; // bytes appended after the last image
};

// The ten header lines, each ended by lineEnd.
QByteArray writeStackHeader(const StackFileContents &contents);
QByteArray writeStackFile(const StackFileContents &contents);
bool writeStackFileTo(const QString &path, const StackFileContents &contents);

// True offsets of contents.jpegs, counted from the start of the image data.
QVector<qint64> jpegOffsets(const QVector<QByteArray> &jpegs);

QByteArray encodeJpeg(const QImage &image, int quality = 90);

// A small colour image that differs from the one of any other seed, so tests
// can tell decoded images apart.
QImage makeTestImage(int seed, int width = 32, int height = 24);

// A well-formed stack of imageCount images (and the 8 neighbours), each made
// by makeTestImage(index).
StackFileContents makeTestStack(int imageCount, bool neighbors, int width = 32, int height = 24);
