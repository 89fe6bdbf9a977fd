// Clock, sleep, thread priority and memory figures (POSIX).
#include "platform/platform.h"

#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

uint32_t platformMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

double platformSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double platformThreadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void platformSleep(int milliseconds)
{
    if (milliseconds <= 0) return;
    timespec wait{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

bool platformRaiseThreadPriority()
{
    // Real-time scheduling needs a privilege most users lack; then the thread
    // keeps its normal priority and the 2 s ring absorbs the jitter.
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return true;
    // Otherwise the lowest nice value the limits allow (Linux: for this thread alone).
    for (int nice = -20; nice < 0; ++nice)
        if (setpriority(PRIO_PROCESS, 0, nice) == 0) return true;
    return false;
}

long platformPeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int platformCpuCount()
{
    // The affinity mask, not the machine's count: taskset and cgroups narrow it.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

void* platformAlignedAlloc(size_t alignment, size_t size)
{
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void platformAlignedFree(void* block)
{
    std::free(block);
}
