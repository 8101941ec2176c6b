#pragma once

// What every fuzz target does when a promise of the code under test breaks.

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Names the broken promise and ends the run, so libFuzzer keeps the input.
inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
        std::abort();
    }
}
