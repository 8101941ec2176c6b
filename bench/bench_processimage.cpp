// processImage runs on every image of a stack as it loads, right after the
// JPEG decode; it should stay well below the decode's own cost.

#include "imageprocessing.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

struct Blob {
    float x, y, radius;
    float r, g, b;
};

// Soft stained cells on a dim background with sensor noise, so the encoder
// and the decoder see what a camera on a microscope delivers.
QImage cameraLikeFrame()
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 10.0f);

    QList<Blob> blobs;
    for (int i = 0; i < 40; ++i)
        blobs.append({ unit(random) * frameWidth, unit(random) * frameHeight,
            8.0f + unit(random) * 40.0f, 60.0f + unit(random) * 150.0f,
            30.0f + unit(random) * 120.0f, 80.0f + unit(random) * 150.0f });

    QImage image(frameWidth, frameHeight, QImage::Format_RGB32);
    for (int y = 0; y < frameHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < frameWidth; ++x) {
            float r = 25.0f, g = 20.0f, b = 35.0f;
            for (const Blob &blob : blobs) {
                const float dx = x - blob.x, dy = y - blob.y;
                const float weight = std::exp(-(dx * dx + dy * dy) / (blob.radius * blob.radius));
                r += blob.r * weight;
                g += blob.g * weight;
                b += blob.b * weight;
            }
            const auto level = [&](float v) { return qBound(0, int(v + noise(random)), 255); };
            line[x] = qRgb(level(r), level(g), level(b));
        }
    }
    return image;
}

const QByteArray &frameJpeg()
{
    static const QByteArray bytes = [] {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        cameraLikeFrame().save(&buffer, "JPEG", 90);
        return jpeg;
    }();
    return bytes;
}

QImage decodeFrame()
{
    const QByteArray &jpeg = frameJpeg();
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar *>(jpeg.constData()), int(jpeg.size()), "JPEG");
    return image;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeJpeg(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFrame());
    state.counters["jpeg_kb"] = double(frameJpeg().size()) / 1024.0;
}

// Each iteration decodes a fresh frame, as the stack load does, and times the
// decode and the processing apart; the reported time is the processing alone.
void processAgainstDecode(
    benchmark::State &state, const char *label, const DisplaySettings &settings)
{
    double decodeSeconds = 0.0;
    double processSeconds = 0.0;
    for (auto _ : state) {
        const auto decodeStart = std::chrono::steady_clock::now();
        QImage image = decodeFrame();
        decodeSeconds += secondsSince(decodeStart);

        const auto processStart = std::chrono::steady_clock::now();
        processImage(image, settings);
        const double seconds = secondsSince(processStart);
        processSeconds += seconds;
        benchmark::DoNotOptimize(image.constBits());
        state.SetIterationTime(seconds);
    }
    const double ratio = decodeSeconds > 0.0 ? processSeconds / decodeSeconds : 0.0;
    state.counters["ratio_to_decode"] = ratio;
    std::printf("%s: processImage / JPEG decode = %.3f\n", label, ratio);
}

void BM_ProcessImageEverySetting(benchmark::State &state)
{
    processAgainstDecode(state, "every setting", DisplaySettings { 130, 2, 1, 1, 1 });
}

void BM_ProcessImageStretchOnly(benchmark::State &state)
{
    processAgainstDecode(state, "stretch only", DisplaySettings { 100, 0, 1, 0, 0 });
}

} // namespace

BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessImageEverySetting)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessImageStretchOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The JPEG reader plugin is found on Qt's own plugin path; no application
// object is needed for it.
BENCHMARK_MAIN();
