// Selvatrix / Brevinor: the show's entry point.
#include "app/app.h"
#include "platform/platform.h"

#include <cstdio>

int main()
{
    const int code = runProgram(showCalls());
    // The screen says nothing; standard error says why the show did not run.
    if (*showFailureMessage()) std::fprintf(stderr, "selvatrix: %s\n", showFailureMessage());
    platformShutdown();
    return code;
}
