// Placeholder until the scene table is generated from content/scenes/: the
// directory is empty, so every scene slot stays empty.
#include "content/content.h"

extern const AssetDirectory sceneDirectory = {};
