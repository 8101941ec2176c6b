#pragma once

#include <vector>

/** Holds the calling thread to the given CPUs; false when the system refuses. */
bool pinThreadTo(const std::vector<int> &cpus);
