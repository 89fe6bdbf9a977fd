// Camera paths: Kochanek-Bartels tangents, the segment search and the Hermite
// evaluation, and the show's four fixed key tables.
#include "scene/scene_local.h"

#include <iterator>

using namespace scene;

// Each inner key's tangent blends the step arriving from the previous key (c0) with the step
// leaving to the next (c1). With tension and bias both 0 the weights are 0.5 each, which gives
// half the distance between the two neighbours. Both tracks must hold keyCount keys with their
// positions already filled in.
void scene::computeTangents(CameraPath& path)
{
    for (std::vector<CameraKey>* keys : {&path.targetKeys, &path.eyeKeys}) {
        CameraKey* k = keys->data();
        // The first and last keys keep a zero tangent: the camera eases out and in.
        for (int i = 1; i + 1 < int(path.keyCount); ++i) {
            const float c0 = (1.0f - k[i].tension) * (1.0f + k[i].bias) * 0.5f;
            const float c1 = (1.0f - k[i].tension) * (1.0f - k[i].bias) * 0.5f;
            for (int c = 0; c < 3; ++c)
                k[i].tangent[c] = c0 * (k[i].position[c] - k[i - 1].position[c]) +
                                  c1 * (k[i + 1].position[c] - k[i].position[c]);
        }
    }
}

// Segments are half open: a time equal to a shared key belongs to the later segment, and the last
// key's own time belongs to none. In parkingKeys, t = 3000 gives segment 1 and t = 17000 gives -1.
// Two keys with the same time form a segment that no t can match.
int scene::findSegment(const CameraKey* keys, int count, uint32_t t)
{
    if (count < 2) return -1;
    for (int i = 0; i + 1 < count; ++i)
        if (keys[i].time <= t && t < keys[i + 1].time) return i;
    return -1;
}

// Hermite value on segment i; the tangents are not scaled by the segment's duration.
static void hermite(const CameraKey* keys, int i, uint32_t t, float* out)
{
    // findSegment has ensured keys[i].time <= t < keys[i + 1].time, so the unsigned differences
    // cannot wrap and the divisor is not zero. For parkingKeys at t = 4500, s = 1500 / 3000 = 0.5.
    const float s = float(t - keys[i].time) / float(keys[i + 1].time - keys[i].time);
    const float s2 = s * s, s3 = s2 * s;
    // h00 and h01 weigh the two positions and sum to 1; h10 and h11 weigh the tangents. At s = 0.5
    // they are 0.5, 0.5, 0.125 and -0.125.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;
    for (int c = 0; c < 3; ++c)
        out[c] = h00 * keys[i].position[c] + h10 * keys[i].tangent[c] + h01 * keys[i + 1].position[c] +
                 h11 * keys[i + 1].tangent[c];
}

void scene::evaluateCameraPath(CameraState& camera, const CameraPath& path, uint32_t t)
{
    // Outside every segment the camera keeps its last value.
    const int target = findSegment(path.targetKeys.data(), path.keyCount, t);
    if (target >= 0) hermite(path.targetKeys.data(), target, t, camera.center);
    const int eye = findSegment(path.eyeKeys.data(), path.keyCount, t);
    if (eye >= 0) hermite(path.eyeKeys.data(), eye, t, camera.eye);
}

namespace {
// Rows must be in ascending time, in the unit of evaluateCameraPath's t, or findSegment skips the
// segment that runs backwards.
struct KeyRow {
    uint32_t time;
    float eye[3];
    float target[3];
};

const KeyRow parkingKeys[] = {
    {0, {80, -3, 60}, {80, -3, 50}},        {3000, {60, 0, -50}, {55, 0, -70}},
    {6000, {20, 0, -70}, {10, -5, -90}},    {9000, {-40, 0, -70}, {-45, 0, -80}},
    {15000, {0, 0, 70}, {10, 0, 90}},       {17000, {0, 0, 70}, {0, 0, 90}},
};
const KeyRow machineKeys[] = {
    {0, {-60, 10, -15}, {0, 0, 0}},         {3000, {-60, -4, -15}, {0, 0, 0}},
    {7000, {-10, 0, 0}, {50, 0, 0}},        {11000, {0, 0, -30}, {0, 0, 20}},
    {15000, {0, 0, 10}, {0, -5, 50}},       {19000, {-20, 0, 10}, {-60, -5, 10}},
};
const KeyRow hallKeys[] = {
    {0, {70, 4, 70}, {0, 4, 0}},            {3500, {0, 4, 25}, {0, 4, 10}},
    {7500, {20, 4, 55}, {20, 4, -10}},      {12000, {20, 100, 5}, {20, 0, 0}},
    {15000, {20, 0, 5}, {20, 0, 0}},
};
const KeyRow landscapeKeys[] = {
    {0, {0, 15, 80}, {0, 15, 0}},           {4000, {0, 5, 20}, {0, 10, 0}},
    {8000, {10, 40, 10}, {0, 20, 0}},       {15000, {20, 3, 40}, {20, 6, -10}},
};

struct KeyTable {
    const KeyRow* rows;
    int count;
};
// Indexed by slot number, so the order here decides which scene gets which path.
const KeyTable keyTables[SceneSlots] = {
    {parkingKeys, int(std::size(parkingKeys))},
    {machineKeys, int(std::size(machineKeys))},
    {hallKeys, int(std::size(hallKeys))},
    {landscapeKeys, int(std::size(landscapeKeys))},
};
}

void scene::buildCameraPath(int slot, CameraPath& path)
{
    const KeyTable& table = keyTables[slot];
    // The count is stored in 8 bits, so a table may hold at most 255 rows.
    path.keyCount = uint8_t(table.count);
    path.targetKeys.assign(table.count, CameraKey{});
    path.eyeKeys.assign(table.count, CameraKey{});
    for (int i = 0; i < table.count; ++i) {
        const KeyRow& row = table.rows[i];
        for (int c = 0; c < 3; ++c) {
            path.eyeKeys[i].position[c] = row.eye[c];
            path.targetKeys[i].position[c] = row.target[c];
        }
        path.eyeKeys[i].time = path.targetKeys[i].time = row.time;
    }
    // Must follow the whole loop: a tangent reads the positions on both sides of its key.
    computeTangents(path);
}
