/*
 * Checks what comes back when a function runs in a child process: its answer, the last report of a
 * child that died, or nothing. The worker functions run in the child, so they reach the test only
 * through the result buffer, platformChildReport or a pipe. The last test puts a process in
 * between, kills it and waits for the child to end too.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

int childPidPipe = -1;   // where a waiting child tells its pid

void tellPidAndWait(void*)
{
    const pid_t self = getpid();
    if (write(childPidPipe, &self, sizeof self) != ssize_t(sizeof self)) _exit(3);
    for (;;) pause();   // as a dialog nobody answers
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

void reportThenAnswer(void* result)
{
    const Answer early{1, "early"};
    platformChildReport(&early);
    *static_cast<Answer*>(result) = Answer{2, "final"};
}

void reportThenDie(void*)
{
    const Answer first{1, "first"}, second{2, "second"};
    platformChildReport(&first);
    platformChildReport(&second);
    std::abort();
}

TEST(ChildProcess, ReportsStandOnlyIfTheChildDies)
{
    struct Case {
        const char* what;
        void (*work)(void*);
        ChildOutcome outcome;
        Answer result;   // what `result` holds afterwards
    } cases[] = {
        {"dies before any report", dieBeforeAnswering, ChildFailed, {7, "before"}},
        {"reports, then answers", reportThenAnswer, ChildAnswered, {2, "final"}},
        {"reports twice, then dies", reportThenDie, ChildDiedAfterReport, {2, "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recognisable start value, which a child that dies without a report must leave as it
        // was.
        Answer result{7, "before"};
        EXPECT_EQ(platformRunInChildProcess(c.work, &result, int(sizeof result)), c.outcome);
        EXPECT_EQ(result.value, c.result.value);
        EXPECT_STREQ(result.text, c.result.text);
    }
    // Outside a child a report goes nowhere.
    const Answer ignored{3, "none"};
    platformChildReport(&ignored);
}

TEST(ChildProcess, EndsWhenItsParentIsKilled)
{
    // The orphan comes to this process, so its end can be waited for.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        close(ends[0]);
        childPidPipe = ends[1];
        char result[4];
        platformRunInChildProcess(tellPidAndWait, result, int(sizeof result));
        // Ends the forked copy here, before it can carry on with the rest of the test run.
        _exit(0);
    }
    // While this copy of the write end is open, the read below cannot see end of file if the child
    // dies before writing.
    close(ends[1]);
    pid_t child = -1;
    const bool told = read(ends[0], &child, sizeof child) == ssize_t(sizeof child);
    close(ends[0]);
    kill(parent, SIGKILL);
    // Once the parent is reaped, its child has already passed to this process, so waitpid can find
    // it.
    waitpid(parent, nullptr, 0);
    int status = 0;
    pid_t ended = 0;
    // waitpid returns 0 while the child runs; 500 polls of 10 ms make the 5 s.
    for (int poll = 0; told && poll < 500 && ended == 0; ++poll) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    // Without a pid, child may still be -1, and kill would then signal every process it is
    // permitted to.
    if (told && ended == 0) {
        kill(child, SIGKILL);   // left running: end it before failing
        waitpid(child, nullptr, 0);
    }
    // Undone before the assertions, since a failed ASSERT returns at once.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(told);
    EXPECT_EQ(ended, child) << "the child outlived its parent by 5 s";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}
