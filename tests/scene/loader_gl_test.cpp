// The loader's GL side: light and material display lists, texture uploads
// with mirroring, and material lists shared by copies.
#include "scene_test_support.h"
#include "platform/gl_entry.h"
#include "support/support.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Everything the lists touch, switched off, on both units.
void resetState()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // GL numbers its light enums consecutively, so GL_LIGHT0 + l names light l. Eight is the count
    // every GL implementation guarantees.
    for (int l = 0; l < 8; ++l) glDisable(GL_LIGHT0 + l);
    // Unit 1 goes first so that unit 0 is the active one when the loop ends. The tests make
    // texture calls afterwards without selecting a unit.
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        ext::glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        // Both modes start at GL_MODULATE, so a GL_COMBINE_ARB or GL_ADD read back later can only
        // have been set since this reset.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    // The loop leaves the matrix mode on GL_TEXTURE. Without this switch the identity would go to
    // unit 0's texture matrix and the modelview would keep its old value.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// What GL holds for one texture unit. The matrix is column-major, so a scale by (s, t, r) sits at
// indices 0, 5 and 10.
struct UnitState {
    bool texturing, genS, genT;
    GLint bound, envMode, combineRgb, genMode;
    GLfloat matrix[16];
};

// Reads the unit by making it active, then leaves unit 0 active whichever unit was asked for. A
// test that wants to know which unit a list ended on has to query that before its first call here.
UnitState unitState(GLenum unit)
{
    UnitState s{};
    ext::glActiveTextureARB(unit);
    s.texturing = glIsEnabled(GL_TEXTURE_2D);
    s.genS = glIsEnabled(GL_TEXTURE_GEN_S);
    s.genT = glIsEnabled(GL_TEXTURE_GEN_T);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.envMode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, &s.combineRgb);
    // Only the S coordinate's generation mode is read; for T just the enable is recorded.
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &s.genMode);
    glGetFloatv(GL_TEXTURE_MATRIX, s.matrix);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    return s;
}

// x in the low byte, y in the next and a mix of both in the third, so no two texels of a 256 x 256
// image are equal and a misplaced one shows. For example pattern(1, 0) is 0x070001, while its
// mirror partner pattern(254, 0) is 0xF200FE.
uint32_t pattern(int x, int y)
{
    return uint32_t(x) | uint32_t(y) << 8 | uint32_t((x * 7 + y) & 0xFF) << 16;
}

// GL state outlives a single test, so each one starts from resetState, which itself makes GL calls
// and therefore comes after the check for a context.
class LoaderGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_GL(useSceneGl(), "no offscreen GL with multitexture");
        resetState();
    }
};
}

TEST_F(LoaderGl, LightListSetsItsLightAndTheColourMaterial)
{
    const AssetDirectory textures = testDirectory({});
    StreamBuilder b;
    // This light only takes slot 0. The one under test is then the second, which shows that the
    // list addresses GL_LIGHT1 and not a fixed light.
    b.light(1, 2, 3, 1, 1, 1, 0, 1, 0);
    // Position, colour, then the ambient, diffuse and specular factors. The three colour channels
    // differ, so a swapped channel would be noticed.
    b.light(-10, 0, 10, 1.0f, 0.5f, 0.25f, 0.1f, 0.6f, 0.3f);
    Scene scene{};
    ASSERT_TRUE(loadScene(scene, parse(b.bytes()), textures));
    ASSERT_EQ(scene.lightCount, 2u);
    EXPECT_NE(scene.lightLists[0], scene.lightLists[1]);
    // Compiled, not executed: nothing is on until the list runs.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    glCallList(scene.lightLists[1]);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    GLfloat v[4];
    // Each component is colour times factor: ambient is 0.1 x (1, 0.5, 0.25). Below, diffuse green
    // is 0.6 x 0.5 = 0.3 and specular blue is 0.3 x 0.25 = 0.075.
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    EXPECT_FLOAT_EQ(v[1], 0.05f);
    EXPECT_FLOAT_EQ(v[2], 0.025f);
    EXPECT_EQ(v[3], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[1], 0.3f);
    glGetLightfv(GL_LIGHT1, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[2], 0.075f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);   // identity modelview: eye space is world space
    EXPECT_EQ(v[0], -10.0f);
    EXPECT_EQ(v[2], 10.0f);
    // A w of 1 makes the light positional; with 0 GL would treat it as a direction.
    EXPECT_EQ(v[3], 1.0f);
    GLint colourMaterial = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &colourMaterial);
    EXPECT_EQ(colourMaterial, GL_AMBIENT_AND_DIFFUSE);
    // Colour tracking covers ambient and diffuse only, so the specular colour and the shininess
    // have to be set as material values by the list itself.
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_EQ(v[0], 1.0f);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
    EXPECT_EQ(v[0], 128.0f);
}

TEST_F(LoaderGl, MaterialListsSetBothUnits)
{
    const AssetDirectory textures = testDirectory({"gris.ptx", "vel.ptx"});
    StreamBuilder b;
    b.box(0, 1, 1);
    b.box(1, 1, 1);
    // Unit 0 in mode 1 and unit 1 in mode 2, with repeats of 10, 2 and 4 that differ so that each
    // can be told apart in the matrix.
    b.material(0, 1, "gris.ptx", 2, "vel.ptx", 10, 2, 4);
    b.material(1, 0, "", 0, "");
    b.box(2, 1, 1);
    b.material(2, 2, "gris.ptx", 0, "", 1, 0, 0);
    Scene scene{};
    ASSERT_TRUE(loadScene(scene, parse(b.bytes()), textures));
    const SceneObject& textured = scene.objects[0];
    // GL never hands out 0 as a list or texture name, so 0 can stand for "none" in these fields.
    ASSERT_NE(textured.materialList, 0u);
    ASSERT_NE(textured.texture0, 0u);
    ASSERT_NE(textured.texture1, 0u);
    EXPECT_NE(textured.texture0, textured.texture1);

    resetState();
    glCallList(textured.materialList);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Asked before unitState runs, since that makes unit 0 active.
    GLint active = 0, mode = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);   // the list ends on unit 1
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    const UnitState unit0 = unitState(GL_TEXTURE0_ARB);
    EXPECT_TRUE(unit0.texturing);
    EXPECT_FALSE(unit0.genS);
    EXPECT_FALSE(unit0.genT);
    EXPECT_EQ(GLuint(unit0.bound), textured.texture0);
    EXPECT_EQ(unit0.envMode, GL_COMBINE_ARB);
    EXPECT_EQ(unit0.combineRgb, GL_MODULATE);
    EXPECT_EQ(unit0.matrix[0], 10.0f);
    EXPECT_EQ(unit0.matrix[5], 2.0f);
    EXPECT_EQ(unit0.matrix[10], 4.0f);
    const UnitState unit1 = unitState(GL_TEXTURE1_ARB);
    EXPECT_TRUE(unit1.texturing);
    EXPECT_TRUE(unit1.genS);
    EXPECT_TRUE(unit1.genT);
    EXPECT_EQ(unit1.genMode, GL_SPHERE_MAP);
    EXPECT_EQ(GLuint(unit1.bound), textured.texture1);
    EXPECT_EQ(unit1.envMode, GL_COMBINE_ARB);
    // Unit 1 adds its texel to unit 0's result, where unit 0 multiplies its own with the lit
    // colour.
    EXPECT_EQ(unit1.combineRgb, GL_ADD);
    EXPECT_EQ(unit1.matrix[0], 1.0f);   // the repeat is unit 0's alone

    // Both modes 0: culling and depth on, texturing off on both units, no names read.
    resetState();
    // Texturing is switched on by hand on both units; after resetState alone, finding it off would
    // not show that the list turns it off.
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glCallList(scene.objects[1].materialList);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(unitState(GL_TEXTURE0_ARB).texturing);
    EXPECT_FALSE(unitState(GL_TEXTURE1_ARB).texturing);
    EXPECT_EQ(scene.objects[1].texture0, 0u);

    // Sphere-mapped on unit 0, with a repeat of (1, 0, 0) that flattens t and r.
    resetState();
    glCallList(scene.objects[2].materialList);
    const UnitState mapped = unitState(GL_TEXTURE0_ARB);
    EXPECT_TRUE(mapped.texturing);
    EXPECT_TRUE(mapped.genS);
    EXPECT_TRUE(mapped.genT);
    EXPECT_EQ(mapped.genMode, GL_SPHERE_MAP);
    EXPECT_EQ(GLuint(mapped.bound), scene.objects[2].texture0);
    EXPECT_EQ(mapped.matrix[0], 1.0f);
    EXPECT_EQ(mapped.matrix[5], 0.0f);
    EXPECT_EQ(mapped.matrix[10], 0.0f);
    EXPECT_FALSE(unitState(GL_TEXTURE1_ARB).texturing);
}

TEST_F(LoaderGl, CopiesShareTheListTheirSourceHasWhenCopied)
{
    const AssetDirectory textures = testDirectory({"gris.ptx"});
    StreamBuilder b;
    b.box(0, 1, 1);
    b.copy(1, 0);   // before the material: none
    b.material(0, 1, "gris.ptx", 0, "");
    b.copy(2, 0);   // after it: the source's list, not its textures
    Scene scene{};
    ASSERT_TRUE(loadScene(scene, parse(b.bytes()), textures));
    // The box and the two copies count as creations; the material does not.
    EXPECT_EQ(scene.objectCount, 3u);
    EXPECT_EQ(scene.objects[1].materialList, 0u);
    EXPECT_EQ(scene.objects[2].materialList, scene.objects[0].materialList);
    EXPECT_NE(scene.objects[0].texture0, 0u);
    EXPECT_EQ(scene.objects[2].texture0, 0u);
}

TEST_F(LoaderGl, LetteringIsMirroredOnUnitZeroOnly)
{
    const struct {
        const char* name;
        bool mirrored;
    } names[] = {{"orv.ptx", true},    {"tolmek.ptx", true}, {"pelun.ptx", true}, {"park.ptx", true},
                 {"ascens.ptx", true}, {"live.ptx", true},   {"gris.ptx", false}, {"park.ptx ", false},
                 {"PARK.ptx", false},  {"", false}};
    // The match is on the exact name: a trailing space, capitals or an empty name all fail it.
    for (const auto& n : names) EXPECT_EQ(isMirroredTextureName(n.name), n.mirrored) << "'" << n.name << "'";

    const AssetDirectory textures = testDirectory({"park.ptx"});
    uint32_t* image = getTexture(textures.rows[0]);
    // Mirroring works in place on the cached image, so its pixels are saved before the pattern
    // overwrites them.
    const std::vector<uint32_t> original(image, image + TexturePixels);   // the cache's, put back at the end
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) image[y * TextureSize + x] = pattern(x, y);

    // Unit 1 never mirrors, even for a lettering name.
    StreamBuilder unit1;
    unit1.material(0, 0, "", 1, "park.ptx");
    Scene scene{};
    ASSERT_TRUE(loadScene(scene, parse(unit1.bytes()), textures));
    // One texel is enough here: had the row been mirrored, index 1 would hold pattern(254, 0).
    EXPECT_EQ(image[1], pattern(1, 0));

    // Unit 0 mirrors the cached image itself, then uploads it as RGB.
    StreamBuilder unit0;
    unit0.material(0, 1, "park.ptx", 0, "");
    ASSERT_TRUE(loadScene(scene, parse(unit0.bytes()), textures));
    // Samples both edges and the middle: x = 0 must hold what was at 255, and x = 128 what was at
    // 127.
    for (int y : {0, 37, 255})
        for (int x : {0, 1, 128, 255}) EXPECT_EQ(image[y * TextureSize + x], pattern(255 - x, y)) << x << "," << y;
    std::vector<uint8_t> rgb(size_t(TexturePixels) * 3);
    glBindTexture(GL_TEXTURE_2D, scene.objects[0].texture0);
    // Rows are packed without padding, as the index (y * TextureSize + x) * 3 below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y : {0, 37, 255}) {
        for (int x : {0, 1, 128, 255}) {
            const uint32_t p = pattern(255 - x, y);
            const uint8_t* texel = &rgb[size_t(y * TextureSize + x) * 3];
            // Pixels are 0x00RRGGBB, so red comes from bits 16 to 23. At (0, 0) the source is
            // pattern(255, 0) = 0xF900FF, giving the bytes F9, 00, FF.
            EXPECT_EQ(texel[0], uint8_t(p >> 16));
            EXPECT_EQ(texel[1], uint8_t(p >> 8));
            EXPECT_EQ(texel[2], uint8_t(p));
        }
    }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    GLint smallest = 0;
    // Level 8 of a 256-texel image is 256 / 2^8 = 1 wide. With a mipmap filter, GL treats a
    // texture whose chain is incomplete as if texturing were off.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &smallest);
    EXPECT_EQ(smallest, 1);   // the whole mipmap chain is there
    std::copy(original.begin(), original.end(), image);
}
