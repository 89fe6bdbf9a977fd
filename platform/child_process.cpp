// Running one step in a short-lived child process (POSIX fork).
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ChildOutcome platformRunInChildProcess(void (*work)(void* result), void* result, int size)
{
    int ends[2];
    if (pipe(ends) != 0) return ChildNotStarted;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return ChildNotStarted;
    }
    if (child == 0) {
        // The child ends with its parent: a show killed while its dialog is
        // up must not leave the dialog on the screen, answering no one.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);   // the parent was gone before the line above
        close(ends[0]);
        work(result);
        const char* bytes = static_cast<const char*>(result);
        for (int written = 0; written < size;) {
            const ssize_t n = write(ends[1], bytes + written, size_t(size - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);
            written += int(n);
        }
        // No exit handlers: they belong to the parent, which carries on.
        _exit(0);
    }
    close(ends[1]);
    char* bytes = static_cast<char*>(result);
    int got = 0;
    while (got < size) {
        const ssize_t n = read(ends[0], bytes + got, size_t(size - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += int(n);
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return got == size && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildAnswered : ChildFailed;
}
