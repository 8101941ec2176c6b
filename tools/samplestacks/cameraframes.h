#pragma once

#include <QByteArray>
#include <QImage>

// Frames as a camera on a microscope delivers them, for the benchmarks: soft
// stained cells on a pale ground, blurred by the focus, with sensor noise,
// about 100 KB each as JPEG. Decoding them costs what real stacks cost.

constexpr int cameraFrameWidth = 640;
constexpr int cameraFrameHeight = 480;

// The field of one stack of `depths` images, focused at image `depth`: the
// same cells at every depth, each sharpest at a depth of its own, and noise
// that differs from depth to depth.
QImage cameraFrame(int depth, int depths);

// cameraFrame() as the camera's JPEG file (quality 90).
QByteArray cameraFrameJpeg(int depth, int depths);

// The plain JPEG decode that the benchmarks measure against.
QImage decodeJpeg(const QByteArray &jpeg);
