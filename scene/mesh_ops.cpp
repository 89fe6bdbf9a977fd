// Whole-mesh operations: transforms, averaged normals, the winding flip and
// the three deformers driven by a height field. They touch vertices
// 0 .. vertexCount - 1 in place; only computeNormals and flipFaces change normals.
#include "scene/scene_local.h"

#include <cmath>
#include <utility>

using namespace scene;

namespace {
struct Rotation {
    float sinA, cosA, sinB, cosB, sinC, cosC;
};

Rotation rotationOf(float a, float b, float c)
{
    return {std::sin(a), std::cos(a), std::sin(b), std::cos(b), std::sin(c), std::cos(c)};
}

// About X by a, then about Y by b, then about Z by c.
void rotatePoint(const Rotation& r, float* p)
{
    const float x = p[0], y = p[1], z = p[2];
    const float y1 = y * r.cosA - z * r.sinA;
    const float z1 = y * r.sinA + z * r.cosA;
    const float x2 = x * r.cosB + z1 * r.sinB;
    const float z2 = z1 * r.cosB - x * r.sinB;
    const float x3 = x2 * r.cosC - y1 * r.sinC;
    const float y3 = x2 * r.sinC + y1 * r.cosC;
    p[0] = x3;
    p[1] = y3;
    p[2] = z2;
}

// The height under a vertex's texture coordinate; the generators keep u and v in 0..1.
float heightAt(const SceneObject& object, const float* heights, uint32_t vertex)
{
    const float u = object.uvs[vertex * 2 + 0];
    const float v = object.uvs[vertex * 2 + 1];
    return heights[256 * int(255.0f * v) + int(255.0f * u)];
}
}

void scene::translateMesh(SceneObject& object, float x, float y, float z)
{
    float* p = object.positions.data();
    for (uint32_t i = 0; i < object.vertexCount; ++i, p += 3) {
        p[0] += x;
        p[1] += y;
        p[2] += z;
    }
}

void scene::scaleMesh(SceneObject& object, float x, float y, float z)
{
    float* p = object.positions.data();
    for (uint32_t i = 0; i < object.vertexCount; ++i, p += 3) {
        p[0] *= x;
        p[1] *= y;
        p[2] *= z;
    }
}

void scene::rotateMesh(SceneObject& object, float a, float b, float c)
{
    const Rotation r = rotationOf(a, b, c);
    float* p = object.positions.data();
    for (uint32_t i = 0; i < object.vertexCount; ++i, p += 3) rotatePoint(r, p);
}

void scene::computeNormals(SceneObject& object)
{
    const uint32_t vertices = object.vertexCount;
    std::vector<uint32_t> counters(vertices, 0);
    float* normals = object.normals.data();
    for (uint32_t i = 0; i < vertices * 3; ++i) normals[i] = 0.0f;
    const float* p = object.positions.data();
    const uint32_t* index = object.indices.data();
    for (uint32_t t = 0; t + 2 < object.indexCount; t += 3) {
        const uint32_t i0 = index[t], i1 = index[t + 1], i2 = index[t + 2];
        const float* a = p + i0 * 3;
        const float* b = p + i1 * 3;
        const float* c = p + i2 * 3;
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // A triangle of zero area has no direction: it adds nothing rather than NaN.
        if (!(lengthSquared > 0.0f)) continue;
        const float scale = 1.0f / std::sqrt(lengthSquared);
        for (const uint32_t v : {i0, i1, i2}) {
            normals[v * 3 + 0] += n[0] * scale;
            normals[v * 3 + 1] += n[1] * scale;
            normals[v * 3 + 2] += n[2] * scale;
            ++counters[v];
        }
    }
    // The mean of the unit face normals, not renormalised: shorter than 1 where
    // faces meet at an angle, so such vertices catch less light, as the scenes
    // (and their golden frames) are lit.
    for (uint32_t v = 0; v < vertices; ++v) {
        if (counters[v] == 0) continue;
        const float c = float(counters[v]);
        normals[v * 3 + 0] /= c;
        normals[v * 3 + 1] /= c;
        normals[v * 3 + 2] /= c;
    }
}

void scene::flipFaces(SceneObject& object)
{
    uint32_t* index = object.indices.data();
    for (uint32_t t = 0; t + 2 < object.indexCount; t += 3) std::swap(index[t], index[t + 1]);
    computeNormals(object);
}

void scene::buildHeightField(const uint32_t* image, float* heights)
{
    const float diagonal = std::sqrt(195075.0f);   // |(255, 255, 255)|
    for (int i = 0; i < HeightFieldSize; ++i) {
        const uint32_t pixel = image[i];
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        heights[i] = 255.0f * std::sqrt(float(r * r + g * g + b * b)) / diagonal;
    }
}

void scene::displaceByHeight(SceneObject& object, const float* heights, float p0)
{
    float* p = object.positions.data();
    const float* n = object.normals.data();
    for (uint32_t i = 0; i < object.vertexCount; ++i) {
        const float k = heightAt(object, heights, i) / p0;
        p[i * 3 + 0] += k * n[i * 3 + 0];
        p[i * 3 + 1] += k * n[i * 3 + 1];
        p[i * 3 + 2] += k * n[i * 3 + 2];
    }
}

void scene::twistByHeight(SceneObject& object, const float* heights, float p0, float p1, float p2, float p3)
{
    float* p = object.positions.data();
    for (uint32_t i = 0; i < object.vertexCount; ++i) {
        const float k = heightAt(object, heights, i) / p3;
        rotatePoint(rotationOf(p0 * k, p1 * k, p2 * k), p + i * 3);
    }
}

void scene::scaleByHeight(SceneObject& object, const float* heights, float p0, float p1, float p2)
{
    float* p = object.positions.data();
    for (uint32_t i = 0; i < object.vertexCount; ++i) {
        const float height = heightAt(object, heights, i);
        if (!(height > 128.0f)) continue;
        const float k = height * 0.0078125f;
        p[i * 3 + 0] *= p0 * k;
        p[i * 3 + 1] *= p1 * k;
        p[i * 3 + 2] *= p2 * k;
    }
}
