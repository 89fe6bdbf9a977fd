// Shared by the files of the show's real calls; nothing outside app/show includes this.
#pragma once

// platformCreateMainWindow, keeping its reason for showFailureMessage when it fails.
bool createMainWindowSayingWhy(int width, int height, const char* title, bool fullscreen);
// Records that the GL driver lacks `extension` (or, when `entryPoint` is not
// null, names it but gives no such function); returns false.
bool missingGlFeature(const char* extension, const char* entryPoint);
// openOutput, saying on standard error when the show will play silently.
bool openOutputSayingWhy(int sampleRate);
