#pragma once

// Every benchmark states each of its goals in one line of its own, so that
// scripts/bench.sh can gather them into a summary:
//   GOAL <name>: <measured> (goal <= <limit>) holds|MISSED   <detail>
// The measured value is a ratio against a reference taken in the same run.

#include <cstdio>

inline bool reportGoal(const char *name, double measured, double limit, const char *detail = "")
{
    const bool holds = measured <= limit;
    std::printf("GOAL %s: %.3f (goal <= %.3f) %s   %s\n", name, measured, limit,
        holds ? "holds" : "MISSED", detail);
    std::fflush(stdout);
    return holds;
}
