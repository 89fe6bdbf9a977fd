// content: the show's embedded data, compiled at build time from the readable
// sources in this folder (texture scripts, scenes, instrument patches, the
// song, the credits pages). Nothing here is read from files at run time.
#pragma once

#include "texgen/texgen.h"

#include <cstdint>
