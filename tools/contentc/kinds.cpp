// Every kind of content the compiler knows, by the name the build uses.
#include "tools/contentc/contentc.h"

bool compileCredits(const KindJob& job, std::string* cpp, Diagnostics& diag);

const ContentKind contentKinds[] = {
    {"textures", "texture scripts and their directory (content/textures/)", compileTextureDirectory},
    {"scenes", "scene streams and their directory (content/scenes/)", compileSceneDirectory},
    {"patches", "instrument patches: content/patches/*.txt -> patchTable, patchSizes", compilePatches},
    {"credits", "the two credits pages (first page, second page)", compileCredits},
    {"song", "the song module: content/song/song.txt -> songBlock, songBlockSize", compileSongKind},
    {nullptr, nullptr, nullptr},   // end marker; kinds are added above it
};
const int contentKindCount = int(sizeof contentKinds / sizeof contentKinds[0]) - 1;
