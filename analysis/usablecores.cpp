/*
 * Finds how many CPUs the process may use. It counts the CPUs in the thread's affinity, or uses
 * hardware_concurrency() when the affinity set is empty. It then cuts that count to the smallest
 * cgroup v2 cpu.max quota found from the process's cgroup up to the root, and never returns less
 * than 1.
 */
#include "usablecores.h"

#include "cgroupfiles.h"

#include <sched.h>

#include <algorithm>
#include <thread>

std::vector<int> affinityCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    // pid 0 means the calling thread; if the call fails, the empty vector is returned.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

int coresOfCpuMax(const QByteArray &cpuMax)
{
    const QList<QByteArray> fields = cpuMax.simplified().split(' ');
    if (fields.size() != 2)
        return 0;
    bool quotaOk = false;
    bool periodOk = false;
    const qint64 quota = fields.at(0).toLongLong(&quotaOk);
    const qint64 period = fields.at(1).toLongLong(&periodOk);
    // "max 100000" fails to parse as a number and gives 0, which means no limit.
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0)
        return 0;
    // For "150000 100000", (150000 + 99999) / 100000 gives 2 cores; the cap keeps the result
    // within int.
    return int(std::min<qint64>((quota + period - 1) / period, 1 << 20));
}

int cgroupCoreLimit(const QString &root, const QByteArray &procSelfCgroup)
{
    int limit = 0;
    for (const QString &folder : CgroupFiles::upward(root, procSelfCgroup)) {
        const int cores
            = coresOfCpuMax(CgroupFiles::readSmall(folder + QStringLiteral("/cpu.max")));
        if (cores > 0)
            limit = limit > 0 ? std::min(limit, cores) : cores;
    }
    return limit;
}

int usableCores()
{
    // More processors than a cpu_set_t holds, or no affinity to be had: all of them.
    const std::size_t cpus = affinityCpus().size();
    int cores = cpus > 0 ? int(cpus) : int(std::thread::hardware_concurrency());
    const int limit = cgroupCoreLimit(QStringLiteral("/sys/fs/cgroup"),
        CgroupFiles::readSmall(QStringLiteral("/proc/self/cgroup")));
    if (limit > 0)
        cores = std::min(cores, limit);
    // hardware_concurrency() may return 0, which this max turns into 1.
    return std::max(cores, 1);
}
