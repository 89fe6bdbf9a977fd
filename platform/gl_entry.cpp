#include "platform/gl_entry.h"
#include "platform/platform.h"

#include <cstring>

namespace ext {
PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
}

// Loaders hand out addresses even for names the driver lacks, so the
// extension string is the only honest answer.
bool platformGlHasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name || !*name) return false;
    const size_t length = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += length) {
        bool startsWord = p == all || p[-1] == ' ';
        bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord) return true;
    }
    return false;
}
