#pragma once

// A pixel position or a size: x (or width) and y (or height).
struct IntegerPair {
    IntegerPair() = default;
    IntegerPair(int a, int b) : first(a), second(b) { }

    int first = 0;
    int second = 0;

    friend bool operator==(const IntegerPair &a, const IntegerPair &b)
    {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator!=(const IntegerPair &a, const IntegerPair &b) { return !(a == b); }
};
