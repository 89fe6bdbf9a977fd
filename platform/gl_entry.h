// The two multitexture entry points, fetched once by the shell before anything
// draws with two texture units. Kept in their own namespace because the GL
// headers may declare functions of the same names.
//
// This is the GL header for code above platform/: on Windows, GL/gl.h and
// GL/glu.h include windows.h unless the calling-convention macros they use
// are defined first, and windows.h's near/far macros and thousands of names
// must not reach the show's code.
#pragma once

#ifdef _WIN32
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#endif

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

namespace ext {
extern PFNGLACTIVETEXTUREARBPROC glActiveTextureARB;
extern PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB;
}
