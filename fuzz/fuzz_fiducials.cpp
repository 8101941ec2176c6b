// Feeds arbitrary bytes to the whole-slide preview's readers of server
// replies: the fiducials file and the mapping made from it, and the stack
// position list. Whatever the bytes, every stage position must land on the
// band the view may be centred on, and no read may leave the reply.

#include "fiducials.h"
#include "fuzzcheck.h"
#include "stackpositions.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void checkOnBand(const SlideMapping &mapping, const CoordinateTriple &t)
{
    const IntegerPair p = mapping.toImage(t, 300, 210);
    check(p.first >= 150 && p.first <= 2910, "x off the band");
    check(p.second >= 105 && p.second <= 1931, "y off the band");
    // The way back is unclamped but must stay defined.
    (void)mapping.toStage(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly the input, so the sanitizer sees any read past it.
    std::vector<char> bytes(data, data + size);
    const char *reply = bytes.empty() ? nullptr : bytes.data();
    const int length = int(size);

    IntegerPair points[4];
    const SlideMapping mapping = Fiducials::read(reply, length, points);
    check(mapping.spanX > 0 && mapping.spanY > 0, "a mapping without span");
    check(mapping.slideWidth != 0 && mapping.slideHeight != 0, "a mapping without slide size");

    const QVector<CoordinateTriple> positions = StackPositions::read(reply, length);
    check(positions.size() <= qsizetype(size), "more positions than bytes");
    for (const CoordinateTriple &t : positions) {
        checkOnBand(SlideMapping(), t);
        checkOnBand(mapping, t);
    }
    CoordinateTriple middle;
    middle.x = 378350;
    middle.y = 251625;
    checkOnBand(mapping, middle);
    return 0;
}
