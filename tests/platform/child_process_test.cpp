#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
int touchedInChild;   // what the child changes stays in the child

struct Answer {
    int value;
    char text[8];
};

void answer(void* result)
{
    touchedInChild = 1;
    *static_cast<Answer*>(result) = Answer{42, "choice"};
}

void dieBeforeAnswering(void*)
{
    std::abort();
}
}

TEST(ChildProcess, ResultComesBackAndNothingElse)
{
    Answer result{0, ""};
    EXPECT_EQ(platformRunInChildProcess(answer, &result, int(sizeof result)), ChildAnswered);
    EXPECT_EQ(result.value, 42);
    EXPECT_STREQ(result.text, "choice");
    EXPECT_EQ(touchedInChild, 0);
}

TEST(ChildProcess, AChildThatDiesIsAFailure)
{
    Answer result{7, ""};
    EXPECT_EQ(platformRunInChildProcess(dieBeforeAnswering, &result, int(sizeof result)), ChildFailed);
}
