// Running one step in a short-lived child process (POSIX fork).
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// In the child: where its reports go, and how long each one is.
static int reportPipe = -1;
static int reportSize;

static bool writeAll(int fd, const void* data, int size)
{
    const char* bytes = static_cast<const char*>(data);
    for (int written = 0; written < size;) {
        const ssize_t n = write(fd, bytes + written, size_t(size - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += int(n);
    }
    return true;
}

void platformChildReport(const void* result)
{
    if (reportPipe >= 0 && !writeAll(reportPipe, result, reportSize)) _exit(1);
}

ChildOutcome platformRunInChildProcess(void (*work)(void* result), void* result, int size)
{
    int ends[2];
    if (size <= 0) return ChildNotStarted;
    char* record = static_cast<char*>(std::malloc(size_t(size)));
    if (!record) return ChildNotStarted;
    if (pipe(ends) != 0) {
        std::free(record);
        return ChildNotStarted;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        std::free(record);
        return ChildNotStarted;
    }
    if (child == 0) {
        // The child ends with its parent: a show killed while its dialog is
        // up must not leave the dialog on the screen, answering no one.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);   // the parent was gone before the line above
        close(ends[0]);
        reportPipe = ends[1];
        reportSize = size;
        work(result);
        platformChildReport(result);   // the answer: the last report
        // No exit handlers: they belong to the parent, which carries on.
        _exit(0);
    }
    close(ends[1]);
    // Every whole record the child sent, the last one kept; a cut-off one is dropped.
    int got = 0, records = 0;
    for (;;) {
        const ssize_t n = read(ends[0], record + got, size_t(size - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += int(n);
        if (got == size) {
            std::memcpy(result, record, size_t(size));
            ++records;
            got = 0;
        }
    }
    close(ends[0]);
    std::free(record);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && records > 0) return ChildAnswered;
    return records > 0 ? ChildDiedAfterReport : ChildFailed;
}
