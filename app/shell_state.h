// The shell's program-wide state that the other subsystems read. Main thread only.
#pragma once

extern int screenWidth;      // chosen display width in pixels (default 1024)
extern int screenHeight;     // chosen display height in pixels (default 768)
extern bool windowed;        // false: full screen
extern bool quitRequested;   // once raised, never lowered: no more frames, the loop ends
extern bool showRunning;     // false while loading: paints draw the loading indicator
extern int loadingProgress;  // grows by 4 per credits line rendered; 216 when loading ends

// Adds `step` to the loading progress, then serves one window message (a
// paint draws the loading indicator). Returns at once once quit was requested,
// so a closed window cannot leave loading waiting for messages that never come.
void pumpOneMessage(int step);

extern unsigned int glowTexture;  // GL texture of the title's radial glow
