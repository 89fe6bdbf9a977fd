// Extension names are matched as whole words of the extension string (a
// loader's address proves nothing), and the clock advances across a sleep.
#include "platform/platform.h"
#include "support/support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

TEST(GlExtensions, WholeNamesOnly)
{
    SKIP_WITHOUT_GL(platformCreateOffscreenContext(16, 16), "no offscreen GL");
    struct Case {
        const char* name;
        bool present;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture", true},
        {"GL_ARB_texture_env_combine", true},
        {"GL_ARB_multi", false},                // a prefix of a name
        {"ARB_multitexture", false},            // the tail of a name
        {"GL_ARB_texture_env", false},          // a prefix shared by several names
        {"GL_SELVATRIX_no_such_thing", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platformGlHasExtension(c.name), c.present) << c.name;
    EXPECT_NE(platformGlProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_NE(platformGlProcAddress("glMultiTexCoord2fARB"), nullptr);
    // The context stays: a driver unloaded before exit leaves leak reports
    // that cannot be told apart from ours.
}

TEST(Clock, AdvancesAcrossASleep)
{
    const uint32_t ms = platformMilliseconds();
    const double seconds = platformSeconds();
    platformSleep(30);
    EXPECT_GE(platformMilliseconds() - ms, 30u);
    EXPECT_GE(platformSeconds() - seconds, 0.030);
}
