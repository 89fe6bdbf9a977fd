// Placeholder until the setup dialog lands: no dialog, so the defaults stand
// (1024 x 768, full screen).
#include "app/app.h"

void runSetupDialog() {}
