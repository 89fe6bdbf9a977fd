// The two multitexture entry points, fetched once by the shell before anything
// draws with two texture units. Kept in their own namespace because the GL
// headers may declare functions of the same names.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace ext {
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
}
