// Clock, sleep, thread priority and memory figures (Win32).
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

#include <psapi.h>

#include <cstdlib>
#include <malloc.h>

using namespace platform;

// Answers timing, scheduling and memory queries with a few Win32 calls each. Seconds come from the
// performance counter times a period worked out on first use and kept, and milliseconds are
// derived from those seconds, so both read the same clock. Where a failed query is checked, the
// caller gets a usable fallback, such as 0 or one processor, rather than an error.
static double counterPeriod()
{
    static const double period = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / double(frequency.QuadPart);
    }();
    return period;
}

double platformSeconds()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * counterPeriod();
}

uint32_t platformMilliseconds()
{
    // The step through 64 bits makes the count wrap modulo 2^32, after about 49.7 days: 4294967301
    // ms comes out as 5. Compare times by unsigned difference.
    return uint32_t(uint64_t(platformSeconds() * 1000.0));
}

double platformThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
    const uint64_t k = uint64_t(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime;
    const uint64_t u = uint64_t(user.dwHighDateTime) << 32 | user.dwLowDateTime;
    return double(k + u) * 1e-7;   // 100 ns units
}

void platformSleep(int milliseconds)
{
    // A negative value cast to DWORD would be a huge wait, and -1 would be INFINITE.
    if (milliseconds > 0) Sleep(DWORD(milliseconds));
}

bool platformRaiseThreadPriority()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

long platformPeakResidentKiB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return long(counters.PeakWorkingSetSize / 1024);
}

int platformCpuCount()
{
    // The affinity mask, not the machine's count, as start /affinity narrows it.
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
    // One set bit per usable processor: a mask of binary 1011 gives 3.
    const int count = __builtin_popcountll(uint64_t(process));
    return count > 0 ? count : 1;
}

void* platformAlignedAlloc(size_t alignment, size_t size)
{
    // The CRT takes the size first. Such a block must go back through platformAlignedFree, not
    // free.
    return _aligned_malloc(size, alignment);
}

void platformAlignedFree(void* block)
{
    _aligned_free(block);
}

// There is no fork: the dialog runs in the show's own process.
ChildOutcome platformRunInChildProcess(void (*)(void*), void*, int)
{
    return ChildNotStarted;
}

void platformChildReport(const void*) {}
