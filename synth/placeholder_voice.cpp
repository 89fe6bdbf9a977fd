// Placeholder until the synthesizer lands: every sample stays as the loader
// gave it, zero-filled.
#include "synth/synth.h"

void synthSampleCallback(void*, int, int, int, int) {}
