// The three primitive generators: unit sphere, subdivided box, capped cylinder.
// Single precision throughout; the cylinder's ring and vertex counts come from
// float accumulation and are reproduced exactly, since they decide the topology.
#include "scene/scene_local.h"

#include <cmath>

using namespace scene;

namespace {
constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = SceneTwoPi;

// Zeroed arrays for `vertices` vertices and `indices` indices.
void allocateObject(SceneObject& object, uint32_t vertices, uint32_t indices)
{
    object.indices.assign(indices, 0);
    object.positions.assign(size_t(vertices) * 3, 0.0f);
    object.normals.assign(size_t(vertices) * 3, 0.0f);
    object.uvs.assign(size_t(vertices) * 2, 0.0f);
    // The arrays already have their final size; vertexCount restarts at 0 because appendVertex
    // uses it as its write position. The generators return the index count, and the caller stores
    // it in indexCount.
    object.vertexCount = 0;
    object.indexCount = 0;
}

void appendVertex(SceneObject& object, float x, float y, float z, float u, float v)
{
    // Nothing grows here, so a generator may append no more vertices than it passed to
    // allocateObject. Normals stay zero until computeNormals runs.
    const size_t i = object.vertexCount++;
    object.positions[i * 3 + 0] = x;
    object.positions[i * 3 + 1] = y;
    object.positions[i * 3 + 2] = z;
    object.uvs[i * 2 + 0] = u;
    object.uvs[i * 2 + 1] = v;
}

// Side triangles between consecutive rings of `n` vertices, for k = 0 .. last - 1.
uint32_t emitRingBand(SceneObject& object, uint32_t at, uint32_t n, uint32_t last)
{
    uint32_t* out = object.indices.data();
    for (uint32_t k = 0; k < last; ++k) {
        // With n = 8 and k = 15, this is 15 - 7 + 0 = 8, the first vertex of the same ring; up is
        // then 23 and nextUp 16. The caller passes a last that leaves out the top ring, which has
        // nothing above it.
        const uint32_t next = k - k % n + (k + 1) % n;   // same ring, wrapping
        const uint32_t up = k + n;                       // same longitude, one ring higher
        const uint32_t nextUp = next + n;
        // Both triangles share the next-up diagonal and wind the same way, which keeps their face
        // normals on the same side.
        out[at++] = k; out[at++] = next; out[at++] = up;
        out[at++] = up; out[at++] = next; out[at++] = nextUp;
    }
    return at;
}
}

// a bands need a + 1 rings, so a = 2 and n = 4 give 12 vertices and 48 indices. The poles lie on
// the Z axis, each a full ring of n almost coincident vertices, which lets emitRingBand treat all
// bands alike. a must be at least 1, as the latitude divides by it.
uint32_t scene::generateSphere(SceneObject& object, uint32_t a, uint32_t n)
{
    allocateObject(object, (a + 1) * n, 6 * a * n);
    if (n == 0) return 0;
    const float fa = float(a);
    const float lonStep = TwoPi / float(n);
    for (uint32_t i = 0; i <= a; ++i) {
        const float lat = ((float(i) - fa * 0.5f) / fa) * Pi;
        const float cosLat = std::cos(lat), sinLat = std::sin(lat);
        for (uint32_t j = 0; j < n; ++j) {
            const float lon = float(j) * lonStep;
            // u follows latitude from 0 to 1, v follows longitude. No vertex repeats at the seam,
            // so v ends at (n - 1) / n and the last strip runs back to 0.
            appendVertex(object, cosLat * std::cos(lon), cosLat * std::sin(lon), sinLat, (lat + HalfPi) / Pi,
                         lon / TwoPi);
        }
    }
    return emitRingBand(object, 0, n, a * n);
}

// Splits each face of a cube of side 6 into a by b cells, both at least 1. For a = 2 and b = 3
// that is 72 vertices and 216 indices.
uint32_t scene::generateBox(SceneObject& object, uint32_t a, uint32_t b)
{
    static const float corners[8][3] = {{-3, -3, -3}, {3, -3, -3}, {3, -3, 3}, {-3, -3, 3},
                                        {-3, 3, -3},  {3, 3, -3},  {3, 3, 3},  {-3, 3, 3}};
    // (p, q, r) per face: bottom, z = 3, x = -3, z = -3, top, x = 3.
    static const int faces[6][3] = {{0, 1, 2}, {6, 7, 3}, {7, 4, 0}, {4, 5, 1}, {6, 5, 4}, {5, 6, 2}};
    allocateObject(object, 6 * (a + 1) * (b + 1), 36 * a * b);
    const float fa = float(a), fb = float(b);
    uint32_t at = 0;
    for (const int* face : faces) {
        const float* p = corners[face[0]];
        const float* q = corners[face[1]];
        const float* r = corners[face[2]];
        const uint32_t base = object.vertexCount;
        float du[3], dv[3];
        for (int c = 0; c < 3; ++c) {
            // p, q, r are consecutive corners: u runs from p to q and v from q to r, and the
            // fourth corner follows from the two steps. Their order also sets the winding, here
            // with normals pointing outwards.
            du[c] = (q[c] - p[c]) / fa;
            dv[c] = (r[c] - q[c]) / fb;
        }
        for (uint32_t t = 0; t <= b; ++t) {
            for (uint32_t s = 0; s <= a; ++s) {
                const float fs = float(s), ft = float(t);
                appendVertex(object, p[0] + fs * du[0] + ft * dv[0], p[1] + fs * du[1] + ft * dv[1],
                             p[2] + fs * du[2] + ft * dv[2], fs / fa, ft / fb);
            }
        }
        // Faces share no vertices, so edges stay sharp after computeNormals.
        uint32_t* out = object.indices.data();
        for (uint32_t i = 0; i < b; ++i) {
            for (uint32_t j = 0; j < a; ++j) {
                // A grid row holds a + 1 vertices, so for a = 2 the cell i = 1, j = 0 uses base +
                // 3, 4, 6 and 7.
                const uint32_t c00 = base + i * (a + 1) + j, c10 = c00 + 1;
                const uint32_t c01 = c00 + a + 1, c11 = c01 + 1;
                out[at++] = c00; out[at++] = c10; out[at++] = c01;
                out[at++] = c10; out[at++] = c11; out[at++] = c01;
            }
        }
    }
    return at;
}

uint32_t scene::generateCylinder(SceneObject& object, uint32_t segments, uint32_t rows)
{
    uint32_t n, rings;
    // All sizes and indices below use n and rings; segments and rows only set the step widths.
    cylinderLayout(segments, rows, &n, &rings);
    const uint32_t v = rings * n;
    // The sides take 6 * (v - n) indices and the two caps 3 * n each, together 6 * v. For n = 8
    // and 3 rings: 96 + 48 = 144.
    allocateObject(object, v + 2, 6 * v);
    const double angleStep = double(TwoPi) / double(segments);
    const double heightStep = 2.0 / double(rows);
    float h = -1.0f;
    for (uint32_t ring = 0; ring < rings; ++ring) {
        float angle = 0.0f;
        for (uint32_t j = 0; j < n; ++j) {
            // h from -1 to 1 maps to 0.25 to 0.75; the cap centres take 0 and 1.
            appendVertex(object, std::sin(angle), h, std::cos(angle), angle / TwoPi, (h + 2.0f) * 0.25f);
            // The sum is rounded to float at each step, and that rounding is part of the shape:
            // computing j * angleStep instead would move vertices.
            angle = float(double(angle) + angleStep);
        }
        h = float(double(h) + heightStep);
    }
    appendVertex(object, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f);   // bottom centre, index v
    appendVertex(object, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);    // top centre, index v + 1
    uint32_t at = emitRingBand(object, 0, n, v - n);
    uint32_t* out = object.indices.data();
    // The test runs before the decrement, so i goes from n - 1 down to 0 without wrapping. The
    // caps reuse the rim vertices of the sides, so computeNormals averages cap and side directions
    // there.
    for (uint32_t i = n; i-- > 0;) {
        out[at++] = v; out[at++] = (i + 1) % n; out[at++] = i;
    }
    const uint32_t top = v - n;
    for (uint32_t i = n; i-- > 0;) {
        // The rim pair is in the opposite order to the bottom cap, so this one faces up.
        out[at++] = v + 1; out[at++] = top + i; out[at++] = top + (i + 1) % n;
    }
    return at;
}
