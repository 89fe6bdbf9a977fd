// The world as the show builds it: golden frames of the four scenes, and the
// buffer and list submissions against the immediate-mode reference on each.
#include "content/content.h"
#include "platform/platform.h"
#include "scene_test_support.h"
#include "support/support.h"

#include "platform/gl_entry.h"
#include <gtest/gtest.h>

namespace {
std::vector<uint8_t> frameAt(int slot, uint32_t t)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(slot, t, TestFrameWidth, TestFrameHeight);
    std::vector<uint8_t> rgb(size_t(TestFrameWidth) * TestFrameHeight * 3);
    platformReadPixelsRGB(rgb.data(), TestFrameWidth, TestFrameHeight);
    return rgb;
}

class World : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!useSceneGl()) return;
        glClearColor(0, 0, 0, 1);
        // Built once per process: uploading mirrors the lettering in the
        // shared texture cache, so a second build would flip it back.
        releaseWorld();
        setSceneSubmission(SubmitBuffers);
        setupWorld();
        compileGeometryLists();   // the lists as well, to hold them to the reference too
        built = true;
    }
    void SetUp() override
    {
        SKIP_WITHOUT_GL(built, "no offscreen GL with multitexture");
        setSceneSubmission(SubmitBuffers);
    }
    static bool built;
};
bool World::built = false;
}

TEST_F(World, EverySlotHoldsItsWholeStream)
{
    const char* const streams[SceneSlots] = {"parking4.scn", "maquinas2.scn", "bido3.scn", "rokavel2.scn"};
    for (int slot = 0; slot < SceneSlots; ++slot) {
        const AssetEntry* entry = findAsset(sceneDirectory, streams[slot]);
        ASSERT_NE(entry, nullptr);
        std::vector<SceneRecord> records;
        ASSERT_TRUE(readSceneRecords(entry->blob, entry->size, &records));
        uint32_t creations = 0, lights = 0;
        for (const SceneRecord& r : records) {
            creations += r.type <= RecordCylinder || r.type == RecordCopyObject;
            lights += r.type == RecordLight;
        }
        const SceneSummary s = sceneSummary(slot);
        EXPECT_EQ(s.objectCount, creations) << streams[slot];
        EXPECT_EQ(s.lightCount, lights) << streams[slot];
        EXPECT_GT(s.indexCount, 0u) << streams[slot];
    }
    EXPECT_EQ(sceneSummary(1).objectCount, 30u);
}

TEST_F(World, BuffersAndListsDrawTheSamePixelsAsImmediateCallsInEveryScene)
{
    const uint32_t times[] = {0, 4100, 8800, 14900};
    for (int slot = 0; slot < SceneSlots; ++slot) {
        for (uint32_t t : times) {
            setSceneSubmission(SubmitImmediate);
            frameAt(slot, t);
            const std::vector<uint8_t> reference = frameAt(slot, t);
            for (SceneSubmission mode : {SubmitBuffers, SubmitCompiledLists}) {
                setSceneSubmission(mode);
                frameAt(slot, t);
                EXPECT_TRUE(frameAt(slot, t) == reference) << "slot " << slot << " at " << t << " mode " << int(mode);
            }
        }
    }
}

TEST_F(World, GoldenFrames)
{
    // In show order, each frame drawn once before it is kept, so the state it
    // inherits is its own scene's; slot 3 follows slot 2's last frame, whose
    // lights 1 and 2 it keeps.
    struct Shot {
        int slot;
        uint32_t t;
        const char* golden;
    };
    const Shot shots[] = {{0, 5000, "scene_parking4"}, {1, 9000, "scene_maquinas2"}, {2, 7500, "scene_bido3"},
                          {2, 14999, nullptr},           {3, 6000, "scene_rokavel2"}};
    // The show reaches slot 0 with no light on; the tests before this one
    // leave some on, and slot 0 enables only two of its own.
    for (int light = 0; light < 8; ++light) glDisable(GLenum(GL_LIGHT0 + light));
    for (const Shot& shot : shots) {
        frameAt(shot.slot, shot.t);
        const std::vector<uint8_t> frame = frameAt(shot.slot, shot.t);
        if (!shot.golden) continue;
        const GoldenComparison result = compareWithGolden(shot.golden, frame, TestFrameWidth, TestFrameHeight, 2, 20);
        EXPECT_TRUE(result.passed) << result.message;
    }
}
