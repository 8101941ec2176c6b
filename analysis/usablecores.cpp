#include "usablecores.h"

#include <QFile>

#include <sched.h>

#include <algorithm>
#include <thread>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

} // namespace

std::vector<int> affinityCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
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
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0)
        return 0;
    return int(std::min<qint64>((quota + period - 1) / period, 1 << 20));
}

int cgroupCoreLimit(const QString &root, const QByteArray &procSelfCgroup)
{
    // The v2 hierarchy's line reads "0::/path".
    QByteArray path;
    bool found = false;
    for (const QByteArray &line : procSelfCgroup.split('\n')) {
        if (line.startsWith("0::/")) {
            path = line.mid(3).trimmed();
            found = true;
        }
    }
    if (!found)
        return 0;
    int limit = 0;
    // A limit on any ancestor holds for the cgroups below it. The root counts
    // too: in a container with a cgroup namespace of its own the root is the
    // container's cgroup, whose cpu.max holds its quota; the host's root has none.
    for (;;) {
        const QByteArray dir = path == "/" ? QByteArray() : path;
        const int cores = coresOfCpuMax(
            readSmallFile(root + QString::fromUtf8(dir) + QStringLiteral("/cpu.max")));
        if (cores > 0)
            limit = limit > 0 ? std::min(limit, cores) : cores;
        if (path.size() <= 1)
            return limit;
        path.truncate(std::max<qsizetype>(path.lastIndexOf('/'), 1));
    }
}

int usableCores()
{
    // More processors than a cpu_set_t holds, or no affinity to be had: all of them.
    const std::size_t cpus = affinityCpus().size();
    int cores = cpus > 0 ? int(cpus) : int(std::thread::hardware_concurrency());
    const int limit = cgroupCoreLimit(
        QStringLiteral("/sys/fs/cgroup"), readSmallFile(QStringLiteral("/proc/self/cgroup")));
    if (limit > 0)
        cores = std::min(cores, limit);
    return std::max(cores, 1);
}
