// Every kind of content the compiler knows, by the name the build uses.
#include "tools/contentc/contentc.h"

const ContentKind contentKinds[] = {
    {"patches", "instrument patches: content/patches/*.txt -> patchTable, patchSizes", compilePatches},
    {nullptr, nullptr, nullptr},   // end marker; kinds are added above it
};
const int contentKindCount = int(sizeof contentKinds / sizeof contentKinds[0]) - 1;
