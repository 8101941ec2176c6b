/*
 * Restricts the calling thread (pid 0 to sched_setaffinity) to the CPU set built from the listed
 * numbers.
 */
#include "pinnedcpus.h"

#include <sched.h>

bool pinThreadTo(const std::vector<int> &cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}
