// scene: the four scene slots, their loader, procedural meshes, camera paths
// and the per-frame renderer (fixed-function GL, two texture units).
//
// Each slot is built once at start-up from a compact scene stream (records
// that generate and shape meshes, compile lights and materials into display
// lists and upload generated textures); a key-framed camera flies through it.
// A stream that breaks a limit of its format (scene/scene_format.h: 255
// records, object indices 0..127, 8 lights, 50000 vertices and 150000
// indices per object) leaves its slot empty.
// GL state is inherited between objects, frames and scenes on purpose.
#pragma once

#include <cstdint>

constexpr int SceneSlots = 4;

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
