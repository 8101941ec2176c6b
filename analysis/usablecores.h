#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

/**
 * Cores the calling thread may run on: those of its CPU affinity (taskset, a
 * container's cpuset), cut to the CPU time its control group may use (a
 * cgroup v2 "cpu.max" quota, rounded up to whole cores). At least 1.
 */
int usableCores();

/** The CPUs of the calling thread's affinity, in order; empty when it cannot be read. */
std::vector<int> affinityCpus();

/** Whole cores, rounded up, a "cpu.max" text allows; 0 for no limit ("max") or a text not
 * understood. */
int coresOfCpuMax(const QByteArray &cpuMax);

/**
 * The tightest "cpu.max" limit in whole cores on the way from the cgroup named in
 * @p procSelfCgroup (the text of /proc/self/cgroup) up to the root of the cgroup v2
 * hierarchy mounted at @p root, the root included; 0 when none is set or the process
 * has no v2 cgroup.
 */
int cgroupCoreLimit(const QString &root, const QByteArray &procSelfCgroup);
