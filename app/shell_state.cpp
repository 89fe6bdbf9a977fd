/*
 * Holds the starting values of the state the subsystems share.
 */
#include "app/shell_state.h"

int screenWidth = 1024;
int screenHeight = 768;
bool windowed = false;
bool quitRequested = false;
bool showRunning = false;
int loadingProgress = 0;
unsigned int glowTexture = 0;
