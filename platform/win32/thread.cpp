// Threads (Win32): a refusal is a null handle, not an exception.
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

#include <cstdlib>

// Runs a function on a new thread through a heap record that doubles as the caller's handle. The
// thread reads its function and context from that record, so the join frees it only after the
// thread has ended. Each started thread needs exactly one join.
struct PlatformThread {
    HANDLE thread;
    void (*run)(void* context);
    void* context;
};

static DWORD WINAPI threadMain(void* self)
{
    const PlatformThread* t = static_cast<const PlatformThread*>(self);
    t->run(t->context);
    return 0;
}

PlatformThread* platformStartThread(void (*run)(void* context), void* context)
{
    PlatformThread* t = static_cast<PlatformThread*>(std::malloc(sizeof(PlatformThread)));
    if (!t) return nullptr;
    t->run = run;
    t->context = context;
    // The record is filled in first, as the thread may run before this call returns.
    t->thread = CreateThread(nullptr, 0, threadMain, t, 0, nullptr);
    if (!t->thread) {
        std::free(t);
        return nullptr;
    }
    return t;
}

void platformJoinThread(PlatformThread* thread)
{
    if (!thread) return;
    WaitForSingleObject(thread->thread, INFINITE);
    CloseHandle(thread->thread);
    std::free(thread);
}
