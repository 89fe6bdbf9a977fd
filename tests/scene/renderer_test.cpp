// The renderer: projection and camera, lights, and the compiled submission
// against the immediate-mode reference on the same scene.
#include "scene_test_support.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"
#include "support/support.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
std::vector<uint8_t> readFrame()
{
    std::vector<uint8_t> rgb(size_t(TestFrameWidth) * TestFrameHeight * 3);
    platformReadPixelsRGB(rgb.data(), TestFrameWidth, TestFrameHeight);
    return rgb;
}

// Into the whole test frame, or as if the display were `width` wide.
std::vector<uint8_t> drawFrame(int slot, uint32_t t, int width = TestFrameWidth)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(slot, t, width, TestFrameHeight);
    return readFrame();
}

int litPixels(const std::vector<uint8_t>& rgb)
{
    int lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 0;
    return lit;
}

class Renderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_GL(useSceneGl(), "no offscreen GL with multitexture");
        glClearColor(0, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
    }
    void TearDown() override
    {
        releaseWorld();
        setSceneSubmission(SubmitBuffers);
    }
    // Loads `b` into slot 0 with a camera path from (0, 2, 25) towards the origin.
    void load(const StreamBuilder& b, const AssetDirectory& textures)
    {
        ASSERT_TRUE(loadScene(scenes[0], parse(b.bytes()), textures));
        compileGeometryLists();
        ASSERT_TRUE(uploadGeometryBuffers());
        CameraPath& path = scenes[0].path;
        path.keyCount = 2;
        path.eyeKeys.assign(2, CameraKey{});
        path.targetKeys.assign(2, CameraKey{});
        path.eyeKeys[0].position[1] = 2;
        path.eyeKeys[0].position[2] = 25;
        path.eyeKeys[1].position[0] = 12;
        path.eyeKeys[1].position[2] = 18;
        path.eyeKeys[1].time = path.targetKeys[1].time = 1000;
        computeTangents(path);
    }
};
}

TEST_F(Renderer, EmptySceneStillSetsProjectionCameraAndLights)
{
    StreamBuilder b;
    b.light(0, 10, 0, 1, 1, 1, 0.2f, 0.8f, 0.5f);
    load(b, testDirectory({}));
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    const std::vector<uint8_t> frame = drawFrame(0, 0);
    EXPECT_EQ(litPixels(frame), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The light went through the camera at (0, 2, 25) looking at the origin.
    GLfloat p[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    EXPECT_NEAR(p[1], 250 / std::sqrt(629.0f), 1e-3f);
    EXPECT_LT(p[2], -20.0f);
    // 45 degrees vertically, the display's aspect ratio horizontally.
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    EXPECT_NEAR(projection[5], f, 1e-5f);
    EXPECT_NEAR(projection[0], f * TestFrameHeight / TestFrameWidth, 1e-5f);
    drawFrame(0, 0, TestFrameWidth * 2);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5], f, 1e-5f);
    EXPECT_NEAR(projection[0], f * TestFrameHeight / (2 * TestFrameWidth), 1e-5f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(Renderer, BuffersAndListsDrawTheSamePixelsAsImmediateCalls)
{
    const AssetDirectory textures = testDirectory({"gris.ptx", "vel.ptx"});
    uint32_t* image = getTexture(textures.rows[0]);
    const std::vector<uint32_t> original(image, image + TexturePixels);
    for (int i = 0; i < TexturePixels; ++i) image[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    StreamBuilder b;
    b.light(-10, 10, 20, 1.0f, 0.9f, 0.7f, 0.2f, 0.8f, 0.6f);
    b.light(10, -5, 10, 0.2f, 0.3f, 1.0f, 0.0f, 0.7f, 0.2f);
    b.box(0, 6, 6, 4, 4, 4);
    b.flip(0);
    b.material(0, 1, "gris.ptx", 0, "", 3, 3, 1);
    b.sphere(1, 12, 16);
    b.transform(1, 2, 3, 3, 3);
    b.material(1, 1, "gris.ptx", 2, "vel.ptx");
    b.cylinder(2, 15, 10);
    b.transform(2, 0, -5, 0, 2);   // no material: draws with the sphere's state
    b.box(3, 1, 1);
    b.material(3, 0, "", 0, "");
    load(b, textures);
    ASSERT_EQ(scenes[0].objectCount, 4u);
    for (uint32_t t : {0u, 400u, 999u}) {
        setSceneSubmission(SubmitImmediate);
        drawFrame(0, t);   // both runs start from the state one frame leaves
        const std::vector<uint8_t> reference = drawFrame(0, t);
        EXPECT_GT(litPixels(reference), TestFrameWidth * TestFrameHeight / 2) << "t " << t;
        for (SceneSubmission mode : {SubmitCompiledLists, SubmitBuffers}) {
            setSceneSubmission(mode);
            drawFrame(0, t);
            EXPECT_TRUE(drawFrame(0, t) == reference) << "t " << t << " mode " << int(mode);
            // Drawing leaves no client arrays on and no buffer bound behind it.
            GLint bound = -1, arrayBuffer = -1, clientUnit = 0;
            glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
            glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
            EXPECT_EQ(bound, 0);
            EXPECT_EQ(arrayBuffer, 0);
            EXPECT_EQ(clientUnit, GL_TEXTURE0);
            for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
                EXPECT_FALSE(glIsEnabled(array)) << std::hex << array;
        }
    }
    std::copy(original.begin(), original.end(), image);
}

TEST_F(Renderer, NothingIsResetBetweenScenes)
{
    const AssetDirectory textures = testDirectory({"gris.ptx"});
    uint32_t* image = getTexture(textures.rows[0]);
    const std::vector<uint32_t> original(image, image + TexturePixels);
    for (int i = 0; i < TexturePixels; ++i) image[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
    // Slot 1: one light and a box without a material.
    StreamBuilder plain;
    plain.light(0, 10, 20, 1, 1, 1, 0.1f, 0.5f, 0.2f);
    plain.box(0, 4, 4);
    ASSERT_TRUE(loadScene(scenes[1], parse(plain.bytes()), textures));
    // Slot 0: three lights and a textured box, repeated three times.
    StreamBuilder lit;
    lit.light(0, 10, 20, 1, 1, 1, 0.1f, 0.5f, 0.2f);
    lit.light(-20, 0, 10, 1.0f, 0.4f, 0.1f, 0.0f, 0.9f, 0.5f);
    lit.light(20, -10, 10, 0.1f, 0.4f, 1.0f, 0.0f, 0.9f, 0.5f);
    lit.box(0, 4, 4);
    lit.material(0, 1, "gris.ptx", 0, "", 3, 3, 1);
    load(lit, textures);   // also prepares slot 1's geometry
    scenes[1].path = scenes[0].path;

    for (SceneSubmission mode : {SubmitImmediate, SubmitCompiledLists, SubmitBuffers}) {
        setSceneSubmission(mode);
        drawFrame(0, 500);
        const std::vector<uint8_t> after = drawFrame(1, 500);
        // Slot 0's extra lights stay on and its texture stays bound, repeated, on unit 0.
        EXPECT_TRUE(glIsEnabled(GL_LIGHT1)) << int(mode);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT2)) << int(mode);
        ext::glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << int(mode);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), scenes[0].objects[0].texture0) << int(mode);
        GLfloat matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        EXPECT_EQ(matrix[0], 3.0f) << int(mode);
        // And that is what slot 1's box looks like: without it the frame differs.
        glDisable(GL_LIGHT1);
        glDisable(GL_LIGHT2);
        glDisable(GL_TEXTURE_2D);
        const std::vector<uint8_t> alone = drawFrame(1, 500);
        EXPECT_GT(litPixels(alone), 1000) << int(mode);
        EXPECT_FALSE(alone == after) << int(mode);
    }
    std::copy(original.begin(), original.end(), image);
}
