// What stays inside app/: the shell's own GL steps.
#pragma once

namespace app {

// Start-up state: the clear colour the show's frames clear to (black, alpha
// 1), and the additive blending (one, one) the title draws with, on from the
// glow texture until the first scene frame turns it off.
void setClearColourBlack();
void useAdditiveBlending();

// The operations the show's table names (app/show/show_calls.cpp).
void clearFrame();                        // colour and depth
void drawLoadingIndicator(int progress);  // a white bar in window pixels
// Fetches glActiveTextureARB and glMultiTexCoord2fARB; false when the
// context lacks multitexture or the combine texture environment.
bool loadMultitextureEntryPoints();

// Why start-up failed, kept for showFailureMessage (app/start_failure.cpp).
void setShowFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records that the GL driver lacks `extension` (or, when `entryPoint` is not
// null, names it but gives no such function); returns false.
bool missingGlFeature(const char* extension, const char* entryPoint);

}  // namespace app
