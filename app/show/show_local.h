// Shared by the files of the show's real calls; nothing outside app/show includes this.
#pragma once

namespace app {

// platformCreateMainWindow, keeping its reason for showFailureMessage when it fails.
bool createMainWindowSayingWhy(int width, int height, const char* title, bool fullscreen);
// openOutput, saying on standard error when the show will play silently.
bool openOutputSayingWhy(int sampleRate);

}  // namespace app
