// content: the show's embedded data, compiled at build time from the readable
// sources in this folder (texture scripts, scenes, instrument patches, the
// song, the credits pages). Nothing here is read from files at run time.
#pragma once

#include "synth/patch_format.h"
#include "texgen/texgen.h"

#include <cstdint>

// Texture scripts, 25 rows in stored order (see content/textures/).
extern const AssetDirectory textureDirectory;
// Scene streams: "bido3.scn", "rokavel2.scn", "maquinas2.scn", "parking4.scn".
extern const AssetDirectory sceneDirectory;

// Instrument patches by instrument number (PatchTableSize, synth/patch_format.h);
// entries 5 and 7 are null.
extern const uint8_t* const patchTable[PatchTableSize];
extern const uint32_t patchSizes[PatchTableSize];

// The song block: the module stream the in-memory file serves.
extern const uint8_t songBlock[];
extern const int songBlockSize;

// The two credits pages: 8-bit text (code page 1252), CR LF line ends.
extern const char* const creditsPages[2];
extern const int creditsPageSizes[2];
