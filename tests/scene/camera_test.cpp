// Camera paths: segment search, tangents, Hermite values and the fixed tables.
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {
// Builds a path from (time, position) pairs, which must come in ascending time. The targets are
// the eye positions negated, so a mix-up of the two key lists shows as a wrong sign.
CameraPath pathThrough(const std::vector<std::pair<uint32_t, std::array<float, 3>>>& keys)
{
    CameraPath path{};
    path.keyCount = uint8_t(keys.size());
    path.eyeKeys.assign(keys.size(), CameraKey{});
    path.targetKeys.assign(keys.size(), CameraKey{});
    for (size_t i = 0; i < keys.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            path.eyeKeys[i].position[c] = keys[i].second[c];
            path.targetKeys[i].position[c] = -keys[i].second[c];
        }
        path.eyeKeys[i].time = path.targetKeys[i].time = keys[i].first;
    }
    // Must come last: the tangents are worked out from the neighbouring keys' positions and the
    // key count.
    computeTangents(path);
    return path;
}

// The camera as clearScene leaves it. Tests start from it so that an evaluation which changes
// nothing can be recognised.
CameraState defaultCamera()
{
    Scene scene{};
    clearScene(scene);
    return scene.camera;
}
}

TEST(FindSegment, FirstIntervalHoldingTheTime)
{
    CameraKey keys[4]{};
    // A segment i holds t when times[i] <= t < times[i + 1]. At t = 1000 segment 0 has just ended
    // and segment 1 is empty, so the answer is 2.
    const uint32_t times[4] = {0, 1000, 1000, 3000};   // a zero-length interval is never chosen
    for (int i = 0; i < 4; ++i) keys[i].time = times[i];
    struct Case {
        int count;
        uint32_t t;
        int segment;
    };
    // The answer is -1 when fewer than two keys exist or t is at or past the last key in use. With
    // three keys t = 1000 is already the end, while with four it opens segment 2.
    const Case cases[] = {{0, 0, -1},      {1, 0, -1},   {4, 0, 0},       {4, 999, 0},
                          {4, 1000, 2},    {4, 2999, 2}, {4, 3000, -1},   {4, 0xFFFFFFFFu, -1},
                          {2, 1000, -1},   {3, 1000, -1}};
    for (const Case& c : cases) EXPECT_EQ(findSegment(keys, c.count, c.t), c.segment) << c.count << " keys, t " << c.t;
}

TEST(CameraPath, TangentsAreCatmullRomWithZeroEnds)
{
    CameraPath path = pathThrough({{0, {0, 0, 0}}, {1000, {10, 4, 0}}, {5000, {20, 0, 8}}});
    const CameraKey* k = path.eyeKeys.data();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(k[0].tangent[c], 0.0f);
        EXPECT_EQ(k[2].tangent[c], 0.0f);
    }
    // Half the difference between the two neighbours, whatever the time gaps: x is (20 - 0) / 2 =
    // 10, y is (0 - 0) / 2 = 0 and z is (8 - 0) / 2 = 4.
    EXPECT_EQ(k[1].tangent[0], 10.0f);
    EXPECT_EQ(k[1].tangent[1], 0.0f);
    EXPECT_EQ(k[1].tangent[2], 4.0f);
    // Tension and bias weigh the two sides.
    path.eyeKeys[1].tension = 0.5f;
    // Bias 1 doubles the weight of the step into the key and removes that of the step out of it;
    // tension 0.5 halves the result. So x is 0.5 * 2 * 0.5 * 10 = 5 and y, with a step of 4, is 2.
    path.eyeKeys[1].bias = 1.0f;
    // Tangents are stored in the keys, so a changed tension or bias has no effect until they are
    // computed again.
    computeTangents(path);
    EXPECT_FLOAT_EQ(path.eyeKeys[1].tangent[0], 0.5f * 2.0f * 0.5f * 10.0f);
    EXPECT_FLOAT_EQ(path.eyeKeys[1].tangent[1], 0.5f * 2.0f * 0.5f * 4.0f);
}

TEST(CameraPath, KeyTimesGiveKeysAndTheLastKeyFreezesTheCamera)
{
    CameraPath path = pathThrough({{0, {0, 0, 0}}, {1000, {10, 0, 0}}, {2000, {20, 0, 0}}});
    CameraState camera = defaultCamera();
    // A time shared by two segments belongs to the later one, whose start is this key, so the
    // position comes out exact.
    evaluateCameraPath(camera, path, 1000);
    EXPECT_EQ(camera.eye[0], 10.0f);
    EXPECT_EQ(camera.center[0], -10.0f);
    // Collinear, equally spaced keys: the camera stays on the line.
    for (uint32_t t : {100u, 500u, 1500u, 1999u}) {
        evaluateCameraPath(camera, path, t);
        EXPECT_EQ(camera.eye[1], 0.0f);
        EXPECT_EQ(camera.eye[2], 0.0f);
        EXPECT_GT(camera.eye[0], 0.0f);
        EXPECT_LT(camera.eye[0], 20.0f);
    }
    // Zero end tangents ease out of the first key: slower than linear at first.
    evaluateCameraPath(camera, path, 100);
    // At a tenth of the first segment, with end tangents 0 and 10, the Hermite value is 0.028 * 10
    // - 0.009 * 10 = 0.19, where a straight line would give 1.
    EXPECT_LT(camera.eye[0], 1.0f);
    // From the last key's time on, nothing changes.
    evaluateCameraPath(camera, path, 1999);
    // The last millisecond inside the path. From 2000 on no segment holds the time, so the camera
    // must keep this state, just short of the last key, rather than jump to it.
    const CameraState held = camera;
    for (uint32_t t : {2000u, 2500u, 100000u}) {
        evaluateCameraPath(camera, path, t);
        EXPECT_EQ(std::memcmp(&camera, &held, sizeof camera), 0) << "t " << t;
    }
}

// With fewer than two keys there is no segment, so even time 0 leaves the defaults: eye z stays 30
// and does not become the single key's 5.
TEST(CameraPath, OneKeyOrNoneNeverMovesTheCamera)
{
    for (int keys = 0; keys < 2; ++keys) {
        CameraPath path = keys ? pathThrough({{0, {5, 5, 5}}}) : CameraPath{};
        CameraState camera = defaultCamera();
        evaluateCameraPath(camera, path, 0);
        EXPECT_EQ(camera.eye[2], 30.0f);
        EXPECT_EQ(camera.center[0], 0.0f);
    }
}

TEST(CameraPath, ShowTablesHoldTheirKeysExactly)
{
    // The flights as authored, written out again here so that an edit to the
    // code's tables shows up; the last keys are never reached by evaluation.
    struct Key {
        int slot;
        uint32_t time;
        float eye[3], target[3];
    };
    // Within a slot the rows must stay in time order, because the loop below matches the nth row
    // of a slot with its nth key.
    const Key keys[] = {
        {0, 0, {80, -3, 60}, {80, -3, 50}},      {0, 3000, {60, 0, -50}, {55, 0, -70}},
        {0, 6000, {20, 0, -70}, {10, -5, -90}},  {0, 9000, {-40, 0, -70}, {-45, 0, -80}},
        {0, 15000, {0, 0, 70}, {10, 0, 90}},     {0, 17000, {0, 0, 70}, {0, 0, 90}},
        {1, 0, {-60, 10, -15}, {0, 0, 0}},       {1, 3000, {-60, -4, -15}, {0, 0, 0}},
        {1, 7000, {-10, 0, 0}, {50, 0, 0}},      {1, 11000, {0, 0, -30}, {0, 0, 20}},
        {1, 15000, {0, 0, 10}, {0, -5, 50}},     {1, 19000, {-20, 0, 10}, {-60, -5, 10}},
        {2, 0, {70, 4, 70}, {0, 4, 0}},          {2, 3500, {0, 4, 25}, {0, 4, 10}},
        {2, 7500, {20, 4, 55}, {20, 4, -10}},    {2, 12000, {20, 100, 5}, {20, 0, 0}},
        {2, 15000, {20, 0, 5}, {20, 0, 0}},
        {3, 0, {0, 15, 80}, {0, 15, 0}},         {3, 4000, {0, 5, 20}, {0, 10, 0}},
        {3, 8000, {10, 40, 10}, {0, 20, 0}},     {3, 15000, {20, 3, 40}, {20, 6, -10}},
    };
    // Must agree with the rows above; the count check at the end of the test fails if a row is
    // added or dropped on one side alone.
    const int keyCounts[SceneSlots] = {6, 6, 5, 4};
    CameraPath paths[SceneSlots];
    for (int slot = 0; slot < SceneSlots; ++slot) {
        buildCameraPath(slot, paths[slot]);
        // These stop the test at a size mismatch, since the comparison below indexes both key
        // lists without checking.
        ASSERT_EQ(paths[slot].keyCount, keyCounts[slot]);
        ASSERT_EQ(paths[slot].eyeKeys.size(), size_t(keyCounts[slot]));
        ASSERT_EQ(paths[slot].targetKeys.size(), size_t(keyCounts[slot]));
    }
    int seen[SceneSlots] = {};
    for (const Key& k : keys) {
        // A running index for each slot: the first row of slot 1 reads key 0 again, however many
        // rows slot 0 had.
        const int i = seen[k.slot]++;
        const CameraKey& eye = paths[k.slot].eyeKeys[size_t(i)];
        const CameraKey& target = paths[k.slot].targetKeys[size_t(i)];
        EXPECT_EQ(eye.time, k.time) << "slot " << k.slot << " key " << i;
        EXPECT_EQ(target.time, k.time) << "slot " << k.slot << " key " << i;
        EXPECT_EQ(eye.tension, 0.0f);
        EXPECT_EQ(eye.bias, 0.0f);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(eye.position[c], k.eye[c]) << "slot " << k.slot << " key " << i;
            EXPECT_EQ(target.position[c], k.target[c]) << "slot " << k.slot << " key " << i;
        }
        // Evaluated at its own time a key gives exactly its position.
        if (i + 1 < keyCounts[k.slot]) {
            // A fresh camera for each key, so a position left by the previous evaluation cannot
            // make this one pass. The last key is left out because no segment starts there and the
            // camera would stay at its default.
            CameraState camera = defaultCamera();
            // At the start of a segment the Hermite weights are 1 for this key's position and 0
            // for the rest, so exact equality can be asked for.
            evaluateCameraPath(camera, paths[k.slot], k.time);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(camera.eye[c], k.eye[c]) << "slot " << k.slot << " key " << i;
                EXPECT_EQ(camera.center[c], k.target[c]) << "slot " << k.slot << " key " << i;
            }
        }
    }
    // Catches a table row that is missing: the loop above checks only the keys that have one.
    for (int slot = 0; slot < SceneSlots; ++slot) EXPECT_EQ(seen[slot], keyCounts[slot]);
}

TEST(CameraPath, ShowFlightsPassTheSampledPositions)
{
    // Positions sampled along the flights, rounded to whole units (the
    // Hermite values at 5 s of slot 0 and 9 s of slot 2 are 26.48 and 21.48,
    // worked out by hand); slot 0 at 16 s lies on the last segment, exactly.
    struct Sample {
        int slot;
        uint32_t t;
        float eye[3], target[3];
    };
    // Slot 0 at 16 s is halfway from 15 s to 17 s, both with eye (0, 0, 70). The tangent at 15 s
    // is half the way from the 9 s key to the 17 s key, (20, 0, 70), and weighs 0.125 there; the
    // last key's tangent is 0. That gives x = 2.5 and z = 70 + 8.75 = 78.75.
    const Sample samples[] = {
        {0, 1000, {77, -2, 36}, {76, -2, 24}},   {0, 5000, {36, 0, -68}, {26, -4, -89}},
        {0, 7000, {-2, 0, -77}, {-12, -4, -95}}, {0, 11000, {-33, 0, -29}, {-32, 0, -29}},
        {0, 13000, {-14, 0, 29}, {-8, 0, 40}},   {0, 16000, {2.5f, 0, 78.75f}, {7.8125f, 0, 100.625f}},
        {1, 2000, {-64, 0, -16}, {-4, 0, 0}},
        {1, 5000, {-36, -3, -6}, {28, 0, -1}},   {1, 9000, {-2, 0, -17}, {28, 0, 8}},
        {1, 13000, {2, 0, -12}, {1, -3, 39}},    {1, 17000, {-11, 0, 13}, {-34, -5, 29}},
        {2, 2000, {31, 4, 44}, {-1, 4, 7}},      {2, 5000, {2, 0, 34}, {7, 4, 3}},
        {2, 9000, {21, 36, 42}, {21, 3, -9}},    {2, 13000, {20, 74, 1}, {20, 0, 1}},
        {2, 14000, {20, 26, 3}, {20, 0, 0}},     {3, 2000, {-1, 8, 54}, {0, 12, 0}},
        {3, 6000, {4, 24, 9}, {-1, 16, 1}},      {3, 10000, {13, 33, 17}, {5, 17, -3}},
        {3, 14000, {20, 5, 39}, {19, 7, -10}},
    };
    for (const Sample& s : samples) {
        CameraPath path{};
        buildCameraPath(s.slot, path);
        // Starting from the defaults each time keeps samples independent: a time that no segment
        // holds would show the default camera, not the previous sample's position.
        CameraState camera = defaultCamera();
        evaluateCameraPath(camera, path, s.t);
        for (int c = 0; c < 3; ++c) {
            // Half a unit is the most that rounding to whole units can take away from a sample.
            EXPECT_NEAR(camera.eye[c], s.eye[c], 0.5f) << "slot " << s.slot << " t " << s.t;
            EXPECT_NEAR(camera.center[c], s.target[c], 0.5f) << "slot " << s.slot << " t " << s.t;
        }
    }
}
