#pragma once

#include "imageprocessing.h"
#include "stackfile.h"

#include <QByteArray>
#include <QImage>
#include <QVector>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/** One of the load's ranges decoded before, such as the stack's preview. */
struct AlreadyDecoded {
    int index = -1;
    QImage image;
};

/**
 * Decodes the timed load's images on helper threads, in order of their
 * index, each into the image it is given, while the event loop's thread
 * processes and shows the ones already decoded. One decode takes about three
 * times as long as processing and showing an image, so three helpers (none on
 * a single core) keep ahead of the load's passes, which then add one image
 * each without waiting.
 *
 * The helpers hold their own shares of the file's bytes and of the target
 * images, so nothing they read or write goes away under them, and each image
 * is written by one helper only, and used by nobody else until take() hands
 * it over. The helpers keep a few images ahead of the last one taken. Without
 * a thread to be had, take() decodes the image itself.
 */
class DecodeAhead {
public:
    /** The most images decoded at once: one per helper. */
    static constexpr unsigned maxHelpers = 3;

    DecodeAhead() = default;
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;
    ~DecodeAhead() { stop(); }

    /**
     * Starts decoding the byte ranges of file, range j into targets[j] (a null
     * target, or one shared with another image, lets the decoder allocate the
     * image). Stops a decoding under way. With withStretch, the helpers also
     * work out each RGB32 image's contrastStretch(), which take() hands over.
     * The range that already names is not decoded again: its image is copied
     * into its target, or shared where it does not fit.
     */
    void start(const QByteArray &file, const QVector<StackFile::ByteRange> &ranges,
        QVector<QImage> targets, bool withStretch = false, AlreadyDecoded already = {});

    /**
     * Image index, once decoded: null when its bytes do not decode or it is
     * outside the ranges. Each image is handed over once; images are taken in
     * order, and one skipped is no longer waited for. stretch, if given, gets
     * the image's contrast stretch where a helper worked it out, or nothing.
     * outOfMemory, if given, tells a null image whose decoder ran out of
     * memory from bytes that do not decode.
     */
    QImage take(
        int index, std::optional<ContrastStretch> *stretch = nullptr, bool *outOfMemory = nullptr);

    /** Lets the images being decoded finish, drops the rest and waits for the helpers. */
    void stop();

private:
    void decodeUntilDone();
    QImage decode(qsizetype index, QImage target, bool *outOfMemory) const;
    QSize declaredSize(qsizetype index) const;

    QByteArray m_file;
    QVector<StackFile::ByteRange> m_ranges;
    QVector<QImage> m_images; // targets, then decoded images
    AlreadyDecoded m_already;
    std::vector<std::thread> m_helpers;

    std::mutex m_mutex; // guards the members below
    std::condition_variable m_decoded; // an image is ready
    std::condition_variable m_wanted; // an image is taken, or the helpers are to stop
    std::vector<bool> m_ready; // image j decoded and in m_images[j]
    std::vector<std::optional<ContrastStretch>> m_stretch; // written with m_ready
    std::vector<bool> m_outOfMemory; // written with m_ready
    bool m_withStretch = false;
    qsizetype m_next = 0; // the next image a helper takes on
    qsizetype m_taken = 0; // images before this one are handed over or being waited for
    bool m_stopping = false;
};
