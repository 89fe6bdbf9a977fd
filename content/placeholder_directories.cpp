// Placeholder until the texture and scene tables are generated from content/:
// both directories are empty, so every scene slot stays empty.
#include "content/content.h"

extern const AssetDirectory textureDirectory = {};
extern const AssetDirectory sceneDirectory = {};
