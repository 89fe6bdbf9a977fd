// Selvatrix / Brevinor: the show's entry point.
#include "app/app.h"
#include "platform/platform.h"

int main()
{
    const int code = runProgram(showCalls());
    platformShutdown();
    return code;
}
