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

// Builds the four scenes and their camera paths, with GL textures and display
// lists. Needs the GL context and the multitexture entry points.
void setupWorld();
// Draws scene `slot` at `msInSection` milliseconds from the start of its section.
void drawScene(int slot, uint32_t msInSection);

// How drawScene sends geometry. Both give the same pixels; the reference
// issues every index in immediate mode, the default replays a display list
// per object compiled once when the world is set up.
enum SceneSubmission : uint8_t {
    SubmitImmediate,       // glBegin/glEnd with four calls per index (reference)
    SubmitCompiledLists,   // one display list per object, compiled by setupWorld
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
