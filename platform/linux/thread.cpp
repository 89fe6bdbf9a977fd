// Threads (POSIX): a refusal is a null handle, not an exception.
#include "platform/platform.h"

#include <pthread.h>

#include <cstdlib>

// One heap block carries the function and its argument into the new thread and doubles as the
// caller's handle, which must be joined exactly once.
struct PlatformThread {
    pthread_t thread;
    void (*run)(void* context);
    void* context;
};

static void* threadMain(void* self)
{
    const PlatformThread* t = static_cast<const PlatformThread*>(self);
    t->run(t->context);
    return nullptr;
}

PlatformThread* platformStartThread(void (*run)(void* context), void* context)
{
    PlatformThread* t = static_cast<PlatformThread*>(std::malloc(sizeof(PlatformThread)));
    if (!t) return nullptr;
    t->run = run;
    t->context = context;
    // The new thread may run before this returns, so run and context are already set.
    if (pthread_create(&t->thread, nullptr, threadMain, t) != 0) {
        std::free(t);
        return nullptr;
    }
    return t;
}

void platformJoinThread(PlatformThread* thread)
{
    if (!thread) return;
    pthread_join(thread->thread, nullptr);
    // Freed only after the join, because threadMain reads this block.
    std::free(thread);
}
