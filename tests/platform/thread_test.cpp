// Threads run their work with its context and are waited for by the join;
// joining no thread does nothing.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Work {
    int index;
    std::atomic<int> runs{0};
    std::atomic<int>* sum;
};

void runWork(void* context)
{
    Work* work = static_cast<Work*>(context);
    work->runs.fetch_add(1);
    work->sum->fetch_add(work->index);
}

TEST(Threads, RunTheirWorkOnceAndAreJoined)
{
    std::atomic<int> sum{0};
    Work work[8];
    PlatformThread* threads[8];
    for (int i = 0; i < 8; ++i) {
        work[i].index = i + 1;
        work[i].sum = &sum;
        threads[i] = platformStartThread(runWork, &work[i]);
        ASSERT_NE(threads[i], nullptr) << i;
    }
    for (PlatformThread* t : threads) platformJoinThread(t);
    // Everything a thread wrote is seen once it is joined.
    EXPECT_EQ(sum.load(), 36);
    for (const Work& w : work) EXPECT_EQ(w.runs.load(), 1) << w.index;
    platformJoinThread(nullptr);
}

}  // namespace
