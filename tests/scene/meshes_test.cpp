// Mesh generators and operations: topology, uvs, winding, normals, transforms
// and the height-driven deformers.
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
// Points at x, y, z inside the object's vector, so the pointer is good only until that vector is
// resized.
const float* position(const SceneObject& o, uint32_t v) { return &o.positions[v * 3]; }
const float* normal(const SceneObject& o, uint32_t v) { return &o.normals[v * 3]; }

// Unnormalised face normal of triangle t.
void faceNormal(const SceneObject& o, uint32_t t, float* n, float* centroid)
{
    const float* a = position(o, o.indices[t * 3]);
    const float* b = position(o, o.indices[t * 3 + 1]);
    const float* c = position(o, o.indices[t * 3 + 2]);
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product (b - a) x (c - a) points to the side from which a, b, c run
    // counter-clockwise. The stored winding alone decides it, not the stored normals.
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    for (int i = 0; i < 3; ++i) centroid[i] = (a[i] + b[i] + c[i]) / 3.0f;
}

// Every triangle faces away from the origin (all primitives are convex around it).
int inwardTriangles(const SceneObject& o)
{
    // The test relies on the mesh surrounding the origin, where the centroid doubles as the
    // outward direction. A mesh that was moved away would give meaningless counts.
    int inward = 0;
    for (uint32_t t = 0; t < o.indexCount / 3; ++t) {
        float n[3], c[3];
        faceNormal(o, t, n, c);
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length < 1e-6f) continue;   // slivers at the sphere's poles have no usable direction
        // A dot product of exactly zero, a face whose plane passes through the origin, counts as
        // inward too.
        if (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] <= 0.0f) ++inward;
    }
    return inward;
}

// Compares against vertexCount, the vertices in use, and not against the size of the position
// vector, which may be larger.
bool indicesInRange(const SceneObject& o)
{
    for (uint32_t i = 0; i < o.indexCount; ++i)
        if (o.indices[i] >= o.vertexCount) return false;
    return true;
}
}

TEST(Box, OneByOneHasFourCornersPerFaceWithUnitUvs)
{
    SceneObject box{};
    // The generator sets vertexCount itself but returns the index count, which the caller has to
    // store before anything walks the triangles.
    box.indexCount = generateBox(box, 1, 1);
    // Each of the 6 faces has its own 2 x 2 corners, 24 in all, and two triangles, 6 x 2 x 3 = 36
    // indices.
    ASSERT_EQ(box.vertexCount, 24u);
    ASSERT_EQ(box.indexCount, 36u);
    // Within a face u runs fastest: corner v % 4 goes along u first, then steps up in the second
    // coordinate.
    const float expectedUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (uint32_t v = 0; v < 24; ++v) {
        EXPECT_EQ(box.uvs[v * 2], expectedUv[v % 4][0]) << "vertex " << v;
        EXPECT_EQ(box.uvs[v * 2 + 1], expectedUv[v % 4][1]) << "vertex " << v;
        // The unscaled box reaches from -3 to 3 on each axis, so every corner has all three
        // coordinates at distance 3.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(std::fabs(position(box, v)[c]), 3.0f);
    }
    // Face 0 is the bottom: corners 0, 1, 2 give (-3,-3,-3), (3,-3,-3), then (3,-3,3) at t = 1.
    const float bottom[4][3] = {{-3, -3, -3}, {3, -3, -3}, {-3, -3, 3}, {3, -3, 3}};
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(position(box, v)[c], bottom[v][c]);
    EXPECT_TRUE(indicesInRange(box));
    EXPECT_EQ(inwardTriangles(box), 0);
}

TEST(Box, FaceNormalsAreOutwardUnitVectors)
{
    SceneObject box{};
    box.indexCount = generateBox(box, 3, 2);
    // A face split 3 x 2 has 4 x 3 = 12 vertices and 3 x 2 cells of 6 indices, so the box has 72
    // vertices and 216 indices.
    EXPECT_EQ(box.vertexCount, 6u * 4 * 3);
    EXPECT_EQ(box.indexCount, 36u * 3 * 2);
    // Faces share no vertices, so averaging the triangles around a vertex never mixes two faces
    // and the edges stay sharp.
    computeNormals(box);
    // Face order: bottom, z = 3, x = -3, z = -3, top, x = 3.
    const float outward[6][3] = {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    for (uint32_t v = 0; v < box.vertexCount; ++v) {
        // With 12 vertices to a face, vertices 12 to 23 belong to face 1, the one at z = 3.
        const int face = int(v / 12);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(normal(box, v)[c], outward[face][c], 1e-6f) << "vertex " << v;
    }
}

TEST(Cylinder, RingCountsFollowSinglePrecisionAccumulation)
{
    // Expected counts per requested size. Stepping by a float increment until a limit is reached
    // can yield one step more than asked for: 6 segments give 7 vertices per ring, yet 50 give 50.
    struct Case {
        uint32_t segments, rows, perRing, rings;
    };
    const Case cases[] = {{50, 50, 50, 50}, {10, 10, 10, 11}, {6, 6, 7, 7},
                          {5, 5, 5, 6},     {15, 15, 15, 16}, {15, 10, 15, 11}};
    for (const Case& c : cases) {
        SceneObject cylinder{};
        cylinder.indexCount = generateCylinder(cylinder, c.segments, c.rows);
        const uint32_t v = c.perRing * c.rings;
        // The two extra vertices are the centres of the bottom and top caps.
        EXPECT_EQ(cylinder.vertexCount, v + 2) << c.segments << "," << c.rows;
        EXPECT_EQ(cylinder.indexCount, 6 * v) << c.segments << "," << c.rows;
        uint64_t vertices = 0, indices = 0;
        // cylinderSize works from the two counts alone and has to land on the generator's numbers,
        // rounding included, or a size check based on it would judge a different mesh.
        EXPECT_TRUE(cylinderSize(c.segments, c.rows, &vertices, &indices));
        EXPECT_EQ(vertices, cylinder.vertexCount);
        EXPECT_EQ(indices, cylinder.indexCount);
        EXPECT_TRUE(indicesInRange(cylinder));
        EXPECT_EQ(inwardTriangles(cylinder), 0) << c.segments << "," << c.rows;
        // The count per ring, not only the product: ring 0 ends at vertex
        // perRing - 1, ring 1 starts over at angle 0 one step higher.
        EXPECT_EQ(position(cylinder, c.perRing - 1)[1], -1.0f) << c.segments << "," << c.rows;
        EXPECT_GT(position(cylinder, c.perRing)[1], -1.0f) << c.segments << "," << c.rows;
        EXPECT_EQ(cylinder.uvs[c.perRing * 2], 0.0f) << c.segments << "," << c.rows;
        EXPECT_GT(cylinder.uvs[(c.perRing - 1) * 2], 0.0f) << c.segments << "," << c.rows;
        // The last ring may stop short of the top, but the accumulated height must not carry it
        // past 1.
        EXPECT_LE(position(cylinder, v - 1)[1], 1.0f) << c.segments << "," << c.rows;
    }
}

TEST(Cylinder, SixBySixClosesItsSeamAndFiftyStopsShortOfTheTop)
{
    SceneObject six{};
    six.indexCount = generateCylinder(six, 6, 6);
    // 7 vertices per ring and 7 rings make 49, plus 2 cap centres; the indices are 6 x 49 = 294.
    EXPECT_EQ(six.vertexCount, 51u);
    EXPECT_EQ(six.indexCount, 294u);
    // The seventh vertex of a ring sits one float step below 2 pi, on the seam.
    EXPECT_FLOAT_EQ(six.uvs[6 * 2], 6.283185f / 6.2831855f);
    // Angle 0 lies at x = 0, z = 1, so the vertex just short of a full turn comes back to that
    // point.
    EXPECT_NEAR(position(six, 6)[0], 0.0f, 1e-5f);
    EXPECT_NEAR(position(six, 6)[2], 1.0f, 1e-6f);

    SceneObject fifty{};
    fifty.indexCount = generateCylinder(fifty, 50, 50);
    // First vertex of the last of the 50 rings. Its height is -1 + 49 x 0.04 = 0.96, leaving the
    // final step to the top cap.
    const uint32_t lastRing = 49 * 50;
    EXPECT_NEAR(position(fifty, lastRing)[1], 0.96f, 1e-5f);
    EXPECT_EQ(position(fifty, 2500)[1], -1.0f);   // bottom centre
    EXPECT_EQ(position(fifty, 2501)[1], 1.0f);    // top centre
    EXPECT_EQ(fifty.uvs[2500 * 2], 0.0f);
    EXPECT_EQ(fifty.uvs[2501 * 2 + 1], 1.0f);
}

TEST(Sphere, CountsPolesAndZeroSegments)
{
    SceneObject empty{};
    // Zero segments is not an error: the result is an empty mesh with no vertices and no indices.
    EXPECT_EQ(generateSphere(empty, 8, 0), 0u);
    EXPECT_EQ(empty.vertexCount, 0u);

    SceneObject sphere{};
    sphere.indexCount = generateSphere(sphere, 8, 12);
    // 8 rings need 9 rows of vertices, while the 12 segments wrap around without a repeated seam
    // vertex: 108 vertices and 6 x 96 = 576 indices.
    EXPECT_EQ(sphere.vertexCount, 9u * 12);
    EXPECT_EQ(sphere.indexCount, 6u * 8 * 12);
    // The poles lie on the z axis; ring 0 at z = -1.
    EXPECT_NEAR(position(sphere, 0)[2], -1.0f, 1e-6f);
    EXPECT_NEAR(position(sphere, 8 * 12)[2], 1.0f, 1e-6f);
    EXPECT_TRUE(indicesInRange(sphere));
    EXPECT_EQ(inwardTriangles(sphere), 0);
    EXPECT_FLOAT_EQ(sphere.uvs[1], 0.0f);               // lon of j = 0
    // Vertex 4 x 12 = 48 starts row 4 of 8, hence 4 / 8 = 0.5.
    EXPECT_FLOAT_EQ(sphere.uvs[4 * 12 * 2], 0.5f);      // equator's u
}

TEST(Sphere, EquatorNormalsPointAwayFromTheCentre)
{
    SceneObject sphere{};
    sphere.indexCount = generateSphere(sphere, 16, 24);
    computeNormals(sphere);
    for (uint32_t j = 0; j < 24; ++j) {
        const uint32_t v = 8 * 24 + j;   // ring 8 of 16 is the equator
        const float* p = position(sphere, v);
        const float* n = normal(sphere, v);
        EXPECT_NEAR(p[2], 0.0f, 1e-6f);
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // The mean of unit face normals, not renormalised: a little shorter than 1.
        EXPECT_GT(length, 0.95f);
        EXPECT_LT(length, 1.0f);
        // The position has length 1 on this sphere, so dividing the dot product by the normal's
        // length leaves the cosine of the angle between them, which must be 1.
        EXPECT_NEAR((n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) / length, 1.0f, 1e-5f) << "vertex " << v;
    }
}

TEST(Normals, ZeroAreaTrianglesAddNothingAndUnusedVerticesStayZero)
{
    SceneObject o{};
    o.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 9, 9, 9};
    // Stale values on purpose: computeNormals has to clear the old normals before it sums, or the
    // sevens would leak into the result.
    o.normals.assign(15, 7.0f);
    o.uvs.assign(10, 0.0f);
    o.vertexCount = 5;
    // The degenerate triangle has a zero cross product, so normalising it would divide by zero.
    // Counting it in the mean would also halve the normals of vertices 0 and 1, which both
    // triangles use.
    o.indices = {0, 1, 2, 0, 0, 1};   // a real triangle and a degenerate one
    o.indexCount = 6;
    computeNormals(o);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(normal(o, v)[0], 0.0f);
        EXPECT_EQ(normal(o, v)[1], 0.0f);
        EXPECT_EQ(normal(o, v)[2], 1.0f) << "vertex " << v;
    }
    // No triangle touches vertex 3, so there is nothing to average, and the result must be zero
    // and not 0 / 0.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(normal(o, 3)[c], 0.0f);
}

TEST(FlipFaces, OnceTurnsNormalsInwardTwiceRestoresEverything)
{
    SceneObject box{};
    box.indexCount = generateBox(box, 2, 2);
    computeNormals(box);
    // Full copies, since flipFaces changes both vectors in place.
    const std::vector<uint32_t> indices = box.indices;
    const std::vector<float> normals = box.normals;
    flipFaces(box);
    // flipFaces negates the stored normals as well as reversing the winding, so no recomputation
    // is needed after it.
    for (size_t i = 0; i < normals.size(); ++i) EXPECT_EQ(box.normals[i], -normals[i]);
    EXPECT_EQ(inwardTriangles(box), int(box.indexCount / 3));
    flipFaces(box);
    // Exact equality, order included: a second flip must undo the first index by index, not merely
    // restore the facing.
    EXPECT_EQ(box.indices, indices);
    EXPECT_EQ(box.normals, normals);
}

TEST(Transforms, RotateIsXThenYThenZAndLeavesNormalsAlone)
{
    struct Case {
        float a, b, c;
        float in[3], out[3];
    };
    // A quarter turn, pi / 2 in single precision. Its cosine is not exactly zero, which is why the
    // results are compared with a tolerance.
    const float h = 1.5707964f;
    const Case cases[] = {
        {h, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, h, 0, {0, 0, 1}, {1, 0, 0}},
        {0, 0, h, {1, 0, 0}, {0, 1, 0}},
        {h, h, 0, {1, 0, 0}, {0, 0, -1}},   // X first: about X it stays, then Y takes it to -z
        {h, h, 0, {0, 1, 0}, {1, 0, 0}},    // X takes y to z, then Y takes z to x
    };
    for (const Case& k : cases) {
        SceneObject o{};
        o.positions.assign(k.in, k.in + 3);
        // Arbitrary normals that fit no rotation case; rotateMesh must hand them back bit for bit,
        // so they are out of date after a turn until they are recomputed.
        o.normals = {0.25f, 0.5f, 0.75f};
        o.vertexCount = 1;
        rotateMesh(o, k.a, k.b, k.c);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(o.positions[c], k.out[c], 1e-6f);
        EXPECT_EQ(o.normals, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    }
    SceneObject o{};
    o.positions = {1, 2, 3, -1, -2, -3};
    o.vertexCount = 1;   // only vertices in use are touched
    scaleMesh(o, 2, 3, 4);
    translateMesh(o, 1, 1, 1);
    // Scale, then move: 1 x 2 + 1 = 3, 2 x 3 + 1 = 7, 3 x 4 + 1 = 13. In the other order the
    // result would be 4, 9, 16.
    EXPECT_EQ(o.positions, (std::vector<float>{3, 7, 13, -1, -2, -3}));
}

TEST(HeightField, BrightnessIsTheColourLengthScaledTo255)
{
    std::vector<uint32_t> image(TexturePixels, 0);
    image[0] = 0x00FFFFFF;
    image[1] = 0xFFFF0000;   // the top byte is not read
    image[2] = 0x00000000;
    image[3] = 0x00808080;
    std::vector<float> heights(HeightFieldSize);
    buildHeightField(image.data(), heights.data());
    // The length of (r, g, b) is divided by the square root of 3, so white gives 255, a pure red
    // 255 / 1.732 = 147.2, and a grey its own level, 0x80 = 128.
    EXPECT_NEAR(heights[0], 255.0f, 1e-3f);
    EXPECT_NEAR(heights[1], 255.0f / std::sqrt(3.0f), 1e-3f);
    EXPECT_EQ(heights[2], 0.0f);
    EXPECT_NEAR(heights[3], 128.0f, 1e-3f);
}

namespace {
// One vertex at `p` with normal `n` reading the height field at uv.
SceneObject oneVertex(float x, float y, float z, float u, float v)
{
    // The normal is always +z, so a displacement along it shows up in the z coordinate alone.
    SceneObject o{};
    o.positions = {x, y, z};
    o.normals = {0, 0, 1};
    o.uvs = {u, v};
    o.vertexCount = 1;
    return o;
}
}

TEST(Deformers, ReadTheHeightUnderEachVertex)
{
    std::vector<float> heights(HeightFieldSize, 0.0f);
    // The cell matches u and v times 255 with the fraction dropped: 0.25 x 255 = 63.75 gives
    // column 63, and 0.5 x 255 = 127.5 gives row 127. In the same way a uv of 1 lands on 255, the
    // last cell, and not one past it.
    heights[256 * 127 + 63] = 200.0f;    // under uv (0.25, 0.5)
    heights[256 * 255 + 255] = 100.0f;   // under uv (1, 1)

    SceneObject displaced = oneVertex(1, 2, 3, 0.25f, 0.5f);
    displaceByHeight(displaced, heights.data(), 50.0f);
    // The vertex moves along its normal by height / amount: 200 / 50 = 4, so z goes from 3 to 7.
    // For the corner below it is 100 / 10 = 10.
    EXPECT_EQ(displaced.positions, (std::vector<float>{1, 2, 7}));

    SceneObject corner = oneVertex(1, 2, 3, 1.0f, 1.0f);
    displaceByHeight(corner, heights.data(), 10.0f);
    EXPECT_EQ(corner.positions, (std::vector<float>{1, 2, 13}));

    // Twist: angles (p0, p1, p2) x height / p3, here a quarter turn about Z.
    SceneObject twisted = oneVertex(1, 0, 0, 0.25f, 0.5f);
    // Height 200 divided by 200 is 1, so the Z angle applies in full and takes (1, 0, 0) to (0, 1,
    // 0).
    twistByHeight(twisted, heights.data(), 0, 0, 1.5707964f, 200.0f);
    EXPECT_NEAR(twisted.positions[0], 0.0f, 1e-6f);
    EXPECT_NEAR(twisted.positions[1], 1.0f, 1e-6f);
    SceneObject still = oneVertex(1, 0, 0, 0.0f, 0.0f);
    // The height under uv (0, 0) is 0, so all three angles vanish and the position must come back
    // exactly.
    twistByHeight(still, heights.data(), 1, 1, 1, 1);
    EXPECT_EQ(still.positions, (std::vector<float>{1, 0, 0}));
}

TEST(Deformers, ScaleByHeightOnlyAboveExactly128)
{
    struct Case {
        float height, expectedX;
    };
    // Above 128 a coordinate is multiplied by its factor and by height / 128: for 192 that is 2 x
    // 3 x 1.5 = 9. The step is abrupt: at 128 x stays 2, at 128.5 it is already about 6.02.
    const Case cases[] = {{128.0f, 2.0f}, {127.0f, 2.0f}, {0.0f, 2.0f}, {192.0f, 2.0f * 3.0f * 1.5f}, {128.5f, 2.0f * 3.0f * (128.5f / 128.0f)}};
    for (const Case& c : cases) {
        // The same height everywhere, so the uv of the vertex does not matter.
        std::vector<float> heights(HeightFieldSize, c.height);
        SceneObject o = oneVertex(2, 4, 8, 0.5f, 0.5f);
        scaleByHeight(o, heights.data(), 3, 1, 0.5f);
        EXPECT_FLOAT_EQ(o.positions[0], c.expectedX) << "height " << c.height;
        // At or below the threshold all axes stay put, although the factors 3 and 0.5 would have
        // changed x and z.
        if (c.height <= 128.0f) {
            EXPECT_EQ(o.positions, (std::vector<float>{2, 4, 8}));
        }
    }
}
