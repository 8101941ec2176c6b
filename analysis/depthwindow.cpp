/*
 * Clamps the window current ± depth to the stack's indices 0..count-1.
 */
#include "depthwindow.h"

#include <algorithm>

DepthWindow depthWindow(int current, int depth, int count)
{
    DepthWindow window;
    window.first = std::max(0, current - depth);
    window.last = std::min(count - 1, current + depth);
    return window;
}
