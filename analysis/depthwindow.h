#pragma once

/**
 * The images shown together with image @c current: those within @c depth of it,
 * cut to the stack of @c count images. Empty (last < first) for an empty stack
 * or a negative depth.
 */
struct DepthWindow {
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }
    bool contains(int index) const { return index >= first && index <= last; }
};

DepthWindow depthWindow(int current, int depth, int count);
