// scene: the four scene slots, their loader, procedural meshes, camera paths
// and the per-frame renderer (fixed-function GL, two texture units).
//
// Each slot is built once at start-up from a compact scene stream (records
// that generate and shape meshes, compile lights and materials into display
// lists and upload generated textures); a key-framed camera flies through it.
// Limits a stream must keep, or the slot stays empty: 255 records, object
// indices 0..127, 8 lights, 50000 vertices and 150000 indices per object.
// GL state is inherited between objects, frames and scenes on purpose.
#pragma once

#include <cstdint>

constexpr int SceneSlots = 4;

// ---- limits of a scene stream -----------------------------------------------
// The loader refuses a stream that breaks one; the content compiler reports it.

constexpr int SceneObjectSlots = 128;      // object indices 0..127
constexpr int SceneMaxLights = 8;          // GL 1.x guarantees 8 lights
constexpr int SceneMaxRecords = 255;       // the record count is one byte
constexpr uint32_t ObjectMaxVertices = 50000;
constexpr uint32_t ObjectMaxIndices = 150000;
constexpr float SceneTwoPi = 6.2831855f;   // single precision, as the generators use it

// The record types of a scene stream; the loader ignores any other.
enum SceneRecordType : uint8_t {
    RecordSphere = 0,
    RecordBox = 1,
    RecordCylinder = 2,
    RecordLight = 4,
    RecordDeform = 17,
    RecordTransform = 18,
    RecordMaterial = 19,
    RecordFlipFaces = 20,
    RecordCopyObject = 21,
};

// The cylinder's ring layout: `perRing` vertices per ring (the angle loop) and
// `rings` rings (the height loop), from float accumulation of double steps.
// Both loops stop once the mesh is past any capacity, so absurd counts end fast.
inline void cylinderLayout(uint32_t segments, uint32_t rows, uint32_t* perRing, uint32_t* rings)
{
    const double angleStep = double(SceneTwoPi) / double(segments);
    const double heightStep = 2.0 / double(rows);
    uint32_t n = 0;
    float angle = 0.0f;
    do {
        ++n;
        angle = float(double(angle) + angleStep);
    } while (angle < SceneTwoPi && n <= ObjectMaxVertices);
    uint32_t r = 0;
    float h = -1.0f;
    do {
        ++r;
        h = float(double(h) + heightStep);
    } while (h <= 1.0f && uint64_t(r) * n <= ObjectMaxVertices);
    *perRing = n;
    *rings = r;
}

// Vertex and index counts of the primitives before they are generated. False
// for a zero count (only a sphere's segments may be 0: it is then empty).
inline bool sphereSize(uint32_t rings, uint32_t segments, uint64_t* vertices, uint64_t* indices)
{
    *vertices = (uint64_t(rings) + 1) * segments;
    *indices = 6 * uint64_t(rings) * segments;
    return rings != 0 || segments == 0;
}

inline bool boxSize(uint32_t countU, uint32_t countV, uint64_t* vertices, uint64_t* indices)
{
    *vertices = 6 * (uint64_t(countU) + 1) * (uint64_t(countV) + 1);
    *indices = 36 * uint64_t(countU) * countV;
    return countU != 0 && countV != 0;
}

inline bool cylinderSize(uint32_t segments, uint32_t rows, uint64_t* vertices, uint64_t* indices)
{
    *vertices = *indices = 0;
    if (segments == 0 || rows == 0) return false;
    uint32_t n, rings;
    cylinderLayout(segments, rows, &n, &rings);
    *vertices = uint64_t(rings) * n + 2;
    *indices = 6 * uint64_t(rings) * n;
    return true;
}

// Starts generating every texture script of the scenes' directory on worker
// threads, one per CPU the process may run on (at most four), while the
// caller goes on with other loading; needs no GL context. finishPreparingWorld
// lends the calling thread to what is left, joins the workers and caches the
// images; setupWorld calls it first, so it never reads a partial cache.
void startPreparingWorld();
void finishPreparingWorld();
// Builds the four scenes and their camera paths, with GL textures and the
// geometry the submission in force draws from. Needs the GL context and the
// multitexture entry points.
void setupWorld();
// Draws scene `slot` at `msInSection` milliseconds from the start of its
// section into a viewport of width x height pixels, whose aspect ratio the
// projection takes (the vertical field of view stays the camera's).
void drawScene(int slot, uint32_t msInSection, int width, int height);

// How drawScene sends geometry. All give the same pixels; the reference
// issues every index in immediate mode, the others draw what setupWorld
// prepared for the mode in force when it ran: a display list per object, or
// (the default) the object's arrays in vertex buffers, which cost a copy at
// load where a list costs a compile. An object without what the mode needs
// is drawn in immediate mode; without the buffer extension setupWorld
// compiles lists instead.
enum SceneSubmission : uint8_t {
    SubmitImmediate,       // glBegin/glEnd with four calls per index (reference)
    SubmitCompiledLists,   // one display list per object, compiled by setupWorld
    SubmitBuffers,         // one vertex and one index buffer per object, filled by setupWorld
};
void setSceneSubmission(SceneSubmission submission);

// Where setupWorld's time went, in seconds (for the tool's bench).
struct SceneLoadTimes {
    double textures;   // generating texture images (getTexture)
    double meshes;     // parsing streams, generating and shaping meshes, height fields
    double uploads;    // GL: texture uploads with mipmaps, light, material and geometry lists
};
SceneLoadTimes sceneLoadTimes();

// Object and light counts of a loaded slot, for tools and tests.
struct SceneSummary {
    uint32_t objectCount;
    uint32_t lightCount;
    uint32_t vertexCount;   // over all objects drawn
    uint32_t indexCount;
};
SceneSummary sceneSummary(int slot);

// Deletes every GL texture and display list the world made and empties the
// slots, so a tool can build the world again. The show never calls it.
void releaseWorld();
