// The scene engine's records and operations, shared by the files of scene/
// (and its tests); other folders use scene/scene.h only.
#pragma once

#include "scene/scene.h"
#include "scene/scene_format.h"
#include "texgen/texgen.h"

#include <cstdint>
#include <vector>

namespace scene {

// ---- limits ---------------------------------------------------------------

constexpr int SceneLightLists = 32;   // room for light lists per scene (at most 8 are used)

// ---- scene slots ----------------------------------------------------------

// One mesh. Arrays are sized to fit the mesh they hold (a copy copies them
// whole); positions, normals and uvs start zeroed.
struct SceneObject {
    std::vector<uint32_t> indices;    // three per triangle, counter-clockwise front faces
    std::vector<float> positions;     // x, y, z per vertex, object space after all operations
    std::vector<float> normals;       // x, y, z per vertex
    std::vector<float> uvs;           // u, v per vertex
    uint32_t vertexCount;             // vertices in use
    uint32_t indexCount;              // indices in use, a multiple of 3
    uint32_t materialList;            // GL list of the object's Material; 0: none
    uint32_t texture0, texture1;      // GL texture names of the two units
    uint32_t geometryList;            // GL list of the object's triangles (compiled path); 0: none
    uint32_t vertexBuffer;            // GL buffer: positions, normals, uvs one after the other; 0: none
    uint32_t indexBuffer;             // GL buffer of the indices; 0: none
};

struct CameraState {
    float center[3];
    float up[3];
    float eye[3];
    float near, far;
    float fovy;   // degrees
};

struct CameraKey {
    float position[3];   // world coordinates
    float tangent[3];    // Hermite tangent, set by computeTangents
    float tension;       // Kochanek-Bartels tension
    float bias;          // Kochanek-Bartels bias
    uint32_t time;       // ms from the start of the scene's section
};

struct CameraPath {
    std::vector<CameraKey> targetKeys;
    std::vector<CameraKey> eyeKeys;
    uint8_t keyCount;   // length of both arrays
};

struct Scene {
    SceneObject objects[SceneObjectSlots];
    uint32_t objectCount;                 // creations so far; slots 0 .. objectCount - 1 are drawn
    uint32_t lightCount;                  // Light records executed so far
    uint32_t lightLists[SceneLightLists];
    CameraState camera;
    CameraPath path;
};

extern Scene scenes[SceneSlots];

// ---- scene streams ----------------------------------------------------------

// Parses a whole stream of `size` bytes as `format` lays it out. False, with
// the records read so far, when a record runs past the end.
bool readSceneRecords(const uint8_t* stream, uint32_t size, std::vector<SceneRecord>* records,
                      const SceneFormat& format = sceneFormat);
// True when the records keep the limits the loader enforces (checkSceneRecord
// at CheckLoad), with `textures` the directory names are looked up in.
bool sceneRecordsWithinLimits(const std::vector<SceneRecord>& records, const AssetDirectory& textures,
                              const SceneFormat& format = sceneFormat);

// ---- meshes -------------------------------------------------------------------

// Generators: size the object's arrays to fit, fill positions, uvs, indices and
// vertexCount, and give the index count.
uint32_t generateSphere(SceneObject& object, uint32_t rings, uint32_t segments);
uint32_t generateBox(SceneObject& object, uint32_t countU, uint32_t countV);
uint32_t generateCylinder(SceneObject& object, uint32_t segments, uint32_t rows);

void translateMesh(SceneObject& object, float x, float y, float z);
void scaleMesh(SceneObject& object, float x, float y, float z);
void rotateMesh(SceneObject& object, float a, float b, float c);
void computeNormals(SceneObject& object);
void flipFaces(SceneObject& object);

// 256 x 256 heights 0..255, row-major, from a generated texture.
constexpr int HeightFieldSize = TexturePixels;
void buildHeightField(const uint32_t* image, float* heights);
void displaceByHeight(SceneObject& object, const float* heights, float p0);
void twistByHeight(SceneObject& object, const float* heights, float p0, float p1, float p2, float p3);
void scaleByHeight(SceneObject& object, const float* heights, float p0, float p1, float p2);

// ---- cameras ------------------------------------------------------------------

void computeTangents(CameraPath& path);
// The interval i with time[i] <= t < time[i + 1]; -1 when there is none.
int findSegment(const CameraKey* keys, int count, uint32_t t);
void evaluateCameraPath(CameraState& camera, const CameraPath& path, uint32_t t);
// The show's fixed key tables, one per slot.
void buildCameraPath(int slot, CameraPath& path);

// ---- loader -------------------------------------------------------------------

// Empties a slot (its GL names are not deleted) and sets the default camera.
void clearScene(Scene& scene);
// The record's effect on meshes alone (primitives, Deform, Transform,
// FlipFaces, CopyObject); no GL. Light and Material records do nothing here.
void applyMeshRecord(Scene& scene, const SceneRecord& record, const AssetDirectory& textures);
// Executes the records into the slot after setting its default camera.
// Refuses records that break the limits, leaving the slot empty: false.
bool loadScene(Scene& scene, const std::vector<SceneRecord>& records, const AssetDirectory& textures);
// A GL texture with mipmaps from the named script's image, mirrored left to
// right first when asked (the cached image itself is mirrored).
uint32_t uploadTexture(const AssetDirectory& textures, const char* name, bool mirror);
// On: identical uploads share one GL texture, until it is turned off again.
void shareUploads(bool share);
// True for the textures with lettering that unit 0 mirrors.
bool isMirroredTextureName(const char* name);
void mirrorRows(uint32_t* image);

// Load-time clocks, summed over setupWorld.
extern SceneLoadTimes loadTimes;

// ---- renderer -------------------------------------------------------------------

void setMultiTexCoord(float u, float v);
// The object's triangles as immediate-mode calls, the reference submission.
void submitImmediate(const SceneObject& object);
// Compiles every object of every slot into its own display list.
void compileGeometryLists();
// Fills every object's vertex and index buffers (for SubmitBuffers); false,
// with nothing made, when the driver lacks the buffer extension.
bool uploadGeometryBuffers();
// What the submission in force draws from: buffers for SubmitBuffers (lists
// when the driver has no buffers), lists otherwise.
void prepareGeometry();
// Deletes the object's geometry list and buffers.
void releaseGeometry(SceneObject& object);

}  // namespace scene
